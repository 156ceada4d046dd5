#pragma once
// kelvara-cli subcommands. Each one reads files and writes files, prints
// progress to stderr, and returns 0 on success or 1 after printing a one-line
// message. None overwrites an existing output without --overwrite.
#include <QStringList>

int runEdit(const QStringList& args);
int runGif(const QStringList& args);
int runGifSplit(const QStringList& args);
int runGifTransition(const QStringList& args);
int runTransition(const QStringList& args);
int runCompressors(const QStringList& args);
int runGrab(const QStringList& args);
int runAvi(const QStringList& args);
int runSplitAvi(const QStringList& args);
