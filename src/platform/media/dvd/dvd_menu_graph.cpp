#include "platform/media/dvd/dvd_menu_graph.h"

#include <algorithm>
#include <cstdint>

namespace {

// A command's 64 bits, numbered from 63 (first byte's high bit) down to 0.
uint64_t instructionOf(const vm_cmd_t& command)
{
    uint64_t value = 0;
    for (const uint8_t byte : command.bytes)
        value = value << 8 | byte;
    return value;
}

// `count` bits ending at bit `start`, as the navigator's decoder reads them.
int field(uint64_t instruction, int start, int count)
{
    return int((instruction >> (start + 1 - count)) & ((uint64_t(1) << count) - 1));
}

// Where a command sends the navigator.
struct Transfer {
    enum What {
        Nowhere,      // no link: the next command runs
        ControlFlow,  // goto or break: the order of commands changes
        WayOut,       // stops, or goes where this graph does not follow
        FirstPlay,
        ManagerMenu,  // menu id `value`, in the video manager
        ManagerPgc,   // program chain number `value`, in the video manager
        TitleSetMenu, // menu id `value` of title set `set` (0: the current one)
        Title,        // title `value` of the disc
        TitleSetPart, // part `part` of title `value` of the current title set
        DomainPgc,    // program chain number `value`, in the current domain
        Self,
        Next,
        Previous,
        GoUp,
    };
    What what = Nowhere;
    int value = 0;
    int set = 0;
    int part = 1;
    bool conditional = false;
};

// Links by sub-instruction (the bits 4..0 codes).
Transfer linkBySubInstruction(int code)
{
    switch (code) {
    case 9:  // top of this program chain
    case 13: // its tail (its post commands)
        return {Transfer::Self};
    case 10:
        return {Transfer::Next};
    case 11:
        return {Transfer::Previous};
    case 12:
        return {Transfer::GoUp};
    default: // cells, programs, resume, "no link" (which ends processing)
        return code > 0x10 ? Transfer{Transfer::Nowhere} : Transfer{Transfer::WayOut};
    }
}

Transfer link(uint64_t instruction)
{
    switch (field(instruction, 51, 4)) {
    case 0:
        return {Transfer::Nowhere};
    case 1:
        return linkBySubInstruction(field(instruction, 4, 5));
    case 4:
        return {Transfer::DomainPgc, field(instruction, 14, 15)};
    case 5: // part of title, program, cell
    case 6:
    case 7:
        return {Transfer::WayOut};
    default:
        return {Transfer::Nowhere};
    }
}

// Jumps and calls to a system space name the same places.
Transfer systemSpace(uint64_t instruction, bool jump)
{
    switch (field(instruction, 23, 2)) {
    case 0:
        return {Transfer::FirstPlay};
    case 1:
        return {Transfer::ManagerMenu, field(instruction, 19, 4)};
    case 2: // a jump may name the title set, a call only the current one
        return {Transfer::TitleSetMenu, field(instruction, 19, 4), jump ? field(instruction, 31, 8) : 0};
    default:
        return {Transfer::ManagerPgc, field(instruction, 46, 15)};
    }
}

Transfer jump(uint64_t instruction)
{
    switch (field(instruction, 51, 4)) {
    case 1: // exit
        return {Transfer::WayOut};
    case 2:
        return {Transfer::Title, field(instruction, 22, 7)};
    case 3:
        return {Transfer::TitleSetPart, field(instruction, 22, 7)};
    case 5:
        return {Transfer::TitleSetPart, field(instruction, 22, 7), 0, field(instruction, 41, 10)};
    case 6:
        return systemSpace(instruction, true);
    case 8:
        return systemSpace(instruction, false);
    default:
        return {Transfer::Nowhere};
    }
}

Transfer decode(const vm_cmd_t& command)
{
    const uint64_t instruction = instructionOf(command);
    const bool compared = field(instruction, 54, 3) != 0;
    Transfer transfer;
    switch (field(instruction, 63, 3)) {
    case 0: // special: nop, goto, break, parental level and goto
        transfer = {field(instruction, 51, 4) == 0 ? Transfer::Nowhere : Transfer::ControlFlow};
        break;
    case 1:
        transfer = field(instruction, 60, 1) ? jump(instruction) : link(instruction);
        break;
    case 2: // set a register, then maybe link
    case 3:
        transfer = link(instruction);
        break;
    case 4: // compare, then always a sub-instruction link
    case 5:
    case 6:
        transfer = linkBySubInstruction(field(instruction, 4, 5));
        transfer.conditional = field(instruction, 63, 3) != 6 && compared;
        return transfer;
    default:
        return {Transfer::WayOut};
    }
    transfer.conditional = compared;
    return transfer;
}

bool dvdTimeIsZero(const dvd_time_t& time)
{
    return time.hour == 0 && time.minute == 0 && time.second == 0 && (time.frame_u & 0x3f) == 0;
}

// Whether the chain has a cell to play: one with a playback time or a
// sector range.
bool hasCells(const pgc_t* chain)
{
    if (chain->nr_of_cells == 0 || chain->nr_of_programs == 0 || !chain->program_map || !chain->cell_playback)
        return false;
    const cell_playback_t* cells = chain->cell_playback;
    return std::any_of(cells, cells + chain->nr_of_cells, [](const cell_playback_t& cell) {
        return !dvdTimeIsZero(cell.playback_time) || cell.last_sector >= cell.first_sector;
    });
}

// The menu id (1..15) of a chain that is a menu's entry, 0 for none. The
// navigator matches the whole byte, so one with other bits set is no entry.
int menuIdOf(const pgci_srp_t& pointer)
{
    return (pointer.entry_id & 0xf0) == 0x80 ? pointer.entry_id & 0x0f : 0;
}

// Every language unit's chains of a menu table; one empty unit for none.
std::vector<const pgcit_t*> languageUnits(const pgci_ut_t* menus)
{
    if (!menus || menus->nr_of_lus == 0 || !menus->lu)
        return {nullptr};
    std::vector<const pgcit_t*> units;
    for (int i = 0; i < menus->nr_of_lus; ++i)
        units.push_back(menus->lu[i].pgcit);
    return units;
}

} // namespace

DvdMenuGraph::DvdMenuGraph(const ifo_handle_t& manager, const std::vector<const ifo_handle_t*>& titleSets)
    : manager_(manager)
{
    domains_.emplace_back();
    domains_[0].menuEntries.fill(-1);
    // The first-play chain has no domain numbering: links by number fail.
    nodes_.push_back({manager.first_play_pgc, 0});
    for (const pgcit_t* unit : languageUnits(manager.pgci_ut))
        managerMenus_.push_back(addDomain(0, unit));
    for (size_t i = 0; i < titleSets.size(); ++i) {
        TitleSet set;
        set.ifo = titleSets[i];
        if (set.ifo) {
            for (const pgcit_t* unit : languageUnits(set.ifo->pgci_ut))
                set.menuDomains.push_back(addDomain(int(i + 1), unit));
            set.titleDomain = addDomain(int(i + 1), set.ifo->vts_pgcit);
        }
        titleSets_.push_back(std::move(set));
    }
    findTrapped();
}

int DvdMenuGraph::addDomain(int titleSet, const pgcit_t* chains)
{
    Domain domain;
    domain.titleSet = titleSet;
    domain.menuEntries.fill(-1);
    const int index = int(domains_.size());
    if (chains && chains->pgci_srp) {
        for (int i = 0; i < chains->nr_of_pgci_srp; ++i) {
            const pgci_srp_t& pointer = chains->pgci_srp[i];
            const int node = int(nodes_.size());
            nodes_.push_back({pointer.pgc, index});
            domain.nodes.push_back(node);
            const int id = menuIdOf(pointer);
            if (id > 0 && domain.menuEntries[size_t(id)] < 0)
                domain.menuEntries[size_t(id)] = node;
        }
    }
    domains_.push_back(std::move(domain));
    return index;
}

// Trapped: the largest set of chains without pictures whose every way on
// leads into the set. Start from all of them; drop any with a way out or a
// way to a dropped one, until none changes.
void DvdMenuGraph::findTrapped()
{
    const size_t count = nodes_.size();
    std::vector<std::vector<int>> next(count);
    trapped_.assign(count, false);
    for (size_t node = 0; node < count; ++node) {
        if (!nodes_[node].chain)
            continue;
        bool playsCells = false;
        next[node] = successors(int(node), playsCells);
        trapped_[node] = !playsCells;
    }
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t node = 0; node < count; ++node) {
            if (trapped_[node] && !leadsOnlyIntoTraps(next[node])) {
                trapped_[node] = false;
                changed = true;
            }
        }
    }
}

// A chain runs its pre commands, then its cells if it has any; without
// cells, its post commands, then it goes on to its next chain (or stops).
// The first link taken ends it.
std::vector<int> DvdMenuGraph::successors(int node, bool& playsCells, bool runPre) const
{
    const pgc_t* chain = nodes_[size_t(node)].chain;
    std::vector<int> result;
    // Runs the commands; false once a link is taken for sure.
    const auto run = [&](const vm_cmd_t* commands, int count) {
        for (int i = 0; commands && i < count; ++i) {
            bool conditional = false, controlFlow = false;
            const std::vector<int> to = targets(node, commands[i], conditional, controlFlow);
            result.insert(result.end(), to.begin(), to.end());
            if (controlFlow) {
                result.push_back(kWayOut);
                return false;
            }
            if (!to.empty() && !conditional)
                return false;
        }
        return true;
    };
    const pgc_command_tbl_t* table = chain->command_tbl;
    if (table && runPre && !run(table->pre_cmds, table->nr_of_pre))
        return result;
    if (hasCells(chain)) {
        playsCells = true;
        return result;
    }
    if (table && !run(table->post_cmds, table->nr_of_post))
        return result;
    const std::vector<int> next = chainIn(nodes_[size_t(node)].domain, chain->next_pgc_nr);
    result.insert(result.end(), next.begin(), next.end());
    return result;
}

std::vector<int> DvdMenuGraph::targets(int node, const vm_cmd_t& command, bool& conditional, bool& controlFlow) const
{
    const Transfer transfer = decode(command);
    conditional = transfer.conditional;
    controlFlow = transfer.what == Transfer::ControlFlow;
    const Node* here = node >= 0 ? &nodes_[size_t(node)] : nullptr;
    const int domain = here ? here->domain : -1;
    const int currentSet = here ? domains_[size_t(domain)].titleSet : 0;
    const auto titleSetMenus = [&](int set) {
        return set > 0 && size_t(set) <= titleSets_.size() ? menuIn(titleSets_[size_t(set - 1)].menuDomains, transfer.value)
                                                           : std::vector<int>{kWayOut};
    };
    switch (transfer.what) {
    case Transfer::Nowhere:
    case Transfer::ControlFlow:
        return {};
    case Transfer::FirstPlay:
        return {nodes_[0].chain ? 0 : kWayOut};
    case Transfer::ManagerMenu:
        return menuIn(managerMenus_, transfer.value);
    case Transfer::ManagerPgc: {
        std::vector<int> result;
        for (const int unit : managerMenus_) {
            const std::vector<int> to = chainIn(unit, transfer.value);
            result.insert(result.end(), to.begin(), to.end());
        }
        return result;
    }
    case Transfer::TitleSetMenu:
        return titleSetMenus(transfer.set > 0 ? transfer.set : currentSet);
    case Transfer::Title:
        return titleOfDisc(transfer.value);
    case Transfer::TitleSetPart:
        return titlePart(currentSet, transfer.value, transfer.part);
    case Transfer::DomainPgc:
        return here ? chainIn(domain, transfer.value) : std::vector<int>{kWayOut};
    case Transfer::Self:
        return {here ? node : kWayOut};
    case Transfer::Next:
        return here ? chainIn(domain, here->chain->next_pgc_nr) : std::vector<int>{kWayOut};
    case Transfer::Previous:
        return here ? chainIn(domain, here->chain->prev_pgc_nr) : std::vector<int>{kWayOut};
    case Transfer::GoUp:
        return here ? chainIn(domain, here->chain->goup_pgc_nr) : std::vector<int>{kWayOut};
    case Transfer::WayOut:
        break;
    }
    return {kWayOut};
}

std::vector<int> DvdMenuGraph::chainIn(int domain, int number) const
{
    if (domain < 0)
        return {kWayOut};
    const std::vector<int>& nodes = domains_[size_t(domain)].nodes;
    if (number < 1 || size_t(number) > nodes.size() || !nodes_[size_t(nodes[size_t(number - 1)])].chain)
        return {kWayOut};
    return {nodes[size_t(number - 1)]};
}

// The menu in every language unit: the navigator picks one by the menu
// language, and a unit without it is a way out.
std::vector<int> DvdMenuGraph::menuIn(const std::vector<int>& domains, int id) const
{
    if (id < 1 || id > 15 || domains.empty())
        return {kWayOut};
    std::vector<int> result;
    for (const int domain : domains) {
        const int node = domains_[size_t(domain)].menuEntries[size_t(id)];
        result.push_back(node >= 0 && nodes_[size_t(node)].chain ? node : kWayOut);
    }
    return result;
}

// The chain that plays title `title` of the disc, through its title table.
std::vector<int> DvdMenuGraph::titleOfDisc(int title) const
{
    const tt_srpt_t* titles = manager_.tt_srpt;
    if (!titles || !titles->title || title < 1 || title > titles->nr_of_srpts)
        return {kWayOut};
    const title_info_t& info = titles->title[title - 1];
    return titlePart(info.title_set_nr, info.vts_ttn, 1);
}

// The chain that plays part `part` of title `title` (numbered in the title
// set), through the title set's part table.
std::vector<int> DvdMenuGraph::titlePart(int titleSet, int title, int part) const
{
    if (titleSet < 1 || size_t(titleSet) > titleSets_.size() || !titleSets_[size_t(titleSet - 1)].ifo)
        return {kWayOut};
    const TitleSet& set = titleSets_[size_t(titleSet - 1)];
    const vts_ptt_srpt_t* parts = set.ifo->vts_ptt_srpt;
    if (!parts || !parts->title || title < 1 || title > parts->nr_of_srpts)
        return {kWayOut};
    const ttu_t& unit = parts->title[title - 1];
    if (!unit.ptt || part < 1 || part > unit.nr_of_ptts)
        return {kWayOut};
    // A part that starts past the chain's first program plays its cells.
    if (unit.ptt[part - 1].pgn > 1)
        return {kWayOut};
    return chainIn(set.titleDomain, unit.ptt[part - 1].pgcn);
}

bool DvdMenuGraph::leadsOnlyIntoTraps(const std::vector<int>& nodes) const
{
    return !nodes.empty() && std::all_of(nodes.begin(), nodes.end(), [&](int node) {
        return node != kWayOut && trapped_[size_t(node)];
    });
}

bool DvdMenuGraph::startTraps() const
{
    return nodes_[0].chain && trapped_[0];
}

bool DvdMenuGraph::commandTraps(const vm_cmd_t& command) const
{
    bool conditional = false, controlFlow = false;
    const std::vector<int> to = targets(kNoNode, command, conditional, controlFlow);
    return !conditional && leadsOnlyIntoTraps(to);
}

bool DvdMenuGraph::titleTraps(int title) const
{
    const int node = titleOfDisc(title).front();
    if (node == kWayOut)
        return false;
    bool playsCells = false;
    const std::vector<int> next = successors(node, playsCells, false);
    return !playsCells && leadsOnlyIntoTraps(next);
}
