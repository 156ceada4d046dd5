// The check of a DVD's information files for program chains or command lists
// outside their file (on which libdvdread or libdvdnav crash), on small
// synthetic IFO files: one chain in each place libdvdread reads chains from.
#include "platform/error.h"
#include "platform/media/dvd/dvd_ifo_check.h"
#include "platform/media/dvd/dvd_source.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int kBlock = 2048;
constexpr int kChainCommandList = 0xE4;
constexpr int kChainSize = 0xEC;   // the command list follows the chain directly

void putBe16(QByteArray& bytes, int at, int value)
{
    bytes[at] = char(value >> 8);
    bytes[at + 1] = char(value);
}

void putBe32(QByteArray& bytes, int at, int value)
{
    putBe16(bytes, at, value >> 16);
    putBe16(bytes, at + 2, value);
}

// A chain at `chain` whose command list holds `commands` pre commands.
void putChain(QByteArray& bytes, int chain, int commands)
{
    putBe16(bytes, chain + kChainCommandList, kChainSize);
    putBe16(bytes, chain + kChainSize, commands);
}

// A table with one entry whose start byte is 16, right after it.
void putOneEntryTable(QByteArray& bytes, int table)
{
    putBe16(bytes, table, 1);
    putBe32(bytes, table + 8 + 4, 16);
}

enum class Place { FirstPlay, ManagerMenu, Title, TitleSetMenu };

// Two blocks: the header, and in the second block the tables.
QByteArray ifoWithChain(Place place, int commands)
{
    QByteArray bytes(2 * kBlock, '\0');
    const bool manager = place == Place::FirstPlay || place == Place::ManagerMenu;
    bytes.replace(0, 12, manager ? "DVDVIDEO-VMG" : "DVDVIDEO-VTS");
    switch (place) {
    case Place::FirstPlay:
        putBe32(bytes, 0x84, 0x400);
        putChain(bytes, 0x400, commands);
        break;
    case Place::ManagerMenu:
    case Place::TitleSetMenu:
        putBe32(bytes, manager ? 0xC8 : 0xD0, 1);
        putOneEntryTable(bytes, kBlock);             // one language
        putOneEntryTable(bytes, kBlock + 16);        // one chain
        putChain(bytes, kBlock + 32, commands);
        break;
    case Place::Title:
        putBe32(bytes, 0xCC, 1);
        putOneEntryTable(bytes, kBlock);
        putChain(bytes, kBlock + 16, commands);
        break;
    }
    return bytes;
}

// The most pre commands a chain at `chain` can list in a two-block file.
int mostCommands(int chain)
{
    return (2 * kBlock - (chain + kChainSize + 8)) / 8;
}

TEST(DvdIfoCheck, ChainsAndCommandListsMustLieInsideTheFile)
{
    const struct {
        Place place;
        int chain;
    } cases[] = {
        {Place::FirstPlay, 0x400},
        {Place::ManagerMenu, kBlock + 32},
        {Place::Title, kBlock + 16},
        {Place::TitleSetMenu, kBlock + 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.place));
        EXPECT_TRUE(DvdIfoChainsFit(ifoWithChain(c.place, 0)));
        EXPECT_TRUE(DvdIfoChainsFit(ifoWithChain(c.place, mostCommands(c.chain))));
        EXPECT_FALSE(DvdIfoChainsFit(ifoWithChain(c.place, mostCommands(c.chain) + 1)));
        EXPECT_FALSE(DvdIfoChainsFit(ifoWithChain(c.place, 0xffff)));
    }
    // A title chain that starts (or ends) beyond the file.
    for (const int start : {2 * kBlock - kChainSize + 1, 0x7fffffff}) {
        QByteArray ifo = ifoWithChain(Place::Title, 0);
        putBe32(ifo, kBlock + 8 + 4, start - kBlock);
        EXPECT_FALSE(DvdIfoChainsFit(ifo)) << start;
    }
    QByteArray ifo = ifoWithChain(Place::FirstPlay, 0);
    putBe32(ifo, 0x84, 0x7fffffff);
    EXPECT_FALSE(DvdIfoChainsFit(ifo));
}

TEST(DvdIfoCheck, TheTitleSearchTableMustStartInsideTheFile)
{
    QByteArray ifo = ifoWithChain(Place::FirstPlay, 0);
    putBe32(ifo, 0xC4, 1);
    EXPECT_TRUE(DvdIfoChainsFit(ifo));
    putBe32(ifo, 0xC4, 2);
    EXPECT_FALSE(DvdIfoChainsFit(ifo));
}

TEST(DvdIfoCheck, ReadsTheFileInWholeBlocksAsLibdvdreadDoes)
{
    // A list that ends in a tail shorter than a block is not there for libdvdread.
    QByteArray ifo = ifoWithChain(Place::FirstPlay, mostCommands(0x400) + 10);
    EXPECT_FALSE(DvdIfoChainsFit(ifo));
    ifo.append(QByteArray(kBlock - 1, '\0'));
    EXPECT_FALSE(DvdIfoChainsFit(ifo));
    ifo.append('\0');
    EXPECT_TRUE(DvdIfoChainsFit(ifo));
}

TEST(DvdIfoCheck, LeavesOtherDamageToLibdvdread)
{
    EXPECT_TRUE(DvdIfoChainsFit(QByteArray()));
    EXPECT_TRUE(DvdIfoChainsFit(QByteArray("DVDVIDEO-VMG")));
    // Tables beyond the file: libdvdread does not read them.
    QByteArray tablesOutside = ifoWithChain(Place::ManagerMenu, 0);
    putBe32(tablesOutside, 0xC8, 0x7fffff);
    EXPECT_TRUE(DvdIfoChainsFit(tablesOutside));
}

TEST(DvdIfoCheck, TheDvdSourceRefusesADamagedFileByName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("VIDEO_TS"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(QStringLiteral("VIDEO_TS.IFO"), ifoWithChain(Place::FirstPlay, 1));
    write(QStringLiteral("vts_01_0.bup"), ifoWithChain(Place::Title, 0xffff));   // any case, backups too

    EXPECT_EQ(FindDamagedDvdIfo(folder), QStringLiteral("vts_01_0.bup"));
    EXPECT_EQ(FindDamagedDvdIfo(dir.path()), QStringLiteral("vts_01_0.bup"));
    try {
        DvdSource source(dir.path());
        FAIL() << "a disc with a damaged information file was opened";
    } catch (const KelvaraError& error) {
        EXPECT_EQ(error.message(),
                  dir.path() + QStringLiteral(": vts_01_0.bup is damaged (a table lies outside it)"));
    }
}

} // namespace
