// The compressor list, the quality table and the encoders' settings.
#include "platform/media/ffmpeg_raii.h"
#include "platform/media/output/compressor_list.h"
#include "platform/media/output/compressor_options.h"
#include "platform/media/output/compressor_quality.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QStringList codesOf(const QStringList& entries)
{
    QStringList codes;
    for (const QString& entry : entries.mid(1))
        codes << entry.left(4);
    return codes;
}

// Each entry after the first must be four characters, one blank, then 1 to 16 characters without
// blanks. A FourCC listed twice would shrink the set below the list's size, which is how
// duplicates are caught.
TEST(CompressorList, NoCompressionFirstThenOneEntryPerFourCC)
{
    const QStringList entries = CompressorListEntries(CompressorTarget{DibLayout::make(96, 64, AviPixelFormat::Bits24)});
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.first(), "No Compression");
    const QRegularExpression shape(QStringLiteral("^.{4} [^ ]{1,16}$"));
    for (const QString& entry : entries.mid(1))
        EXPECT_TRUE(shape.match(entry).hasMatch()) << entry.toStdString();
    // The list for a 96x64, 24-bit target is turned into its FourCCs, leaving out the "No
    // Compression" entry.
    const QStringList codes = codesOf(entries);
    EXPECT_EQ(QSet<QString>(codes.begin(), codes.end()).size(), codes.size()) << "no FourCC twice";
    for (const char* expected : {"HFYU huffyuv", "MJPG mjpeg", "FMP4 mpeg4", "FFV1 ffv1", "MPNG png"})
        EXPECT_TRUE(entries.contains(expected)) << expected;
    // QString(4, QChar(0)) is four NUL characters, the text of an all-zero tag.
    EXPECT_FALSE(codes.contains(QString(4, QChar(0)))) << "raw video is \"No Compression\"";
}

// Each of the five DIB depths, the palette depths 1, 4 and 8 among them, must still list HFYU for
// a 64x48 target.
TEST(CompressorList, EveryDepthHasCompressors)
{
    for (AviPixelFormat format : {AviPixelFormat::Bits1, AviPixelFormat::Bits4, AviPixelFormat::Bits8,
                                  AviPixelFormat::Bits24, AviPixelFormat::Bits32})
        EXPECT_TRUE(codesOf(CompressorListEntries(CompressorTarget{DibLayout::make(64, 48, format)})).contains("HFYU"));
}

// Text shorter than four characters is padded with blanks ("dpx" becomes "dpx "), text longer than
// four is cut after the fourth, and letter case is kept in both directions.
TEST(CompressorList, FourCCTextKeepsCaseAndPadsWithBlanks)
{
    EXPECT_EQ(FourCCFromText("dpx"), MKTAG('d', 'p', 'x', ' '));
    EXPECT_EQ(FourCCText(MKTAG('H', 'F', 'Y', 'U')), "HFYU");
    EXPECT_EQ(FourCCFromText("cvidxyz"), MKTAG('c', 'v', 'i', 'd'));
}

// --- Quality ---

TEST(CompressorQuality, EveryScaleRunsFromWorstToBestMonotonically)
{
    for (const char* name : {"mpeg4", "mjpeg", "libtheora", "libx264", "libvpx-vp9", "libvpx", "librav1e"}) {
        const AVCodec* codec = avcodec_find_encoder_by_name(name);
        // Encoders this FFmpeg build lacks are skipped, so the loop may check fewer than seven.
        if (!codec)
            continue;
        const QualityScale scale = QualityScaleFor(codec);
        ASSERT_NE(scale.knob, QualityKnob::None) << name;
        // On a quantiser scale the best setting is the lowest number, so the direction is -1 and
        // each step must not rise; on other scales it must not fall.
        const int direction = scale.atHighest > scale.atLowest ? 1 : -1;
        EXPECT_EQ(QualityValue(scale, 0), scale.atLowest) << name;
        EXPECT_EQ(QualityValue(scale, 10000), scale.atHighest) << name;
        // A quality far past 10000 must be held at the best setting rather than overflow or wrap.
        EXPECT_EQ(QualityValue(scale, 4000000000u), scale.atHighest) << name << ": clamped";
        // Neighbours 250 apart are compared from 0 up to the pair 9750 and 10000.
        for (uint32_t q = 0; q < 10000; q += 250)
            EXPECT_GE(direction * (QualityValue(scale, q + 250) - QualityValue(scale, q)), 0) << name << " at " << q;
    }
}

TEST(CompressorQuality, QScaleEncodersGetTheQualityAsFixedQuantiser)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("mpeg4");
    ffmpeg::CodecContext context(avcodec_alloc_context3(codec));
    // ApplyQuality must set the fixed-quantiser flag and express the quantiser 3 in lambda units.
    ApplyQuality(context.get(), 9333);   // the benchmark's equivalent of -q:v 3
    EXPECT_TRUE(context->flags & AV_CODEC_FLAG_QSCALE);
    EXPECT_EQ(context->global_quality, 3 * FF_QP2LAMBDA);
    // An encoder without a quality knob gets QualityKnob::None.
    EXPECT_EQ(QualityScaleFor(avcodec_find_encoder_by_name("huffyuv")).knob, QualityKnob::None);
}

// --- Settings ---

const CompressorOption* findOption(const std::vector<CompressorOption>& options, const QString& name)
{
    // Linear search by name; the result points into `options`, so that vector must outlive it, and
    // null means no option has the name.
    for (const CompressorOption& option : options)
        if (option.name == name)
            return &option;
    return nullptr;
}

TEST(CompressorOptions, NumbersBooleansAndNamedConstantsAreOffered)
{
    // huffyuv's "pred" must be a Choice whose named constants keep the order left, plane, median.
    const std::vector<CompressorOption> options = CompressorOptions(avcodec_find_encoder_by_name("huffyuv"));
    const CompressorOption* pred = findOption(options, "pred");
    ASSERT_NE(pred, nullptr);
    EXPECT_EQ(pred->kind, CompressorOption::Kind::Choice);
    std::vector<QString> names;
    for (const auto& choice : pred->choices)
        names.push_back(choice.first);
    EXPECT_EQ(names, (std::vector<QString>{"left", "plane", "median"}));
    const CompressorOption* deterministic = findOption(options, "non_deterministic");
    ASSERT_NE(deterministic, nullptr);
    EXPECT_EQ(deterministic->kind, CompressorOption::Kind::Boolean);
    // The options must outlive the pointer into them.
    const std::vector<CompressorOption> ffvhuff = CompressorOptions(avcodec_find_encoder_by_name("ffvhuff"));
    const CompressorOption* context = findOption(ffvhuff, "context");
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->kind, CompressorOption::Kind::Integer);

    const std::vector<CompressorOption> x264 = CompressorOptions(avcodec_find_encoder_by_name("libx264"));
    // When no options come back for libx264, its checks are skipped.
    if (!x264.empty()) {
        const CompressorOption* crf = findOption(x264, "crf");
        ASSERT_NE(crf, nullptr);
        EXPECT_EQ(crf->kind, CompressorOption::Kind::Real);
        // crf is a Real option, while the string option "preset" must not be offered at all.
        EXPECT_EQ(findOption(x264, "preset"), nullptr) << "strings are not offered";
    }
}

} // namespace
