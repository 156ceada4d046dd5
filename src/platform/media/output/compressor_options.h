#pragma once
// A compressor's own settings: the encoder's private AVOptions that a settings
// dialog can offer (numbers, booleans, choices among named constants), and the
// values chosen for them.
#include <QMap>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

struct AVCodec;   // libavcodec's encoder, opaque outside the media layer

struct CompressorOption {
    enum class Kind { Integer, Real, Boolean, Choice };

    QString name;          // the AVOption name, also the dialog control's objectName
    QString help;
    Kind kind = Kind::Integer;
    double minimum = 0;
    double maximum = 0;
    double defaultValue = 0;   // Boolean: 1, 0, or -1 for "automatic"
    std::vector<std::pair<QString, int64_t>> choices;   // Choice: constant name and value
};

// Option name → value text as av_opt_set reads it ("12", "0.5", "1").
// Only values that differ from the encoder's defaults are kept.
using CompressorSettings = QMap<QString, QString>;

// The encoder's private options of the kinds above, in the encoder's order;
// deprecated, read-only, string, flag-set and other options are left out.
std::vector<CompressorOption> CompressorOptions(const AVCodec* codec);

// The option's value in `settings`, or its default.
double OptionValue(const CompressorOption& option, const CompressorSettings& settings);

// The text stored for a value: integers without decimals, reals as %g.
QString OptionValueText(const CompressorOption& option, double value);
