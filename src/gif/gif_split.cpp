/*
 * Names and writes the separate picture files that a GIF project is split into. SplitNamingOf
 * breaks a chosen path into folder, base and lowercased extension, and target puts a six-digit
 * number between base and extension. SplitGifProject hands each existing frame's picture and its
 * target name to the caller's writer.
 */
#include "gif/gif_split.h"

#include "gif/gif_project.h"

#include <QDir>

QString SplitNaming::target(int number) const
{
    return folder + base + SixDigitNumber(number) + extension;
}

SplitNaming SplitNamingOf(const QString& chosenPath)
{
    // Example: "/out/pic.JPG" gives folder "/out/", base "pic" and extension ".jpg", so target(3)
    // is "/out/pic000003.jpg". Without a slash the folder is empty; without a dot the extension is
    // empty.
    const QString path = QDir::fromNativeSeparators(chosenPath);
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString fileName = path.mid(slash + 1);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    SplitNaming naming;
    naming.folder = path.left(slash + 1);
    naming.extension = dot >= 0 ? fileName.mid(dot).toLower() : QString();
    naming.base = fileName.left(fileName.size() - naming.extension.size());
    return naming;
}

QString SplitProposedName(const QString& importedGifPath)
{
    // Always drops the last four characters: "/x/a.gif" becomes "/x/a.jpg", and a shorter path
    // becomes just ".jpg".
    return importedGifPath.left(std::max<qsizetype>(0, importedGifPath.size() - 4)) + QStringLiteral(".jpg");
}

QString ReplaceQuestion(const QString& target)
{
    return target + QStringLiteral(" already exists.\r\nDo you want to replace it?");
}

void SplitGifProject(const GifProject& project, const SplitNaming& naming,
                     const std::function<void(const QImage& picture, const QString& target)>& write,
                     const ProgressReport& report)
{
    for (int i = 0; i < project.count(); ++i) {
        if (const std::optional<QImage> picture = project.framePicture(i))
            write(*picture, naming.target(i + 1));
        if (!ReportProgress(report, i + 1, project.count()))
            return;
    }
}
