// The thumbnail cache stays within its byte budget by dropping the
// pictures used longest ago, and makes a dropped one again on demand.
#include "platform/ui/thumbnail_cache.h"

#include <gtest/gtest.h>

namespace {

QImage picture(int value)
{
    QImage image(16, 16, QImage::Format_RGB32);  // 1 KB each
    image.fill(QColor(value, 0, 0));
    return image;
}

TEST(ThumbnailCache, DropsTheLeastRecentlyUsedAndMakesItAgain)
{
    ThumbnailCache cache(3 * 1024);
    int made = 0;
    const auto get = [&](const QString& key, int value) {
        return cache.get(key, [&] { ++made; return picture(value); });
    };
    get("a", 1);
    get("b", 2);
    get("c", 3);
    get("a", 1);  // now the most recent; "b" is the oldest
    EXPECT_EQ(made, 3);
    get("d", 4);
    EXPECT_FALSE(cache.contains("b"));
    EXPECT_TRUE(cache.contains("a") && cache.contains("c") && cache.contains("d"));
    EXPECT_EQ(cache.bytes(), 3 * 1024);
    EXPECT_EQ(get("b", 2).pixelColor(0, 0), QColor(2, 0, 0));
    EXPECT_EQ(made, 5);

    cache.put("c", picture(9));  // a changed picture replaces the kept one
    EXPECT_EQ(get("c", 3).pixelColor(0, 0), QColor(9, 0, 0));
    cache.remove("c");
    cache.put("huge", QImage(64, 64, QImage::Format_RGB32));  // larger than the budget: not kept
    EXPECT_FALSE(cache.contains("huge"));
    EXPECT_LE(cache.bytes(), cache.budget());
    cache.clear();
    EXPECT_EQ(cache.bytes(), 0);
}

} // namespace
