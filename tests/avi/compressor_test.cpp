// Choosing a compressor in the writer and the window side of its settings:
// the generated dialog and ConfigureCompressor.
#include "avi/avi_writer.h"
#include "avi/compressor_dialog.h"
#include "test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Pairs one compressor code with a frame size it must be listed at and one it must be missing
// from; the test checks both sizes, in that order, on the same writer.
struct RefusalCase {
    const char* code;
    QSize accepted;
    QSize refused;
};

// Lets gtest print the parameter by its code rather than by its raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.code; }

class CompressorRefusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CompressorRefusals, ACompressorThatRefusesTheSizeIsNotListedNorSelectable)
{
    const RefusalCase c = GetParam();
    AviWriter writer;
    // Resizes the writer and then looks for the code followed by a space in the joined list, so
    // the test follows whatever the list offers at that size.
    const auto listedAt = [&](QSize size) {
        writer.Width = size.width();
        writer.Height = size.height();
        return writer.ListCompressors().join('\n').contains(QString(c.code) + ' ');
    };
    EXPECT_TRUE(listedAt(c.accepted));
    // Selecting at the accepted size first sets CompressorCode, so the check after the refusal
    // shows that a refused selection clears the old choice rather than keeping it.
    writer.SelectCompressor(c.code);
    EXPECT_EQ(writer.CompressorCode, c.code);

    EXPECT_FALSE(listedAt(c.refused));
    EXPECT_EQ(test::errorOf([&] { writer.SelectCompressor(c.code); }),
              QString("No compressor for ") + c.code + " available");
    EXPECT_EQ(writer.CompressorCode, "");
}

// H261 runs the other way from the first two: it takes 176×144 and refuses 96×64.
INSTANTIATE_TEST_SUITE_P(OddSizes, CompressorRefusals,
                         ::testing::Values(RefusalCase{"WMV1", {96, 64}, {101, 75}},
                                           RefusalCase{"cvid", {96, 64}, {101, 75}},
                                           RefusalCase{"H261", {176, 144}, {96, 64}}),
                         [](const auto& info) { return std::string(info.param.code); });

TEST(CompressorDialogTest, KeepsOnlyValuesThatDifferFromTheDefaults)
{
    // The settings start with non_deterministic on; settings() must then report only what differs
    // from the encoder's defaults, which is why turning that box off drops it and choosing median
    // adds pred as its stored value "2".
    const std::optional<Compressor> huffyuv = LocateCompressor("HFYU", CompressorTarget{DibLayout::make(64, 48, AviPixelFormat::Bits24)});
    ASSERT_TRUE(huffyuv);
    const std::vector<CompressorOption> options = CompressorOptions(huffyuv->codec);
    CompressorDialog dialog("HuffYUV", options, {{"non_deterministic", "1"}});
    auto* deterministic = dialog.findChild<QCheckBox*>("non_deterministic");
    auto* pred = dialog.findChild<QComboBox*>("pred");
    ASSERT_TRUE(deterministic && pred);
    EXPECT_TRUE(deterministic->isChecked()) << "remembered values are shown";
    EXPECT_EQ(pred->currentText(), "left");
    EXPECT_EQ(dialog.settings(), (CompressorSettings{{"non_deterministic", "1"}}));
    deterministic->setChecked(false);
    pred->setCurrentText("median");
    EXPECT_EQ(dialog.settings(), (CompressorSettings{{"pred", "2"}}));
}

TEST(CompressorDialogTest, ConfigureCompressorRemembersTheChoiceAndTheNextWriteUsesIt)
{
    test::ScratchDir dir;
    AviWriter writer;
    writer.Width = 64;
    writer.Height = 48;
    // If this opened a dialog the test would block, since no timer is queued yet to close it.
    ConfigureCompressor(writer, nullptr);   // no compressor: nothing happens

    writer.SelectCompressor("HFYU");
    // Fires once ConfigureCompressor's modal dialog runs its event loop; it chooses median and
    // accepts, so the remembered settings come from the dialog.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QComboBox*>("pred")->setCurrentText("median");
        qobject_cast<QDialog*>(dialog)->accept();
    });
    ConfigureCompressor(writer, nullptr);
    EXPECT_EQ(writer.CompressorSettingsFor("HFYU"), (CompressorSettings{{"pred", "2"}}));

    // A setting the encoder rejects shows that the remembered values reach it.
    writer.SetCompressorSettings("HFYU", {{"pred", "99"}});
    writer.filename = dir.file("out.avi");
    // BeginVideo runs outside EXPECT_THROW, so only the first AddFrame may throw; a throw here
    // fails the test as an error instead.
    writer.BeginVideo();
    EXPECT_THROW(writer.AddFrame(test::patternImage(64, 48)), std::exception);
}

} // namespace
