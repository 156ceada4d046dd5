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
        Nowhere,     // no link: the next command runs
        ControlFlow, // goto or break: the order of commands changes
        WayOut,      // stops, or goes where this graph does not follow
        FirstPlay,
        ManagerMenu, // menu id, in the video manager
        ManagerPgc,  // program chain number, in the video manager
        DomainPgc,   // program chain number, in the current domain
        Self,
        Next,
        Previous,
        GoUp,
    };
    What what = Nowhere;
    int value = 0;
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

Transfer jump(uint64_t instruction)
{
    switch (field(instruction, 51, 4)) {
    case 1: // exit
    case 2: // titles
    case 3:
    case 5:
        return {Transfer::WayOut};
    case 6: // jump or call to a system space
    case 8:
        switch (field(instruction, 23, 2)) {
        case 0:
            return {Transfer::FirstPlay};
        case 1:
            return {Transfer::ManagerMenu, field(instruction, 19, 4)};
        case 3:
            return {Transfer::ManagerPgc, field(instruction, 46, 15)};
        default: // a title set's menu
            return {Transfer::WayOut};
        }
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

bool showsPicture(const pgc_t* chain)
{
    return chain->nr_of_cells > 0 && chain->nr_of_programs > 0 && chain->program_map && chain->cell_playback;
}

// The menu id (1..15) of a chain that is a menu's entry, 0 for none.
int menuIdOf(const pgci_srp_t& pointer)
{
    return (pointer.entry_id & 0x80) ? pointer.entry_id & 0x0f : 0;
}

} // namespace

DvdMenuGraph::DvdMenuGraph(const ifo_handle_t& manager)
{
    const pgci_ut_t* menus = manager.pgci_ut;
    if (!menus || menus->nr_of_lus == 0 || !menus->lu) {
        units_.push_back(makeUnit(manager, nullptr));
    } else {
        for (int i = 0; i < menus->nr_of_lus; ++i)
            units_.push_back(makeUnit(manager, menus->lu[i].pgcit));
    }
    for (Unit& unit : units_)
        findTrapped(unit);
}

DvdMenuGraph::Unit DvdMenuGraph::makeUnit(const ifo_handle_t& manager, const pgcit_t* menus)
{
    Unit unit;
    unit.chains.push_back(manager.first_play_pgc);
    unit.menuEntries.assign(16, -1);
    if (menus && menus->pgci_srp) {
        for (int i = 0; i < menus->nr_of_pgci_srp; ++i) {
            const pgci_srp_t& pointer = menus->pgci_srp[i];
            unit.chains.push_back(pointer.pgc);
            const int id = menuIdOf(pointer);
            if (id > 0 && unit.menuEntries[size_t(id)] < 0)
                unit.menuEntries[size_t(id)] = i + 1;
        }
    }
    return unit;
}

// Trapped: the largest set of chains without pictures whose every way on
// leads into the set. Start from all of them; drop any with a way out or a
// way to a dropped one, until none changes.
void DvdMenuGraph::findTrapped(Unit& unit)
{
    const size_t count = unit.chains.size();
    unit.trapped.assign(count, false);
    for (size_t node = 0; node < count; ++node)
        unit.trapped[node] = unit.chains[node] && !showsPicture(unit.chains[node]);
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t node = 0; node < count; ++node) {
            if (!unit.trapped[node])
                continue;
            const std::vector<int> next = successors(unit, int(node));
            const bool escapes = std::any_of(next.begin(), next.end(), [&](int to) {
                return to == kWayOut || !unit.trapped[size_t(to)];
            });
            if (escapes) {
                unit.trapped[node] = false;
                changed = true;
            }
        }
    }
}

// A chain without cells runs its pre commands, then its post commands,
// then goes on to its next chain (or stops); the first link taken ends it.
std::vector<int> DvdMenuGraph::successors(const Unit& unit, int node)
{
    const pgc_t* chain = unit.chains[size_t(node)];
    std::vector<int> result;
    if (const pgc_command_tbl_t* table = chain->command_tbl) {
        const std::pair<const vm_cmd_t*, int> lists[] = {{table->pre_cmds, table->pre_cmds ? table->nr_of_pre : 0},
                                                         {table->post_cmds, table->post_cmds ? table->nr_of_post : 0}};
        for (const auto& [commands, count] : lists) {
            for (int i = 0; i < count; ++i) {
                bool conditional = false, controlFlow = false;
                const std::vector<int> to = targets(unit, node, commands[i], conditional, controlFlow);
                result.insert(result.end(), to.begin(), to.end());
                if (controlFlow) {
                    result.push_back(kWayOut);
                    return result;
                }
                if (!to.empty() && !conditional)
                    return result;
            }
        }
    }
    const int next = chain->next_pgc_nr;
    result.push_back(next > 0 && size_t(next) < unit.chains.size() ? next : kWayOut);
    return result;
}

// `node` -1: the command runs in a chain this graph does not hold (a title
// set's menu, or a button's command), where only the video manager's own
// places can be named.
std::vector<int> DvdMenuGraph::targets(const Unit& unit, int node, const vm_cmd_t& command, bool& conditional,
                                       bool& controlFlow)
{
    const Transfer transfer = decode(command);
    conditional = transfer.conditional;
    controlFlow = transfer.what == Transfer::ControlFlow;
    const auto chainAt = [&](int number) {
        return number > 0 && size_t(number) < unit.chains.size() && unit.chains[size_t(number)] ? number : kWayOut;
    };
    const pgc_t* chain = node >= 0 ? unit.chains[size_t(node)] : nullptr;
    switch (transfer.what) {
    case Transfer::Nowhere:
    case Transfer::ControlFlow:
        return {};
    case Transfer::FirstPlay:
        return {unit.chains[0] ? 0 : kWayOut};
    case Transfer::ManagerMenu:
        return {transfer.value > 0 && transfer.value < 16 ? chainAt(unit.menuEntries[size_t(transfer.value)]) : kWayOut};
    case Transfer::ManagerPgc:
        return {chainAt(transfer.value)};
    case Transfer::DomainPgc:
        return {chain ? chainAt(transfer.value) : kWayOut};
    case Transfer::Self:
        return {chain ? node : kWayOut};
    case Transfer::Next:
        return {chain ? chainAt(chain->next_pgc_nr) : kWayOut};
    case Transfer::Previous:
        return {chain ? chainAt(chain->prev_pgc_nr) : kWayOut};
    case Transfer::GoUp:
        return {chain ? chainAt(chain->goup_pgc_nr) : kWayOut};
    case Transfer::WayOut:
        break;
    }
    return {kWayOut};
}

bool DvdMenuGraph::leadsOnlyIntoTraps(const Unit& unit, const std::vector<int>& nodes) const
{
    return !nodes.empty() && std::all_of(nodes.begin(), nodes.end(), [&](int node) {
        return node != kWayOut && unit.trapped[size_t(node)];
    });
}

bool DvdMenuGraph::startTraps() const
{
    return std::all_of(units_.begin(), units_.end(), [&](const Unit& unit) { return unit.trapped[0]; });
}

bool DvdMenuGraph::commandTraps(const vm_cmd_t& command) const
{
    return std::all_of(units_.begin(), units_.end(), [&](const Unit& unit) {
        bool conditional = false, controlFlow = false;
        const std::vector<int> to = targets(unit, -1, command, conditional, controlFlow);
        return !conditional && leadsOnlyIntoTraps(unit, to);
    });
}
