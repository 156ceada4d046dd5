#pragma once
// ContainerVideoFile: one MP4 or Matroska file with one compressed video
// stream, for slide shows meant for players and upload sites rather than for
// the AVI tools. The encoder is a compressor of the AVI writer's list, chosen
// by its FourCC (H264 is libx264), with the same quality scale and settings;
// H.264 and other encoders that take it get 4:2:0 chroma whenever the frame
// size allows it, which is what players expect.
//
// Errors are negative numbers as in avi_video_file.h. Thread-safety: one
// thread calls every member; frames are compressed and written on a thread of
// the object's own while the caller prepares the next.
#include "platform/media/output/avi_video_file.h"
#include "platform/media/output/compressor_list.h"

#include <QImage>
#include <QString>
#include <memory>

// The container a file name asks for: "mp4" for .mp4, "matroska" for .mkv
// (any case); empty for any other name.
QString ContainerFormatFor(const QString& path);

// The text of an error number of the media layer ("No space left on device").
QString MediaErrorText(int code);

class ContainerVideoFile {
public:
    ContainerVideoFile();
    // Stops the frames in progress and closes; an unfinished file is left as
    // it is (the caller removes it).
    ~ContainerVideoFile();
    ContainerVideoFile(const ContainerVideoFile&) = delete;
    ContainerVideoFile& operator=(const ContainerVideoFile&) = delete;

    // Opens `compressor`'s encoder for `format` (layout, frame time, quality,
    // settings) and creates `path` as a `container` file with its header
    // written; 0 or an error.
    int create(const QString& path, const QString& container, const Compressor& compressor,
               const AviVideoFormat& format);

    // Adds the next frame: Format_RGB32 or Format_RGB888 of the layout's
    // size. 0, or the failure of this frame or of an earlier frame's write.
    int addFrame(const QImage& frame);

    // Writes the encoder's delayed frames and the container's index and
    // closes the file; 0 or the first error.
    int finish();

private:
    struct Session;
    std::unique_ptr<Session> session_;
};
