// The menu graph over video managers made in memory: which command
// patterns trap the navigator for ever and which leave it a way out.
#include "platform/media/dvd/dvd_menu_graph.h"

#include <array>
#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Command = std::array<uint8_t, 8>;

// Value-initialises the navigator's command and then copies the eight bytes in, so the test's byte
// arrays are the only source of its content.
vm_cmd_t command(const Command& bytes)
{
    vm_cmd_t made{};
    std::copy(bytes.begin(), bytes.end(), made.bytes);
    return made;
}

// The navigator's command coding, as authoring tools write it.
Command jumpToMenu(uint8_t id) { return {0x30, 0x06, 0, 0, 0, uint8_t(0x40 | id), 0, 0}; }
// The cases rely on jumpToMenuChain addressing a menu by its place in the menu list, where 1 is
// the first chain, and on jumpToMenu addressing it by the chain's menuId.
Command jumpToMenuChain(uint8_t n) { return {0x30, 0x06, 0, n, 0, 0xc0, 0, 0}; }
Command jumpToTitle(uint8_t title) { return {0x30, 0x02, 0, 0, 0, title, 0, 0}; }
Command jumpToSetMenu(uint8_t set, uint8_t id) { return {0x30, 0x06, 0, 0, set, uint8_t(0x80 | id), 0, 0}; }
Command callSetMenu(uint8_t id) { return {0x30, 0x08, 0, 0, 1, uint8_t(0x80 | id), 0, 0}; }
Command callMenu(uint8_t id) { return {0x30, 0x08, 0, 0, 1, uint8_t(0x40 | id), 0, 0}; }
Command jumpToSetTitle(uint8_t title) { return {0x30, 0x03, 0, 0, 0, title, 0, 0}; }
Command jumpToPart(uint8_t title, uint8_t part) { return {0x30, 0x05, 0, part, 0, title, 0, 0}; }
Command exitCommand() { return {0x30, 0x01, 0, 0, 0, 0, 0, 0}; }
Command linkToChain(uint8_t n) { return {0x20, 0x04, 0, 0, 0, 0, 0, n}; }
Command linkToTopOfChain() { return {0x20, 0x01, 0, 0, 0, 0, 0, 0x09}; }
Command gotoLine(uint8_t line) { return {0x00, 0x01, 0, 0, 0, 0, 0, line}; }
// The command, taken only when register 15 equals register 14.
Command onlyIf(Command c)
{
    // The OR keeps the wrapped command's own bits in byte 1, so any helper can be wrapped. Bytes 6
    // and 7 are overwritten with the register numbers, so an operand a helper keeps there is
    // replaced, such as linkToChain's or gotoLine's target.
    c[1] = uint8_t(c[1] | 0x20);
    c[6] = 0x0f;
    c[7] = 0x0e;
    return c;
}

// One program chain as a case describes it; make() turns it into a pgc_t with its own command
// table.
struct Chain {
    std::vector<Command> pre;
    std::vector<Command> post;
    // True gives the chain one program and one cell, so there is something to show; false leaves
    // it with zero of each.
    bool picture = false;
    // Copied into next_pgc_nr; 0 leaves the chain without a successor, and the cases set 1 to make
    // the first menu fall off its end into itself.
    uint16_t next = 0;
    uint8_t menuId = 0; // entry of this menu id; 0 none
};

// A title set's menus (one language unit) and titles; title n of the set
// plays its chain n from the start, unless `firstProgram` says otherwise.
struct Set {
    std::vector<Chain> menus;
    std::vector<Chain> titles;
    // Written as the program number of every part-of-title entry of the set; 2 makes each part
    // start past the first program.
    uint16_t firstProgram = 1;
};

// A disc made in memory: the video manager's first-play chain and one
// language unit of menus, and title sets whose titles are the disc's titles
// in order. Owns every structure the IFO handles point to.
class Disc {
public:
    // Builds the manager first, then each set in order. Disc title numbers run on across sets: set
    // 1's two titles are titles 1 and 2, and set 2's first title is title 3.
    Disc(const Chain& firstPlay, const std::vector<Chain>& menus, const std::vector<Set>& sets = {})
    {
        manager_.first_play_pgc = make(firstPlay);
        manager_.pgci_ut = menuTable(menus);
        // Only the address is taken here; titles_ is filled at the end of the constructor, once
        // every set has added its titles.
        manager_.tt_srpt = &titles_;
        for (size_t set = 0; set < sets.size(); ++set) {
            ifo_handle_t& ifo = sets_.emplace_back();
            ifo.pgci_ut = menuTable(sets[set].menus);
            ifo.vts_pgcit = chainTable(sets[set].titles);
            vts_ptt_srpt_t& parts = partTables_.emplace_back();
            std::vector<ttu_t>& units = units_.emplace_back();
            for (size_t title = 0; title < sets[set].titles.size(); ++title) {
                ptt_info_t& part = parts_.emplace_back();
                // Part of title n names chain n (1-based) of the set's title chains, starting at
                // firstProgram; each title has exactly one part.
                part.pgcn = uint16_t(title + 1);
                part.pgn = sets[set].firstProgram;
                units.push_back({1, &part});
                title_info_t info{};
                // Both numbers are 1-based: set index 0 becomes title set 1.
                info.title_set_nr = uint8_t(set + 1);
                info.vts_ttn = uint8_t(title + 1);
                titleInfo_.push_back(info);
            }
            // units and titleInfo_ are vectors, so data() is taken only after their last
            // push_back; a pointer taken earlier could dangle after a reallocation.
            parts.nr_of_srpts = uint16_t(units.size());
            parts.title = units.data();
            ifo.vts_ptt_srpt = &parts;
        }
        titles_.nr_of_srpts = uint16_t(titleInfo_.size());
        titles_.title = titleInfo_.data();
    }
    // Copying is deleted because the handles point into this object's own containers; a copy's
    // handles would still point into the original.
    Disc(const Disc&) = delete;
    Disc& operator=(const Disc&) = delete;
    const ifo_handle_t& handle() const { return manager_; }
    // In construction order, so element i is title set i + 1.
    std::vector<const ifo_handle_t*> titleSets() const
    {
        std::vector<const ifo_handle_t*> result;
        for (const ifo_handle_t& set : sets_)
            result.push_back(&set);
        return result;
    }
    // The graph is given handles that point into this Disc's members.
    DvdMenuGraph graph() const { return DvdMenuGraph(manager_, titleSets()); }

private:
    // Pre and post commands share one vector, pre first, so the post list starts at offset pre. An
    // empty list gets a null pointer and a zero count.
    pgc_t* make(const Chain& chain)
    {
        auto& commands = commands_.emplace_back();
        for (const Command& c : chain.pre)
            commands.push_back(command(c));
        const size_t pre = commands.size();
        for (const Command& c : chain.post)
            commands.push_back(command(c));
        pgc_command_tbl_t& table = tables_.emplace_back();
        table.nr_of_pre = uint16_t(pre);
        table.nr_of_post = uint16_t(chain.post.size());
        table.pre_cmds = pre ? commands.data() : nullptr;
        table.post_cmds = chain.post.empty() ? nullptr : commands.data() + pre;
        pgc_t& pgc = chains_.emplace_back();
        pgc.command_tbl = &table;
        pgc.next_pgc_nr = chain.next;
        // Every picture chain shares the single programMap_ entry and the single cell_, so
        // pictures carry no data of their own.
        if (chain.picture) {
            pgc.nr_of_programs = pgc.nr_of_cells = 1;
            pgc.program_map = &programMap_;
            pgc.cell_playback = &cell_;
        }
        return &pgc;
    }
    pgcit_t* chainTable(const std::vector<Chain>& chains)
    {
        std::vector<pgci_srp_t>& pointers = pointers_.emplace_back();
        for (const Chain& chain : chains) {
            pgci_srp_t pointer{};
            // A chain without menuId gets entry_id 0, so only jumps by number reach it, never
            // jumps that name a menu id.
            pointer.entry_id = chain.menuId ? uint8_t(0x80 | chain.menuId) : 0;
            pointer.pgc = make(chain);
            pointers.push_back(pointer);
        }
        pgcit_t& table = chainTables_.emplace_back();
        table.nr_of_pgci_srp = uint16_t(pointers.size());
        table.pgci_srp = pointers.data();
        return &table;
    }
    // Every menu table, the manager's and each set's, holds exactly one language unit.
    pgci_ut_t* menuTable(const std::vector<Chain>& menus)
    {
        pgci_lu_t& unit = languageUnits_.emplace_back();
        unit.pgcit = chainTable(menus);
        pgci_ut_t& table = menuTables_.emplace_back();
        table.nr_of_lus = 1;
        table.lu = &unit;
        return &table;
    }

    // Deques, because emplace_back on a deque keeps references to earlier elements valid; the
    // structures handed out point into these containers and must not move as more are added.
    std::deque<std::vector<vm_cmd_t>> commands_;
    std::deque<pgc_command_tbl_t> tables_;
    std::deque<pgc_t> chains_;
    std::deque<std::vector<pgci_srp_t>> pointers_;
    std::deque<pgcit_t> chainTables_;
    std::deque<pgci_lu_t> languageUnits_;
    std::deque<pgci_ut_t> menuTables_;
    std::deque<ptt_info_t> parts_;
    std::deque<std::vector<ttu_t>> units_;
    std::deque<vts_ptt_srpt_t> partTables_;
    std::deque<ifo_handle_t> sets_;
    std::vector<title_info_t> titleInfo_;
    tt_srpt_t titles_{};
    // The one program of every picture chain begins at cell 1, the one shared cell.
    pgc_program_map_t programMap_ = 1;
    cell_playback_t cell_{};
    // The video manager's handle: first play, one menu unit and the title table.
    ifo_handle_t manager_{};
};

TEST(DvdMenuGraph, StartTrapsOnlyWhenNoWayLeadsToAPictureOrAStop)
{
    // startMenu is menu chain 1 with entry id 2, so jumpToMenu(2) reaches it, and it jumps by
    // number to chain 2. backToStart jumps to chain 1, so any start that reaches either one loops
    // between them without a picture.
    const Chain startMenu{{jumpToMenuChain(2)}, {}, false, 0, 2};
    const Chain backToStart{{jumpToMenuChain(1)}};
    struct Case {
        const char* what;
        Chain firstPlay;
        std::vector<Chain> menus;
        bool traps;
    };
    const Case cases[] = {
        {"menus jump to each other", {{jumpToMenu(2)}}, {startMenu, backToStart}, true},
        {"first play jumps straight into them by number", {{jumpToMenuChain(2)}}, {startMenu, backToStart}, true},
        {"a menu restarts itself", {{jumpToMenu(2)}}, {{{linkToTopOfChain()}, {}, false, 0, 2}}, true},
        {"a menu falls off its end into itself", {{jumpToMenu(2)}}, {{{}, {}, false, 1, 2}}, true},
        {"a link in the menus' own numbering", {{jumpToMenu(2)}}, {{{linkToChain(2)}, {}, false, 0, 2}, backToStart},
         true},
        {"a register may send it to a title", {{jumpToMenu(2)}},
         {startMenu, {{onlyIf(jumpToTitle(1)), jumpToMenuChain(1)}}}, false},
        {"the loop passes a menu with a picture", {{jumpToMenu(2)}}, {startMenu, {{}, {jumpToMenuChain(1)}, true}},
         false},
        {"a menu jumps on before its picture", {{jumpToMenu(2)}}, {startMenu, {{jumpToMenuChain(1)}, {}, true}},
         true},
        {"a menu may jump on before its picture", {{jumpToMenu(2)}},
         {startMenu, {{onlyIf(jumpToMenuChain(1))}, {jumpToMenuChain(1)}, true}}, false},
        {"a goto may skip the jump", {{jumpToMenu(2)}},
         {startMenu, {{gotoLine(3), jumpToMenuChain(1), exitCommand()}}}, false},
        {"a menu falls off its end and stops", {{jumpToMenu(2)}}, {{{}, {}, false, 0, 2}}, false},
        {"first play stops the disc", {{exitCommand()}}, {startMenu, backToStart}, false},
        {"first play shows a picture", {{}, {}, true}, {startMenu, backToStart}, false},
        {"first play jumps to a menu the disc lacks", {{jumpToMenu(3)}}, {startMenu, backToStart}, false},
    };
    for (const Case& c : cases) {
        // The Disc is a temporary that lives until the end of the full expression, so the graph is
        // queried while the handles it was built from still exist.
        EXPECT_EQ(Disc(c.firstPlay, c.menus).graph().startTraps(), c.traps) << c.what;
    }
}

TEST(DvdMenuGraph, AButtonTrapsOnlyWhenItJumpsForSureIntoTrappedMenus)
{
    // A start-up menu with a picture, and two menus that jump to each other.
    const Disc disc({{jumpToMenu(2)}}, {{{}, {}, true, 0, 2}, {{jumpToMenuChain(3)}}, {{jumpToMenuChain(2)}}});
    // Menu chain 1 has a picture and id 2; chains 2 and 3 jump to each other and have no picture.
    const DvdMenuGraph graph = disc.graph();
    EXPECT_FALSE(graph.startTraps());
    struct Case {
        const char* what;
        Command button;
        bool traps;
    };
    const Case cases[] = {
        {"jump to a trapped menu", jumpToMenuChain(2), true},
        {"jump to it when a register says so", onlyIf(jumpToMenuChain(2)), false},
        {"jump to the start-up menu", jumpToMenu(2), false},
        {"jump to a title", jumpToTitle(1), false},
        // Numbered in the domain the button is in, which may be a title set's.
        {"link by number", linkToChain(2), false},
    };
    // Each command is judged on its own against the same graph, which does not itself trap at
    // start.
    for (const Case& c : cases)
        EXPECT_EQ(graph.commandTraps(command(c.button)), c.traps) << c.what;
}

TEST(DvdMenuGraph, LoopsThroughTitleSetsTrapOnlyWhenNoBranchEscapes)
{
    // Title set 1's root menu (id 3) and a second menu that link to each other.
    const std::vector<Chain> loopingSetMenus{{{linkToChain(2)}, {}, false, 0, 3}, {{linkToChain(1)}}};
    // titleMenu has entry id 2, so callMenu(2) from a title reaches it, and it jumps straight back
    // to title 1.
    const Chain titleMenu{{jumpToTitle(1)}, {}, false, 0, 2};
    struct Case {
        const char* what;
        Chain firstPlay;
        std::vector<Chain> menus;
        std::vector<Set> sets;
        bool traps;
    };
    const Case cases[] = {
        {"a title set's menus link to each other", {{jumpToSetMenu(1, 3)}}, {}, {{loopingSetMenus, {{}}}}, true},
        {"a title calls a menu before its pictures, which jumps back", {{jumpToTitle(1)}}, {titleMenu},
         {{{}, {{{callMenu(2)}, {}, true}}}}, true},
        {"the title may play its pictures first", {{jumpToTitle(1)}}, {titleMenu},
         {{{}, {{{onlyIf(callMenu(2))}, {}, true}}}}, false},
        {"the title calls its own set's menu", {{jumpToTitle(1)}}, {},
         {{{{{jumpToTitle(1)}, {}, false, 0, 3}}, {{{callSetMenu(3)}, {}, true}}}}, true},
        {"a title set's menu and the manager's menu jump to each other", {{jumpToSetMenu(1, 3)}},
         {{{jumpToSetMenu(1, 3)}, {}, false, 0, 2}}, {{{{{jumpToMenu(2)}, {}, false, 0, 3}}, {{}}}}, true},
        {"titles without cells jump to each other", {{jumpToTitle(1)}}, {},
         {{{}, {{{}, {jumpToSetTitle(2)}}, {{jumpToPart(1, 1)}}}}}, true},
        {"a title with pictures jumps back after them", {{jumpToTitle(1)}}, {titleMenu},
         {{{}, {{{}, {callMenu(2)}, true}}}}, false},
        {"the part starts past the first program", {{jumpToTitle(1)}}, {},
         {{{}, {{{}, {jumpToPart(1, 1)}}}, 2}}, false},
        {"the title set's menus lack the menu", {{jumpToSetMenu(1, 4)}}, {}, {{loopingSetMenus, {{}}}}, false},
        {"a title set the disc lacks", {{jumpToSetMenu(2, 3)}}, {}, {{loopingSetMenus, {{}}}}, false},
    };
    // {{}} as a set's titles gives one title chain with no commands and no picture.
    for (const Case& c : cases)
        EXPECT_EQ(Disc(c.firstPlay, c.menus, c.sets).graph().startTraps(), c.traps) << c.what;

    // Without the title set's IFO its chains are ways out.
    const Disc disc({{jumpToSetMenu(1, 3)}}, {}, {{loopingSetMenus, {{}}}});
    // This is the disc of the first case, which traps when the set is given; only leaving out the
    // set handles changes the result.
    EXPECT_FALSE(DvdMenuGraph(disc.handle()).startTraps());
}

TEST(DvdMenuGraph, AButtonIntoATitleSetsLoopTrapsWhenItNamesTheSet)
{
    // First play shows a picture, so start never traps. Set 1's root menu, id 3, and its second
    // menu link to each other, and its one title has a picture.
    const Disc disc({{}, {}, true}, {}, {{{{{linkToChain(2)}, {}, false, 0, 3}, {{linkToChain(1)}}}, {{{}, {}, true}}}});
    const DvdMenuGraph graph = disc.graph();
    EXPECT_FALSE(graph.startTraps());
    // Names title set 1 and menu id 3 outright, so the graph can follow it into the set's loop.
    EXPECT_TRUE(graph.commandTraps(command(jumpToSetMenu(1, 3))));
    // The button's own title set is unknown to the graph.
    EXPECT_FALSE(graph.commandTraps(command(callSetMenu(3))));
    EXPECT_FALSE(graph.commandTraps(command(jumpToTitle(1))));
}

TEST(DvdMenuGraph, ATitlePlayedByNumberTrapsOnlyWithoutCells)
{
    // The manager's title menu jumps to title 1 whatever happens.
    const Chain titleMenu{{jumpToTitle(1)}, {}, false, 0, 2};
    struct Case {
        const char* what;
        Chain title;
        bool traps;
    };
    const Case cases[] = {
        {"no cells, and its post commands call the menu", {{}, {callMenu(2)}}, true},
        {"no cells, and it falls off its end", {{}, {}}, false},
        {"cells, though its pre commands call the menu", {{callMenu(2)}, {}, true}, false},
    };
    for (const Case& c : cases) {
        // First play has a picture, so only the title decides the result; it is set 1's only title
        // and therefore disc title 1.
        const Disc disc({{}, {}, true}, {titleMenu}, {{{}, {c.title}}});
        const DvdMenuGraph graph = disc.graph();
        EXPECT_EQ(graph.titleTraps(1), c.traps) << c.what;
        EXPECT_FALSE(graph.titleTraps(2)) << c.what; // the disc has no title 2
    }
}

} // namespace
