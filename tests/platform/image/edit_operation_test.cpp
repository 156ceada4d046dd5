/*
 * Checks that each edit-operation text parses into the operation it names and gives the same
 * pixels as calling the image routine directly, and that malformed texts throw `KelvaraError`. One
 * test sets an `EditOperation` by hand to check the order of steps on the Color page. The last
 * test runs the command-line `edit` tool end to end for output names, resolution, the overwrite
 * guard and errors for missing input.
 */
#include "platform/error.h"
#include "platform/image/edit_operation.h"
#include "platform/image/image_file.h"
#include "platform/image/image_ops.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

// Lets googletest print a `QString` as text in failure messages instead of as raw bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// The background colour passed to every apply call. The rotation cases expect it in the corners
// that a turn leaves uncovered.
const QColor kBackground(10, 20, 30);

QImage applyText(const QImage& picture, const char* text)
{
    return applyEditOperation(picture, parseEditOperation(QString::fromLatin1(text)), kBackground);
}

} // namespace

TEST(EditOperation, EveryOperationTextRunsItsOperation)
{
    const QImage p = test::patternImage(40, 30);
    struct Case { const char* text; QImage expected; };
    // The expected values show the text forms. In `resize:w:h:filter`, a 0 keeps that side (20×0
    // on 40×30 gives 20×30), and filter 5 is Lanczos3. In `crop:x:y:w:h`, the box is cut at the
    // picture's edge (10,20,100,50 gives 30×10), and a width of 0 leaves the picture unchanged.
    // `rotate:-90` equals a turn of 270, and `brightness` applies one amount to all three
    // channels.
    const Case cases[] = {
        {"resize:20:0:5", ImageOps::resample(p, 20, 30, ImageOps::ResampleFilter::Lanczos3)},
        {"resize:0:0:0", p},
        {"crop:10:20:100:50", p.copy(10, 20, 30, 10)},
        {"crop:10:20:0:50", p},
        {"rotate:90", ImageOps::rotate(p, 90, kBackground, false)},
        {"rotate:-90", ImageOps::rotate(p, 270, kBackground, false)},
        {"rotate:30:smooth", ImageOps::rotate(p, 30, kBackground, true)},
        {"flip:h", p.mirrored(true, false)},
        {"flip:v", p.mirrored(false, true)},
        {"equalize", ImageOps::equalize(p)},
        {"negative", ImageOps::negative(p)},
        {"contrast:30", ImageOps::contrast(p, 30)},
        {"brightness:-40", ImageOps::intensity(p, -40, -40, -40)},
        {"rgb:1:2:3", ImageOps::intensity(p, 1, 2, 3)},
        {"hsv:30:-10:5", ImageOps::shiftHsv(p, 30, -10, 5)},
        {"hsl:-30:10:-5", ImageOps::shiftHsl(p, -30, 10, -5)},
    };
    // `imageDifference` gives an empty string when the two pictures match.
    for (const Case& c : cases)
        EXPECT_EQ(test::imageDifference(c.expected, applyText(p, c.text)), "") << c.text;
}

TEST(EditOperation, BadTextsAreRefused)
{
    // The refused texts cover empty text, too few or too many fields, filter number 10, text where
    // a number belongs, an unknown flag or flip axis, values just past their range (contrast 101,
    // brightness -256, hue 181, lightness 101), an unknown operation, and an argument given to
    // `negative`.
    for (const char* text : {"", "resize:1:2", "resize:1:2:10", "crop:1:2:3", "rotate:x", "rotate:5:fast",
                             "flip:d", "contrast:101", "brightness:-256", "rgb:1:2", "hsv:181:0:0", "hsl:0:0:101",
                             "blur:3", "negative:1"})
        EXPECT_THROW(parseEditOperation(QString::fromLatin1(text)), KelvaraError) << text;
}

TEST(EditOperation, ColorPageEqualisesBeforeTheNegative)
{
    const QImage p = test::patternImage(16, 16, 9);
    EditOperation both;
    both.page = EditOperation::Page::Color;
    both.equalize = both.negative = true;
    // With both set, the result must match equalize followed by negative. The grey background
    // plays no part in this result.
    EXPECT_EQ(test::imageDifference(ImageOps::negative(ImageOps::equalize(p)), applyEditOperation(p, both, Qt::gray)), "");
}

// Checks that each output keeps its name up to the last dot (`b.frame.bmp` becomes `b.frame.png`),
// takes the format from `--format` and keeps the input's 150 dpi.
TEST(EditCommand, WritesEachFrameUnderItsBaseNameAndKeepsExistingFiles)
{
    test::ScratchDir dir;
    const QImage picture = test::patternImage(64, 48);
    ImageFile::save(picture, dir.file(QStringLiteral("a.bmp")), 150);
    ImageFile::save(picture, dir.file(QStringLiteral("b.frame.bmp")), 150);
    const QString out = dir.file(QStringLiteral("out"));
    const QStringList args = {QStringLiteral("edit"), dir.file(QStringLiteral("a.bmp")),
                              dir.file(QStringLiteral("b.frame.bmp")), QStringLiteral("--op"),
                              QStringLiteral("rotate:-90"), QStringLiteral("--out-dir"), out,
                              QStringLiteral("--format"), QStringLiteral("png")};
    const test::ToolResult first = test::runTool(test::cliPath(), args);
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    for (const char* name : {"a.png", "b.frame.png"}) {
        const QImage written = ImageFile::load(QDir(out).filePath(QLatin1String(name)));
        EXPECT_EQ(test::imageDifference(ImageOps::rotate(picture, 270, Qt::black, false), written), "") << name;
        EXPECT_EQ(ImageFile::dpiOf(written), 150);
    }
    // A second run must not overwrite without --overwrite, and bad input fails with one line.
    const test::ToolResult again = test::runTool(test::cliPath(), args);
    // The second run, with its outputs already present, must fail with exit code 1 and say the
    // file exists.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.output.contains("exists")) << again.output.toStdString();
    // Adding `--overwrite` to the same arguments makes the run succeed.
    EXPECT_EQ(test::runTool(test::cliPath(), QStringList(args) << QStringLiteral("--overwrite")).exitCode, 0);

    // A missing input must fail with exit code 1 and a message naming the file.
    const test::ToolResult bad = test::runTool(
        test::cliPath(), {QStringLiteral("edit"), dir.file(QStringLiteral("missing.bmp")), QStringLiteral("--op"),
                          QStringLiteral("negative"), QStringLiteral("--out-dir"), out});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.output.contains("missing.bmp")) << bad.output.toStdString();
}
