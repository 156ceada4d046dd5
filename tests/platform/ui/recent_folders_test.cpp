// File choosers start in the folder they last chose from, per chooser.
#include "platform/ui/qt_dialogs.h"
#include "test_support.h"

#include <QDir>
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
