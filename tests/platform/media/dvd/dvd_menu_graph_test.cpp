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

vm_cmd_t command(const Command& bytes)
{
    vm_cmd_t made{};
    std::copy(bytes.begin(), bytes.end(), made.bytes);
    return made;
}

// The navigator's command coding, as authoring tools write it.
Command jumpToMenu(uint8_t id) { return {0x30, 0x06, 0, 0, 0, uint8_t(0x40 | id), 0, 0}; }
Command jumpToMenuChain(uint8_t n) { return {0x30, 0x06, 0, n, 0, 0xc0, 0, 0}; }
Command jumpToTitle(uint8_t title) { return {0x30, 0x02, 0, 0, 0, title, 0, 0}; }
Command exitCommand() { return {0x30, 0x01, 0, 0, 0, 0, 0, 0}; }
Command linkToChain(uint8_t n) { return {0x20, 0x04, 0, 0, 0, 0, 0, n}; }
Command linkToTopOfChain() { return {0x20, 0x01, 0, 0, 0, 0, 0, 0x09}; }
Command gotoLine(uint8_t line) { return {0x00, 0x01, 0, 0, 0, 0, 0, line}; }
// The command, taken only when register 15 equals register 14.
Command onlyIf(Command c)
{
    c[1] = uint8_t(c[1] | 0x20);
    c[6] = 0x0f;
    c[7] = 0x0e;
    return c;
}

struct Chain {
    std::vector<Command> pre;
    std::vector<Command> post;
    bool picture = false;
    uint16_t next = 0;
    uint8_t menuId = 0; // entry of this menu id; 0 none
};

// A video manager of a first-play chain and one language unit of menus;
// owns every structure the IFO handle points to.
class Manager {
public:
    Manager(const Chain& firstPlay, const std::vector<Chain>& menus)
    {
        handle_.first_play_pgc = make(firstPlay);
        for (const Chain& menu : menus) {
            pgci_srp_t pointer{};
            pointer.entry_id = menu.menuId ? uint8_t(0x80 | menu.menuId) : 0;
            pointer.pgc = make(menu);
            pointers_.push_back(pointer);
        }
        table_.nr_of_pgci_srp = uint16_t(pointers_.size());
        table_.pgci_srp = pointers_.data();
        unit_.pgcit = &table_;
        units_.nr_of_lus = 1;
        units_.lu = &unit_;
        handle_.pgci_ut = &units_;
    }
    const ifo_handle_t& handle() const { return handle_; }

private:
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
        if (chain.picture) {
            pgc.nr_of_programs = pgc.nr_of_cells = 1;
            pgc.program_map = &programMap_;
            pgc.cell_playback = &cell_;
        }
        return &pgc;
    }

    std::deque<std::vector<vm_cmd_t>> commands_;
    std::deque<pgc_command_tbl_t> tables_;
    std::deque<pgc_t> chains_;
    std::vector<pgci_srp_t> pointers_;
    pgc_program_map_t programMap_ = 1;
    cell_playback_t cell_{};
    pgcit_t table_{};
    pgci_lu_t unit_{};
    pgci_ut_t units_{};
    ifo_handle_t handle_{};
};

TEST(DvdMenuGraph, StartTrapsOnlyWhenNoWayLeadsToAPictureOrAStop)
{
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
        {"the loop passes a menu with a picture", {{jumpToMenu(2)}}, {startMenu, {{jumpToMenuChain(1)}, {}, true}},
         false},
        {"a goto may skip the jump", {{jumpToMenu(2)}},
         {startMenu, {{gotoLine(3), jumpToMenuChain(1), exitCommand()}}}, false},
        {"a menu falls off its end and stops", {{jumpToMenu(2)}}, {{{}, {}, false, 0, 2}}, false},
        {"first play stops the disc", {{exitCommand()}}, {startMenu, backToStart}, false},
        {"first play shows a picture", {{}, {}, true}, {startMenu, backToStart}, false},
        {"first play jumps to a menu the disc lacks", {{jumpToMenu(3)}}, {startMenu, backToStart}, false},
    };
    for (const Case& c : cases) {
        const Manager manager(c.firstPlay, c.menus);
        EXPECT_EQ(DvdMenuGraph(manager.handle()).startTraps(), c.traps) << c.what;
    }
}

TEST(DvdMenuGraph, AButtonTrapsOnlyWhenItJumpsForSureIntoTrappedMenus)
{
    // A start-up menu with a picture, and two menus that jump to each other.
    const Manager manager({{jumpToMenu(2)}},
                          {{{}, {}, true, 0, 2}, {{jumpToMenuChain(3)}}, {{jumpToMenuChain(2)}}});
    const DvdMenuGraph graph(manager.handle());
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
    for (const Case& c : cases)
        EXPECT_EQ(graph.commandTraps(command(c.button)), c.traps) << c.what;
}

} // namespace
