#pragma once
// Salvage of a recording cut short (the program killed, the power cut): the
// AVI under its temporary name has its header and packets but no index and
// sizes that were never filled in. Its packets are read as far as they go and
// copied, unchanged (no re-encoding), into a fresh AVI with an index, which
// every player seeks in. A packet torn by the cut is left out.
#include <QString>
#include <cstdint>
#include <optional>

struct CutRecording {
    int64_t duration = -1;     // media time (100 ns units) of the video that can be kept; -1: unknown
    int64_t videoFrames = 0;
};

// What can be kept of `path`; nullopt when not even its header can be read
// (`error` then says why, as "<path>: <cause>").
std::optional<CutRecording> ProbeCutRecording(const QString& path, QString* error = nullptr);

// Writes the packets of `source` into the new AVI `target` (under a temporary
// name until complete). Empty, or "<path>: <cause>".
QString SalvageRecording(const QString& source, const QString& target);
