#pragma once
// "Saves all images to disk": every GIF-project frame written as its own
// numbered picture file (NAME000001.ext, NAME000002.ext, ...) at its own
// size, in the format of the chosen extension. The naming rules are plain
// functions so kelvara-cli gif-split names files the same way.
#include <QString>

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
