/*
 * Finds recordings that dead processes left under temporary names and, at start-up, either keeps
 * or deletes each one. OfferLostRecordings walks the journals in LostRecordings. ProbeCutRecording
 * decides whether any video is there, RecoveredRecordingName picks a free file name and
 * LostRecordingQuestion words the prompt. A recording is settled only after its temporary file has
 * been removed. A failed salvage leaves both the file and its journal in place, so the same
 * recording is offered again at the next start.
 */
#include "app/recording_recovery.h"

#include "platform/media/capture/recording_salvage.h"
#include "platform/ui/dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Durations count in these units, so one unit is 100 ns.
constexpr int64_t kMediaTimePerSecond = 10'000'000;

// "42 s", "3 min 05 s", "1 h 02 min".
QString durationText(int64_t duration)
{
    // Truncated to whole seconds, e.g. 1,850,000,000 units gives 185 s, which is shown as "3 min
    // 05 s".
    const int64_t seconds = duration / kMediaTimePerSecond;
    const auto two = [](int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    if (seconds < 60)
        return QStringLiteral("%1 s").arg(seconds);
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(two(seconds % 60));
    // Past an hour the seconds are dropped: 3725 s gives "1 h 02 min".
    return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg(two(seconds / 60 % 60));
}

} // namespace

QString RecoveredRecordingName(const QString& finalPath)
{
    const QFileInfo target(finalPath);
    const QString stem = target.absolutePath() + u'/' + target.completeBaseName() + QStringLiteral(" (recovered");
    QString name = stem + QStringLiteral(").avi");
    // Numbering starts at 2, so the first extra name is "(recovered 2)"; the loop stops at the
    // first name with no existing file.
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + QStringLiteral(" %1).avi").arg(n);
    return name;
}

QString LostRecordingQuestion(const QString& finalPath, int64_t duration, const QString& keptAs)
{
    // A negative duration drops the sentence about how much can be kept.
    const QString kept = duration >= 0 ? QStringLiteral(" %1 of it can be kept.").arg(durationText(duration)) : QString();
    return QStringLiteral("Kelvara was stopped while recording \"%1\".%2\n\n"
                          "Do you want to keep the recording as \"%3\"? If not, it is deleted.")
        .arg(QDir::toNativeSeparators(finalPath), kept, QFileInfo(keptAs).fileName());
}

void OfferLostRecordings(Dialogs& dialogs, const QString& folder)
{
    LostRecordings lost(folder);
    for (const LostRecording& recording : lost.recordings()) {
        // No probe result and a probe with zero video frames are both treated as a recording with
        // nothing in it.
        const std::optional<CutRecording> found = ProbeCutRecording(recording.temporaryPath);
        // Cut before its first picture: there is nothing to keep.
        if (!found || found->videoFrames == 0) {
            QFile::remove(recording.temporaryPath);
            lost.settle(recording);
            continue;
        }
        const QString keptAs = RecoveredRecordingName(recording.finalPath);
        // When the user declines, the salvage is skipped and the code falls through to the
        // deletion below.
        if (dialogs.confirm(LostRecordingQuestion(recording.finalPath, found->duration, keptAs))) {
            if (const QString error = SalvageRecording(recording.temporaryPath, keptAs); !error.isEmpty()) {
                dialogs.error(error);
                continue;   // still there, offered again next time
            }
        }
        // Reached after a successful salvage and after a refusal; the journal is settled only once
        // the temporary file is gone.
        QFile::remove(recording.temporaryPath);
        lost.settle(recording);
    }
}
