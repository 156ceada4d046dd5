#pragma once
// DvdMenuGraph: where the disc's program chains lead by their commands, to
// find chains that can never reach a picture: chains that play no cells and
// whose commands only jump to one another. libdvdnav follows such jumps
// inside one call and never returns, so a disc (or a button) that leads only
// into them must not be handed to it.
//
// The graph holds every chain the navigator can run without showing a
// picture: the first-play chain, the video manager's menus, and each title
// set's menus and titles, joined by the links and jumps of their pre and
// post commands, the title search tables and the chains' own next links.
//
// The answer errs on the safe side: a chain counts as trapped only when
// every way out of it, taken or not by the registers' values, leads back
// into trapped chains. Anything not understood (resumes, links to cells or
// parts, gotos, places the disc lacks) counts as a way out.
extern "C" {
#include <dvdread/ifo_types.h>
}

#include <array>
#include <vector>

class DvdMenuGraph {
public:
    // `manager` is the video manager's IFO (title set 0); `titleSets[n - 1]`
    // title set n's IFO, null where it is not known (its places then count
    // as ways out). Every IFO must outlive the graph.
    explicit DvdMenuGraph(const ifo_handle_t& manager, const std::vector<const ifo_handle_t*>& titleSets = {});

    // Whether starting the disc leads only into trapped chains.
    bool startTraps() const;
    // Whether running `command` as a button's command leads only into
    // trapped chains. Places named relative to the current title set or
    // chain count as ways out: the graph does not know where the button is.
    bool commandTraps(const vm_cmd_t& command) const;
    // Whether playing title `title` (of the disc) by number leads only into
    // trapped chains. The navigator then plays the title's cells even when
    // its pre commands would jump away, so only a title without cells can.
    bool titleTraps(int title) const;

private:
    // The chains of one domain: the first-play chain, one language unit of
    // the manager's or a title set's menus, or a title set's titles.
    struct Domain {
        int titleSet = 0;       // 0: the video manager
        std::vector<int> nodes; // node of chain number n at [n - 1]
        std::array<int, 16> menuEntries{}; // node of menu id m at [m], -1 none
    };
    struct Node {
        const pgc_t* chain = nullptr;
        int domain = 0;
    };
    struct TitleSet {
        const ifo_handle_t* ifo = nullptr;
        std::vector<int> menuDomains;
        int titleDomain = -1;
    };
    static constexpr int kWayOut = -1;
    static constexpr int kNoNode = -2; // a command run outside any chain

    int addDomain(int titleSet, const pgcit_t* chains);
    void findTrapped();
    // Where `node`'s commands may lead (nodes, or kWayOut); `playsCells` is
    // set when its cells may play.
    std::vector<int> successors(int node, bool& playsCells, bool runPre = true) const;
    // Where one command run in `node` may lead; empty when it leads nowhere.
    std::vector<int> targets(int node, const vm_cmd_t& command, bool& conditional, bool& controlFlow) const;
    std::vector<int> chainIn(int domain, int number) const;
    std::vector<int> menuIn(const std::vector<int>& domains, int id) const;
    std::vector<int> titleOfDisc(int title) const;
    std::vector<int> titlePart(int titleSet, int title, int part) const;
    bool leadsOnlyIntoTraps(const std::vector<int>& nodes) const;

    const ifo_handle_t& manager_;
    std::vector<Domain> domains_;
    std::vector<Node> nodes_;
    std::vector<int> managerMenus_; // a domain per language unit
    std::vector<TitleSet> titleSets_; // title set n at [n - 1]
    std::vector<bool> trapped_;
};
