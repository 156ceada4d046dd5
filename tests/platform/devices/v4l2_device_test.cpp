// The V4L2 side that needs no camera: device names, rate texts, and listing
// that leaves out nodes which are not capture devices.
#include "platform/devices/v4l2_device.h"

#include "test_support.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(V4l2Device, NameIsCardDriverAndVersion)
{
    EXPECT_EQ(V4l2DeviceName("USB 2.0 Camera", "uvcvideo", 0x060112), "USB 2.0 Camera (uvcvideo 6.1.18)");
    EXPECT_EQ(V4l2FourCCText(0x56595559), "YUYV");
    EXPECT_EQ(V4l2FourCCText(0x20203859), "Y8");   // "Y8  " without its blanks
}

TEST(V4l2Device, RatesAreWrittenExactly)
{
    struct Case {
        FrameRate rate;
        const char* text;
    };
    for (const Case& c : {Case{{30, 1}, "30"}, Case{{15, 2}, "7.5"}, Case{{30000, 1001}, "30000/1001"},
                          Case{{60, 2}, "30"}, Case{{5, 0}, "0"}})
        EXPECT_EQ(c.rate.text(), c.text) << c.text;
}

TEST(V4l2Device, ListingLeavesOutWhatIsNotACaptureDevice)
{
    test::ScratchDir dir;
    for (const char* name : {"video0", "video10", "radio0"}) {
        QFile file(dir.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(ListV4l2Devices(dir.path()).empty());
    EXPECT_TRUE(ListV4l2Devices(dir.file("missing")).empty());

    V4l2Device device;
    EXPECT_FALSE(device.open(dir.file("missing")));
    EXPECT_EQ(device.errorText(), dir.file("missing") + ": No such file or directory");
}

} // namespace
