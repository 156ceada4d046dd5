/*
 * Queries V4L2 nodes through ioctls on a file descriptor. It lists the capture nodes, and on an
 * open V4l2Device it enumerates formats with their sizes and rates, inputs and controls, and sets
 * inputs and controls. Each enumeration raises the struct's index until the driver rejects it, and
 * every ioctl goes through retryingIoctl. open() and the setters record errno's text through
 * fail(), which must run right after the call that failed.
 */
#include "platform/devices/v4l2_device.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

QString fieldText(const __u8* field, size_t size)
{
    // Driver text fields are fixed-size arrays that need not end in a NUL, so strnlen bounds the
    // length.
    const char* text = reinterpret_cast<const char*>(field);
    return QString::fromUtf8(text, int(strnlen(text, size))).trimmed();
}

template <size_t N>
QString fieldText(const __u8 (&field)[N])
{
    return fieldText(field, N);
}

// A capture node answers VIDIOC_QUERYCAP with video capture among the
// capabilities of the node itself (device_caps when the driver gives them).
bool capturesVideo(const v4l2_capability& caps)
{
    const uint32_t node = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    return node & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE);
}

int nodeNumber(const QString& name)
{
    // "video10" gives 10; a suffix that is not a number gives 0.
    return name.mid(int(strlen("video"))).toInt();
}

int retryingIoctl(int fd, unsigned long request, void* argument)
{
    int result;
    // A call interrupted by a signal (EINTR) is repeated.
    do
        result = ::ioctl(fd, request, argument);
    while (result < 0 && errno == EINTR);
    return result;
}

// Corners and steps of a stepwise size range, at most a handful of sizes.
std::vector<QSize> stepwiseSizes(const v4l2_frmsize_stepwise& range)
{
    // For min 160x120 and max 1920x1080 this gives 160x120, 320x240, 640x480, 1280x720 and
    // 1920x1080. The range's step is not consulted, and a range whose minimum equals its maximum
    // yields one size.
    std::vector<QSize> sizes{QSize(int(range.min_width), int(range.min_height))};
    const QSize largest(int(range.max_width), int(range.max_height));
    for (const QSize common : {QSize(320, 240), QSize(640, 480), QSize(1280, 720)})
        if (common.width() > sizes.front().width() && common.width() < largest.width()
            && common.height() > sizes.front().height() && common.height() < largest.height())
            sizes.push_back(common);
    if (largest != sizes.front())
        sizes.push_back(largest);
    return sizes;
}

} // namespace

QString V4l2DeviceName(const QString& card, const QString& driver, uint32_t version)
{
    // version holds major, minor and patch in bits 16–23, 8–15 and 0–7, so 0x060100 reads 6.1.0.
    return QStringLiteral("%1 (%2 %3.%4.%5)")
        .arg(card, driver)
        .arg((version >> 16) & 0xff)
        .arg((version >> 8) & 0xff)
        .arg(version & 0xff);
}

QString V4l2FourCCText(uint32_t fourCC)
{
    QString text;
    for (int shift = 0; shift < 32; shift += 8)
        text += QChar(char((fourCC >> shift) & 0xff));
    return text.trimmed();
}

QString FrameRate::text() const
{
    // A zero denominator would divide by zero, so the text is "0".
    if (denominator == 0)
        return QStringLiteral("0");
    if (numerator % denominator == 0)
        return QString::number(numerator / denominator);
    // 15/2 is not whole but 150 % 2 == 0, so it prints 7 and the tenth digit 5. 30000/1001 falls
    // through to the fraction.
    if ((numerator * 10) % denominator == 0)   // exact tenths: "7.5"
        return QStringLiteral("%1.%2").arg(numerator / denominator).arg((numerator * 10 / denominator) % 10);
    return QStringLiteral("%1/%2").arg(numerator).arg(denominator);
}

std::vector<V4l2DeviceInfo> ListV4l2Devices(const QString& folder)
{
    // QDir::System is needed to list device nodes, which are not regular files. Sorting by node
    // number puts video10 after video2.
    QStringList names = QDir(folder).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files);
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return nodeNumber(a) < nodeNumber(b); });
    std::vector<V4l2DeviceInfo> devices;
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        // O_NONBLOCK keeps the open from waiting on the device, and the descriptor is closed as
        // soon as the capabilities are read.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        v4l2_capability caps{};
        const bool answers = retryingIoctl(fd, VIDIOC_QUERYCAP, &caps) == 0;
        ::close(fd);
        if (answers && capturesVideo(caps))
            devices.push_back({path, V4l2DeviceName(fieldText(caps.card), fieldText(caps.driver), caps.version)});
    }
    return devices;
}

V4l2Device::~V4l2Device()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool V4l2Device::open(const QString& path)
{
    path_ = path;
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    return fd_ >= 0 || fail("open");
}

bool V4l2Device::fail(const char*)
{
    // Uses errno as left by the call that just failed; the argument does not appear in the text.
    // Returning false lets callers write `ok || fail(...)`.
    error_ = path_ + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

int V4l2Device::ioctl(unsigned long request, void* argument) const
{
    return retryingIoctl(fd_, request, argument);
}

std::vector<V4l2Format> V4l2Device::formats()
{
    std::vector<V4l2Format> formats;
    v4l2_fmtdesc description{};
    // Only single-planar capture formats are enumerated.
    description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    for (; ioctl(VIDIOC_ENUM_FMT, &description) == 0; ++description.index) {
        V4l2Format format{description.pixelformat, V4l2FourCCText(description.pixelformat),
                          fieldText(description.description), {}};
        v4l2_frmsizeenum size{};
        size.pixel_format = description.pixelformat;
        std::vector<QSize> sizes;
        for (; ioctl(VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
            // The first non-discrete entry describes the whole range, stepwise or continuous. It
            // replaces any sizes gathered so far and ends the enumeration.
            if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE) {
                sizes = stepwiseSizes(size.stepwise);
                break;
            }
            sizes.emplace_back(int(size.discrete.width), int(size.discrete.height));
        }
        for (const QSize& frameSize : sizes) {
            V4l2FrameSize entry{frameSize, {}};
            v4l2_frmivalenum interval{};
            interval.pixel_format = description.pixelformat;
            interval.width = uint32_t(frameSize.width());
            interval.height = uint32_t(frameSize.height());
            // Enumeration stops at the first non-discrete interval, so a stepwise interval range
            // adds no rates.
            for (; ioctl(VIDIOC_ENUM_FRAMEINTERVALS, &interval) == 0 && interval.type == V4L2_FRMIVAL_TYPE_DISCRETE;
                 ++interval.index)
                if (interval.discrete.numerator > 0)   // rate = 1 / interval
                    entry.rates.push_back({int(interval.discrete.denominator), int(interval.discrete.numerator)});
            format.sizes.push_back(std::move(entry));
        }
        formats.push_back(std::move(format));
    }
    return formats;
}

std::vector<V4l2Input> V4l2Device::inputs()
{
    std::vector<V4l2Input> inputs;
    v4l2_input input{};
    for (; ioctl(VIDIOC_ENUMINPUT, &input) == 0; ++input.index)
        inputs.push_back({int(input.index), fieldText(input.name)});
    return inputs;
}

std::optional<int> V4l2Device::currentInput()
{
    int index = 0;
    // Any failure of VIDIOC_G_INPUT gives nullopt without touching error_.
    if (ioctl(VIDIOC_G_INPUT, &index) != 0)
        return std::nullopt;
    return index;
}

bool V4l2Device::setInput(int index)
{
    return ioctl(VIDIOC_S_INPUT, &index) == 0 || fail("set input");
}

std::vector<V4l2Control> V4l2Device::controls()
{
    std::vector<V4l2Control> controls;
    v4l2_queryctrl query{};
    query.id = V4L2_CTRL_FLAG_NEXT_CTRL;
    // With V4L2_CTRL_FLAG_NEXT_CTRL the driver returns the first control whose id is above the
    // given one and writes that id back. OR-ing the flag in again asks for the next one, until the
    // ioctl fails.
    for (; ioctl(VIDIOC_QUERYCTRL, &query) == 0; query.id |= V4L2_CTRL_FLAG_NEXT_CTRL) {
        // Read-only controls are left out as well, since they cannot be set.
        if (query.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_INACTIVE | V4L2_CTRL_FLAG_READ_ONLY))
            continue;
        V4l2Control control;
        switch (query.type) {
        case V4L2_CTRL_TYPE_INTEGER: control.kind = V4l2Control::Kind::Integer; break;
        case V4L2_CTRL_TYPE_BOOLEAN: control.kind = V4l2Control::Kind::Boolean; break;
        case V4L2_CTRL_TYPE_MENU: control.kind = V4l2Control::Kind::Menu; break;
        default: continue;   // buttons, strings, classes: nothing a slider can show
        }
        control.id = query.id;
        control.name = fieldText(query.name);
        control.minimum = query.minimum;
        control.maximum = query.maximum;
        control.step = std::max(1, query.step);
        control.defaultValue = query.default_value;
        v4l2_control current{query.id, 0};
        // If the current value cannot be read, the default stands in.
        control.value = ioctl(VIDIOC_G_CTRL, &current) == 0 ? current.value : query.default_value;
        if (control.kind == V4l2Control::Kind::Menu) {
            // Menu indices may have gaps; rejected indices are left out, so menu pairs each value
            // with its text instead of relying on position.
            for (int value = query.minimum; value <= query.maximum; ++value) {
                v4l2_querymenu item{};
                item.id = query.id;
                item.index = uint32_t(value);
                if (ioctl(VIDIOC_QUERYMENU, &item) == 0)
                    control.menu.emplace_back(value, fieldText(item.name));
            }
        }
        controls.push_back(std::move(control));
    }
    return controls;
}

bool V4l2Device::setControl(uint32_t id, int value)
{
    v4l2_control control{id, value};
    return ioctl(VIDIOC_S_CTRL, &control) == 0 || fail("set control");
}
