/*
 * Keeps a most-recent-first list of absolute paths in the store's "Recent" section as File1,
 * File2, … entries, at most kMaxFiles. add moves a path to the front and trims the list. files
 * drops entries whose files are gone and rewrites the store only when that changed the list.
 */
#include "app/recent_files.h"

#include "platform/settings/settings_store.h"

#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("Recent");

QString entryName(int index)
{
    return QStringLiteral("File%1").arg(index + 1);
}

} // namespace

void RecentFiles::add(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = read();
    // Removing the path first moves a reopened file to the front instead of duplicating it: [b, a,
    // c] plus a gives [a, b, c].
    files.removeAll(absolute);
    files.prepend(absolute);
    write(files.mid(0, kMaxFiles));
}

QStringList RecentFiles::files()
{
    const QStringList stored = read();
    QStringList existing;
    for (const QString& file : stored) {
        if (QFileInfo(file).isFile())
            existing << file;
    }
    if (existing != stored)
        write(existing);
    return existing;
}

QStringList RecentFiles::read() const
{
    QStringList files;
    for (int i = 0; i < kMaxFiles; ++i) {
        const QString file = store_.readText(kSection, entryName(i), QString());
        if (!file.isEmpty() && !files.contains(file))
            files << file;
    }
    return files;
}

void RecentFiles::write(const QStringList& files)
{
    for (int i = 0; i < kMaxFiles; ++i)
        store_.writeText(kSection, entryName(i), i < files.size() ? files.at(i) : QString());
    store_.sync();
}
