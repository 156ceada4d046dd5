/*
 * Drives the image save dialogs through child widgets found by object name. It covers the
 * per-format options dialog, the file dialog's preview and Advanced button, and how the typed name
 * is rewritten when the file type changes. It also covers the callback through which saveFrames
 * hands over a preview and reads back the chosen options. A modal dialog is answered by a polling
 * timer that is started before the call that opens the dialog, because that call blocks until the
 * dialog closes.
 */
#include "editor_test_support.h"
#include "frames/image_save_dialog.h"
#include "frames/save_frames.h"
#include "frames/save_options_dialog.h"
#include "platform/settings/app_settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

using namespace editortest;

namespace {

// Calls act on the first modal dialog of type T that opens, then closes it.
template <typename T>
void whenModal(QTimer& poll, std::function<void(T*)> act)
{
    // Every 20 ms the timeout looks at the active modal widget. Nothing happens until a widget of
    // type T is on top; the dialog is closed only if act closes it.
    poll.setInterval(20);
    // The lambda captures the timer by reference, so the timer must outlive the modal dialog. act
    // is captured by value.
    QObject::connect(&poll, &QTimer::timeout, [&poll, act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // The timer is stopped before act runs, so only the first matching dialog is acted on.
            poll.stop();
            act(dialog);
        }
    });
    poll.start();
}

} // namespace

TEST(SaveOptionsDialog, EditsOnlyTheChosenFormatsOptions)
{
    ImageSaveOptions start;
    {
        // The extension is given with a dot and in upper case, yet the dialog shows the JPEG
        // controls.
        SaveOptionsDialog jpeg(QStringLiteral(".JPG"), start);
        jpeg.findChild<QSpinBox*>(QStringLiteral("seJpegQuality"))->setValue(33);
        jpeg.findChild<QCheckBox*>(QStringLiteral("cbProgressive"))->setChecked(true);
        EXPECT_EQ(jpeg.options().jpegQuality, 33);
        EXPECT_TRUE(jpeg.options().jpegProgressive);
        // Options of formats other than the one shown pass through unchanged.
        EXPECT_EQ(jpeg.options().pngCompression, start.pngCompression);
    }
    {
        SaveOptionsDialog tiff(QStringLiteral("tif"), start);
        // Combo index 2 maps to Deflate.
        tiff.findChild<QComboBox*>(QStringLiteral("cbTiffCompression"))->setCurrentIndex(2);
        EXPECT_EQ(tiff.options().tiffCompression, TiffCompression::Deflate);
    }
    {
        SaveOptionsDialog png(QStringLiteral("png"), start);
        png.findChild<QSpinBox*>(QStringLiteral("sePngCompression"))->setValue(9);
        EXPECT_EQ(png.options().pngCompression, 9);
    }
    // A format with no options shows no spin box at all.
    SaveOptionsDialog pcx(QStringLiteral("pcx"), start);
    EXPECT_EQ(pcx.findChild<QSpinBox*>(), nullptr);
}

TEST(ImageSaveDialog, OpensOnTheRequestedEntryWithAPreviewAndAdvancedOptions)
{
    SaveFileRequest request;
    request.fileName = QStringLiteral("clip_00-00-01-00");
    request.filters = saveFormatFilters();
    // Filter indices count from 1. Index 4 is the PNG entry, as the expected name filter shows,
    // while saveFormatFilters()[4] is BMP.
    request.filterIndex = 4;
    ImageSaveDialog dialog(request, test::patternImage(320, 240), ImageSaveOptions{});
    EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("Portable Network Graphics (PNG) (*.png)"));
    EXPECT_EQ(dialog.answer().filterIndex, 4);
    auto* preview = dialog.findChild<QLabel*>(QStringLiteral("lbPreview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->pixmap().isNull());
    // The extension comes from the pattern in the filter text: "(*.jp2)" gives ".jp2".
    EXPECT_EQ(ImageSaveDialog::filterExtension(QStringLiteral("JPEG2000 (JP2) (*.jp2)")), QStringLiteral(".jp2"));

    // With x.png selected, Advanced opens the options dialog with the PNG spin box that the
    // handler below sets.
    dialog.selectFile(QStringLiteral("x.png"));
    QTimer poll;
    whenModal<SaveOptionsDialog>(poll, [](SaveOptionsDialog* options) {
        options->findChild<QSpinBox*>(QStringLiteral("sePngCompression"))->setValue(1);
        options->accept();
    });
    // click runs the options dialog modally. The poll sets compression 1 and accepts, so the value
    // is already in dialog.options() when click returns.
    dialog.findChild<QPushButton*>(QStringLiteral("btAdvanced"))->click();
    EXPECT_EQ(dialog.options().pngCompression, 1);

    // Screenshots are taken only when a screenshot folder is set.
    if (!test::screenshotFolder().isEmpty()) {
        dialog.resize(900, 500);
        dialog.show();
        test::saveScreenshot(dialog, QStringLiteral("save_dialog.png"));
    }
}

// Captions hold dots of their own; switching the format must not take the
// text after the last dot for an extension and replace it.
TEST(ImageSaveDialog, SwitchingTheFormatKeepsACaptionAndReplacesARealExtension)
{
    const struct {
        const char* offered;
        const char* afterSwitch;
    } cases[] = {
        {"clip.avi_00-00-00-00", "clip.avi_00-00-00-00"},
        {"movie_avi_00.00.01,00", "movie_avi_00.00.01,00"},
        {"holiday.jpg", "holiday.png"},
    };
    for (const auto& c : cases) {
        SaveFileRequest request;
        request.fileName = QString::fromLatin1(c.offered);
        request.filters = saveFormatFilters();
        // The dialog starts on the JPEG entry (filter index 1) and switches to combo index 3, the
        // PNG entry.
        request.filterIndex = 1;
        ImageSaveDialog dialog(request, QImage(), ImageSaveOptions{});
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(types, nullptr);
        ASSERT_NE(name, nullptr);
        // setCurrentIndex does not emit the user-activation signals, so activated and
        // textActivated are emitted by hand, as a user's pick would emit them.
        types->setCurrentIndex(3);
        emit types->activated(3);
        emit types->textActivated(types->itemText(3));
        // The two captions come back unchanged, while holiday.jpg becomes holiday.png.
        EXPECT_EQ(name->text(), QString::fromLatin1(c.afterSwitch)) << c.offered;
        EXPECT_EQ(dialog.selectedNameFilter(), request.filters[3]);
    }
}

TEST(ImageSaveDialog, SaveFramesHandsThePreviewAndKeepsTheAdvancedOptions)
{
    test::ScratchDir work, out;
    FolderFrames frames;
    frames.folder = work.path();
    frames.add(test::patternImage(64, 48), QStringLiteral("a"));
    ScriptedDialogs dialogs;
    RecordingProgress progress;
    AppSettings settings;
    ImageSaveOptions options;
    QSize previewSize;
    saveFrames(frames, settings, dialogs, progress, options,
               [&](const SaveFileRequest& request, const QImage& preview, ImageSaveOptions& chosen) {
                   previewSize = preview.size();
                   chosen.jpegQuality = 5;
                   // Answering with a.jpg and filter index 1 makes saveFrames write that file into
                   // out.
                   return std::optional<SaveFileAnswer>(SaveFileAnswer{out.file(QStringLiteral("a.jpg")), 1});
               });
    // The preview handed over has the single frame's size, 64 x 48.
    EXPECT_EQ(previewSize, QSize(64, 48));
    EXPECT_EQ(options.jpegQuality, 5);
    EXPECT_TRUE(QFileInfo::exists(out.file(QStringLiteral("a.jpg"))));
}
