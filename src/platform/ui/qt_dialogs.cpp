/*
 * Implements QtDialogs. Every box and chooser opens over owner() and is titled with the
 * application name. The file and folder choosers take their start folder from RecentFolders and
 * store the chosen location there, keyed by the caption or title. A cancelled chooser returns
 * nullopt or an empty list and leaves the remembered folder as it was.
 */
#include "platform/ui/qt_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

QString title()
{
    return QApplication::applicationName();
}

QString joined(const QStringList& filters)
{
    return filters.join(QStringLiteral(";;"));
}

} // namespace

QWidget* QtDialogs::owner() const
{
    // An open modal dialog comes first, so a new box stacks on it rather than behind it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* active = QApplication::activeWindow();
    if (active && active->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return active;
    // When the active window is not on top, the first visible stays-on-top window in
    // topLevelWidgets order is taken.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return window;
    // parent_ is a QPointer, so a deleted parent gives null and the box opens without an owner.
    return active ? active : parent_.data();
}

bool QtDialogs::confirm(const QString& text)
{
    // Yes is the default button, so Enter confirms; any other result, including closing the box,
    // gives false.
    return QMessageBox::question(owner(), title(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

void QtDialogs::warning(const QString& text)
{
    QMessageBox::warning(owner(), title(), text, QMessageBox::Ok);
}

void QtDialogs::warningYes(const QString& text)
{
    // The warning carries a Yes button instead of OK; the result is discarded.
    QMessageBox::warning(owner(), title(), text, QMessageBox::Yes);
}

void QtDialogs::information(const QString& text)
{
    QMessageBox::information(owner(), title(), text, QMessageBox::Ok);
}

void QtDialogs::error(const QString& text)
{
    QMessageBox::critical(owner(), title(), text, QMessageBox::Ok);
}

QString RecentFolders::startFolder(const QString& title, const QString& requested) const
{
    // A folder given by the caller wins; for an unknown title the empty string lets QFileDialog
    // choose where to start.
    if (!requested.isEmpty())
        return requested;
    const auto found = folders_.find(title);
    return found == folders_.end() ? QString() : found->second;
}

void RecentFolders::remember(const QString& title, const QString& chosenPath)
{
    if (chosenPath.isEmpty())
        return;
    const QFileInfo chosen(chosenPath);
    // A chosen folder is stored itself, and a chosen file gives its folder, both absolute:
    // /data/a.png stores /data.
    folders_[title] = chosen.isDir() ? chosen.absoluteFilePath() : chosen.absolutePath();
}

std::optional<QString> QtDialogs::openFile(const QString& caption, const QString& directory,
                                           const QStringList& filters)
{
    const QString path
        = QFileDialog::getOpenFileName(owner(), caption, recent_.startFolder(caption, directory), joined(filters));
    if (path.isEmpty())
        return std::nullopt;
    recent_.remember(caption, path);
    return path;
}

QStringList QtDialogs::openFiles(const QString& caption, const QString& directory, const QStringList& filters)
{
    const QStringList paths
        = QFileDialog::getOpenFileNames(owner(), caption, recent_.startFolder(caption, directory), joined(filters));
    // Only the first chosen file sets the remembered folder.
    if (!paths.isEmpty())
        recent_.remember(caption, paths.first());
    return paths;
}

std::optional<SaveFileAnswer> QtDialogs::saveFile(const SaveFileRequest& request)
{
    QFileDialog dialog(owner(), request.title, recent_.startFolder(request.title, request.directory));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Every caller asks about the file it will really write (often a numbered
    // name, not the one typed): the chooser's own question would ask twice, or
    // about a file that is never touched.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(request.filters);
    // filterIndex is one-based; 0 or an out-of-range value keeps the dialog's default filter.
    if (request.filterIndex >= 1 && request.filterIndex <= request.filters.size())
        dialog.selectNameFilter(request.filters.at(request.filterIndex - 1));
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    SaveFileAnswer answer;
    answer.path = dialog.selectedFiles().constFirst();
    recent_.remember(request.title, answer.path);
    // Maps the chosen filter back to a one-based index. With filters {"PNG (*.png)", "JPEG
    // (*.jpg)"}, choosing JPEG gives 2. A filter not in the list gives -1 + 1 = 0, so the
    // requested index is kept.
    answer.filterIndex = static_cast<int>(request.filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (answer.filterIndex < 1)
        answer.filterIndex = request.filterIndex;
    return answer;
}

std::optional<QColor> QtDialogs::color(const QColor& initial)
{
    // An invalid colour means the dialog was cancelled.
    const QColor chosen = QColorDialog::getColor(initial, owner());
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

std::optional<QString> QtDialogs::folder(const QString& caption, const QString& directory)
{
    const QString path = QFileDialog::getExistingDirectory(owner(), caption, recent_.startFolder(caption, directory));
    if (path.isEmpty())
        return std::nullopt;
    recent_.remember(caption, path);
    return path;
}
