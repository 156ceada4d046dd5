#pragma once
// Stand-ins for the frames tests of the editor, saving and printing: a
// scripted Dialogs that records every text and answers from queues, frames
// kept as files in a scratch folder, and a recording progress bar.
#include "frames/editor_frames.h"
#include "platform/image/image_file.h"
#include "platform/ui/dialogs.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <deque>

namespace editortest {

class ScriptedDialogs : public Dialogs {
public:
    QStringList shown;                               // every text, prefixed by its kind
    std::deque<bool> confirmAnswers;                 // empty queue answers No
    std::deque<std::optional<SaveFileAnswer>> saves; // empty queue cancels
    QList<SaveFileRequest> saveRequests;

    bool confirm(const QString& text) override
    {
        shown << QStringLiteral("confirm: ") + text;
        if (confirmAnswers.empty())
            return false;
        const bool answer = confirmAnswers.front();
        confirmAnswers.pop_front();
        return answer;
    }
    void warning(const QString& text) override { shown << QStringLiteral("warning: ") + text; }
    void warningYes(const QString& text) override { shown << QStringLiteral("warning: ") + text; }
    void information(const QString& text) override { shown << QStringLiteral("information: ") + text; }
    void error(const QString& text) override { shown << QStringLiteral("error: ") + text; }
    std::optional<QString> openFile(const QString&, const QString&, const QStringList&) override { return {}; }
    QStringList openFiles(const QString&, const QString&, const QStringList&) override { return {}; }
    std::optional<SaveFileAnswer> saveFile(const SaveFileRequest& request) override
    {
        saveRequests << request;
        if (saves.empty())
            return std::nullopt;
        auto answer = saves.front();
        saves.pop_front();
        return answer;
    }
    std::optional<QColor> color(const QColor&) override { return {}; }
    std::optional<QString> folder(const QString&, const QString&) override { return {}; }
};

// Frames n.bmp in a folder, with captions; records thumbnail refreshes.
class FolderFrames : public EditorFrames {
public:
    QString folder;
    QStringList captions;
    QList<int> numbers;
    QList<int> changed; // indexes given to frameChanged, in order

    int add(const QImage& picture, const QString& caption)
    {
        const int number = int(numbers.size());
        numbers << number;
        captions << caption;
        ImageFile::save(picture, framePath(number), 72);
        return number;
    }
    int frameCount() const override { return int(numbers.size()); }
    QString framePath(int index) const override { return folder + u'/' + QString::number(numbers[index]) + QStringLiteral(".bmp"); }
    QString frameCaption(int index) const override { return captions[index]; }
    void frameChanged(int index, const QImage&) override { changed << index; }
};

class RecordingProgress : public ProgressBar {
public:
    int minimum = 0, max = 100, value = 0;
    bool visible = false;
    QList<int> values;
    void setRange(int low, int high) override { minimum = low; max = high; }
    void setValue(int v) override { value = v; values << v; }
    int maximum() const override { return max; }
    void setVisible(bool v) override { visible = v; }
};

} // namespace editortest
