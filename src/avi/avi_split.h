#pragma once
// The AVI splitter's work apart from its window, shared with kelvara-cli:
// the source's first video stream into a new video-only AVI file and its
// first audio stream, through WavSinkFilter, into a WAV-framed file; nothing
// is re-encoded. Both outputs are written under temporary names in their
// folders and renamed into place only when everything was written.
#include "platform/progress.h"

#include <QString>

class AviStreamCopy;

struct SplitTargets {
    QString video;
    QString audio;   // empty: the audio is not written
};

// Refuses, before anything is written, outputs that would destroy what the
// split reads or each other: an output that is the source (under any name or
// link), two outputs that are one file, an output that is not a regular
// file. Raises KelvaraError "<output>: <cause>". An empty audio target is
// not checked (no audio is written).
void CheckSplitTargets(const QString& source, const SplitTargets& targets);

// Finds every chunk of the source first (from its indexes, or by walking
// them), refuses audio a WAV file cannot hold before writing, then copies,
// proving the chunks the indexes gave as it reads them. Damage found then
// ends the run like any failure, with no output left; indexes that differ
// from the chunks start it again over the walk. Without a video stream
// nothing is written. A source cut short (a recording whose writer was
// stopped) is split as far as it holds whole chunks; SplitWarning says so.
// Progress: media time of the video written, of source.duration(). Returns
// false when the report asked to stop (no output is left then); throws
// CheckSplitTargets' refusals before it reads anything, and
// KelvaraError naming the file on failure.
bool SplitAvi(AviStreamCopy& source, const SplitTargets& targets, const ProgressReport& report);

// What to tell the user after SplitAvi returned true, empty when all went
// as it should: "<source>: the file is cut off at HH:MM:SS.mmm; only what
// comes before was split" for a source cut short (the time is where the
// video written ends).
QString SplitWarning(const AviStreamCopy& source);

// Whole seconds of a media time (100 ns units) as the progress shows them:
// Round(time / 10,000,000), halves to even, in integers.
int64_t ProgressSeconds(int64_t mediaTime);
