#pragma once
// The Dialogs of window tests: every text shown is recorded, and each dialog
// takes its answer from a queue the test fills beforehand. An empty queue
// gives the cautious answer (No, cancel) and counts as unexpected.
#include "platform/ui/dialogs.h"

#include <deque>
#include <vector>

class ScriptedDialogs : public Dialogs {
public:
    enum class Kind { Confirm, Warning, WarningYes, Information, Error, OpenFile, OpenFiles, SaveFile, Color, Folder };
    struct Shown {
        Kind kind;
        QString text;  // message text, or the title of a chooser
    };

    // Answers, consumed in order per kind of dialog.
    void answerConfirm(bool yes) { confirms_.push_back(yes); }
    void answerOpenFile(std::optional<QString> path) { openFiles_.push_back(std::move(path)); }
    void answerOpenFiles(QStringList paths) { openFileLists_.push_back(std::move(paths)); }
    void answerSaveFile(std::optional<SaveFileAnswer> answer) { saveFiles_.push_back(std::move(answer)); }
    void answerColor(std::optional<QColor> color) { colors_.push_back(color); }
    void answerFolder(std::optional<QString> path) { folders_.push_back(std::move(path)); }

    // Everything shown so far, in order.
    const std::vector<Shown>& shown() const { return shown_; }
    // The texts of one kind (all kinds when none is given).
    QStringList texts() const;
    QStringList texts(Kind kind) const;
    // The save requests the program made, in order.
    const std::vector<SaveFileRequest>& saveRequests() const { return saveRequests_; }
    // Dialogs shown with no answer queued.
    int unanswered() const { return unanswered_; }
    void clear();

    bool confirm(const QString& text) override;
    void warning(const QString& text) override;
    void warningYes(const QString& text) override;
    void information(const QString& text) override;
    void error(const QString& text) override;
    std::optional<QString> openFile(const QString& title, const QString& directory,
                                    const QStringList& filters) override;
    QStringList openFiles(const QString& title, const QString& directory, const QStringList& filters) override;
    std::optional<SaveFileAnswer> saveFile(const SaveFileRequest& request) override;
    std::optional<QColor> color(const QColor& initial) override;
    std::optional<QString> folder(const QString& title, const QString& directory) override;

private:
    template <typename T>
    T next(std::deque<T>& queue, T fallback);

    std::vector<Shown> shown_;
    std::vector<SaveFileRequest> saveRequests_;
    std::deque<bool> confirms_;
    std::deque<std::optional<QString>> openFiles_;
    std::deque<QStringList> openFileLists_;
    std::deque<std::optional<SaveFileAnswer>> saveFiles_;
    std::deque<std::optional<QColor>> colors_;
    std::deque<std::optional<QString>> folders_;
    int unanswered_ = 0;
};
