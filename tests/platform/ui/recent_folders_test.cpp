// File choosers start in the folder they last chose from, per chooser.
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
