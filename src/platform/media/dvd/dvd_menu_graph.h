#pragma once
// DvdMenuGraph: where the video manager's program chains (the first-play
// chain and the menus) lead by their commands, to find chains that can
// never reach a picture: chains without cells whose commands only jump to
// one another. libdvdnav follows such jumps inside one call and never
// returns, so a disc (or a button) that leads only into them must not be
// handed to it.
//
// The answer errs on the safe side: a chain counts as trapped only when
// every way out of it, taken or not by the registers' values, leads back
// into trapped chains. Anything not understood (jumps to titles or title
// set menus, resumes, links to cells) counts as a way out.
extern "C" {
#include <dvdread/ifo_types.h>
}

#include <vector>

class DvdMenuGraph {
public:
    // `manager` is the video manager's IFO (title set 0).
    explicit DvdMenuGraph(const ifo_handle_t& manager);

    // Whether starting the disc leads only into trapped chains (in every
    // menu language the disc has).
    bool startTraps() const;
    // Whether running `command` in the video manager's menus (a button's
    // command) leads only into trapped chains.
    bool commandTraps(const vm_cmd_t& command) const;

private:
    // One language unit's chains: node 0 is the first-play chain, node n the
    // unit's menu chain n.
    struct Unit {
        std::vector<const pgc_t*> chains;
        std::vector<int> menuEntries; // node of menu id m at [m], -1 none
        std::vector<bool> trapped;
    };
    static constexpr int kWayOut = -1;

    static Unit makeUnit(const ifo_handle_t& manager, const pgcit_t* menus);
    static void findTrapped(Unit& unit);
    // Where `node`'s commands may lead: nodes, or kWayOut.
    static std::vector<int> successors(const Unit& unit, int node);
    // Where one command may lead (kWayOut when not understood); empty when
    // it leads nowhere (sets a register, or has no link).
    static std::vector<int> targets(const Unit& unit, int node, const vm_cmd_t& command, bool& conditional,
                                    bool& controlFlow);
    bool leadsOnlyIntoTraps(const Unit& unit, const std::vector<int>& nodes) const;

    std::vector<Unit> units_;
};
