#include "platform/image/jpeg_codec.h"

#include "platform/error.h"
#include "platform/image/image_limits.h"

#include <climits>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace JpegCodec {

namespace {

// libjpeg reports errors through a callback that must not return; it jumps
// back to runGuarded, whose steps hold nothing that needs destroying.
struct ErrorManager {
    jpeg_error_mgr library; // first: libjpeg sees only this part
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void stop(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    info->err->format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// A warning means corrupt or missing data, which the library would paint
// grey and go on: the picture would not be the file's.
void warnOrTrace(j_common_ptr info, int level)
{
    if (level < 0)
        stop(info);
}

template <typename Step>
bool runGuarded(ErrorManager& errors, Step&& step)
{
    if (setjmp(errors.jump) != 0)
        return false;
    step();
    return true;
}

class Decompressor {
public:
    Decompressor(const QByteArray& bytes, const QString& path) : path_(path)
    {
        state_.info.err = jpeg_std_error(&errors_.library);
        errors_.library.error_exit = stop;
        errors_.library.emit_message = warnOrTrace;
        run([this, &bytes] {
            jpeg_create_decompress(&state_.info);
            jpeg_mem_src(&state_.info, reinterpret_cast<const unsigned char*>(bytes.constData()),
                         static_cast<unsigned long>(bytes.size()));
            jpeg_read_header(&state_.info, TRUE);
        });
    }

    jpeg_decompress_struct& info() { return state_.info; }

    // Runs libjpeg calls; their error becomes KelvaraError "<path>: <reason>".
    template <typename Step>
    void run(Step&& step)
    {
        if (!runGuarded(errors_, std::forward<Step>(step)))
            throw KelvaraError(path_ + QStringLiteral(": ") + QString::fromLocal8Bit(errors_.message));
    }

private:
    // Destroyed also when the constructor fails (a never-created state is
    // released as nothing).
    struct State {
        jpeg_decompress_struct info{};
        State() = default;
        State(const State&) = delete;
        State& operator=(const State&) = delete;
        ~State() { jpeg_destroy_decompress(&info); }
    };

    QString path_;
    ErrorManager errors_{};
    State state_;
};

bool isCmyk(const jpeg_decompress_struct& info)
{
    return info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
}

// 1, 2, 4 or 8: the largest reduction that keeps both sides at least `atLeast`.
unsigned int reductionFor(const jpeg_decompress_struct& info, QSize atLeast)
{
    if (atLeast.isEmpty())
        return 1;
    const auto keeps = [&](unsigned int denominator) {
        return (info.image_width + denominator - 1) / denominator >= unsigned(atLeast.width())
            && (info.image_height + denominator - 1) / denominator >= unsigned(atLeast.height());
    };
    for (unsigned int denominator : {8u, 4u, 2u})
        if (keeps(denominator))
            return denominator;
    return 1;
}

void setResolution(const jpeg_decompress_struct& info, unsigned int reduction, QImage& picture)
{
    double metres = 0; // of one density unit
    if (info.density_unit == 1)
        metres = 0.0254;
    else if (info.density_unit == 2)
        metres = 0.01;
    if (metres == 0 || info.X_density == 0 || info.Y_density == 0)
        return;
    picture.setDotsPerMeterX(qRound(info.X_density / metres / reduction));
    picture.setDotsPerMeterY(qRound(info.Y_density / metres / reduction));
}

// One decoded row to RGB: copied as it is, or from CMYK, which Adobe's
// programs store inverted (0 is full ink).
void toRgb(const JSAMPLE* in, uchar* out, int width, bool cmyk, bool inverted)
{
    if (!cmyk) {
        std::memcpy(out, in, size_t(width) * 3);
        return;
    }
    for (int x = 0; x < width; ++x, in += 4, out += 3) {
        const int k = inverted ? in[3] : 255 - in[3];
        for (int c = 0; c < 3; ++c)
            out[c] = uchar(((inverted ? in[c] : 255 - in[c]) * k + 127) / 255);
    }
}

} // namespace

QSize size(const QByteArray& bytes, const QString& path)
{
    Decompressor jpeg(bytes, path);
    return QSize(int(qMin<JDIMENSION>(jpeg.info().image_width, INT_MAX)),
                 int(qMin<JDIMENSION>(jpeg.info().image_height, INT_MAX)));
}

QImage decode(const QByteArray& bytes, const Request& request, const QString& path)
{
    Decompressor jpeg(bytes, path);
    jpeg_decompress_struct& info = jpeg.info();
    ImageLimits::check(info.image_width, info.image_height, path);
    const bool cmyk = isCmyk(info);
    const unsigned int reduction = reductionFor(info, request.atLeast);
    info.scale_num = 1;
    info.scale_denom = reduction;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg.run([&info] { jpeg_start_decompress(&info); });

    const QSize decoded(int(info.output_width), int(info.output_height));
    const QSize wanted = request.topLeft.isEmpty() ? decoded : decoded.boundedTo(request.topLeft);
    QImage picture(wanted, QImage::Format_RGB888);
    if (picture.isNull())
        throw KelvaraError(path + QStringLiteral(": not enough memory for the picture"));
    std::vector<JSAMPLE> row(size_t(info.output_width) * size_t(info.output_components));
    uchar* const bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const int width = wanted.width(), height = wanted.height();
    const bool inverted = info.saw_Adobe_marker;
    jpeg.run([&] {
        JSAMPROW rows[1] = {row.data()};
        for (int y = 0; y < height; ++y) {
            jpeg_read_scanlines(&info, rows, 1);
            toRgb(row.data(), bits + y * stride, width, cmyk, inverted);
        }
        // The rows below the wanted part are left undecoded.
        if (JDIMENSION(height) == info.output_height)
            jpeg_finish_decompress(&info);
    });
    setResolution(info, reduction, picture);
    return picture;
}

} // namespace JpegCodec
