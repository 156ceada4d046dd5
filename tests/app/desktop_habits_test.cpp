// The main window on a Linux desktop: files dropped on it go where File >
// "Open" sends them, pictures dropped on the AVI Creator's and the GIF page's
// lists join them, "Recent files" and the window's size and page outlive a
// restart, and Delete removes the selected frame.
#include "app/avi_creator_wiring.h"
#include "app/gif_animator_wiring.h"
#include "app/main_window.h"
#include "app/recent_files.h"
#include "app/video_wiring.h"
#include "avi/avi_creator.h"
#include "frames/frame_store.h"
#include "frames/frame_store_panel.h"
#include "platform/settings/settings_store.h"
#include "platform/ui/thumbnail_view.h"
#include "video/video_window.h"

#include "scripted_dialogs.h"
#include "test_support.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drags `files` over `target` and drops them at `position`; says whether
// the target took the drag.
bool dropFiles(QWidget* target, const QStringList& files, QPoint position = QPoint(5, 5))
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    QDragEnterEvent enter(position, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(position), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

class DesktopHabits : public ::testing::Test {
protected:
    // Each test starts from a window built by restart(), so the constructor and a restart in the
    // middle of a test take the same path.
    DesktopHabits() { restart(); }

    // A new main window over the same settings file, as after a restart.
    void restart()
    {
        // The window is built over *store, so it is destroyed before the store is replaced. The
        // new store reopens the same file in the config folder, which is what lets settings
        // outlive a restart.
        form.reset();
        store = std::make_unique<SettingsStore>(config.file(QStringLiteral("Kelvara 7.7.ini")));
        form = std::make_unique<TForm1>(dialogs, *store, documents.path());
        // The URL opener is replaced by one that does nothing, so a test that triggers it opens
        // nothing outside the test.
        form->setUrlOpener([](const QUrl&) {});
    }

    // QImage::save picks the format from the name's extension. The seed tells pictures apart, so a
    // frame can later be compared with patternImage(40, 30, seed).
    QString picture(const QString& name, quint32 seed)
    {
        const QString path = files.file(name);
        EXPECT_TRUE(test::patternImage(40, 30, seed).save(path));
        return path;
    }

    QStringList recentMenuFiles()
    {
        // The Recent files submenu is read only after File's aboutToShow is emitted, as opening
        // the menu would do. The tests expect the list as it stands at that moment, for example
        // without a file deleted since the last call.
        auto* file = form->findChild<QMenu*>(QStringLiteral("File1"));
        emit file->aboutToShow();
        QStringList paths;
        for (QAction* action : form->findChild<QMenu*>(QStringLiteral("Recentfiles1"))->actions())
            paths << action->data().toString();
        return paths;
    }

    // Separate scratch folders keep the documents, the settings file and the test's own pictures
    // apart.
    test::ScratchDir documents;
    test::ScratchDir config;
    test::ScratchDir files;
    // Members are destroyed in reverse order, so the window goes before the store and the dialogs
    // it holds references to.
    ScriptedDialogs dialogs;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<TForm1> form;
};

} // namespace

TEST_F(DesktopHabits, DroppedFilesGoWhereOpenSendsThem)
{
    QStringList imported;
    // The importer is replaced by a recorder, so the GIF's path is checked without importing
    // anything.
    form->gifImporter = [&](const QString& path) { imported << path; };
    Tform_video& video = InstallVideoWindows(*form);
    const QString clip = files.file(QStringLiteral("clip.avi"));
    // ffmpeg makes one second of 64x48 lavfi test video at 10 frames per second, encoded as
    // MPEG-4.
    ASSERT_TRUE(test::runFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=10", "-t", "1", "-c:v", "mpeg4", clip}));
    const QString gif = files.file(QStringLiteral("anim.gif"));
    QFile::copy(picture(QStringLiteral("seed.png"), 9), gif);   // what the importer gets is all that matters
    const QString first = picture(QStringLiteral("first.png"), 1);
    const QString second = picture(QStringLiteral("second.jpg"), 2);

    // One drop carries all four kinds: the clip goes to the video window, the GIF to the importer
    // and the two pictures to the frame store.
    ASSERT_TRUE(dropFiles(form.get(), {clip, gif, first, second}));
    // The frames can arrive after the drop returns, so the test polls for both before checking
    // anything.
    ASSERT_TRUE(test::waitUntil([&] { return form->frameStore().count() == 2; }));

    EXPECT_TRUE(video.isVisible());
    EXPECT_EQ(video.sourceFile(), clip);
    EXPECT_EQ(imported, QStringList{gif});
    EXPECT_EQ(form->frameStore().captions(), (QStringList{"first", "second"}));
    // An empty difference means frame 0 holds first.png's pixels unchanged.
    EXPECT_EQ(test::imageDifference(test::patternImage(40, 30, 1), form->frameStore().framePicture(0)), "");
    EXPECT_EQ(form->currentSourceFile, gif);                 // pictures are no source file
    // The GIF was dropped after the clip, so it is the newer entry and comes first.
    EXPECT_EQ(recentMenuFiles(), (QStringList{gif, clip}));  // nor recent files
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Error).isEmpty());
    video.close();

    // Text that is not a file is not taken.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    // Only the enter event is sent, because a drag whose enter is refused gets no drop.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(DesktopHabits, AnUnreadableDroppedPictureIsReportedAndTheOthersStillGoIn)
{
    const QString broken = files.file(QStringLiteral("broken.png"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\n not a picture");
    file.close();
    // The broken file comes first, so the good one going in shows that one failure does not end
    // the drop.
    ASSERT_TRUE(dropFiles(form.get(), {broken, picture(QStringLiteral("good.png"), 1)}));
    ASSERT_TRUE(test::waitUntil([&] { return form->frameStore().count() == 1; }));
    const QStringList errors = dialogs.texts(ScriptedDialogs::Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    // The report starts with the failing path and ": ", so the user can tell which of the dropped
    // files it means.
    EXPECT_TRUE(errors.first().startsWith(broken + QStringLiteral(": "))) << errors.first().toStdString();
    EXPECT_EQ(form->frameStore().captions(), QStringList{"good"});
}

TEST_F(DesktopHabits, PicturesDroppedOnTheAviCreatorsListGoInAtTheDropPoint)
{
    TfAviCreator& creator = InstallAviCreator(*form, *store);
    creator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&creator));
    auto* list = creator.findChild<ThumbnailView*>(QStringLiteral("SlideView"));
    ASSERT_NE(list, nullptr);
    const QString a = picture(QStringLiteral("a.png"), 1), b = picture(QStringLiteral("b.png"), 2),
                  c = picture(QStringLiteral("c.png"), 3), d = picture(QStringLiteral("d.png"), 4);

    // Below the last slide: appended, in order.
    ASSERT_TRUE(dropFiles(list->viewport(), {a, b}, QPoint(5, list->viewport()->height() - 2)));
    ASSERT_TRUE(test::waitUntil([&] { return creator.slides().count() == 2; }));
    // On the second slide: in front of it.
    ASSERT_TRUE(dropFiles(list->viewport(), {c, d}, list->itemRect(1).center()));
    ASSERT_TRUE(test::waitUntil([&] { return creator.slides().count() == 4; }));

    QStringList order;
    for (int i = 0; i < creator.slides().count(); ++i)
        order << QFileInfo(creator.slides().at(i).SlideFileName).fileName();
    EXPECT_EQ(order, (QStringList{"a.png", "c.png", "d.png", "b.png"}));
    // The thumbnail count has to follow the slides.
    EXPECT_EQ(list->count(), 4);
    creator.close();
}

TEST_F(DesktopHabits, PicturesDroppedOnTheGifListBecomeFrames)
{
    InstallGifAnimator(*form);
    auto* list = form->findChild<QListWidget*>(QStringLiteral("ListBox3"));
    ASSERT_NE(list, nullptr);
    // A .png and a .bmp are dropped together, so the list has to take more than one format.
    ASSERT_TRUE(dropFiles(list->viewport(), {picture(QStringLiteral("a.png"), 1), picture(QStringLiteral("b.bmp"), 2)}));
    ASSERT_TRUE(test::waitUntil([&] { return list->count() == 2; }));
    EXPECT_TRUE(dialogs.texts(ScriptedDialogs::Kind::Error).isEmpty());
    EXPECT_EQ(form->frameStore().count(), 0);   // the frame store is not where they went
}

TEST_F(DesktopHabits, RecentFilesOutliveARestartAndForgetDeletedFiles)
{
    form->gifImporter = [](const QString&) {};
    // Only the names matter here.
    const QString gif = files.file(QStringLiteral("anim.gif"));
    const QString clip = files.file(QStringLiteral("clip.avi"));
    for (const QString& path : {gif, clip})
        QFile::copy(picture(QStringLiteral("seed.png"), 1), path);
    form->openFile(gif);
    form->openFile(clip);
    form->openFile(gif);   // opened again: first once more, not listed twice
    // Newest first: the second open of gif puts it back in front of clip.
    EXPECT_EQ(recentMenuFiles(), (QStringList{gif, clip}));

    restart();
    EXPECT_EQ(recentMenuFiles(), (QStringList{gif, clip}));
    ASSERT_TRUE(QFile::remove(gif));
    // The deleted file is gone at the next showing of the menu, and it stays gone after another
    // restart.
    EXPECT_EQ(recentMenuFiles(), QStringList{clip});
    restart();
    EXPECT_EQ(recentMenuFiles(), QStringList{clip});

    // An entry opens its file again.
    QStringList opened;
    // The opener is replaced so that the path the entry opens can be caught.
    form->mediaOpener = [&](const QString& path) { opened << path; };
    form->findChild<QMenu*>(QStringLiteral("Recentfiles1"))->actions().first()->trigger();
    EXPECT_EQ(opened, QStringList{clip});
}

TEST(RecentFiles, KeepsTheTenNewestFirst)
{
    test::ScratchDir dir;
    SettingsStore store(dir.file(QStringLiteral("settings.ini")));
    RecentFiles recent(store);
    QStringList paths;
    for (int i = 0; i < 12; ++i) {
        // Prepending keeps paths newest first: after the loop it runs 11.avi down to 0.avi.
        paths.prepend(dir.file(QStringLiteral("%1.avi").arg(i)));
        // Opening the file for writing creates it, since the list drops files that do not exist.
        QFile file(paths.first());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        recent.add(paths.first());
    }
    // Only the newest kMaxFiles are kept, in the order they were added, newest first.
    EXPECT_EQ(recent.files(), paths.mid(0, RecentFiles::kMaxFiles));
    // paths.at(5) is 6.avi, which is already listed. Adding it again moves it to the front and
    // leaves the count at kMaxFiles.
    recent.add(paths.at(5));
    EXPECT_EQ(recent.files().first(), paths.at(5));
    EXPECT_EQ(recent.files().size(), RecentFiles::kMaxFiles);

    // Relative paths are kept as absolute ones.
    const QString previous = QDir::currentPath();
    // The relative name is resolved against the current folder at add time, so the absolute path
    // still holds after the folder is restored.
    QDir::setCurrent(dir.path());
    recent.add(QStringLiteral("0.avi"));
    QDir::setCurrent(previous);
    EXPECT_EQ(recent.files().first(), dir.file(QStringLiteral("0.avi")));
}

TEST_F(DesktopHabits, WindowSizeAndPageOutliveARestart)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->resize(1000, 640);
    form->findChild<QTabWidget*>(QStringLiteral("PageControl2"))->setCurrentIndex(TForm1::GifAnimatorPage);
    form->close();

    restart();
    EXPECT_EQ(form->size(), QSize(1000, 640));
    EXPECT_EQ(form->findChild<QTabWidget*>(QStringLiteral("PageControl2"))->currentIndex(), TForm1::GifAnimatorPage);
}

TEST_F(DesktopHabits, DeleteRemovesTheSelectedFrameAfterTheQuestion)
{
    for (int i = 0; i < 3; ++i)
        form->frameStore().addFrame(test::patternImage(40, 30, i + 1), QStringLiteral("f%1").arg(i));
    form->show();
    // The key clicks reach the view only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ThumbnailView* view = form->frameStorePanel().view();
    view->setFocus();
    view->selectIndex(1);

    // Answering no leaves all three frames. Answering yes removes f1, the frame selected at index
    // 1.
    dialogs.answerConfirm(false);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(form->frameStore().count(), 3);
    dialogs.answerConfirm(true);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(form->frameStore().captions(), (QStringList{"f0", "f2"}));
    // Each press of Delete asks once, whatever the answer is.
    EXPECT_EQ(dialogs.texts(ScriptedDialogs::Kind::Confirm).size(), 2);
}
