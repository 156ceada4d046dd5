/*
 * Each picture goes to a SerialWorker job that saves it, calls the `written` hook and checks free
 * space. The job's return code (0, kFailed or kLowSpace) is what finish() maps to an Outcome.
 * write() refuses new pictures once worker_.error() is nonzero.
 */
#include "video/range_picture_writer.h"

#include "platform/error.h"
#include "platform/image/image_file.h"
#include "video/range_capture.h"

#include <new>

RangePictureWriter::RangePictureWriter(int dpi, ImageSaveOptions options,
                                       std::function<void(const QString& path)> written)
    : dpi_(dpi)
    , options_(std::move(options))
    , written_(std::move(written))
{
}

bool RangePictureWriter::write(const QImage& picture, const QString& path)
{
    if (worker_.error() != 0)
        return false;
    worker_.submit([this, picture, path]() {
        try {
            ImageFile::save(picture, path, dpi_, options_);
        } catch (const KelvaraError& error) {
            failure_ = error.message();
            return kFailed;
        } catch (const std::bad_alloc&) {
            failure_ = path + QStringLiteral(": not enough memory to write the picture");
            return kFailed;
        }
        if (written_)
            written_(path);
        // Space is checked after every written file, on the folder the file went to.
        return EnoughFreeSpace(path) ? 0 : kLowSpace;
    });
    return true;
}

RangePictureWriter::Outcome RangePictureWriter::finish()
{
    switch (worker_.wait()) {
    case 0:
        return Outcome::Written;
    case kLowSpace:
        return Outcome::LowSpace;
    case kFailed:
        return Outcome::Failed;
    // Any other code from the worker gets a generic message.
    default:
        failure_ = QStringLiteral("a picture could not be written");
        return Outcome::Failed;
    }
}
