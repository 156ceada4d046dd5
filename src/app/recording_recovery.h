#pragma once
// Recordings a killed program left under their temporary names: a live
// recording cannot be made again, so the next start offers each back as a
// playable, indexed file beside the one it was to become, named
// "<name> (recovered).avi"; what the user declines is deleted.
#include "platform/temporary_files.h"

#include <QString>
#include <cstdint>

class Dialogs;

// "<folder>/<name> (recovered).avi" for the recording that was to be
// `finalPath`, or "(recovered 2)", "(recovered 3)"... when that file exists.
QString RecoveredRecordingName(const QString& finalPath);

// The question for one recording: the file it was to be, how much of it can
// be kept when that is known (a negative duration: unknown), and the name it
// would be kept under.
QString LostRecordingQuestion(const QString& finalPath, int64_t duration, const QString& keptAs);

// Asks about each recording dead processes left (journals in `folder`) and
// keeps or deletes it. A recording that cannot be kept stays, with a
// message, to be offered again at the next start.
void OfferLostRecordings(Dialogs& dialogs, const QString& folder = TemporaryJournalFolder());
