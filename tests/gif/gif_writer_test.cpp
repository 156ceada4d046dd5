// The GIF89a file layout, the save path from a project to a file, and the
// round trip through giflib and the ffmpeg tool.
#include "gif/compose_gif_frame.h"
#include "gif/gif_encoder.h"
#include "gif/gif_save.h"
#include "gif_readers.h"
#include "platform/error.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <map>

namespace {

QImage solid(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(color);
    return image;
}

// A project whose frames are pictures held in memory, keyed by name; a name
// without a picture is a missing file.
struct MemoryProject {
    GifSaveProject project;
    std::map<QString, QImage> pictures;

    void add(const QString& name, const QImage& picture, QPoint offset = {})
    {
        // A repeated name replaces the picture, but frames keeps one entry per call.
        pictures[name] = picture;
        project.frames.push_back({name, offset});
    }
    void addMissing(const QString& name) { project.frames.push_back({name, {}}); }

    GifFrameLoader loader() const
    {
        // The loader captures this, so the MemoryProject must outlive the loader; a copied
        // MemoryProject hands out a loader bound to the copy.
        return [this](const QString& name) -> std::optional<QImage> {
            const auto found = pictures.find(name);
            if (found == pictures.end())
                return std::nullopt;
            return found->second;
        };
    }

    QByteArray encode(int threads = 0) const
    {
        // The sink collects the encoded bytes in memory; the threads value goes straight into the
        // save options.
        GifMemorySink sink;
        GifSaveOptions options;
        options.threads = threads;
        EncodeGifProject(project, loader(), sink, options);
        return sink.bytes();
    }
};

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

TEST(GifWriter, LogicalScreenDescriptorOf320x240)
{
    MemoryProject p;
    p.project.size = {320, 240};
    p.add("a", solid({320, 240}, Qt::red));
    const QByteArray bytes = p.encode();
    EXPECT_EQ(bytes.left(6), QByteArray("GIF89a"));
    // Width 320 is 0x0140 and height 240 is 0x00f0, little-endian; the packed byte 0x77 has no
    // global table flag, colour resolution 7 and size field 7; the background index and aspect
    // ratio are 0.
    EXPECT_EQ(bytes.mid(6, 7).toHex(' ').toStdString(), "40 01 f0 00 77 00 00");
}

TEST(GifWriter, BlockLayoutOfATwoFrameProject)
{
    MemoryProject p;
    p.project.size = {3, 2};
    p.project.frameDelay = 1230;
    p.add("a", solid({3, 2}, Qt::white));
    p.add("b", solid({3, 2}, Qt::black));
    const QByteArray bytes = p.encode();

    qsizetype at = 13; // after signature and screen descriptor, no global map
    auto expectBytes = [&](const QByteArray& expected, const char* what) {
        EXPECT_EQ(bytes.mid(at, expected.size()).toHex(' ').toStdString(), expected.toHex(' ').toStdString()) << what;
        at += expected.size();
    };
    // The NETSCAPE2.0 application extension: 3 header bytes, an 11-byte identifier, the sub-block
    // 03 01 with loop count 0, and a terminator, for 19 bytes in all.
    const QByteArray loop = hex("21ff0b") + "NETSCAPE2.0" + hex("03010000") + hex("00");
    ASSERT_EQ(loop.size(), 19);
    // Packed byte 0, then the delay 0x007b little-endian, transparent index 0 and terminator; 1230
    // ms / 10 = 123.
    const QByteArray control = hex("21f904" "00" "7b00" "00" "00"); // 123 hundredths
    // The descriptor puts the frame at (0, 0), 3 x 2; 0x87 sets the local table flag with size
    // field 7, so 2^(7+1) = 256 entries follow.
    const QByteArray descriptor = hex("2c" "0000" "0000" "0300" "0200" "87");
    // Each local table starts with these three fixed entries.
    const GifRgb firstColours[] = {{0, 0, 0}, {128, 0, 0}, {0, 128, 0}};

    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        if (frame == 0)
            expectBytes(loop, "loop extension");
        expectBytes(control, "graphic control extension");
        expectBytes(descriptor, "image descriptor");
        for (const GifRgb& colour : firstColours)
            expectBytes(QByteArray(reinterpret_cast<const char*>(&colour), 3), "system colour");
        const QByteArray quantized = frame == 0 ? hex("ffffff") : hex("000000");
        // Slots 3 to 9 are skipped, so the next entry read is slot 10, where the frame's one
        // quantized colour sits.
        at += 7 * 3;
        expectBytes(quantized, "slot 10");
        // After slot 10, 244 more slots bring the check to the last slot, 255.
        at += 244 * 3;
        expectBytes(hex("ffffff"), "slot 255");
        qsizetype end = 0;
        const gif_test::LzwStream data = gif_test::readLzw(bytes, at, &end);
        EXPECT_EQ(data.minCodeSize, 8);
        // A 256-entry table gives minimum code size 8; the 3 x 2 = 6 white pixels use slot 10, and
        // the black pixels use the fixed black in slot 0.
        EXPECT_EQ(data.indices, std::vector<uint8_t>(6, frame == 0 ? 10 : 0));
        at = end;
    }
    expectBytes(hex("3b"), "trailer");
    // The trailer must be the very last byte.
    EXPECT_EQ(at, bytes.size());
}

TEST(GifWriter, IndexedPictureKeepsItsSmallColourMapPaddedToAPowerOfTwo)
{
    QImage picture(5, 3, QImage::Format_Indexed8);
    picture.setColorTable({qRgb(1, 2, 3), qRgb(200, 100, 50), qRgb(9, 8, 7)});
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y, uint((x + y) % 3));
    }
    GifAnimation animation;
    animation.add(picture);
    GifMemorySink sink;
    animation.write(sink);
    const QByteArray bytes = sink.bytes();
    EXPECT_EQ(bytes.left(6), QByteArray("GIF87a")) << "no extensions";
    // The packed byte 0x11 gives colour resolution 1 and size field 1: 2^(1+1) = 4 entries hold
    // the three colours.
    EXPECT_EQ(bytes.mid(6, 7).toHex(' ').toStdString(), "05 00 03 00 11 00 00");
    EXPECT_EQ(bytes.mid(13, 10).toHex(' ').toStdString(), "2c 00 00 00 00 05 00 03 00 81");
    // The three colours in order, then one zero entry as padding: 4 x 3 = 12 bytes, so the image
    // data starts at 13 + 10 + 12 = 35.
    EXPECT_EQ(bytes.mid(23, 12).toHex().toStdString(), "010203c86432090807000000");
    const gif_test::LzwStream data = gif_test::readLzw(bytes, 35);
    EXPECT_EQ(data.minCodeSize, 2);
    EXPECT_EQ(data.indices, std::vector<uint8_t>({0, 1, 2, 0, 1, 1, 2, 0, 1, 2, 2, 0, 1, 2, 0}));

    // A 1-bit picture keeps its two colours: depth 1, minimum code size 2.
    QImage mono(9, 2, QImage::Format_Mono);
    mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    mono.fill(1);
    mono.setPixel(4, 1, 0);
    GifAnimation monoAnimation;
    monoAnimation.add(mono);
    ASSERT_EQ(monoAnimation.frames().at(0).colorMap.count, 2);
    GifMemorySink monoSink;
    monoAnimation.write(monoSink);
    EXPECT_EQ(monoSink.bytes().mid(10, 1).toHex().toStdString(), "00") << "colour resolution and size field 0";
    // Two entries take 6 bytes after the 13-byte header and the 10-byte descriptor; the 9 x 2 = 18
    // pixels are all 1 except (4, 1), at index 9 + 4 = 13.
    const gif_test::LzwStream monoData = gif_test::readLzw(monoSink.bytes(), 13 + 10 + 6);
    EXPECT_EQ(monoData.minCodeSize, 2);
    std::vector<uint8_t> expected(18, 1);
    expected[9 + 4] = 0;
    EXPECT_EQ(monoData.indices, expected);
}

TEST(GifWriter, OnePixelProjectWritesClearPixelEnd)
{
    MemoryProject p;
    p.project.size = {1, 1};
    p.add("a", solid({1, 1}, Qt::black));
    const QByteArray bytes = p.encode();
    // Header 13, loop extension 19, graphic control 8, descriptor 10 and a 256 x 3 = 768-byte
    // table: the image data starts at byte 818.
    const qsizetype data = 13 + 19 + 8 + 10 + 768;
    const gif_test::LzwStream stream = gif_test::readLzw(bytes, data);
    ASSERT_EQ(stream.codes.size(), 3u);
    // With code size 8, 256 is the clear code and 257 the end code; the single black pixel sits
    // between them.
    EXPECT_EQ(stream.codes[0].value, 256);
    EXPECT_EQ(stream.codes[1].value, 0);
    EXPECT_EQ(stream.codes[2].value, 257);
}

TEST(GifWriter, FrameDelayInHundredths)
{
    // Milliseconds are divided by 10 and the remainder dropped, so 45 ms becomes 4; 40 and 90000
    // are the ends of the accepted range.
    const std::pair<int, int> cases[] = {{40, 4}, {45, 4}, {500, 50}, {90000, 9000}};
    for (const auto& [milliseconds, hundredths] : cases) {
        MemoryProject p;
        p.project.size = {2, 2};
        p.project.frameDelay = milliseconds;
        p.add("a", solid({2, 2}, Qt::blue));
        const auto gif = gif_test::decodeWithGiflib(p.encode());
        ASSERT_TRUE(gif);
        EXPECT_EQ(gif->frames.at(0).delay, hundredths) << milliseconds << " ms";
    }
    // Values just outside the range, zero and a negative value are refused with the same message.
    for (int milliseconds : {39, 90001, 0, -40}) {
        MemoryProject p;
        p.project.size = {2, 2};
        p.project.frameDelay = milliseconds;
        p.add("a", solid({2, 2}, Qt::blue));
        EXPECT_EQ(test::errorOf([&] { p.encode(); }),
                  QStringLiteral("The frame delay should be 40...90000 millisecond.\r\nPut the correct value."))
            << milliseconds << " ms";
    }
}

struct OrderCase {
    const char* name;
    bool backward;
    std::vector<const char*> frames; // "-" marks a missing file
    std::vector<QColor> written;
};

TEST(GifWriter, SaveOrderAndTheLoopExtension)
{
    const QColor a = Qt::red, b = Qt::green, c = Qt::blue;
    // Backward reverses the write order, missing files are skipped, and the loop extension goes on
    // the first frame actually written, even when the first listed frame is missing.
    const OrderCase cases[] = {
        {"forward", false, {"A", "B", "C"}, {a, b, c}},
        {"backward", true, {"A", "B", "C"}, {c, b, a}},
        {"first in save order missing", false, {"-", "B", "C"}, {b, c}},
        {"first in backward order missing", true, {"A", "B", "-"}, {b, a}},
        {"middle missing", false, {"A", "-", "C"}, {a, c}},
    };
    const std::map<QString, QColor> colours = {{"A", a}, {"B", b}, {"C", c}};
    for (const OrderCase& oc : cases) {
        SCOPED_TRACE(oc.name);
        MemoryProject p;
        p.project.size = {4, 4};
        p.project.backward = oc.backward;
        int missing = 0;
        for (const char* name : oc.frames) {
            if (QString(name) == "-")
                p.addMissing(QStringLiteral("missing%1").arg(missing++));
            else
                p.add(name, solid({4, 4}, colours.at(name)));
        }
        const auto gif = gif_test::decodeWithGiflib(p.encode());
        ASSERT_TRUE(gif);
        ASSERT_EQ(gif->frames.size(), oc.written.size());
        for (size_t i = 0; i < oc.written.size(); ++i) {
            const gif_test::DecodedFrame& frame = gif->frames[i];
            // Every frame is one solid colour, so the colour-table entry of the first pixel tells
            // which frame it is.
            const GifRgb colour = frame.colors.at(frame.indices.at(0));
            EXPECT_EQ(QColor(colour.red, colour.green, colour.blue), oc.written[i]) << "frame " << i;
            EXPECT_EQ(frame.loops, i == 0) << "frame " << i;
        }
    }
}

TEST(GifWriter, NothingToWriteIsRefused)
{
    test::ScratchDir scratch;
    MemoryProject empty;
    empty.project.size = {10, 10};
    // A copy of the empty project, so it keeps the 10 x 10 size; two frames are then added with no
    // picture behind either name.
    MemoryProject allMissing = empty;
    allMissing.addMissing("x");
    allMissing.addMissing("y");
    for (const MemoryProject* p : {&empty, &allMissing}) {
        GifMemorySink sink;
        EXPECT_EQ(test::errorOf([&] { EncodeGifProject(p->project, p->loader(), sink); }),
                  QStringLiteral("Unsupported GIF version"));
        EXPECT_TRUE(sink.bytes().isEmpty());
        const QString path = scratch.file("out.gif");
        EXPECT_EQ(test::errorOf([&] { SaveGifProject(p->project, p->loader(), path); }),
                  QStringLiteral("Unsupported GIF version"));
        // The failed save must create no file at the path.
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    GifMemorySink sink;
    // An animation with no frames at all is refused the same way.
    EXPECT_EQ(test::errorOf([&] { GifAnimation().write(sink); }), QStringLiteral("Unsupported GIF version"));
}

TEST(GifWriter, AFileThatCannotBeWrittenIsNamedInTheError)
{
    test::ScratchDir scratch;
    MemoryProject p;
    p.project.size = {4, 4};
    p.add("a", solid({4, 4}, Qt::red));
    // The folder "missing" does not exist, so the file cannot be created.
    const QString path = scratch.file("missing/out.gif");
    EXPECT_TRUE(test::errorOf([&] { SaveGifProject(p.project, p.loader(), path); }).startsWith(path + ": "));
}

TEST(GifWriter, AnEmptyCanvasWritesEmptyFrames)
{
    // The global size may be typed down to 0: the frames still go out, with
    // no pixels (clear code, end code).
    MemoryProject p;
    p.project.size = {0, 7};
    p.add("a", solid({3, 3}, Qt::red));
    const QByteArray bytes = p.encode();
    // Width 0, then height 7, both little-endian.
    EXPECT_EQ(bytes.mid(6, 4).toHex(' ').toStdString(), "00 00 07 00");
    const gif_test::LzwStream data = gif_test::readLzw(bytes, 13 + 19 + 8 + 10 + 768);
    ASSERT_EQ(data.codes.size(), 2u);
    EXPECT_EQ(data.codes[0].value, 256);
    EXPECT_EQ(data.codes[1].value, 257);
}

TEST(GifWriter, AFailedFrameLeavesTheOldFileInPlace)
{
    test::ScratchDir scratch;
    const QString path = scratch.file("out.gif");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    MemoryProject p;
    p.project.size = {8, 8};
    for (int i = 0; i < 6; ++i)
        p.add(QString::number(i), solid({8, 8}, Qt::gray));
    const GifFrameLoader failing = [&](const QString& name) -> std::optional<QImage> {
        // Reading the fifth frame throws, part way through the save.
        if (name == "4")
            throw KelvaraError("cannot read 4");
        return p.loader()(name);
    };
    EXPECT_EQ(test::errorOf([&] { SaveGifProject(p.project, failing, path); }), QStringLiteral("cannot read 4"));
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The earlier content is still there after the failed save.
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
}

MemoryProject randomProject(int frames, quint32 seed)
{
    // A fixed seed gives the same project on every run, so a failure can be reproduced.
    QRandomGenerator random(seed);
    MemoryProject p;
    p.project.size = {97, 61};
    p.project.background = QColor::fromRgb(random.generate());
    // 40 to 1039 ms, inside the accepted delay range.
    p.project.frameDelay = 40 + int(random.bounded(1000));
    for (int i = 0; i < frames; ++i) {
        const QSize size(1 + int(random.bounded(120)), 1 + int(random.bounded(80)));
        // Frames of 1 to 120 by 1 to 80 pixels at offsets -80 to 79 and -50 to 49 on a 97 x 61
        // canvas, so some are clipped and some lie wholly outside it.
        const QPoint offset(int(random.bounded(160)) - 80, int(random.bounded(100)) - 50);
        // On average one frame in six has no picture.
        if (random.bounded(6) == 0)
            p.addMissing(QStringLiteral("gone%1").arg(i));
        else
            p.add(QString::number(i), test::patternImage(size.width(), size.height(), random.generate()), offset);
    }
    return p;
}

TEST(GifWriter, AStopLeavesNoFileAndTheEarlierOneAsItWas)
{
    MemoryProject p;
    p.project.size = {16, 12};
    for (int i = 0; i < 5; ++i)
        p.add(QString::number(i), test::patternImage(16, 12, quint32(i + 1)));
    // The extra bytes make this content differ from anything this project encodes, so a partly
    // overwritten file would not compare equal.
    const QByteArray earlier = p.encode() + "tail";  // a GIF that is not this one
    const struct {
        int threads;
        int stopAfter;  // frames
        bool fileBefore;
    } cases[] = {{1, 1, false}, {1, 5, true}, {4, 1, true}, {4, 3, false}, {4, 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, stop after " << c.stopAfter);
        test::ScratchDir scratch;
        const QString path = scratch.file("out.gif");
        if (c.fileBefore) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        std::vector<int64_t> told;
        GifSaveOptions options;
        options.threads = c.threads;
        options.progress = [&](int64_t done, int64_t total) {
            EXPECT_EQ(total, 5);
            told.push_back(done);
            // Returns false first when done reaches stopAfter; there are 5 frames in total.
            return done < c.stopAfter;
        };
        EXPECT_FALSE(SaveGifProject(p.project, p.loader(), path, options));
        // Whatever the thread count, exactly stopAfter reports are made, and the last of them is
        // the one that stopped the run.
        EXPECT_EQ(told.size(), size_t(c.stopAfter));
        EXPECT_EQ(told.back(), c.stopAfter);
        // No temporary file may be left beside the target.
        const QStringList left = QDir(scratch.path()).entryList(QDir::Files);
        if (c.fileBefore) {
            EXPECT_EQ(left, QStringList{"out.gif"});
            QFile kept(path);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_TRUE(kept.readAll() == earlier);
        } else {
            EXPECT_EQ(left, QStringList());
        }
    }
}

TEST(GifWriter, AReportThatGoesOnChangesNoByte)
{
    const MemoryProject p = randomProject(6, 5);
    GifMemorySink sink;
    GifSaveOptions options;
    options.threads = 3;
    int64_t last = 0;
    options.progress = [&](int64_t done, int64_t) {
        // Reports rise by exactly one per frame, in order, even with 3 threads.
        EXPECT_EQ(done, last + 1);
        last = done;
        return true;
    };
    EXPECT_TRUE(EncodeGifProject(p.project, p.loader(), sink, options));
    EXPECT_EQ(last, 6);
    // Progress reporting must not change the output: the bytes equal a one-thread encode.
    EXPECT_TRUE(sink.bytes() == p.encode(1));
}

TEST(GifWriter, SaveMatchesTheAnimationBuiltFrameByFrameOnAnyThreadCount)
{
    const MemoryProject p = randomProject(13, 21);
    const QByteArray oneThread = p.encode(1);

    GifAnimation animation;
    // The expected file is built by hand: missing frames are skipped, each picture is composed
    // onto the canvas, the loop extension goes only on the first frame, and every frame gets the
    // delay in hundredths.
    for (const GifSaveFrame& frame : p.project.frames) {
        const std::optional<QImage> picture = p.loader()(frame.path);
        if (!picture)
            continue;
        const int index = animation.add(ComposeGifFrame(p.project.size, *picture, p.project.background, frame.offset));
        if (index == 0)
            animation.appendExtension(index, GifLoopExtension{0, {}});
        animation.appendExtension(index, GifGraphicControl{0, GifDelayHundredths(p.project.frameDelay), 0});
    }
    GifMemorySink sink;
    animation.write(sink);
    EXPECT_TRUE(sink.bytes() == oneThread);
    // Splitting the work across threads must give exactly the one-thread bytes.
    for (int threads : {2, 3, 8})
        EXPECT_TRUE(p.encode(threads) == oneThread) << threads << " threads";
}

TEST(GifWriter, RandomPicturesDecodeBackToTheDitheredIndices)
{
    test::ScratchDir scratch;
    QRandomGenerator random(1234);
    for (int round = 0; round < 10; ++round) {
        // Round 0 is 1 x 1; later rounds are up to 300 x 200.
        const QSize size = round == 0 ? QSize(1, 1) : QSize(1 + int(random.bounded(300)), 1 + int(random.bounded(200)));
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        // Noise over a gradient: many colours, so the octree reduces a lot.
        QImage picture = test::patternImage(size.width(), size.height(), random.generate());
        for (int y = 0; y < size.height(); ++y) {
            uchar* row = picture.scanLine(y);
            for (int x = 0; x < size.width() * 3; ++x)
                row[x] = uchar(std::min(255, (row[x] >> 2) + (x * 191 / (size.width() * 3)) + y / 2));
        }
        GifAnimation animation;
        const int index = animation.add(picture);
        animation.appendExtension(index, GifLoopExtension{});
        animation.appendExtension(index, GifGraphicControl{0, 10, 0});
        // The animation's own block holds the quantized indices and colour map, and both decoders
        // must reproduce them exactly.
        const GifFrameBlock& expected = animation.frames().at(0);
        GifMemorySink sink;
        animation.write(sink);

        std::string error;
        const auto gif = gif_test::decodeWithGiflib(sink.bytes(), &error);
        ASSERT_TRUE(gif) << error;
        EXPECT_EQ(gif->width, size.width());
        EXPECT_EQ(gif->height, size.height());
        ASSERT_EQ(gif->frames.size(), 1u);
        EXPECT_EQ(gif->frames[0].indices, expected.pixels);
        EXPECT_EQ(gif->frames[0].colors,
                  std::vector<GifRgb>(expected.colorMap.colors.begin(), expected.colorMap.colors.end()));

        const QString path = scratch.file(QStringLiteral("round%1.gif").arg(round));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(sink.bytes());
        file.close();
        // One decoded buffer per frame is expected, compared against the indices expanded through
        // the colour map.
        const std::vector<QByteArray> decoded = gif_test::decodeWithFfmpeg(path, size.width(), size.height());
        ASSERT_EQ(decoded.size(), 1u);
        EXPECT_TRUE(decoded[0] == gif_test::expandIndices(expected.pixels, expected.colorMap));
    }
}

TEST(GifWriter, FfmpegReadsEveryFrameOfASavedProject)
{
    test::ScratchDir scratch;
    const MemoryProject p = randomProject(7, 99);
    const QString path = scratch.file("project.gif");
    SaveGifProject(p.project, p.loader(), path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // giflib supplies the screen size and the frame count that ffmpeg's output is checked against.
    const auto gif = gif_test::decodeWithGiflib(file.readAll());
    ASSERT_TRUE(gif);
    const std::vector<QByteArray> decoded = gif_test::decodeWithFfmpeg(path, gif->width, gif->height);
    ASSERT_EQ(decoded.size(), gif->frames.size());
    for (size_t i = 0; i < decoded.size(); ++i) {
        GifColorTable map;
        // Each frame's colours are copied into a 256-entry map before its indices are expanded.
        map.count = 256;
        std::copy(gif->frames[i].colors.begin(), gif->frames[i].colors.end(), map.colors.begin());
        EXPECT_TRUE(decoded[i] == gif_test::expandIndices(gif->frames[i].indices, map)) << "frame " << i;
    }
}

struct ComposeCase {
    const char* name;
    QSize canvas;
    QSize frame;
    QPoint offset;
};

TEST(ComposeGifFrame, DrawsTheFrameOpaquelyAtItsOffsetClipped)
{
    // Each case is checked against QPainter drawing the frame onto a canvas filled with the
    // background; in "wholly outside below" the frame starts at y 50 on a 50-row canvas, so only
    // background remains.
    const ComposeCase cases[] = {
        {"at the origin", {100, 100}, {100, 100}, {0, 0}},
        {"left and down: columns 50.. at the left edge", {100, 100}, {100, 100}, {-50, 10}},
        {"partly off the bottom right", {100, 80}, {40, 40}, {90, 60}},
        {"larger than the canvas", {30, 20}, {100, 100}, {-3, -4}},
        {"wholly outside", {50, 50}, {20, 20}, {-200, 10}},
        {"wholly outside below", {50, 50}, {20, 20}, {0, 50}},
    };
    const QColor background(12, 200, 99);
    for (const ComposeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage frame = test::patternImage(c.frame.width(), c.frame.height(), 5);
        QImage expected(c.canvas, QImage::Format_RGB32);
        expected.fill(background);
        {
            QPainter painter(&expected);
            painter.drawImage(c.offset, frame);
        }
        EXPECT_EQ(test::imageDifference(expected, ComposeGifFrame(c.canvas, frame, background, c.offset)), "");
    }
}

} // namespace
