#pragma once
// The save dialog's format list for saved frames, in order; the 1-based entry
// number is the FilterIndex setting. The format written follows the extension
// of the chosen name, not the entry.
#include <QStringList>

QStringList SaveFormatFilters();
