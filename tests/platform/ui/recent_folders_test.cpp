// File choosers start in the folder they last chose from, per chooser; the
// program's dialogs open where the user can see them.
#include "platform/ui/qt_dialogs.h"
#include "test_support.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <gtest/gtest.h>

TEST(RecentFolders, EachChooserStartsWhereItLastChoseUnlessTheCallerSaysWhere)
{
    test::ScratchDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("videos")));
    const QString videos = dir.file(QStringLiteral("videos"));
    RecentFolders recent;
    EXPECT_EQ(recent.startFolder(QStringLiteral("Open"), QString()), QString());

    recent.remember(QStringLiteral("Open"), videos + QStringLiteral("/clip.avi"));
    recent.remember(QStringLiteral("Select folder"), videos);
    recent.remember(QStringLiteral("Save"), QString()); // cancelled: nothing learnt
    EXPECT_EQ(recent.startFolder(QStringLiteral("Open"), QString()), videos);
    EXPECT_EQ(recent.startFolder(QStringLiteral("Select folder"), QString()), videos);
    EXPECT_EQ(recent.startFolder(QStringLiteral("Save"), QString()), QString());
    EXPECT_EQ(recent.startFolder(QStringLiteral("Open"), QStringLiteral("/elsewhere")), QStringLiteral("/elsewhere"));
}

// The callers ask about the file they will really write; the chooser must not
// ask a replace question of its own (it asked twice, or about a numbered
// file's base name that is never written).
TEST(QtDialogs, SaveChooserLeavesTheReplaceQuestionToTheCaller)
{
    QtDialogs dialogs;
    bool askedItself = true;
    QTimer::singleShot(0, [&askedItself] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        askedItself = !chooser->testOption(QFileDialog::DontConfirmOverwrite);
        chooser->reject();
    });
    SaveFileRequest request;
    request.title = QStringLiteral("Save GIF");
    request.filters = {QStringLiteral("GIF Image (*.gif)")};
    EXPECT_FALSE(dialogs.saveFile(request));
    EXPECT_FALSE(askedItself);
}

// A window that stays on top (the video window once it shows a picture)
// covers every ordinary window: a chooser or message opened for the main
// window must come up over it, not hidden behind it.
TEST(QtDialogs, OpenOverAWindowThatStaysOnTop)
{
    QWidget main;
    main.show();
    QWidget video(&main, Qt::Window | Qt::WindowStaysOnTopHint);
    QtDialogs dialogs(&main);
    for (const bool videoShown : {true, false}) {
        SCOPED_TRACE(videoShown ? "video shown" : "video hidden");
        video.setVisible(videoShown);
        QWidget* expected = videoShown ? &video : &main;
        QList<QWidget*> owners;
        const auto closeNextModal = [&owners] {
            QTimer::singleShot(0, [&owners] {
                QWidget* modal = QApplication::activeModalWidget();
                ASSERT_NE(modal, nullptr);
                owners.append(modal->parentWidget());
                modal->close();
            });
        };
        closeNextModal();
        EXPECT_FALSE(dialogs.openFile(QStringLiteral("Open"), QString(), {QStringLiteral("All files (*)")}));
        closeNextModal();
        dialogs.warning(QStringLiteral("Out of range."));
        EXPECT_EQ(owners, (QList<QWidget*>{expected, expected}));
    }
}
