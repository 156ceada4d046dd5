/*
 * Records what the window under test hands out, so a test can inspect it afterwards. RecordingSink
 * appends each frame with its caption to a vector, runs an optional hook after each append, and
 * throws once a set count of frames is kept. RecordingDialogs appends every text it shows to one
 * list and answers each confirmation with a fixed value. Save requests are logged and answered
 * from a queue, first in, first out, and the other pickers always answer nothing.
 */
#pragma once
// Test doubles for the window tests: a frame sink that keeps what it gets and
// dialogs that record every text and answer save requests from a queue.
#include "frames/frame_sink.h"
#include "platform/error.h"
#include "platform/ui/dialogs.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

struct AddedFrame {
    QImage picture;
    QString caption;
};

class RecordingSink : public FrameSink {
public:
    void addFrame(const QImage& picture, const QString& caption) override
    {
        // The count is checked before storing. With failAfter 2, frames one and two are kept and
        // the third call throws, leaving frames unchanged. No test reaches the SIZE_MAX default.
        if (frames.size() >= failAfter)
            throw KelvaraError("The frame could not be stored.");
        frames.push_back({picture, caption});
        // The hook runs after the frame is in frames, so a hook reading frames.size() sees a count
        // that includes this frame. Tests use this to act in the middle of a run.
        if (onAdd)
            onAdd();
    }
    std::function<void()> onAdd;
    std::vector<AddedFrame> frames;
    size_t failAfter = SIZE_MAX; // frames kept before every further one fails
};

class RecordingDialogs : public Dialogs {
public:
    bool confirm(const QString& text) override { shown << text; return confirmAnswer; }
    void warning(const QString& text) override { shown << text; }
    void warningYes(const QString& text) override { shown << text; }
    void information(const QString& text) override { shown << text; }
    void error(const QString& text) override { shown << text; }
    std::optional<QString> openFile(const QString&, const QString&, const QStringList&) override { return std::nullopt; }
    QStringList openFiles(const QString&, const QString&, const QStringList&) override { return {}; }
    std::optional<SaveFileAnswer> saveFile(const SaveFileRequest& request) override
    {
        // Each request is logged, even one that finds no answer, so a cancelled save still shows
        // up in saveRequests.
        saveRequests.push_back(request);
        // An empty queue answers as a user's cancel would.
        if (saveAnswers.empty())
            return std::nullopt;
        const SaveFileAnswer answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
    std::optional<QColor> color(const QColor&) override { return std::nullopt; }
    std::optional<QString> folder(const QString&, const QString&) override { return std::nullopt; }

    QStringList shown;
    bool confirmAnswer = true;
    std::vector<SaveFileRequest> saveRequests;
    std::deque<SaveFileAnswer> saveAnswers;
};
