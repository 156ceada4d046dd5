/*
 * Builds, once, a table indexed by kind from the three row groups, and answers lookups from it.
 * assemble puts each row's address in its kind's slot and refuses any kind that is out of range or
 * seen twice. It then refuses any slot left empty, so once it returns, every kind below
 * TransitionKindCount has exactly one row. The table is a function-local static, so it is built on
 * the first lookup. A logic_error thrown while building it leaves that first lookup.
 */
#include "transitions/transition_catalogue.h"

#include "transitions/transition_kinds.h"

#include <array>
#include <stdexcept>

namespace {

using Table = std::array<const TransitionCatalogueEntry*, TransitionKindCount>;

Table assemble()
{
    Table table{};
    // Stores the rows' addresses, not copies, so the table points into each group's own storage.
    for (const auto rows : {PixelKindEntries(), RectangleKindEntries(), RegionKindEntries()}) {
        for (const TransitionCatalogueEntry& row : rows) {
            // kind is an int, so a negative value is refused, as well as one past the end or one
            // whose slot is already filled.
            if (row.kind < 0 || row.kind >= TransitionKindCount || table[size_t(row.kind)] != nullptr)
                throw std::logic_error("transition catalogue: bad or repeated kind " + std::to_string(row.kind));
            table[size_t(row.kind)] = &row;
        }
    }
    // A gap would make the lookup of a valid kind return nullptr, so it is refused here.
    for (int kind = 0; kind < TransitionKindCount; ++kind) {
        if (table[size_t(kind)] == nullptr)
            throw std::logic_error("transition catalogue: no row for kind " + std::to_string(kind));
    }
    return table;
}

} // namespace

const TransitionCatalogueEntry* TransitionCatalogueLookup(uint32_t kind)
{
    static const Table table = assemble();
    // kind is unsigned, so this one comparison also sends any number past the table to nullptr.
    return kind < table.size() ? table[kind] : nullptr;
}

QString TransitionFamilyName(TransitionFamily family)
{
    // No default: every enumerator has a case, so a compiler can warn when a family is added
    // without a name.
    switch (family) {
    case TransitionFamily::None: return QStringLiteral("none");
    case TransitionFamily::PixelBlend: return QStringLiteral("per-pixel blends");
    case TransitionFamily::EdgeWipe: return QStringLiteral("edge wipes");
    case TransitionFamily::CornerSlide: return QStringLiteral("corner slides");
    case TransitionFamily::RowPush: return QStringLiteral("row pushes and slide-outs");
    case TransitionFamily::RandomPointsAndBoxes: return QStringLiteral("random points and random boxes");
    case TransitionFamily::CentreWipe: return QStringLiteral("centre wipes and centre stretches");
    case TransitionFamily::StretchingExpand: return QStringLiteral("stretching expands");
    case TransitionFamily::RectangleWipe: return QStringLiteral("rectangle wipes");
    case TransitionFamily::BuildUp: return QStringLiteral("build-ups");
    case TransitionFamily::Unroll: return QStringLiteral("unrolls");
    case TransitionFamily::SlideIn: return QStringLiteral("slide-ins");
    case TransitionFamily::Shrink: return QStringLiteral("shrinks");
    case TransitionFamily::Quarters: return QStringLiteral("quarters");
    case TransitionFamily::CurvedWipe: return QStringLiteral("curved and circular wipes");
    case TransitionFamily::Bars: return QStringLiteral("bars");
    case TransitionFamily::Shreds: return QStringLiteral("shreds");
    case TransitionFamily::DrawnAsCrossFade: return QStringLiteral("drawn as cross fade");
    case TransitionFamily::CrisscrossWipe: return QStringLiteral("crisscross wipes");
    case TransitionFamily::DiagonalWipe: return QStringLiteral("diagonal wipes, diagonal sweeps, starburst");
    case TransitionFamily::Sweep: return QStringLiteral("sweeps");
    case TransitionFamily::Rotation: return QStringLiteral("rotations");
    case TransitionFamily::SpeckledWipe: return QStringLiteral("speckled wipes");
    case TransitionFamily::PushAndSlideOut: return QStringLiteral("push-and-slide-out and push-and-squeeze");
    case TransitionFamily::UnevenBlinds: return QStringLiteral("uneven blinds");
    }
    // Reached only for a value outside the enumerators, which gets an empty string.
    return {};
}
