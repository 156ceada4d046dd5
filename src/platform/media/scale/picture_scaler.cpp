/*
 * Scales an RGB888 picture with libswscale by unpacking it into three aligned byte planes,
 * resampling plane to plane in GBRP and packing the result back. ScaleRgb888 builds a one-off
 * context from the filter's kernel flag and shape parameters. It then fills one PlanarPicture from
 * the source and has sws_scale write into a second one sized to the target. That second picture is
 * stored into the target image. Each PlanarPicture keeps its three planes end to end in one
 * buffer.
 */
#include "platform/media/scale/picture_scaler.h"

#include "platform/error.h"
#include "platform/media/ffmpeg_raii.h"

#include <algorithm>
#include <array>

namespace media {

namespace {

// A kernel value matched by no case keeps the bilinear start value; accurate rounding is OR-ed on
// top of whichever kernel flag was chosen.
int swscaleFlags(const ScaleFilter& filter)
{
    int flags = SWS_BILINEAR;
    switch (filter.kernel) {
    case ScaleKernel::Bilinear: flags = SWS_BILINEAR; break;
    case ScaleKernel::Bicubic: flags = SWS_BICUBIC; break;
    case ScaleKernel::Gauss: flags = SWS_GAUSS; break;
    case ScaleKernel::Lanczos: flags = SWS_LANCZOS; break;
    case ScaleKernel::Point: flags = SWS_POINT; break;
    case ScaleKernel::FastBilinear: flags = SWS_FAST_BILINEAR; break;
    }
    return filter.accurateRounding ? flags | SWS_ACCURATE_RND : flags;
}

// NaN is ScaleFilter's unset marker; SWS_PARAM_DEFAULT makes libswscale use its own value for that
// parameter.
double swscaleParam(double value) { return std::isnan(value) ? SWS_PARAM_DEFAULT : value; }

// Three 8-bit planes (G, B, R as swscale's GBRP wants them) with aligned rows:
// scaling planar RGB avoids any round trip through YUV and is the fastest
// path swscale has for 24-bit pictures. swscale's horizontal filters read a
// few pixels past the right edge when shrinking planar RGB, so every row
// carries a margin repeating its last pixel (the usual clamp-to-edge).
class PlanarPicture {
public:
    static constexpr int kEdgeMargin = 64;

    // The stride rounds the width plus the margin up to a multiple of 64, so every row has at
    // least kEdgeMargin spare bytes: a width of 100 gives (100 + 64 + 63) & ~63 = 192.
    PlanarPicture(int width, int height)
        : width_(width), height_(height), stride_((width + kEdgeMargin + 63) & ~63),
          data_(ffmpeg::makeBuffer(size_t(stride_) * height * 3))
    {
        if (!data_)
            throw KelvaraError("Not enough memory for the picture");
    }

    // Plane 0 is G, 1 is B and 2 is R, each starting a whole plane of stride × height bytes after
    // the previous one.
    uint8_t* plane(int index) const { return data_.get() + size_t(stride_) * height_ * index; }
    // Both accessors refill pointers_ on every call, hence mutable, and swscale reads the array as
    // four plane pointers ending in null.
    const uint8_t* const* planes() const
    {
        pointers_ = {plane(0), plane(1), plane(2), nullptr};
        return pointers_.data();
    }
    uint8_t* const* mutablePlanes()
    {
        pointers_ = {plane(0), plane(1), plane(2), nullptr};
        return pointers_.data();
    }
    const int* strides() const { return strideArray_.data(); }

    // Source bytes are R, G, B per pixel, and the source must have at least width_ by height_
    // pixels; after the pixels each row's bytes up to the stride repeat its last pixel.
    void fill(const QImage& source)
    {
        for (int y = 0; y < height_; ++y) {
            const uchar* in = source.constScanLine(y);
            uint8_t* g = plane(0) + size_t(y) * stride_;
            uint8_t* b = plane(1) + size_t(y) * stride_;
            uint8_t* r = plane(2) + size_t(y) * stride_;
            for (int x = 0; x < width_; ++x, in += 3) {
                r[x] = in[0];
                g[x] = in[1];
                b[x] = in[2];
            }
            for (uint8_t* plane : {g, b, r})
                std::fill(plane + width_, plane + stride_, plane[width_ - 1]);
        }
    }

    // Only width_ pixels are written per row, so any padding in the target's rows is left
    // untouched.
    void store(QImage& target) const
    {
        for (int y = 0; y < height_; ++y) {
            uchar* out = target.scanLine(y);
            const uint8_t* g = plane(0) + size_t(y) * stride_;
            const uint8_t* b = plane(1) + size_t(y) * stride_;
            const uint8_t* r = plane(2) + size_t(y) * stride_;
            for (int x = 0; x < width_; ++x, out += 3) {
                out[0] = r[x];
                out[1] = g[x];
                out[2] = b[x];
            }
        }
    }

private:
    int width_;
    int height_;
    int stride_;
    ffmpeg::Buffer data_;
    // Declared after stride_, so this initialiser sees the computed stride; the fourth stride is 0
    // to match the null fourth plane pointer.
    std::array<int, 4> strideArray_{stride_, stride_, stride_, 0};
    mutable std::array<uint8_t*, 4> pointers_{};
};

} // namespace

bool ScaleRgb888(const QImage& source, QImage& target, const ScaleFilter& filter)
{
    const double params[2] = {swscaleParam(filter.param0), swscaleParam(filter.param1)};
    // Both ends are GBRP, so libswscale only resamples and no colour conversion takes place.
    const ffmpeg::ScaleContext context(sws_getContext(source.width(), source.height(), AV_PIX_FMT_GBRP,
                                                      target.width(), target.height(), AV_PIX_FMT_GBRP,
                                                      swscaleFlags(filter), nullptr, nullptr, params));
    // A refused context returns before any plane is allocated; a failed allocation throws from
    // PlanarPicture instead.
    if (!context)
        return false;
    PlanarPicture in(source.width(), source.height());
    PlanarPicture out(target.width(), target.height());
    in.fill(source);
    // The whole source is passed as a single slice from row 0.
    sws_scale(context.get(), in.planes(), in.strides(), 0, source.height(), out.mutablePlanes(), out.strides());
    out.store(target);
    return true;
}

} // namespace media
