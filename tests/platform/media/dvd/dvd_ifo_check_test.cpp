// The check of a DVD's information files: program chains or command lists
// outside their file (on which libdvdread or libdvdnav crash), on small
// synthetic IFO files with one chain in each place libdvdread reads chains
// from; and numbers libdvdnav follows unchecked, on authored discs with one
// table damaged.
#include "../dvd_fixtures.h"
#include "platform/error.h"
#include "platform/media/dvd/dvd_ifo_check.h"
#include "platform/media/dvd/dvd_source.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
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

    const QString reason = QStringLiteral("VTS_01_0.BUP is damaged (a table lies outside it)");
    EXPECT_EQ(FindDamagedDvdIfo(folder), reason);
    EXPECT_EQ(FindDamagedDvdIfo(dir.path()), reason);
    EXPECT_EQ(test::errorOf([&] { DvdSource source(dir.path()); }), dir.path() + QStringLiteral(": ") + reason);
}

// -- authored discs with one table damaged -------------------------------------

uint32_t be(const QByteArray& bytes, qint64 at, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | uint8_t(bytes.at(at + i));
    return value;
}

// Where things are in an information file, found through its pointers.
qint64 table(const QByteArray& ifo, int pointer) { return qint64(be(ifo, pointer, 4)) * kBlock; }
// The first item of the table at `at`: in a table of chains or of menu
// languages each entry holds its item's start at +4; in a table of titles'
// parts or of time maps each entry is the start.
qint64 firstItem(const QByteArray& ifo, qint64 at) { return at + be(ifo, at + 12, 4); }
qint64 firstPointed(const QByteArray& ifo, qint64 at) { return at + be(ifo, at + 8, 4); }
qint64 firstTitleChain(const QByteArray& vts) { return firstItem(vts, table(vts, 0xCC)); }
qint64 firstMenuChain(const QByteArray& vmg)
{
    const qint64 units = table(vmg, 0xC8);
    return firstItem(vmg, units + be(vmg, units + 12, 4));
}
qint64 programMap(const QByteArray& ifo, qint64 chain) { return chain + be(ifo, chain + 0xE6, 2); }
qint64 lastCell(const QByteArray& ifo, qint64 chain)
{
    return chain + be(ifo, chain + 0xE8, 2) + (uint8_t(ifo.at(chain + 3)) - 1) * 24;
}

QByteArray bytesOf(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (const int value : values)
        bytes.append(char(value));
    return bytes;
}

// Every table libdvdnav follows, damaged in turn in IFO and backup alike:
// the disc is refused by name and cause before the navigator sees it (a
// damaged disc that got through would crash this test).
TEST(DvdIfoCheck, DamageInEachTableTheNavigatorFollowsIsRefusedByName)
{
    struct Case {
        const char* name;
        const char* disc;   // a variant of the test disc, nullptr: the menu disc
        const char* file;   // VIDEO_TS or VTS_01_0
        std::function<qint64(const QByteArray&)> where;
        QByteArray bytes;
        QString reason;
    };
    const QString vts = QStringLiteral("VTS_01_0.IFO is damaged (");
    const QString vmg = QStringLiteral("VIDEO_TS.IFO is damaged (");
    const Case cases[] = {
        {"title chain moved", "wide", "VTS_01_0", [](const QByteArray&) { return 0x100f; }, bytesOf({0xf3}),
         vts + "a program chain's program map is missing)"},
        {"title chain outside the file", nullptr, "VTS_01_0", [](const QByteArray& f) { return table(f, 0xCC) + 12; },
         bytesOf({0, 0xff, 0xff, 0}), vts + "a table lies outside it)"},
        {"part of title: chain", nullptr, "VTS_01_0",
         [](const QByteArray& f) { return firstPointed(f, table(f, 0xC8)); }, bytesOf({0, 9}),
         vts + "its part-of-title table names a program chain it does not have)"},
        {"part of title: program", nullptr, "VTS_01_0",
         [](const QByteArray& f) { return firstPointed(f, table(f, 0xC8)) + 2; }, bytesOf({0, 9}),
         vts + "its part-of-title table names a program its chain does not have)"},
        {"program map", nullptr, "VTS_01_0", [](const QByteArray& f) { return programMap(f, firstTitleChain(f)); },
         bytesOf({0x40}), vts + "a program chain's program map names a cell it does not have)"},
        {"cell table", nullptr, "VTS_01_0", [](const QByteArray& f) { return firstTitleChain(f) + 0xE8; },
         bytesOf({0, 0}), vts + "a program chain's cell table is missing)"},
        // The first cell of a block: of no kind, or of angles without a last cell.
        {"cell block kind", nullptr, "VTS_01_0", [](const QByteArray& f) { return lastCell(f, firstTitleChain(f)); },
         bytesOf({0x40}), vts + "a block of cells in a program chain is broken)"},
        {"cell block end", nullptr, "VTS_01_0", [](const QByteArray& f) { return lastCell(f, firstTitleChain(f)); },
         bytesOf({0x50}), vts + "a block of cells in a program chain is broken)"},
        {"title map", nullptr, "VTS_01_0", [](const QByteArray& f) { return firstPointed(f, table(f, 0xD4)) + 4; },
         bytesOf({0, 0xff, 0xff, 0xff}), vts + "its title map points past the title's video)"},
        {"menu program map", nullptr, "VIDEO_TS", [](const QByteArray& f) { return programMap(f, firstMenuChain(f)); },
         bytesOf({0x40}), vmg + "a program chain's program map names a cell it does not have)"},
        {"title: title set", nullptr, "VIDEO_TS", [](const QByteArray& f) { return table(f, 0xC4) + 8 + 6; },
         bytesOf({2}), vmg + "its title table names a title set the disc does not have)"},
        {"title: title of the set", nullptr, "VIDEO_TS", [](const QByteArray& f) { return table(f, 0xC4) + 8 + 7; },
         bytesOf({5}), vmg + "its title table names a title its title set does not have)"},
        {"title: chapters", nullptr, "VIDEO_TS", [](const QByteArray& f) { return table(f, 0xC4) + 8 + 2; },
         bytesOf({0, 4}), vmg + "its title table gives a title more chapters than its title set lists)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        const QString videoTs = fixtures::copyDvd(dir.path(), c.disc ? fixtures::dvdVariantFolder(c.disc)
                                                                     : fixtures::dvdFolder());
        QFile ifo(videoTs + u'/' + QLatin1String(c.file) + QStringLiteral(".IFO"));
        ASSERT_TRUE(ifo.open(QIODevice::ReadOnly));
        const QByteArray original = ifo.readAll();
        ifo.close();
        const qint64 at = c.where(original);
        ASSERT_GT(at, 0);
        ASSERT_LE(at + c.bytes.size(), original.size());
        ASSERT_NE(original.mid(at, c.bytes.size()), c.bytes) << "the case changes nothing";
        ASSERT_TRUE(fixtures::damageIfo(videoTs, QLatin1String(c.file), at, c.bytes));
        for (const QString& path : {dir.path(), videoTs + QStringLiteral("/VIDEO_TS.IFO")})
            EXPECT_EQ(test::errorOf([&] { DvdSource source(path); }), path + QStringLiteral(": ") + c.reason);
    }
}

// The undamaged discs pass both checks, menus, titles and title maps alike
// (the looping ones are refused later, for their loops).
TEST(DvdIfoCheck, AuthoredDiscsPass)
{
    const QString loops = QStringLiteral(": the disc's menus only jump to one another and never show a picture");
    for (const char* variant : {"", "ntsc", "wide", "ntsc-wide", "loop", "loop-vtsm", "loop-title"}) {
        const QString disc = *variant ? fixtures::dvdVariantFolder(variant) : fixtures::dvdFolder();
        EXPECT_EQ(FindDamagedDvdIfo(disc), std::nullopt) << variant;
        const QString error = test::errorOf([&] { DvdSource source(disc); });
        EXPECT_TRUE(error.isEmpty() || error == disc + loops) << error.toStdString();
    }
}

} // namespace
