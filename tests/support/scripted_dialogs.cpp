/*
 * Records every dialog the program opens in `shown_` and answers it from the queue of its kind
 * through `next()`. A window test therefore queues its answers first, then checks the shown texts,
 * the save requests and the unanswered count afterwards. Message dialogs only record their text.
 * Choosers record their title and take one answer each.
 */
#include "scripted_dialogs.h"

template <typename T>
T ScriptedDialogs::next(std::deque<T>& queue, T fallback)
{
    // An empty queue returns the fallback (false, an empty list or an empty optional) and counts
    // the dialog as unanswered, so a test can tell a cautious default from a scripted answer.
    if (queue.empty()) {
        ++unanswered_;
        return fallback;
    }
    // Answers are taken strictly first in, first out, so the second confirm gets the second queued
    // answer.
    T answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList result;
    for (const Shown& entry : shown_)
        result << entry.text;
    return result;
}

QStringList ScriptedDialogs::texts(Kind kind) const
{
    QStringList result;
    for (const Shown& entry : shown_) {
        if (entry.kind == kind)
            result << entry.text;
    }
    return result;
}

void ScriptedDialogs::clear()
{
    // Only the record and the counter are reset; answers still queued stay for the dialogs that
    // come later.
    shown_.clear();
    saveRequests_.clear();
    unanswered_ = 0;
}

bool ScriptedDialogs::confirm(const QString& text)
{
    shown_.push_back({Kind::Confirm, text});
    return next(confirms_, false);
}

void ScriptedDialogs::warning(const QString& text)
{
    shown_.push_back({Kind::Warning, text});
}

void ScriptedDialogs::warningYes(const QString& text)
{
    shown_.push_back({Kind::WarningYes, text});
}

void ScriptedDialogs::information(const QString& text)
{
    shown_.push_back({Kind::Information, text});
}

void ScriptedDialogs::error(const QString& text)
{
    shown_.push_back({Kind::Error, text});
}

std::optional<QString> ScriptedDialogs::openFile(const QString& title, const QString&, const QStringList&)
{
    shown_.push_back({Kind::OpenFile, title});
    return next(openFiles_, std::optional<QString>());
}

QStringList ScriptedDialogs::openFiles(const QString& title, const QString&, const QStringList&)
{
    shown_.push_back({Kind::OpenFiles, title});
    return next(openFileLists_, QStringList());
}

std::optional<SaveFileAnswer> ScriptedDialogs::saveFile(const SaveFileRequest& request)
{
    shown_.push_back({Kind::SaveFile, request.title});
    // The whole request is kept apart from `shown_`, which holds only its title.
    saveRequests_.push_back(request);
    return next(saveFiles_, std::optional<SaveFileAnswer>());
}

std::optional<QColor> ScriptedDialogs::color(const QColor&)
{
    // A color chooser has no title, so its entry carries an empty text.
    shown_.push_back({Kind::Color, QString()});
    return next(colors_, std::optional<QColor>());
}

std::optional<QString> ScriptedDialogs::folder(const QString& title, const QString&)
{
    shown_.push_back({Kind::Folder, title});
    return next(folders_, std::optional<QString>());
}
