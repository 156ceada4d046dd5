#include "platform/media/dvd/dvd_source.h"

#include "platform/error.h"
#include "platform/media/dvd/dvd_ifo_check.h"
#include "platform/media/dvd/dvd_menu_graph.h"
#include "platform/media/dvd/dvd_overlay.h"
#include "platform/media/ffmpeg_raii.h"
#include "platform/media/media_decoder.h"
#include "platform/media/media_time.h"
#include "platform/media/scaler_format.h"
#include "platform/regular_file.h"

extern "C" {
#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
}

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr int kBlockSize = DVD_VIDEO_LB_LEN;
constexpr int kIoBufferSize = 16 * kBlockSize;
constexpr int kSubpictureFirstId = 0x20;
// The demuxer's stream ids of the navigator's physical audio stream n:
// AC-3 0x80 + n, DTS 0x88 + n, LPCM 0xa0 + n, MPEG audio 0x1c0 + n.
constexpr std::array<int, 4> kAudioFirstIds{0x80, 0x88, 0xa0, 0x1c0};
// PTS ticks per second of the program stream.
constexpr AVRational kPtsTimeBase{1, 90000};

// The libraries' own chatter stays off the terminal; failures are reported
// by what the calls return.
void quietReaderLog(void*, dvd_logger_level_t, const char*, va_list) {}
void quietNavigatorLog(void*, dvdnav_logger_level_t, const char*, va_list) {}
const dvd_logger_cb kQuietReader{quietReaderLog};
const dvdnav_logger_cb kQuietNavigator{quietNavigatorLog};

struct NavigatorCloser {
    void operator()(dvdnav_t* navigator) const { dvdnav_close(navigator); }
};
struct ReaderCloser {
    void operator()(dvd_reader_t* reader) const { DVDClose(reader); }
};
struct IfoCloser {
    void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};
using Navigator = std::unique_ptr<dvdnav_t, NavigatorCloser>;
using Reader = std::unique_ptr<dvd_reader_t, ReaderCloser>;
using Ifo = std::unique_ptr<ifo_handle_t, IfoCloser>;

constexpr auto kMenusLoop = "the disc's menus only jump to one another and never show a picture";

// What libdvdread opens for a chosen folder, file or image: the image
// itself, else the folder holding VIDEO_TS.IFO (the chosen folder, or the
// chosen file's own), so the disc chosen is the one played, whichever other
// copies exist.
QString discLocation(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() || IsDvdImage(path) ? info.absoluteFilePath() : info.absolutePath();
}

bool hasVideoManager(const QString& folder)
{
    for (const QString& dir : {folder, folder + QStringLiteral("/VIDEO_TS")}) {
        const QDir d(dir);
        if (d.exists(QStringLiteral("VIDEO_TS.IFO")) || d.exists(QStringLiteral("VIDEO_TS.BUP")))
            return true;
    }
    return false;
}

// The disc's files must be regular files: libdvdread would block for ever
// opening a FIFO named VIDEO_TS.IFO, and read a device without end.
void requireRegularDiscFiles(const QString& folder)
{
    for (const QString& dir : {folder, folder + QStringLiteral("/VIDEO_TS")}) {
        const QDir d(dir);
        const QStringList names = d.entryList({QStringLiteral("*.IFO"), QStringLiteral("*.BUP"), QStringLiteral("*.VOB")},
                                              QDir::Files | QDir::System | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : names)
            RequireRegularFile(d.filePath(name));
    }
}

// A pack whose PES payload is scrambled: the disc is CSS-encrypted.
bool scrambled(const uint8_t* block)
{
    if (block[0] != 0 || block[1] != 0 || block[2] != 1 || block[3] != 0xba)
        return false;
    const int stuffing = block[13] & 7;
    const uint8_t* pes = block + 14 + stuffing;
    if (pes + 7 > block + kBlockSize || pes[0] != 0 || pes[1] != 0 || pes[2] != 1)
        return false;
    const bool mpeg2Pes = (pes[6] & 0xc0) == 0x80;
    return mpeg2Pes && pes[3] != 0xbb && pes[3] != 0xbe && pes[3] != 0xbf && (pes[6] & 0x30) != 0;
}

// The longest group of pictures a DVD may hold (15 PAL or 18 NTSC frames,
// 0.6 s) and a few leading pictures of the next group: a key frame this far
// before a target starts a group that cannot hold it.
constexpr int64_t kSkipMargin = 8 * kMediaTimePerSecond / 10;

// Whether the two PTS values lie further apart than a glitch of a few frames.
bool discontinuous(int64_t previous, int64_t next)
{
    return next < previous || next - previous > 90000;
}

} // namespace

bool IsDvdImage(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("iso"), Qt::CaseInsensitive) == 0;
}

QSize DvdDisplaySize(int nativeHeight, bool wide)
{
    return wide ? QSize((nativeHeight * 16 + 8) / 9, nativeHeight) : QSize(nativeHeight * 4 / 3, nativeHeight);
}

class DvdSource::Impl {
public:
    explicit Impl(const QString& path) : path_(path)
    {
        const QString disc = discLocation(path);
        openReader(disc);
        if (const std::optional<QString> damage = FindDamagedDvdIfo(reader_.get()))
            fail(*damage);
        readInformation();
        // The navigator would follow such menus inside one call, for ever.
        if (menuGraph_->startTraps())
            fail(QString::fromLatin1(kMenusLoop));
        dvdnav_t* opened = nullptr;
        if (dvdnav_open2(&opened, nullptr, &kQuietNavigator, QFile::encodeName(disc).constData())
            != DVDNAV_STATUS_OK)
            fail(QStringLiteral("the disc's navigation data cannot be read"));
        navigator_.reset(opened);
        dvdnav_set_readahead_flag(navigator_.get(), 1);
        dvdnav_set_PGC_positioning_flag(navigator_.get(), 1);
        openDemuxer();
    }

    [[noreturn]] void fail(const QString& reason) const { throw KelvaraError(path_ + QStringLiteral(": ") + reason); }

    const QString& path() const { return path_; }

    // -- navigation ---------------------------------------------------------

    Step advance()
    {
        for (;;) {
            if (receiveVideoFrame())
                return Step::Picture;
            if (inputPaused_) {
                // Everything before the still or stop is demuxed: what the
                // decoder holds comes out, and the last of it is the still.
                if (stillPending_ || stopped_)
                    return drainVideo() ? Step::Picture : stopped_ ? Step::End : Step::Still;
                inputPaused_ = false;
            }
            if (callsWithoutPicture_ > kMaxDvdCallsWithoutPicture)
                fail(QStringLiteral("the disc shows no picture (its menus may loop, or it is damaged)"));
            const int read = av_read_frame(format_.get(), packet_.get());
            if (read >= 0) {
                const ffmpeg::PacketUnref unref(packet_.get());
                handlePacket(packet_.get());
                continue;
            }
            // The read callback answered end-of-file: a still, a stop, a failure.
            format_->pb->eof_reached = 0;
            format_->pb->error = 0;
            if (!error_.isEmpty())
                fail(error_);
            if (stillPending_ || stopped_)
                inputPaused_ = true;
            else
                ++callsWithoutPicture_;
        }
    }

    int stillSeconds() const { return stillLength_ == 0xff ? -1 : stillLength_; }

    void skipStill()
    {
        if (!stillPending_)
            return;
        stillPending_ = false;
        dvdnav_still_skip(navigator_.get());
        flushAudio(); // what sounded before the still does not run on after it
    }

    // -- menus --------------------------------------------------------------

    int highlightedButton() const
    {
        int32_t button = 0;
        if (!hasButtons() || dvdnav_get_current_highlight(navigator_.get(), &button) != DVDNAV_STATUS_OK)
            return 0;
        return button;
    }

    bool selectAt(QPoint point)
    {
        return menuAction([&](pci_t* pci) {
            return dvdnav_mouse_select(navigator_.get(), pci, point.x(), point.y());
        });
    }

    bool activate()
    {
        refuseTrappingButton();
        return menuAction([&](pci_t* pci) { return dvdnav_button_activate(navigator_.get(), pci); }, true);
    }

    bool moveSelection(Direction direction)
    {
        using Move = dvdnav_status_t (*)(dvdnav_t*, pci_t*);
        static constexpr std::array<Move, 4> moves{dvdnav_upper_button_select, dvdnav_lower_button_select,
                                                   dvdnav_left_button_select, dvdnav_right_button_select};
        return menuAction([&](pci_t* pci) { return moves[size_t(direction)](navigator_.get(), pci); });
    }

    // -- titles -------------------------------------------------------------

    int titleCount() const
    {
        int32_t titles = 0;
        dvdnav_get_number_of_titles(navigator_.get(), &titles);
        return titles;
    }

    int64_t titleDuration(int title) const
    {
        uint64_t* times = nullptr;
        uint64_t duration = 0;
        dvdnav_describe_title_chapters(navigator_.get(), title, &times, &duration);
        std::free(times);
        return toMediaTime(int64_t(duration), kPtsTimeBase);
    }

    void playTitle(int title)
    {
        if (title < 1 || title > titleCount())
            fail(QStringLiteral("there is no title %1 (the disc has %2)").arg(title).arg(titleCount()));
        if (menuGraph_->titleTraps(title))
            fail(QString::fromLatin1(kMenusLoop));
        if (dvdnav_title_play(navigator_.get(), title) != DVDNAV_STATUS_OK)
            fail(QStringLiteral("title %1 cannot be played").arg(title));
        playedTitle_ = title;
        stillPending_ = stopped_ = inputPaused_ = false;
        // Whatever of the start-up menu was read ahead must not count as the title.
        avformat_flush(format_.get());
        format_->pb->buf_ptr = format_->pb->buf_end;
        restartDecoding();
        flushAudio();
        titleClockPending_ = true;
    }

    int64_t position() const { return position_; }
    AVRational frameRate() const
    {
        if (video_ && video_->framerate.num > 0 && video_->framerate.den > 0)
            return video_->framerate;
        return nativeSize().height() == 480 ? AVRational{30000, 1001} : AVRational{25, 1};
    }

    bool holds(int64_t target) const
    {
        if (!haveFrame_ || target < position_)
            return false;
        const AVRational rate = frameRate();
        // target - position < one frame, as (target - position) * rate < 1 s.
        return (target - position_) * rate.num < kMediaTimePerSecond * int64_t(rate.den);
    }

    void skipTowards(std::optional<int64_t> target)
    {
        skipTarget_ = target;
        skippingGroup_ = false;
    }

    void setAudioSink(DvdAudioSink* sink)
    {
        audioSink_ = sink;
        resample_.reset();
    }

    bool hasSound() const { return soundSinceFlush_; }

    // -- pictures -----------------------------------------------------------

    QSize nativeSize() const
    {
        uint32_t width = 0, height = 0;
        if (haveFrame_)
            return {frame_->width, frame_->height};
        if (dvdnav_get_video_resolution(navigator_.get(), &width, &height) == DVDNAV_STATUS_OK && height > 0)
            return QSize(int(width), int(height));
        return {720, 576};
    }

    QSize displaySize() const
    {
        // 0: 4:3, 3: 16:9 (the navigator's aspect codes).
        return DvdDisplaySize(nativeSize().height(), dvdnav_get_video_aspect(navigator_.get()) == 3);
    }

    QImage picture() const
    {
        if (!haveFrame_)
            return {};
        QImage image = scaledFrame();
        if (!image.isNull() && overlayVisible())
            overlay_.drawOver(image, nativeSize(), highlightArea());
        return image;
    }

private:
    // Opens the disc for libdvdread: a folder with VIDEO_TS.IFO, or an image
    // holding one, whose files are all there.
    void openReader(const QString& disc)
    {
        const bool image = IsDvdImage(disc);
        if (image)
            RequireRegularFile(path_);
        else if (!QFileInfo(disc).isDir() || !hasVideoManager(disc))
            fail(QStringLiteral("no DVD video here (VIDEO_TS.IFO is missing)"));
        else
            requireRegularDiscFiles(disc);
        reader_.reset(DVDOpen2(nullptr, &kQuietReader, QFile::encodeName(disc).constData()));
        if (!reader_)
            fail(QStringLiteral("the disc cannot be read"));
        if (!image)
            return;
        if (!DvdHasVideoManager(reader_.get()))
            fail(QStringLiteral("no DVD video in this image (VIDEO_TS.IFO is missing)"));
        if (const std::optional<QString> truncated = FindTruncatedDvdFile(reader_.get()))
            fail(*truncated);
    }

    // Reads the video manager and the title sets it names (kept for the menu
    // graph, which points into them), and refuses tables that would lead the
    // navigator astray.
    void readInformation()
    {
        // ifoOpen falls back to VIDEO_TS.BUP by itself when the IFO is damaged.
        manager_.reset(ifoOpen(reader_.get(), 0));
        if (!manager_)
            fail(QStringLiteral("VIDEO_TS.IFO is damaged and so is its backup VIDEO_TS.BUP"));
        // The navigator reads a title set it cannot parse through a null
        // pointer, so every title set the disc names must open first.
        std::vector<const ifo_handle_t*> titleSets;
        for (int set = 1; set <= manager_->vmgi_mat->vmg_nr_of_title_sets; ++set) {
            titleSets_.emplace_back(ifoOpen(reader_.get(), set));
            titleSets.push_back(titleSets_.back().get());
            if (!titleSets_.back())
                fail(QStringLiteral("VTS_%1_0.IFO is damaged and so is its backup VTS_%1_0.BUP")
                         .arg(set, 2, 10, QLatin1Char('0')));
        }
        if (const std::optional<QString> damage = FindDvdNavigationDamage(*manager_, titleSets))
            fail(*damage);
        menuGraph_.emplace(*manager_, titleSets);
    }

    // A button whose command leads only into menus that jump to one another
    // is not handed to the navigator; the menu stays as it is.
    void refuseTrappingButton() const
    {
        const int button = highlightedButton();
        const pci_t* pci = dvdnav_get_current_nav_pci(navigator_.get());
        if (button > 0 && button <= 36 && pci && menuGraph_->commandTraps(pci->hli.btnit[button - 1].cmd))
            fail(QString::fromLatin1(kMenusLoop));
    }

    void openDemuxer()
    {
        io_ = ffmpeg::makeIoContext(kIoBufferSize, false, this, &Impl::readCallback, nullptr, nullptr);
        AVFormatContext* context = avformat_alloc_context();
        if (!io_ || !context) {
            avformat_free_context(context);
            fail(QStringLiteral("out of memory"));
        }
        context->pb = io_.get();
        context->flags |= AVFMT_FLAG_CUSTOM_IO;
        format_.reset(context);
        AVFormatContext* opening = format_.release(); // freed by avformat_open_input when it fails
        const int opened = avformat_open_input(&opening, nullptr, av_find_input_format("mpeg"), nullptr);
        format_.reset(opening);
        if (!error_.isEmpty())
            fail(error_);
        if (opened < 0)
            fail(QStringLiteral("the disc's video cannot be read"));
        format_->pb->eof_reached = 0;
        format_->pb->error = 0;
    }

    static int readCallback(void* opaque, uint8_t* buffer, int size)
    {
        return static_cast<Impl*>(opaque)->read(buffer, size);
    }

    // Hands the demuxer the next data block; at a still, a stop or a failure
    // it answers end-of-file, which advance() clears once it has dealt with it.
    int read(uint8_t* buffer, int size)
    {
        if (size < kBlockSize || stillPending_ || stopped_ || !error_.isEmpty())
            return AVERROR_EOF;
        try {
            return nextBlock(buffer) ? kBlockSize : AVERROR_EOF;
        } catch (const KelvaraError& error) {
            error_ = error.message().mid(path_.size() + 2);
            return AVERROR_EOF;
        }
    }

    bool nextBlock(uint8_t* buffer)
    {
        for (;;) {
            if (++callsWithoutPicture_ > kMaxDvdCallsWithoutPicture)
                return false;
            int32_t event = 0, length = 0;
            if (dvdnav_get_next_block(navigator_.get(), buffer, &event, &length) != DVDNAV_STATUS_OK)
                fail(QStringLiteral("the disc's video cannot be read (damaged or protected)"));
            switch (event) {
            case DVDNAV_BLOCK_OK:
                if (scrambled(buffer))
                    fail(QStringLiteral("the disc is encrypted and cannot be read"));
                return true;
            case DVDNAV_STILL_FRAME:
                stillLength_ = reinterpret_cast<dvdnav_still_event_t*>(buffer)->length;
                stillPending_ = true;
                return false;
            case DVDNAV_WAIT:
                dvdnav_wait_skip(navigator_.get());
                break;
            case DVDNAV_STOP:
                stopped_ = true;
                return false;
            case DVDNAV_SPU_CLUT_CHANGE:
                overlay_.setClut(reinterpret_cast<const uint32_t*>(buffer));
                break;
            case DVDNAV_AUDIO_STREAM_CHANGE:
                chooseAudio(reinterpret_cast<dvdnav_audio_stream_change_event_t*>(buffer)->physical);
                break;
            case DVDNAV_SPU_STREAM_CHANGE:
                spuStream_ = reinterpret_cast<dvdnav_spu_stream_change_event_t*>(buffer)->physical_letterbox;
                overlay_.clear();
                break;
            case DVDNAV_VTS_CHANGE:
            case DVDNAV_CELL_CHANGE:
                overlay_.clear();
                if (jumped(event, buffer))
                    flushAudio();
                if (leftPlayedTitle()) {
                    stopped_ = true;
                    return false;
                }
                break;
            case DVDNAV_NAV_PACKET:
                onNavPacket();
                break;
            default: // NOP, highlight, cell and channel changes: the picture shows them
                break;
            }
        }
    }

    // A title played with playTitle() ends where the navigator leaves it
    // (its last program's commands would go on to a menu).
    bool leftPlayedTitle() const
    {
        if (playedTitle_ == 0)
            return false;
        int32_t title = 0, part = 0;
        return !dvdnav_is_domain_vts(navigator_.get())
            || dvdnav_current_title_info(navigator_.get(), &title, &part) != DVDNAV_STATUS_OK || title != playedTitle_;
    }

    void onNavPacket()
    {
        // What follows a flush starts with this unit's first picture.
        if (anchorPending_) {
            if (const pci_t* pci = dvdnav_get_current_nav_pci(navigator_.get())) {
                audioAnchor_ = Anchor{pci->pci_gi.vobu_s_ptm, flushPosition_};
                anchorPending_ = false;
            }
        }
        if (!titleClockPending_)
            return;
        if (const pci_t* pci = dvdnav_get_current_nav_pci(navigator_.get())) {
            basePts_ = pci->pci_gi.vobu_s_ptm;
            basePosition_ = 0;
            titleClockPending_ = false;
        }
    }

    void handlePacket(AVPacket* packet)
    {
        const AVStream* stream = format_->streams[packet->stream_index];
        const AVCodecParameters* parameters = stream->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO)
            sendVideo(packet, stream);
        else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO && audioSink_ && !skipTarget_ && chosenAudio(stream->id))
            sendAudio(packet, stream);
        else if (parameters->codec_id == AV_CODEC_ID_DVD_SUBTITLE
                 && stream->id == kSubpictureFirstId + (spuStream_ & 0x1f))
            overlay_.decode(packet, stream->time_base);
    }

    void sendVideo(AVPacket* packet, const AVStream* stream)
    {
        if (!video_ || videoStream_ != stream->index)
            openVideo(stream);
        if (video_ && !skipped(packet))
            avcodec_send_packet(video_.get(), packet); // a damaged packet is skipped; the next key frame mends
    }

    // While skipping towards a target, a group of pictures is decoded only
    // from its key frame on when the target may lie in it (or among the next
    // group's leading pictures, which refer back into it): a key frame
    // further than the longest group (plus those) before the target starts a
    // group whose other pictures are dropped undecoded.
    bool skipped(const AVPacket* packet)
    {
        if (!skipTarget_ || basePts_ == AV_NOPTS_VALUE)
            return false;
        if (packet->flags & AV_PKT_FLAG_KEY) {
            if (packet->pts == AV_NOPTS_VALUE)
                return skippingGroup_ = false;
            const int64_t pts = av_rescale_q(packet->pts, videoTimeBase_, kPtsTimeBase);
            const int64_t at = basePosition_ + toMediaTime(pts - basePts_, kPtsTimeBase);
            // Across a jump of the stream's clock the title time is not known yet.
            const bool steady = lastKeyPts_ != AV_NOPTS_VALUE && !discontinuous(lastKeyPts_, pts);
            lastKeyPts_ = pts;
            skippingGroup_ = steady && *skipTarget_ - at > kSkipMargin;
            return false;
        }
        return skippingGroup_;
    }

    // A decoder for the stream, or none when the stream cannot be decoded
    // (the title then plays without it). `configure` sets what differs
    // between pictures and sound before the decoder opens.
    template <typename Configure>
    static ffmpeg::CodecContext openDecoder(const AVStream* stream, Configure configure)
    {
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec)
            return {};
        ffmpeg::CodecContext context = ffmpeg::makeCodecContext(codec);
        if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0)
            return {};
        context->pkt_timebase = stream->time_base;
        configure(*context);
        if (avcodec_open2(context.get(), codec, nullptr) < 0)
            return {};
        return context;
    }

    void openVideo(const AVStream* stream)
    {
        video_ = openDecoder(stream, [](AVCodecContext& context) {
            context.max_pixels = kMaxFramePixels;
            context.thread_count = 0; // as many as the machine has
        });
        if (!video_)
            return;
        videoStream_ = stream->index;
        videoTimeBase_ = stream->time_base;
    }

    bool receiveVideoFrame()
    {
        if (!video_ || avcodec_receive_frame(video_.get(), decoded_.get()) < 0)
            return false;
        takeDecodedFrame();
        return true;
    }

    // At a still or a stop: the frames the decoder still holds come out
    // (the last of them is the still's picture); it is then ready for
    // whatever the navigator plays next.
    bool drainVideo()
    {
        if (!video_)
            return false;
        if (!draining_) {
            avcodec_send_packet(video_.get(), nullptr);
            draining_ = true;
        }
        if (avcodec_receive_frame(video_.get(), decoded_.get()) >= 0) {
            takeDecodedFrame();
            return true;
        }
        avcodec_flush_buffers(video_.get());
        draining_ = false;
        return false;
    }

    void takeDecodedFrame()
    {
        av_frame_unref(frame_.get());
        av_frame_move_ref(frame_.get(), decoded_.get());
        haveFrame_ = true;
        scaledValid_ = false;
        callsWithoutPicture_ = 0;
        updatePosition(frame_->best_effort_timestamp);
    }

    // Title time of the new frame: PTS from the title's first unit, carried
    // on by one frame over a jump in the stream's clock.
    void updatePosition(int64_t timestamp)
    {
        const int64_t pts = timestamp == AV_NOPTS_VALUE ? AV_NOPTS_VALUE
                                                        : av_rescale_q(timestamp, videoTimeBase_, kPtsTimeBase);
        if (pts == AV_NOPTS_VALUE) {
            position_ += oneFrame();
            return;
        }
        if (basePts_ == AV_NOPTS_VALUE || brokenClock(pts)) {
            basePosition_ = basePts_ == AV_NOPTS_VALUE ? 0 : position_ + oneFrame();
            basePts_ = pts;
        }
        lastPts_ = pts;
        position_ = basePosition_ + toMediaTime(pts - basePts_, kPtsTimeBase);
    }

    // Whether the stream's clock broke between the last picture and one at
    // `pts`: it went back (another program chain, or the same menu again),
    // or leapt forward further than a skip towards a target explains.
    bool brokenClock(int64_t pts) const
    {
        if (lastPts_ == AV_NOPTS_VALUE)
            return false;
        return skipTarget_ ? pts < lastPts_ : discontinuous(lastPts_, pts);
    }

    void restartDecoding()
    {
        if (video_)
            avcodec_flush_buffers(video_.get());
        draining_ = false;
        haveFrame_ = false;
        overlay_.clear();
        basePts_ = lastPts_ = lastKeyPts_ = AV_NOPTS_VALUE;
        position_ = 0;
        callsWithoutPicture_ = 0;
    }

    // -- sound --------------------------------------------------------------

    void chooseAudio(int physical)
    {
        if (physical == audioPhysical_)
            return;
        audioPhysical_ = physical;
        audio_.reset();
        flushAudio();
    }

    bool chosenAudio(int id) const
    {
        return audioPhysical_ >= 0
            && std::any_of(kAudioFirstIds.begin(), kAudioFirstIds.end(),
                           [&](int first) { return id == first + audioPhysical_; });
    }

    // A move to another title set, or to a cell other than the one after
    // the last: the sound queued from before is stale. A program chain's
    // cells played in turn sound on without a break.
    bool jumped(int32_t event, const uint8_t* buffer)
    {
        if (event == DVDNAV_VTS_CHANGE) {
            lastCell_ = 0;
            return true;
        }
        const int cell = reinterpret_cast<const dvdnav_cell_change_event_t*>(buffer)->cellN;
        const bool next = lastCell_ > 0 && cell == lastCell_ + 1;
        lastCell_ = cell;
        return !next;
    }

    void flushAudio()
    {
        if (audio_)
            avcodec_flush_buffers(audio_.get());
        resample_.reset();
        audioAnchor_.reset();
        lastAudioPts_ = AV_NOPTS_VALUE;
        soundSinceFlush_ = false;
        flushPosition_ = nextPosition();
        anchorPending_ = true;
        if (audioSink_)
            audioSink_->flush(flushPosition_);
    }

    void sendAudio(AVPacket* packet, const AVStream* stream)
    {
        if (!audio_ || audioStream_ != stream->index)
            openAudio(stream);
        if (!audio_ || avcodec_send_packet(audio_.get(), packet) < 0)
            return; // a damaged packet is a moment of silence
        while (avcodec_receive_frame(audio_.get(), audioFrame_.get()) == 0) {
            pushAudio(audioFrame_.get());
            av_frame_unref(audioFrame_.get());
        }
    }

    void openAudio(const AVStream* stream)
    {
        resample_.reset();
        audio_ = openDecoder(stream, [](AVCodecContext&) {});
        if (!audio_)
            return;
        audioStream_ = stream->index;
        audioTimeBase_ = stream->time_base;
    }

    void pushAudio(AVFrame* frame)
    {
        const AudioFormat out = audioSink_->format();
        if (!resamplerFits(frame, out))
            return;
        const int capacity = swr_get_out_samples(resample_.get(), frame->nb_samples);
        if (capacity <= 0)
            return;
        QByteArray pcm(qsizetype(capacity) * out.channels * 2, Qt::Uninitialized);
        uint8_t* destination[] = {reinterpret_cast<uint8_t*>(pcm.data())};
        const int converted = swr_convert(resample_.get(), destination, capacity,
                                          const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
        if (converted <= 0)
            return;
        pcm.truncate(qsizetype(converted) * out.channels * 2);
        soundSinceFlush_ = true;
        audioSink_->push(pcm, audioPosition(frame->best_effort_timestamp));
    }

    // A converter from the frame's sound to `out`, made again when the
    // stream's rate, layout or sample format changes (AC-3 in one cell,
    // LPCM in the next). False when libswresample refuses them.
    bool resamplerFits(const AVFrame* frame, AudioFormat out)
    {
        const bool same = resample_ && resampleInput_.rate == frame->sample_rate
            && resampleInput_.format == frame->format && resampleInput_.channels == frame->ch_layout.nb_channels;
        if (same)
            return true;
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, out.channels);
        AVChannelLayout inLayout{};
        if (av_channel_layout_copy(&inLayout, &frame->ch_layout) < 0 || inLayout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inLayout, frame->ch_layout.nb_channels);
        resample_ = ffmpeg::makeResampleContext(&outLayout, AV_SAMPLE_FMT_S16, out.sampleRate, &inLayout,
                                                AVSampleFormat(frame->format), frame->sample_rate);
        av_channel_layout_uninit(&inLayout);
        resampleInput_ = {frame->sample_rate, frame->format, frame->ch_layout.nb_channels};
        return resample_ != nullptr;
    }

    // The sound's place on the pictures' timeline: after a flush, from the
    // first unit that follows it; after a break in its clock, beside the
    // pictures. (The output aligns only the first chunk after a flush.)
    int64_t audioPosition(int64_t timestamp)
    {
        if (timestamp == AV_NOPTS_VALUE)
            return -1;
        const int64_t pts = av_rescale_q(timestamp, audioTimeBase_, kPtsTimeBase);
        if (!audioAnchor_ || (lastAudioPts_ != AV_NOPTS_VALUE && discontinuous(lastAudioPts_, pts)))
            audioAnchor_ = Anchor{pts, timelinePositionOf(pts)};
        lastAudioPts_ = pts;
        return audioAnchor_->position + toMediaTime(pts - audioAnchor_->pts, kPtsTimeBase);
    }

    // Where a stream time belongs on the pictures' timeline: beside the last
    // picture when it lies near it, otherwise where the next picture goes.
    int64_t timelinePositionOf(int64_t pts) const
    {
        if (haveFrame_ && lastPts_ != AV_NOPTS_VALUE && std::abs(pts - lastPts_) <= 90000)
            return std::max<int64_t>(0, position_ + toMediaTime(pts - lastPts_, kPtsTimeBase));
        return nextPosition();
    }

    int64_t nextPosition() const { return haveFrame_ ? position_ + oneFrame() : position_; }
    int64_t oneFrame() const { return av_rescale_q(1, av_inv_q(frameRate()), kMediaTimeBase); }

    QImage scaledFrame() const
    {
        if (scaledValid_)
            return scaled_;
        const AVFrame* frame = frame_.get();
        QImage image = ScaleFrameToImage(scale_, frame, displaySize(), QImage::Format_RGB888, SWS_BICUBIC);
        if (image.isNull())
            return {};
        scaled_ = image;
        scaledValid_ = true;
        return scaled_;
    }

    bool hasButtons() const
    {
        const pci_t* pci = dvdnav_get_current_nav_pci(navigator_.get());
        return pci && (pci->hli.hl_gi.hli_ss & 3) != 0 && pci->hli.hl_gi.btn_ns > 0;
    }

    bool overlayVisible() const { return !overlay_.empty() || highlightArea().has_value(); }

    std::optional<DvdHighlight> highlightArea() const
    {
        const int button = highlightedButton();
        pci_t* pci = dvdnav_get_current_nav_pci(navigator_.get());
        dvdnav_highlight_area_t area{};
        if (button <= 0 || !pci || dvdnav_get_highlight_area(pci, button, 0, &area) != DVDNAV_STATUS_OK)
            return std::nullopt;
        return DvdHighlight{QRect(QPoint(area.sx, area.sy), QPoint(area.ex, area.ey)), area.palette};
    }

    template <typename Action>
    bool menuAction(Action action, bool leavesStill = false)
    {
        pci_t* pci = dvdnav_get_current_nav_pci(navigator_.get());
        if (!pci || !hasButtons() || action(pci) != DVDNAV_STATUS_OK)
            return false;
        if (leavesStill) {
            // The navigator left the menu; a held picture stays on show until the next one.
            stillPending_ = false;
            overlay_.clear();
            flushAudio();
        }
        return true;
    }

    QString path_;
    QString error_;
    Reader reader_;
    Ifo manager_;
    std::vector<Ifo> titleSets_; // the menu graph points into them
    std::optional<DvdMenuGraph> menuGraph_;
    Navigator navigator_;
    // Declared before the format context: it reads through this I/O context.
    ffmpeg::IoContext io_;
    ffmpeg::InputFormatContext format_;
    ffmpeg::Packet packet_ = ffmpeg::makePacket();
    ffmpeg::CodecContext video_;
    int videoStream_ = -1;
    AVRational videoTimeBase_{1, 90000};
    ffmpeg::Frame decoded_ = ffmpeg::makeFrame();
    ffmpeg::Frame frame_ = ffmpeg::makeFrame();
    bool haveFrame_ = false;
    bool draining_ = false;
    std::optional<int64_t> skipTarget_;
    bool skippingGroup_ = false;
    int64_t lastKeyPts_ = AV_NOPTS_VALUE;
    mutable ffmpeg::ScaleContext scale_;
    mutable QImage scaled_;
    mutable bool scaledValid_ = false;
    DvdOverlay overlay_;
    int spuStream_ = 0;

    struct Anchor {
        int64_t pts;
        int64_t position;
    };
    struct ResampleInput {
        int rate = 0;
        int format = -1;
        int channels = 0;
    };
    DvdAudioSink* audioSink_ = nullptr;
    int audioPhysical_ = 0;
    int lastCell_ = 0;
    ffmpeg::CodecContext audio_;
    int audioStream_ = -1;
    AVRational audioTimeBase_{1, 90000};
    ffmpeg::Frame audioFrame_ = ffmpeg::makeFrame();
    ffmpeg::ResampleContext resample_;
    ResampleInput resampleInput_;
    std::optional<Anchor> audioAnchor_;
    int64_t lastAudioPts_ = AV_NOPTS_VALUE;
    bool soundSinceFlush_ = false;
    bool anchorPending_ = true;
    int64_t flushPosition_ = 0;

    bool stillPending_ = false;
    bool inputPaused_ = false;
    int stillLength_ = 0;
    bool stopped_ = false;
    int64_t callsWithoutPicture_ = 0;

    int playedTitle_ = 0;
    bool titleClockPending_ = false;
    int64_t basePts_ = AV_NOPTS_VALUE;
    int64_t lastPts_ = AV_NOPTS_VALUE;
    int64_t basePosition_ = 0;
    int64_t position_ = 0;
};

DvdSource::DvdSource(const QString& path) : impl_(std::make_unique<Impl>(path)) {}
DvdSource::~DvdSource() = default;

DvdSource::Step DvdSource::advance() { return impl_->advance(); }
int DvdSource::stillSeconds() const { return impl_->stillSeconds(); }
void DvdSource::skipStill() { impl_->skipStill(); }
QImage DvdSource::picture() const { return impl_->picture(); }
QSize DvdSource::nativeSize() const { return impl_->nativeSize(); }
QSize DvdSource::displaySize() const { return impl_->displaySize(); }
int DvdSource::highlightedButton() const { return impl_->highlightedButton(); }
bool DvdSource::selectAt(QPoint nativePoint) { return impl_->selectAt(nativePoint); }
bool DvdSource::activate() { return impl_->activate(); }
bool DvdSource::moveSelection(Direction direction) { return impl_->moveSelection(direction); }
int DvdSource::titleCount() const { return impl_->titleCount(); }
int64_t DvdSource::titleDuration(int title) const { return impl_->titleDuration(title); }
void DvdSource::playTitle(int title) { impl_->playTitle(title); }
int64_t DvdSource::position() const { return impl_->position(); }
int DvdSource::frameRateNum() const { return impl_->frameRate().num; }
int DvdSource::frameRateDen() const { return impl_->frameRate().den; }
bool DvdSource::holds(int64_t target) const { return impl_->holds(target); }
void DvdSource::skipTowards(std::optional<int64_t> target) { impl_->skipTowards(target); }
void DvdSource::setAudioSink(DvdAudioSink* sink) { impl_->setAudioSink(sink); }
bool DvdSource::hasSound() const { return impl_->hasSound(); }
const QString& DvdSource::path() const { return impl_->path(); }
