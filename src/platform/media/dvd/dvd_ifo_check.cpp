#include "platform/media/dvd/dvd_ifo_check.h"

#include <QDir>
#include <QFile>
#include <cstdint>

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

std::optional<QString> FindDamagedDvdIfo(const QString& folder)
{
    const QStringList patterns{QStringLiteral("VIDEO_TS.IFO"), QStringLiteral("VIDEO_TS.BUP"),
                               QStringLiteral("VTS_??_0.IFO"), QStringLiteral("VTS_??_0.BUP")};
    for (const QString& path : {folder, folder + QStringLiteral("/VIDEO_TS")}) {
        // Name filters match in any case, as libdvdread's search does.
        const QDir dir(path, QString(), QDir::Name, QDir::Files | QDir::Readable);
        for (const QString& name : dir.entryList(patterns)) {
            // Mapped, not read: a hostile file may be of any size.
            QFile file(dir.filePath(name));
            const uchar* data = file.open(QIODevice::ReadOnly) && file.size() > 0 ? file.map(0, file.size()) : nullptr;
            if (data && !DvdIfoChainsFit(QByteArray::fromRawData(reinterpret_cast<const char*>(data), file.size())))
                return name;
        }
    }
    return std::nullopt;
}
