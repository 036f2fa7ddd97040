#pragma once

// Navigation spaces the flight tests share, built by the tools: an open room with a wall and a one-cell gap,
// a walled-in pocket, and two zones whose spaces overlap at a passage of link cells. Cells are one unit.
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Navigation/CNavSpace.h"

#include "tools/navigation/NavSpaceBuilder.h"

#include <memory>

namespace spaceshapes {

using vantor::core::aabbox3df;
using vantor::core::vector3df;

// 10 × 10 × 3 cells from the origin; a wall fills x 5 to 6 but for the gap cell (5, 8, 1).
inline NavSpaceBuilder WalledGap() {
    NavSpaceBuilder builder({0, 0, 0}, 10, 10, 3, 1.0f);
    builder.Fill(aabbox3df({5, 0, 0}, {6, 10, 3}), CNavSpace::kSolid).SetCell(5, 8, 1, CNavSpace::kOpen);
    return builder;
}

// The same room with the gap closed too and the cell (8, 5, 1) walled in on its own.
inline NavSpaceBuilder WalledIn() {
    NavSpaceBuilder builder({0, 0, 0}, 10, 10, 3, 1.0f);
    builder.Fill(aabbox3df({7, 4, 0}, {10, 7, 3}), CNavSpace::kSolid).SetCell(8, 5, 1, CNavSpace::kOpen);
    return builder;
}

// Zones 1 (west, x 0 to 11) and 2 (east, x 10 to 20), 5 × 3 cells across; their spaces overlap in the
// column x 10 to 11, whose cells y 1 to 3 are the passage between them.
constexpr int32_t kWestZone = 1;
constexpr int32_t kEastZone = 2;
inline const aabbox3df kPassage({10, 1, 0}, {11, 3, 3});

struct LinkedZones {
    CZoneManager zones;
    CZone* west = new CZone;
    CZone* east = new CZone;

    // Either passage may name another zone (a missing one) instead of the other side's.
    explicit LinkedZones(int32_t eastLinksTo = kWestZone, int32_t westLinksTo = kEastZone) {
        NavSpaceBuilder westSpace({0, 0, 0}, 11, 5, 3, 1.0f);
        NavSpaceBuilder eastSpace({10, 0, 0}, 10, 5, 3, 1.0f);
        westSpace.Fill(aabbox3df({10, 0, 0}, {11, 5, 3}), CNavSpace::kSolid);
        eastSpace.Fill(aabbox3df({10, 0, 0}, {11, 5, 3}), CNavSpace::kSolid);
        westSpace.AddLink(kPassage, westLinksTo);
        eastSpace.AddLink(kPassage, eastLinksTo);
        west->SetId(kWestZone);
        east->SetId(kEastZone);
        zones.AddZone(west);
        zones.AddZone(east);
        west->SetNavSpace(westSpace.BuildSpace());
        east->SetNavSpace(eastSpace.BuildSpace());
    }
    CNavSpace* West() const { return west->GetNavSpace(); }
    CNavSpace* East() const { return east->GetNavSpace(); }
};

} // namespace spaceshapes
