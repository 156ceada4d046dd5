#include "platform/media/dvd/dvd_ifo_check.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdint>
#include <iterator>
#include <memory>

namespace {

constexpr int64_t kBlockSize = 2048;
// Offsets in the information files' first block and in their tables.
constexpr int64_t kVmgFirstPlayChain = 0x84;   // byte offset of the first-play chain
constexpr int64_t kVmgTitleTable = 0xC4;      // block of the title search table
constexpr int64_t kVmgMenuUnits = 0xC8;        // block of the menus' language units
constexpr int64_t kVtsTitleChains = 0xCC;      // block of the titles' chain table
constexpr int64_t kVtsMenuUnits = 0xD0;        // block of the menus' language units
constexpr int64_t kTableHeaderSize = 8;        // count (u16), zero (u16), last byte (u32)
constexpr int64_t kTableEntrySize = 8;         // ..., start byte (u32) at +4
constexpr int64_t kChainCommandList = 0xE4;    // u16 offset of a chain's command list
constexpr int64_t kChainSize = 0xEC;
constexpr int64_t kCommandListHeaderSize = 8;  // pre, post, cell counts (u16 each), last byte
constexpr int64_t kCommandSize = 8;
// An information file holds a few tables; anything near this size is not one.
constexpr ssize_t kMaxIfoBlocks = 32 * 1024;
constexpr int kMaxTitleSets = 99;

class IfoReader {
public:
    // libdvdread reads an information file in whole blocks: a tail shorter
    // than a block is as good as missing.
    explicit IfoReader(const QByteArray& bytes) : bytes_(bytes), end_(bytes.size() / kBlockSize * kBlockSize) {}

    bool has(int64_t at, int64_t count) const { return at >= 0 && count >= 0 && at <= end_ && count <= end_ - at; }

    uint32_t be16(int64_t at) const { return has(at, 2) ? byte(at) << 8 | byte(at + 1) : 0; }
    uint32_t be32(int64_t at) const { return has(at, 4) ? be16(at) << 16 | be16(at + 2) : 0; }
    bool startsWith(const char* text) const { return bytes_.startsWith(text); }

    // A chain, and its command list (pre, post and cell commands), inside
    // the file. libdvdread leaves a chain outside the file out of its table,
    // and libdvdnav's virtual machine then follows the missing chain.
    bool chainFits(int64_t chain) const
    {
        if (!has(chain, kChainSize))
            return false;
        const uint32_t offset = be16(chain + kChainCommandList);
        if (offset == 0)
            return true;
        const int64_t list = chain + offset;
        if (!has(list, kCommandListHeaderSize))
            return true;
        const int64_t commands = int64_t(be16(list)) + be16(list + 2) + be16(list + 4);
        return has(list + kCommandListHeaderSize, commands * kCommandSize);
    }

    // Every chain a table of chains (titles, or one menu language) lists.
    bool chainTableFits(int64_t table) const
    {
        return forEachEntry(table, [&](int64_t start) { return chainFits(table + start); });
    }

    // Every menu language's table of chains.
    bool menuUnitsFit(int64_t units) const
    {
        return forEachEntry(units, [&](int64_t start) { return chainTableFits(units + start); });
    }

private:
    uint32_t byte(int64_t at) const { return uint8_t(bytes_[qsizetype(at)]); }

    // Calls `check` with the start byte of each entry of the table at
    // `table` that lies in the file; false as soon as one check fails.
    template <typename Check>
    bool forEachEntry(int64_t table, Check check) const
    {
        if (table <= 0 || !has(table, kTableHeaderSize))
            return true;
        const int64_t count = be16(table);
        for (int64_t i = 0; i < count; ++i) {
            const int64_t entry = table + kTableHeaderSize + i * kTableEntrySize;
            if (!has(entry, kTableEntrySize))
                return true;   // libdvdread stops at the same place
            if (!check(int64_t(be32(entry + 4))))
                return false;
        }
        return true;
    }

    const QByteArray& bytes_;
    int64_t end_;
};

} // namespace

bool DvdIfoChainsFit(const QByteArray& ifo)
{
    const IfoReader reader(ifo);
    if (reader.startsWith("DVDVIDEO-VMG")) {
        // libdvdread frees the title search table, but keeps pointing at it,
        // when the table's header cannot be read.
        const int64_t titles = reader.be32(kVmgTitleTable) * kBlockSize;
        const int64_t firstPlay = reader.be32(kVmgFirstPlayChain);
        return (titles == 0 || reader.has(titles, kTableHeaderSize))
            && (firstPlay == 0 || reader.chainFits(firstPlay))
            && reader.menuUnitsFit(reader.be32(kVmgMenuUnits) * kBlockSize);
    }
    if (reader.startsWith("DVDVIDEO-VTS"))
        return reader.chainTableFits(reader.be32(kVtsTitleChains) * kBlockSize)
            && reader.menuUnitsFit(reader.be32(kVtsMenuUnits) * kBlockSize);
    return true;
}

// -- reading the disc's files through libdvdread -----------------------------

namespace {

struct FileCloser {
    void operator()(dvd_file_t* file) const { DVDCloseFile(file); }
};
using DvdFile = std::unique_ptr<dvd_file_t, FileCloser>;

struct ReaderCloser {
    void operator()(dvd_reader_t* reader) const { DVDClose(reader); }
};

void quietReaderLog(void*, dvd_logger_level_t, const char*, va_list) {}
const dvd_logger_cb kQuietReader{quietReaderLog};

// The name libdvdread gives the file of title set `set` (0: the video
// manager) in `domain`; the title's video may span VTS_nn_1.VOB onwards.
QString discFileName(int set, dvd_read_domain_t domain)
{
    const QString stem = set == 0 ? QStringLiteral("VIDEO_TS")
                                  : QStringLiteral("VTS_%1_").arg(set, 2, 10, QLatin1Char('0'));
    switch (domain) {
    case DVD_READ_INFO_FILE:
        return stem + (set == 0 ? QStringLiteral(".IFO") : QStringLiteral("0.IFO"));
    case DVD_READ_INFO_BACKUP_FILE:
        return stem + (set == 0 ? QStringLiteral(".BUP") : QStringLiteral("0.BUP"));
    case DVD_READ_MENU_VOBS:
        return stem + (set == 0 ? QStringLiteral(".VOB") : QStringLiteral("0.VOB"));
    case DVD_READ_TITLE_VOBS:
        return stem + QStringLiteral("1.VOB");
    }
    return stem;
}

constexpr dvd_read_domain_t kInfoDomains[] = {DVD_READ_INFO_FILE, DVD_READ_INFO_BACKUP_FILE};

// The reason `file` (of `name`) cannot be used, nullopt when it passes.
std::optional<QString> checkInfoFile(dvd_file_t* file, const QString& name)
{
    const ssize_t blocks = DVDFileSize(file);
    if (blocks > kMaxIfoBlocks)
        return name + QStringLiteral(" is damaged (far too large for an information file)");
    if (blocks <= 0)
        return std::nullopt; // libdvdread refuses an empty file itself
    QByteArray bytes(qsizetype(blocks * kBlockSize), Qt::Uninitialized);
    if (DVDFileSeek(file, 0) != 0 || DVDReadBytes(file, bytes.data(), size_t(bytes.size())) != bytes.size())
        return name + QStringLiteral(" cannot be read (the disc is damaged or truncated)");
    if (!DvdIfoChainsFit(bytes))
        return name + QStringLiteral(" is damaged (a table lies outside it)");
    return std::nullopt;
}

} // namespace

std::optional<QString> FindDamagedDvdIfo(dvd_reader_t* reader)
{
    for (int set = 0; set <= kMaxTitleSets; ++set) {
        for (const dvd_read_domain_t domain : kInfoDomains) {
            const DvdFile file(DVDOpenFile(reader, set, domain));
            if (!file)
                continue;
            if (std::optional<QString> reason = checkInfoFile(file.get(), discFileName(set, domain)))
                return reason;
        }
    }
    return std::nullopt;
}

std::optional<QString> FindDamagedDvdIfo(const QString& disc)
{
    const std::unique_ptr<dvd_reader_t, ReaderCloser> reader(
        DVDOpen2(nullptr, &kQuietReader, QFile::encodeName(disc).constData()));
    return reader ? FindDamagedDvdIfo(reader.get()) : std::nullopt;
}

bool DvdHasVideoManager(dvd_reader_t* reader)
{
    return std::any_of(std::begin(kInfoDomains), std::end(kInfoDomains), [reader](dvd_read_domain_t domain) {
        return DvdFile(DVDOpenFile(reader, 0, domain)) != nullptr;
    });
}

std::optional<QString> FindTruncatedDvdFile(dvd_reader_t* reader)
{
    constexpr dvd_read_domain_t domains[] = {DVD_READ_INFO_FILE, DVD_READ_INFO_BACKUP_FILE, DVD_READ_MENU_VOBS,
                                             DVD_READ_TITLE_VOBS};
    std::array<unsigned char, kBlockSize> block;
    for (int set = 0; set <= kMaxTitleSets; ++set) {
        for (const dvd_read_domain_t domain : domains) {
            const DvdFile file(DVDOpenFile(reader, set, domain));
            const ssize_t blocks = file ? DVDFileSize(file.get()) : 0;
            if (blocks <= 0)
                continue;
            // The last block of the file is there when the image reaches it.
            const bool video = domain == DVD_READ_MENU_VOBS || domain == DVD_READ_TITLE_VOBS;
            const bool read = video ? DVDReadBlocks(file.get(), int(blocks - 1), 1, block.data()) == 1
                                    : DVDFileSeek(file.get(), int32_t((blocks - 1) * kBlockSize)) >= 0
                                          && DVDReadBytes(file.get(), block.data(), kBlockSize) == kBlockSize;
            if (!read)
                return QStringLiteral("the image is truncated (%1 lies past its end)").arg(discFileName(set, domain));
        }
    }
    return std::nullopt;
}

// -- the parsed tables as libdvdnav follows them -------------------------------

namespace {

// What of a program chain libdvdnav would follow out of its tables: each
// program's first cell in the cell table (programs in order), and an angle
// block's cells up to its last one.
const char* chainDamage(const pgc_t* chain)
{
    if (!chain)
        return "a program chain is missing";
    if (chain->nr_of_programs > 0 && !chain->program_map)
        return "a program chain's program map is missing";
    if (chain->nr_of_cells > 0 && (!chain->cell_playback || !chain->cell_position))
        return "a program chain's cell table is missing";
    int previous = 0;
    for (int program = 0; program < chain->nr_of_programs; ++program) {
        const int cell = chain->program_map[program];
        if (cell < 1 || cell > chain->nr_of_cells)
            return "a program chain's program map names a cell it does not have";
        // Each program runs up to the next one's first cell.
        if (cell <= previous)
            return "a program chain's programs are out of order";
        previous = cell;
    }
    // The only blocks are angle blocks (libdvdnav stops on any other), and
    // libdvdnav walks from a cell in one to the block's last cell.
    bool lastFollows = false;
    for (int cell = chain->nr_of_cells - 1; cell >= 0; --cell) {
        const cell_playback_t& playback = chain->cell_playback[cell];
        if (playback.block_mode == BLOCK_MODE_NOT_IN_BLOCK)
            continue;
        lastFollows = lastFollows || playback.block_mode == BLOCK_MODE_LAST_CELL;
        if (playback.block_type != BLOCK_TYPE_ANGLE_BLOCK || !lastFollows)
            return "a block of cells in a program chain is broken";
    }
    return nullptr;
}

const char* chainTableDamage(const pgcit_t* table)
{
    if (!table)
        return nullptr;
    if (table->nr_of_pgci_srp > 0 && !table->pgci_srp)
        return "a table of program chains is missing";
    for (int i = 0; i < table->nr_of_pgci_srp; ++i) {
        if (const char* damage = chainDamage(table->pgci_srp[i].pgc))
            return damage;
    }
    return nullptr;
}

const char* menuDamage(const pgci_ut_t* menus)
{
    if (!menus)
        return nullptr;
    if (menus->nr_of_lus > 0 && !menus->lu)
        return "a menu language's program chains are missing";
    for (int i = 0; i < menus->nr_of_lus; ++i) {
        if (const char* damage = chainTableDamage(menus->lu[i].pgcit))
            return damage;
    }
    return nullptr;
}

// Each chapter of each title names a title chain and one of its programs.
const char* partOfTitleDamage(const ifo_handle_t& set)
{
    const vts_ptt_srpt_t* parts = set.vts_ptt_srpt;
    if (!parts)
        return nullptr;
    const int chains = set.vts_pgcit ? set.vts_pgcit->nr_of_pgci_srp : 0;
    for (int title = 0; title < parts->nr_of_srpts; ++title) {
        const ttu_t& unit = parts->title[title];
        for (int part = 0; part < unit.nr_of_ptts; ++part) {
            const ptt_info_t& entry = unit.ptt[part];
            if (entry.pgcn < 1 || entry.pgcn > chains)
                return "its part-of-title table names a program chain it does not have";
            if (entry.pgn < 1 || entry.pgn > set.vts_pgcit->pgci_srp[entry.pgcn - 1].pgc->nr_of_programs)
                return "its part-of-title table names a program its chain does not have";
        }
    }
    return nullptr;
}

// The title map's entries are sectors of the title set's title video.
const char* titleMapDamage(const ifo_handle_t& set)
{
    const vts_tmapt_t* maps = set.vts_tmapt;
    if (!maps || !set.vts_pgcit)
        return nullptr;
    uint32_t lastSector = 0;
    for (int i = 0; i < set.vts_pgcit->nr_of_pgci_srp; ++i) {
        const pgc_t* chain = set.vts_pgcit->pgci_srp[i].pgc;
        for (int cell = 0; cell < chain->nr_of_cells; ++cell)
            lastSector = std::max(lastSector, chain->cell_playback[cell].last_sector);
    }
    for (int i = 0; i < maps->nr_of_tmaps; ++i) {
        const vts_tmap_t& map = maps->tmap[i];
        if (map.nr_of_entries > 0 && !map.map_ent)
            return "its title map is missing";
        for (int entry = 0; entry < map.nr_of_entries; ++entry) {
            if ((map.map_ent[entry] & 0x7fffffff) > lastSector)
                return "its title map points past the title's video";
        }
    }
    return nullptr;
}

const char* titleSetDamage(const ifo_handle_t& set)
{
    for (const char* damage : {chainTableDamage(set.vts_pgcit), menuDamage(set.pgci_ut)}) {
        if (damage)
            return damage;
    }
    // Both need every title chain whole.
    for (const char* damage : {partOfTitleDamage(set), titleMapDamage(set)}) {
        if (damage)
            return damage;
    }
    return nullptr;
}

// Each title names a title set of the disc, one of its titles, and no more
// chapters than that title has.
const char* titleTableDamage(const tt_srpt_t* titles, const std::vector<const ifo_handle_t*>& titleSets)
{
    if (!titles)
        return nullptr;
    for (int i = 0; i < titles->nr_of_srpts; ++i) {
        const title_info_t& title = titles->title[i];
        if (title.title_set_nr < 1 || title.title_set_nr > int(titleSets.size()) || !titleSets[title.title_set_nr - 1])
            return "its title table names a title set the disc does not have";
        const vts_ptt_srpt_t* parts = titleSets[title.title_set_nr - 1]->vts_ptt_srpt;
        if (!parts || title.vts_ttn < 1 || title.vts_ttn > parts->nr_of_srpts)
            return "its title table names a title its title set does not have";
        if (title.nr_of_ptts > parts->title[title.vts_ttn - 1].nr_of_ptts)
            return "its title table gives a title more chapters than its title set lists";
    }
    return nullptr;
}

QString damaged(const QString& name, const char* reason)
{
    return name + QStringLiteral(" is damaged (") + QLatin1String(reason) + QLatin1Char(')');
}

} // namespace

std::optional<QString> FindDvdNavigationDamage(const ifo_handle_t& manager,
                                               const std::vector<const ifo_handle_t*>& titleSets)
{
    for (size_t i = 0; i < titleSets.size(); ++i) {
        if (!titleSets[i])
            continue;
        if (const char* damage = titleSetDamage(*titleSets[i]))
            return damaged(discFileName(int(i + 1), DVD_READ_INFO_FILE), damage);
    }
    const char* managerDamage = nullptr;
    if (manager.first_play_pgc)
        managerDamage = chainDamage(manager.first_play_pgc);
    if (!managerDamage)
        managerDamage = menuDamage(manager.pgci_ut);
    if (!managerDamage)
        managerDamage = titleTableDamage(manager.tt_srpt, titleSets);
    if (managerDamage)
        return damaged(discFileName(0, DVD_READ_INFO_FILE), managerDamage);
    return std::nullopt;
}
