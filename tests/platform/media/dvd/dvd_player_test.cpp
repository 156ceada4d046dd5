// The DVD player's sound against the authored test disc, through a sound
// output of the test's own: what plays, what a pause holds back, and what
// a restart of the disc or a stop drops.
#include "../dvd_fixtures.h"
#include "platform/media/dvd/dvd_player.h"

#include <atomic>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>

namespace {

// Counts what the player hands over. Its clock is always far ahead, so no
// picture waits for it and the test runs at decoding speed.
class CountingSound : public DvdSound {
public:
    AudioFormat format() const override { return {48000, 2}; }
    void push(const QByteArray& pcm, int64_t) override
    {
        samples += pcm.size() / 4;
        if (suspended)
            ++pushedWhileSuspended;
    }
    void flush(int64_t position) override
    {
        ++flushes;
        flushedAt = position;
    }
    int64_t now() const override { return std::numeric_limits<int64_t>::max() / 4; }
    void resume(int64_t position) override
    {
        suspended = false;
        resumedAt = position;
    }
    void suspend() override { suspended = true; }

    std::atomic<int64_t> samples{0};
    std::atomic<int> flushes{0};
    std::atomic<int64_t> flushedAt{-1};
    std::atomic<bool> suspended{true};
    std::atomic<int64_t> resumedAt{-1};
    std::atomic<int> pushedWhileSuspended{0};
};

class DvdPlayerSound : public ::testing::Test {
protected:
    DvdPlayer player{nullptr, [this] {
                         auto made = std::make_unique<CountingSound>();
                         sound = made.get();
                         return made;
                     }};
    CountingSound* sound = nullptr;

    // Opens the disc and plays title 2 from its menu's second button.
    void playTitleTwo()
    {
        player.open(fixtures::dvdFolder());
        ASSERT_NE(sound, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return player.highlightedButton() == 1 && !player.picture().isNull(); }));
        ASSERT_TRUE(player.selectAt(fixtures::kDvdButtons[1].center()));
        ASSERT_TRUE(player.activate());
        ASSERT_TRUE(test::waitUntil([&] {
            return fixtures::frameIndexOf(player.picture()) >= fixtures::kDvdTitleTwoOffset + 5;
        }));
    }
};

TEST_F(DvdPlayerSound, TheTitleSoundsAndAPauseHoldsItBack)
{
    playTitleTwo();
    EXPECT_GT(sound->samples, 0);
    EXPECT_FALSE(sound->suspended);
    player.pause();
    EXPECT_TRUE(sound->suspended);
    const int64_t held = sound->samples;
    // Nothing is decoded while paused; a while later the count still stands.
    EXPECT_FALSE(test::waitUntil([&] { return sound->samples != held; }, std::chrono::milliseconds(300)));
    player.run();
    EXPECT_FALSE(sound->suspended);
    // The clock goes on from the picture on show.
    EXPECT_GT(sound->resumedAt, 0);
    EXPECT_TRUE(test::waitUntil([&] { return sound->samples > held; }));
    EXPECT_EQ(sound->pushedWhileSuspended, 0);
}

// Opening the disc again (the window's Menu) and closing it drop what was
// queued, so nothing of the title sounds over the menu or after a stop.
TEST_F(DvdPlayerSound, ReopeningAndClosingFlushTheSound)
{
    playTitleTwo();
    const int flushes = sound->flushes;
    player.open(fixtures::dvdFolder());
    EXPECT_GT(sound->flushes, flushes);
    EXPECT_EQ(sound->flushedAt, 0);
    EXPECT_EQ(sound->resumedAt, 0);
    ASSERT_TRUE(test::waitUntil([&] { return player.highlightedButton() == 1 && !player.picture().isNull(); }));
    const int reopened = sound->flushes;
    player.close();
    EXPECT_GT(sound->flushes, reopened);
    EXPECT_TRUE(sound->suspended);
}

} // namespace
