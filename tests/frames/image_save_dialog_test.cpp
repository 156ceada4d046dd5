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
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

using namespace editortest;

namespace {

// Calls act on the first modal dialog of type T that opens, then closes it.
template <typename T>
void whenModal(QTimer& poll, std::function<void(T*)> act)
{
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&poll, act] {
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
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
        SaveOptionsDialog jpeg(QStringLiteral(".JPG"), start);
        jpeg.findChild<QSpinBox*>(QStringLiteral("seJpegQuality"))->setValue(33);
        jpeg.findChild<QCheckBox*>(QStringLiteral("cbProgressive"))->setChecked(true);
        EXPECT_EQ(jpeg.options().jpegQuality, 33);
        EXPECT_TRUE(jpeg.options().jpegProgressive);
        EXPECT_EQ(jpeg.options().pngCompression, start.pngCompression);
    }
    {
        SaveOptionsDialog tiff(QStringLiteral("tif"), start);
        tiff.findChild<QComboBox*>(QStringLiteral("cbTiffCompression"))->setCurrentIndex(2);
        EXPECT_EQ(tiff.options().tiffCompression, TiffCompression::Deflate);
    }
    {
        SaveOptionsDialog png(QStringLiteral("png"), start);
        png.findChild<QSpinBox*>(QStringLiteral("sePngCompression"))->setValue(9);
        EXPECT_EQ(png.options().pngCompression, 9);
    }
    SaveOptionsDialog pcx(QStringLiteral("pcx"), start);
    EXPECT_EQ(pcx.findChild<QSpinBox*>(), nullptr);
}

TEST(ImageSaveDialog, OpensOnTheRequestedEntryWithAPreviewAndAdvancedOptions)
{
    SaveFileRequest request;
    request.fileName = QStringLiteral("clip_00-00-01-00");
    request.filters = saveFormatFilters();
    request.filterIndex = 4;
    ImageSaveDialog dialog(request, test::patternImage(320, 240), ImageSaveOptions{});
    EXPECT_EQ(dialog.selectedNameFilter(), QStringLiteral("Portable Network Graphics (PNG) (*.png)"));
    EXPECT_EQ(dialog.answer().filterIndex, 4);
    auto* preview = dialog.findChild<QLabel*>(QStringLiteral("lbPreview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->pixmap().isNull());
    EXPECT_EQ(ImageSaveDialog::filterExtension(QStringLiteral("JPEG2000 (JP2) (*.jp2)")), QStringLiteral(".jp2"));

    dialog.selectFile(QStringLiteral("x.png"));
    QTimer poll;
    whenModal<SaveOptionsDialog>(poll, [](SaveOptionsDialog* options) {
        options->findChild<QSpinBox*>(QStringLiteral("sePngCompression"))->setValue(1);
        options->accept();
    });
    dialog.findChild<QPushButton*>(QStringLiteral("btAdvanced"))->click();
    EXPECT_EQ(dialog.options().pngCompression, 1);

    if (!test::screenshotFolder().isEmpty()) {
        dialog.resize(900, 500);
        dialog.show();
        test::saveScreenshot(dialog, QStringLiteral("save_dialog.png"));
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
                   return std::optional<SaveFileAnswer>(SaveFileAnswer{out.file(QStringLiteral("a.jpg")), 1});
               });
    EXPECT_EQ(previewSize, QSize(64, 48));
    EXPECT_EQ(options.jpegQuality, 5);
    EXPECT_TRUE(QFileInfo::exists(out.file(QStringLiteral("a.jpg"))));
}
