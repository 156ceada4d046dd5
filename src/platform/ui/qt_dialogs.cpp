#include "platform/ui/qt_dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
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

bool QtDialogs::confirm(const QString& text)
{
    return QMessageBox::question(parent_, title(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes;
}

void QtDialogs::warning(const QString& text)
{
    QMessageBox::warning(parent_, title(), text, QMessageBox::Ok);
}

void QtDialogs::warningYes(const QString& text)
{
    QMessageBox::warning(parent_, title(), text, QMessageBox::Yes);
}

void QtDialogs::information(const QString& text)
{
    QMessageBox::information(parent_, title(), text, QMessageBox::Ok);
}

void QtDialogs::error(const QString& text)
{
    QMessageBox::critical(parent_, title(), text, QMessageBox::Ok);
}

std::optional<QString> QtDialogs::openFile(const QString& caption, const QString& directory,
                                           const QStringList& filters)
{
    const QString path = QFileDialog::getOpenFileName(parent_, caption, directory, joined(filters));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

QStringList QtDialogs::openFiles(const QString& caption, const QString& directory, const QStringList& filters)
{
    return QFileDialog::getOpenFileNames(parent_, caption, directory, joined(filters));
}

std::optional<SaveFileAnswer> QtDialogs::saveFile(const SaveFileRequest& request)
{
    QFileDialog dialog(parent_, request.title, request.directory);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(request.filters);
    if (request.filterIndex >= 1 && request.filterIndex <= request.filters.size())
        dialog.selectNameFilter(request.filters.at(request.filterIndex - 1));
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    SaveFileAnswer answer;
    answer.path = dialog.selectedFiles().constFirst();
    answer.filterIndex = static_cast<int>(request.filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (answer.filterIndex < 1)
        answer.filterIndex = request.filterIndex;
    return answer;
}

std::optional<QColor> QtDialogs::color(const QColor& initial)
{
    const QColor chosen = QColorDialog::getColor(initial, parent_);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

std::optional<QString> QtDialogs::folder(const QString& caption, const QString& directory)
{
    const QString path = QFileDialog::getExistingDirectory(parent_, caption, directory);
    if (path.isEmpty())
        return std::nullopt;
    return path;
}
