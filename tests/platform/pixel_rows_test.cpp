#include "platform/pixel_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

struct RowCase {
    const char* name;
    int inBytes;
    int outBytes;
    int order[3];   // input byte of output bytes 0, 1 and 2
    std::function<void(const uchar*, int, uchar*)> convert;
};

// Rows of every width up to a few groups past the shuffled ones, and a frame
// width, against the plain per-pixel definition. The bytes after the output
// row must stay untouched: the shuffled groups write 16 bytes at a time.
TEST(PixelRows, EveryWidthMatchesThePlainDefinitionAndStaysInTheRow)
{
    const std::vector<RowCase> cases{
        {"ReverseRgbRow", 3, 3, {2, 1, 0}, ReverseRgbRow},
        {"RgbToBgraRow", 3, 4, {2, 1, 0}, RgbToBgraRow},
        {"PackBgrRow", 4, 3, {0, 1, 2},
         [](const uchar* in, int width, uchar* out) { PackBgrRow(reinterpret_cast<const QRgb*>(in), width, out); }},
    };
    constexpr uchar kCanary = 0xA5;
    std::vector<int> widths;
    for (int width = 0; width <= 40; ++width)
        widths.push_back(width);
    widths.insert(widths.end(), {1279, 1280, 1281});
    for (const RowCase& c : cases)
        for (const int width : widths) {
            std::vector<QRgb> words(size_t(width) + 1);   // aligned for PackBgrRow
            auto* in = reinterpret_cast<uchar*>(words.data());
            for (int i = 0; i < c.inBytes * width; ++i)
                in[i] = uchar(i * 37 + 11);
            std::vector<uchar> out(size_t(c.outBytes * width + 32), kCanary);
            c.convert(in, width, out.data());
            for (int x = 0; x < width; ++x)
                for (int channel = 0; channel < c.outBytes; ++channel) {
                    const uchar expected = channel == 3 ? 255 : in[c.inBytes * x + c.order[channel]];
                    ASSERT_EQ(out[size_t(c.outBytes * x + channel)], expected)
                        << c.name << " width " << width << " pixel " << x << " byte " << channel;
                }
            for (size_t i = size_t(c.outBytes * width); i < out.size(); ++i)
                ASSERT_EQ(out[i], kCanary) << c.name << " width " << width << " wrote past the row at " << i;
        }
}

} // namespace
