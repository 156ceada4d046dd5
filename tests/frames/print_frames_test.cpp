/*
 * Checks the printing path. placeOnPage puts a picture's rectangle in millimetres on an A4 page,
 * gammaCorrected adjusts channel values, and printPictures writes one PDF page per picture.
 * printFrames loads a folder's frames and runs the print dialog modally. After the dialog closes,
 * the caller's layout holds the size mode picked in it. The modal dialog is handled by a timer
 * that is started before printFrames blocks.
 */
#include "editor_test_support.h"
#include "frames/print_frames.h"
#include "frames/print_frames_dialog.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>

using namespace editortest;

namespace {

// Counts page objects by scanning the raw PDF bytes for "/Type /Page". The file is opened and read
// as is.
int pageCount(const QString& pdfPath)
{
    QFile file(pdfPath);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    int pages = 0;
    for (qsizetype at = bytes.indexOf("/Type /Page"); at >= 0; at = bytes.indexOf("/Type /Page", at + 1))
        pages += bytes.mid(at, 12) != "/Type /Pages";
    return pages;
}

QImage picture(int width, int height, int dpi)
{
    QImage image = test::patternImage(width, height);
    // Converts dots per inch to dots per metre: 72 / 0.0254 ≈ 2834.6, which rounds to 2835.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    return image;
}

} // namespace

TEST(PrintFrames, PlacementFollowsSizeModeMarginsAndAlignment)
{
    const QRectF a4(0, 0, 210, 297);
    PrintLayout fit; // fit to page, centred, 10 mm margins
    PrintLayout stretch = fit;
    stretch.sizeMode = PrintSizeMode::StretchToPage;
    PrintLayout given = fit;
    given.sizeMode = PrintSizeMode::SpecifiedSize;
    given.specifiedSizeMm = {50, 40};
    given.alignment = Qt::AlignBottom | Qt::AlignRight;
    PrintLayout normal = fit;
    normal.sizeMode = PrintSizeMode::Normal;
    normal.alignment = Qt::AlignTop | Qt::AlignLeft;
    normal.marginsMm = {5, 6, 7, 8};
    struct Case { const char* name; QImage picture; PrintLayout layout; QRectF expected; };
    // The worked placements use a 190 x 277 printable area after 10 mm margins. A 2:1 picture
    // fills the width at 190 x 95 and is centred at 148.5 − 47.5. A 1:3 picture is limited by its
    // height, 277, so its width is 277/3, centred at 105 − 277/6. The 50 x 40 bottom-right box
    // sits at 210 − 10 − 50 = 150 and 297 − 10 − 40 = 247. At 254 dpi, 100 x 50 pixels are 10 x 5
    // mm, placed at left margin 5 and top margin 6.
    const Case cases[] = {
        {"fit landscape", picture(400, 200, 72), fit, {10, 148.5 - 47.5, 190, 95}},
        {"fit portrait", picture(100, 300, 72), fit, {105 - 277.0 / 6, 10, 277.0 / 3, 277}},
        {"stretch", picture(400, 200, 72), stretch, {10, 10, 190, 277}},
        {"specified bottom right", picture(400, 200, 72), given, {150, 247, 50, 40}},
        {"normal at 254 dpi", picture(100, 50, 254), normal, {5, 6, 10, 5}},
    };
    for (const Case& c : cases) {
        const QRectF placed = placeOnPage(c.picture, a4, c.layout);
        EXPECT_NEAR(placed.x(), c.expected.x(), 1e-6) << c.name;
        EXPECT_NEAR(placed.y(), c.expected.y(), 1e-6) << c.name;
        EXPECT_NEAR(placed.width(), c.expected.width(), 1e-6) << c.name;
        EXPECT_NEAR(placed.height(), c.expected.height(), 1e-6) << c.name;
    }
}

TEST(PrintFrames, GammaCorrection)
{
    QImage grey(1, 1, QImage::Format_RGB888);
    grey.setPixel(0, 0, qRgb(64, 0, 255));
    // The alpha byte is masked off, so only RGB is compared. 64 → 128 fits 255 × (64/255)^(1/2) ≈
    // 127.7 rounded, while 0 and 255 stay put.
    EXPECT_EQ(gammaCorrected(grey, 2.0).pixel(0, 0) & 0xffffff, qRgb(128, 0, 255) & 0xffffff);
    // Gamma 1 leaves the pixel equal, alpha included.
    EXPECT_EQ(gammaCorrected(grey, 1.0).pixel(0, 0), grey.pixel(0, 0));
}

TEST(PrintFrames, PrintingToAPdfGivesOnePagePerFrame)
{
    test::ScratchDir dir;
    const QString path = dir.file(QStringLiteral("frames.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setFullPage(true);
        // Three pictures of different shapes give three pages.
        printPictures(printer, {picture(64, 48, 72), picture(48, 64, 72), picture(10, 10, 72)}, PrintLayout{});
    }
    EXPECT_EQ(pageCount(path), 3);
}

TEST(PrintFrames, PrintLoadsExistingFramesHidesTheProgressAndShowsThePreview)
{
    test::ScratchDir work;
    FolderFrames frames;
    frames.folder = work.path();
    for (int i = 0; i < 3; ++i)
        frames.add(test::patternImage(160, 120, quint32(i + 1)), QStringLiteral("f%1").arg(i));
    // Deleting the second frame's file leaves two frames that load, so the preview has two pages.
    QFile::remove(frames.framePath(1));
    RecordingProgress progress;
    ScriptedDialogs dialogs;
    PrintLayout layout;
    int previewPages = -1;
    // The frames load (letting events run) before the dialog opens: wait for it.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<PrintFramesDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        // updatePreview renders now, so pageCount reflects the loaded frames.
        dialog->preview()->updatePreview();
        previewPages = dialog->preview()->pageCount();
        dialog->findChild<QComboBox*>(QStringLiteral("cbSizeMode"))->setCurrentText(QStringLiteral("Stretch to page"));
        // Processing events lets the dialog apply the new size mode before the view is fitted and
        // captured.
        QApplication::processEvents();
        dialog->preview()->fitInView();
        test::saveScreenshot(*dialog, QStringLiteral("print_dialog.png"));
        dialog->reject();
    });
    poll.start();
    // printFrames blocks in the modal dialog until the poll rejects it.
    printFrames(frames, progress, dialogs, layout, nullptr);
    EXPECT_EQ(previewPages, 2);
    EXPECT_FALSE(progress.visible);
    EXPECT_EQ(progress.value, 0);
    // The size mode picked in the dialog reaches the caller's layout although the dialog was
    // rejected.
    EXPECT_EQ(layout.sizeMode, PrintSizeMode::StretchToPage);
    // The missing frame file produced no message.
    EXPECT_TRUE(dialogs.shown.isEmpty());
}
