// A DVD from untrusted bytes, read the way the DVD window reads one: the
// video manager checked with libdvdread (and the title sets' IFO files
// parsed), then DvdSource over libdvdnav's navigator and libavformat's
// program-stream demuxer, with menus, the subpicture overlay and titles.
//
// The input holds the files of a VIDEO_TS folder, sparse so that a seed
// keeps only the bytes that matter: records of (u8 file, u32 LE offset,
// u16 LE length, bytes); what no record covers reads as zeros.
#include "platform/error.h"
#include "platform/media/dvd/dvd_ifo_check.h"
#include "platform/media/dvd/dvd_source.h"

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
}

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr std::array kFileNames{"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VIDEO_TS.VOB", "VTS_01_0.IFO",
                                "VTS_01_0.BUP", "VTS_01_0.VOB", "VTS_01_1.VOB", "VTS_02_0.IFO"};
constexpr size_t kMaxFileSize = 4 << 20;
constexpr int kMaxSteps = 8;   // pictures, stills and stops per run

using Files = std::array<QByteArray, kFileNames.size()>;

Files expandFiles(const uint8_t* data, size_t size)
{
    Files files;
    size_t at = 0;
    while (at + 7 <= size) {
        const size_t file = data[at] % kFileNames.size();
        uint32_t offset = 0;
        uint16_t length = 0;
        std::memcpy(&offset, data + at + 1, 4);
        std::memcpy(&length, data + at + 5, 2);
        at += 7;
        const size_t count = std::min<size_t>(length, size - at);
        if (offset < kMaxFileSize) {
            const size_t kept = std::min(count, kMaxFileSize - offset);
            QByteArray& bytes = files[file];
            if (size_t(bytes.size()) < offset + kept)
                bytes.resize(qsizetype(offset + kept), '\0');
            std::memcpy(bytes.data() + offset, data + at, kept);
        }
        at += count;
    }
    return files;
}

bool writeFolder(const QString& folder, const Files& files)
{
    for (size_t i = 0; i < files.size(); ++i) {
        const QString path = folder + u'/' + QLatin1String(kFileNames[i]);
        QFile::remove(path);
        if (files[i].isEmpty())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(files[i]) != files[i].size())
            return false;
    }
    return true;
}

void quietReaderLog(void*, dvd_logger_level_t, const char*, va_list) {}
const dvd_logger_cb kQuietReader{quietReaderLog};

struct ReaderCloser {
    void operator()(dvd_reader_t* reader) const { DVDClose(reader); }
};
struct IfoCloser {
    void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};
using Ifo = std::unique_ptr<ifo_handle_t, IfoCloser>;

// libdvdread's parsing of the video manager and of the title sets it names,
// after the check the DVD window makes first.
void readInfoFiles(const QString& folder)
{
    if (FindDamagedDvdIfo(folder))
        return;
    const std::unique_ptr<dvd_reader_t, ReaderCloser> reader(
        DVDOpen2(nullptr, &kQuietReader, QFile::encodeName(folder).constData()));
    if (!reader)
        return;
    const Ifo manager(ifoOpen(reader.get(), 0));
    if (!manager || !manager->vmgi_mat)
        return;
    const int titleSets = std::min<int>(manager->vmgi_mat->vmg_nr_of_title_sets, 2);
    for (int set = 1; set <= titleSets; ++set)
        Ifo(ifoOpen(reader.get(), set));
}

// Runs the disc a few steps: its pictures with the overlay drawn, stills
// skipped, and the menu actions the window offers.
void play(DvdSource& disc)
{
    for (int step = 0; step < kMaxSteps; ++step) {
        const DvdSource::Step result = disc.advance();
        if (result == DvdSource::Step::End)
            return;
        if (result == DvdSource::Step::Still)
            disc.skipStill();
        disc.picture();
        if (disc.highlightedButton() > 0) {
            disc.moveSelection(DvdSource::Direction::Down);
            disc.selectAt(QPoint(disc.nativeSize().width() / 2, disc.nativeSize().height() / 2));
        }
    }
}

void playDisc(const QString& folder)
{
    try {
        DvdSource disc(folder);
        play(disc);
        if (disc.highlightedButton() > 0)
            disc.activate();
        const int titles = disc.titleCount();
        for (int title = 1; title <= std::min(titles, 4); ++title)
            disc.titleDuration(title);
        if (titles >= 1) {
            disc.playTitle(1);
            play(disc);
            disc.position();
        }
    } catch (const KelvaraError&) {
        // A damaged disc is refused with a message: the expected outcome.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/VIDEO_TS");
    if (!QDir().mkpath(folder) || !writeFolder(folder, expandFiles(data, size)))
        return 0;
    readInfoFiles(folder);
    playDisc(folder);
    return 0;
}
