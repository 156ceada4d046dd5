#pragma once
// "Saves all images to disk": every GIF-project frame written as its own
// numbered picture file (NAME000001.ext, NAME000002.ext, ...) at its own
// size, in the format of the chosen extension. The naming rules are plain
// functions so kelvara-cli gif-split names files the same way.
#include "platform/progress.h"

#include <QImage>
#include <QString>
#include <functional>

class GifProject;

// How a chosen path names the split files.
struct SplitNaming {
    QString folder;     // up to and including the last separator
    QString base;       // the file name with as many characters cut as the extension is long
    QString extension;  // lower case, with its dot; empty when the name has none

    // folder + base + six-digit number + extension.
    QString target(int number) const;
};

SplitNaming SplitNamingOf(const QString& chosenPath);

// The name the dialog proposes: the imported GIF's path without its last four
// characters, then ".jpg" (just ".jpg" when no GIF was imported).
QString SplitProposedName(const QString& importedGifPath);

// The text of the replace question for an existing target.
QString ReplaceQuestion(const QString& target);

// Hands each project frame whose file exists, in project order, to `write`
// with its target naming.target(k + 1); reports frames done of the count
// and ends early when the report says stop.
void SplitGifProject(const GifProject& project, const SplitNaming& naming,
                     const std::function<void(const QImage& picture, const QString& target)>& write,
                     const ProgressReport& report = {});
