#pragma once
// The camera devices of the system, read through V4L2 ioctls: which nodes
// capture video, what they call themselves, and what the "Source...",
// "Format..." and "Display..." dialogs show and change (inputs, formats with
// their sizes and rates, controls). Frames themselves come through the media
// layer (live_capture.h), which opens the node on its own.
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

struct V4l2DeviceInfo {
    QString path;   // "/dev/video0"
    QString name;   // "card (driver version)", e.g. "USB Camera (uvcvideo 6.1.0)"
};

// The capture-capable nodes among `folder`'s video* entries, by node number.
// Nodes that cannot be opened or queried, and metadata or output nodes, are left out.
std::vector<V4l2DeviceInfo> ListV4l2Devices(const QString& folder = QStringLiteral("/dev"));

// "card (driver major.minor.patch)" from VIDIOC_QUERYCAP's fields.
QString V4l2DeviceName(const QString& card, const QString& driver, uint32_t version);

// A frame interval's rate as frames per second, exactly: numerator/denominator.
struct FrameRate {
    int numerator = 0;
    int denominator = 1;
    QString text() const;   // "30", "7.5", "30000/1001"
};

struct V4l2FrameSize {
    QSize size;
    std::vector<FrameRate> rates;   // discrete rates the device lists for it
};

struct V4l2Format {
    uint32_t fourCC = 0;
    QString code;          // "YUYV", "MJPG"
    QString description;   // the driver's text
    std::vector<V4l2FrameSize> sizes;   // discrete sizes; stepwise ranges give their corners
};

struct V4l2Input {
    int index = 0;
    QString name;
};

struct V4l2Control {
    enum class Kind { Integer, Boolean, Menu };
    uint32_t id = 0;
    QString name;   // "Brightness"
    Kind kind = Kind::Integer;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int defaultValue = 0;
    int value = 0;
    std::vector<std::pair<int, QString>> menu;   // Menu: value and text
};

// One open node. Every call that fails says so in errorText() as
// "<path>: <cause>"; the lists are then empty.
class V4l2Device {
public:
    V4l2Device() = default;
    ~V4l2Device();
    V4l2Device(const V4l2Device&) = delete;
    V4l2Device& operator=(const V4l2Device&) = delete;

    bool open(const QString& path);
    bool isOpen() const { return fd_ >= 0; }
    QString errorText() const { return error_; }

    std::vector<V4l2Format> formats();
    std::vector<V4l2Input> inputs();
    std::optional<int> currentInput();
    bool setInput(int index);
    // The user controls (brightness, contrast, exposure, ...), disabled and
    // inactive ones left out.
    std::vector<V4l2Control> controls();
    bool setControl(uint32_t id, int value);

private:
    bool fail(const char* what);
    int ioctl(unsigned long request, void* argument) const;

    QString path_;
    QString error_;
    int fd_ = -1;
};

// The four characters of a V4L2 pixel format, lowest byte first, trailing blanks cut.
QString V4l2FourCCText(uint32_t fourCC);
