#pragma once
// Scaling of 24-bit pictures with libswscale's resampling kernels. The image
// operations choose a kernel by name here and never see libswscale itself.
// Pure functions; safe to call from any thread.
#include <QImage>
#include <cmath>

namespace media {

enum class ScaleKernel {
    Bilinear,       // tent
    Bicubic,        // cubic with the shape parameters B and C
    Gauss,          // smooth bell
    Lanczos,        // windowed sinc; the first parameter counts the lobes
    Point,          // centre-sampled nearest pixel
    FastBilinear,   // libswscale's fast bilinear
};

struct ScaleFilter {
    ScaleKernel kernel = ScaleKernel::Bilinear;
    // The kernel's shape parameters; NaN keeps libswscale's default.
    double param0 = std::nan("");
    double param1 = std::nan("");
    bool accurateRounding = false;
};

// Scales `source` (Format_RGB888) onto `target` (Format_RGB888, already of
// the size wanted) with `filter`, through planar RGB so that no colour leaves
// 8-bit RGB on the way. Returns false when libswscale refuses the sizes;
// raises KelvaraError "Not enough memory for the picture" when its work planes
// cannot be allocated.
bool ScaleRgb888(const QImage& source, QImage& target, const ScaleFilter& filter);

} // namespace media
