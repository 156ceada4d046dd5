/*
 * Splits an AVI into a video-only AVI and a WAV file without re-encoding, checking the targets
 * before anything is written. SplitAvi checks the targets, then runs splitOnce, which scans the
 * chunks, validates the audio, copies through AviStreamCopy into ReplacingFile temporaries and
 * commits them; an index mismatch reruns it after distrustIndexes. SplitWarning and
 * ProgressSeconds turn the copy's 100 ns media times into text and whole seconds.
 */
#include "avi/avi_split.h"

#include "avi/wav_sink_filter.h"
#include "platform/error.h"
#include "platform/media/remux/avi_chunks.h"
#include "platform/media/remux/avi_stream_copy.h"
#include "platform/output_check.h"
#include "platform/replacing_file.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// Media times count 100 ns units.
constexpr int64_t kMediaTimePerSecond = 10'000'000;

// The audio side: a temporary file with the WAV sink writing into it.
class WavOutput : public AviStreamCopy::AudioSink {
public:
    // Streaming starts as soon as the file exists, before any data is received.
    WavOutput(const QByteArray& format, const QString& target)
        : file_(target), sink_(format, file_.handle(), target)
    {
        sink_.StartStreaming();
    }

    void receive(const uint8_t* data, int64_t size) override { sink_.Receive(data, size); }
    void receiveFrom(RangeCopier& source, int64_t offset, int64_t size) override
    {
        sink_.ReceiveFrom(source, offset, size);
    }

    // Writes out the samples and the completed header.
    void finish() { sink_.StopStreaming(); }
    // Closes the file and renames it into place.
    void commit() { file_.commit(); }

private:
    // Declared before sink_ so it is constructed first and its handle is valid when the sink is
    // given it.
    ReplacingFile file_;
    WavSinkFilter sink_;
};

} // namespace

namespace {

// One attempt; the audio total from checkChunks and the format are checked before any output file
// is created, so a refusal leaves nothing behind.
bool splitOnce(AviStreamCopy& source, const SplitTargets& targets, const ProgressReport& report)
{
    const std::optional<uint64_t> audioBytes = source.checkChunks(report);
    if (!audioBytes)
        return false;
    const bool withAudio = source.hasAudio() && !targets.audio.isEmpty();
    const QByteArray format = source.audioFormat();
    if (withAudio && !WavSinkFilter::CheckInputType(format))
        throw KelvaraError(source.source() + QStringLiteral(": the audio format block is damaged"));
    if (withAudio && !WavSinkFilter::Fits(format, *audioBytes))
        throw KelvaraError(targets.audio + QStringLiteral(": the audio is too large for a WAV file (4 GB at most)"));

    ReplacingFile video(targets.video);
    std::optional<WavOutput> audio;
    if (withAudio)
        audio.emplace(format, targets.audio);
    if (!source.copy(video.path(), video.handle(), targets.video, audio ? &*audio : nullptr, report))
        return false;
    // The WAV header is completed before either file is renamed into place.
    if (audio)
        audio->finish();
    video.commit();
    if (audio)
        audio->commit();
    return true;
}

} // namespace

void CheckSplitTargets(const QString& source, const SplitTargets& targets)
{
    const OutputCheck apart({source});
    apart.require(targets.video);
    if (targets.audio.isEmpty())
        return;
    apart.require(targets.audio);
    RequireDistinctOutputs(targets.video, targets.audio);
}

bool SplitAvi(AviStreamCopy& source, const SplitTargets& targets, const ProgressReport& report)
{
    CheckSplitTargets(source.source(), targets);
    if (!source.hasVideo())
        return true;
    // Each retry needs distrustIndexes to return true; once it returns false the mismatch
    // propagates.
    for (;;) {
        try {
            return splitOnce(source, targets, report);
        } catch (const AviIndexMismatch&) {
            // The indexes misled the copy, whose outputs are gone with it:
            // once more, from a walk over every chunk.
            if (!source.distrustIndexes())
                throw;
        }
    }
}

QString SplitWarning(const AviStreamCopy& source)
{
    const std::optional<int64_t> cut = source.cutOffAt();
    if (!cut)
        return {};
    // Negative times count as zero; 36,610,000,000 units is 3,661,000 ms, shown as 01:01:01.000.
    const int64_t milliseconds = std::max<int64_t>(*cut, 0) / (kMediaTimePerSecond / 1000);
    const auto digits = [](int64_t value, int width) {
        return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
    };
    const QString time = digits(milliseconds / 3'600'000, 2) + QLatin1Char(':')
        + digits(milliseconds / 60'000 % 60, 2) + QLatin1Char(':') + digits(milliseconds / 1000 % 60, 2)
        + QLatin1Char('.') + digits(milliseconds % 1000, 3);
    return source.source() + QStringLiteral(": the file is cut off at ") + time
        + QStringLiteral("; only what comes before was split");
}

int64_t ProgressSeconds(int64_t mediaTime)
{
    const int64_t whole = mediaTime / kMediaTimePerSecond;
    const int64_t rest = mediaTime % kMediaTimePerSecond;
    // Doubling the remainder compares it with half a second in integers; 25,000,000 gives 2 (even)
    // but 35,000,000 gives 4, and -15,000,000 gives -2, since division truncates toward zero.
    const int64_t twice = 2 * std::abs(rest);
    const int64_t away = rest < 0 ? -1 : 1;
    if (twice > kMediaTimePerSecond || (twice == kMediaTimePerSecond && whole % 2 != 0))
        return whole + away;
    return whole;
}
