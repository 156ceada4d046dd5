#pragma once
// Finding the captured frames that a program which died left in its work
// folder: the list on disk gives their order and captions, each file is
// checked to hold a whole picture, and what cannot be used is named.
#include "frames/frame_index.h"

#include <QStringList>
#include <vector>

struct FrameRecovery {
    std::vector<IndexedFrame> frames;  // usable frames, in list order
    QStringList problems;              // "<path>: <cause>", one per loss
};

// `folder` ends in '/'. Without a usable list, the numbered frame files are
// taken in number order, each captioned with its number.
FrameRecovery FindRecoverableFrames(const QString& folder);
