// The rule that turns a camera's pictures into the frames of a constant-rate
// recording: which are dropped, which are repeated.
#include "platform/frame_pacer.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

constexpr int64_t kSecond = FramePacer::kTimePerSecond;
constexpr int64_t kMs = kSecond / 1000;

// The times of `count` pictures `num` / `den` a second apart, from `start`,
// as a decoder stamps them (rounded up to whole 100 ns).
std::vector<int64_t> regular(int count, int64_t num, int64_t den, int64_t start = 0)
{
    std::vector<int64_t> times;
    for (int64_t k = 0; k < count; ++k)
        times.push_back(start + (k * den * kSecond + num - 1) / num);
    return times;
}

std::vector<int64_t> counts(FramePacer& pacer, const std::vector<int64_t>& times)
{
    std::vector<int64_t> result;
    for (const int64_t time : times)
        result.push_back(pacer.take(time));
    return result;
}

std::vector<int64_t> milliseconds(std::initializer_list<int64_t> values)
{
    std::vector<int64_t> times;
    for (const int64_t value : values)
        times.push_back(value * kMs);
    return times;
}

struct PaceCase {
    const char* name;
    int rate;                       // of the file
    std::vector<int64_t> times;     // of the pictures
    std::vector<int64_t> expected;  // times each is written
};

TEST(FramePacer, DropsRepeatsAndKeepsTheNearestPicturePerSlot)
{
    const PaceCase cases[] = {
        {"30 fps into 10 keeps one picture in three", 10, regular(10, 30, 1), {1, 0, 1, 0, 0, 1, 0, 0, 1, 0}},
        {"7.5 fps into 10 repeats every third", 10, regular(7, 15, 2), {1, 1, 2, 1, 1, 2, 1}},
        {"the file's own rate, jittery, stays one for one", 10,
         milliseconds({0, 104, 196, 305, 398, 497, 612, 690}), {1, 1, 1, 1, 1, 1, 1, 1}},
        {"30 fps with jitter into 15", 15, milliseconds({0, 30, 71, 98, 136, 164, 203}), {1, 0, 1, 0, 1, 0, 1}},
        {"a late picture fills the slots that had none", 10, milliseconds({0, 100, 2000, 2100}), {1, 1, 19, 1}},
        {"the first picture at any time is slot 0", 10, milliseconds({5000, 5030, 5100, 5210}), {1, 0, 1, 1}},
        {"a picture out of order is dropped", 10, milliseconds({0, 100, 200, 120, 300}), {1, 1, 1, 0, 1}},
        {"a jump of more than the longest gap starts counting afresh", 10,
         milliseconds({0, 100, 60'000, 60'100, 60'200}), {1, 1, 1, 1, 1}},
        {"so does a clock that went back", 10, milliseconds({90'000, 90'100, 0, 100, 200}), {1, 1, 1, 1, 1}},
        {"extreme stamps do not overflow", 30, {INT64_MIN, INT64_MAX, INT64_MAX, 0}, {1, 1, 0, 1}},
    };
    for (const PaceCase& c : cases) {
        FramePacer pacer(c.rate);
        EXPECT_EQ(counts(pacer, c.times), c.expected) << c.name;
        int64_t total = 0;
        for (const int64_t count : c.expected)
            total += count;
        EXPECT_EQ(pacer.filled(), total) << c.name;
    }
}

// Whatever the camera's rate, the file stays in step with the pictures' time:
// after each picture, its slots reach the slot nearest to the picture's time.
TEST(FramePacer, TheFileKeepsRealTimeForAnyCameraRate)
{
    struct Rate {
        int64_t num, den;
    };
    for (const Rate camera : {Rate{30, 1}, {30000, 1001}, {25, 1}, {15, 1}, {15, 2}, {5, 1}, {1, 1}}) {
        for (const int fileRate : {1, 7, 10, 15, 24, 30}) {
            FramePacer pacer(fileRate);
            const std::vector<int64_t> times = regular(600, camera.num, camera.den, 42 * kSecond);
            for (const int64_t time : times) {
                pacer.take(time);
                const int64_t elapsed = time - times.front();
                const int64_t nearest = (elapsed * fileRate + kSecond / 2) / kSecond;
                ASSERT_EQ(pacer.filled(), nearest + 1)
                    << camera.num << "/" << camera.den << " fps into " << fileRate << " at " << elapsed;
            }
        }
    }
}

// A recording of several stretches (the motion detector's bursts) holds each
// stretch in real time and nothing of the time between them.
TEST(FramePacer, RestartLeavesTheTimeBetweenStretchesOut)
{
    FramePacer pacer(10);
    counts(pacer, regular(30, 30, 1));
    EXPECT_EQ(pacer.filled(), 11);   // 0 … 0.967 s at 30 fps: slots 0 … 10
    pacer.restart();
    EXPECT_EQ(pacer.take(7 * kSecond), 1) << "3 s later: no repeats for the pause";
    EXPECT_EQ(pacer.take(7 * kSecond + 100 * kMs), 1);
    EXPECT_EQ(pacer.filled(), 13);
}

} // namespace
