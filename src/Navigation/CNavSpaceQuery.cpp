/*
 * Plans flight routes in two layers. A search over zones joined by link cells picks the zones to
 * pass and the point where each is entered; A* then fills in the cells of each zone. The runs are
 * built from the goal zone back to the start, each inserted at the same place in the step list, so
 * the list comes out in travel order. A bounded flood supplies the open cells where each run
 * starts and ends. Every search empties its own map and queue first, so a node index holds only
 * until the next search of that kind.
 */
#include "Navigation/CNavSpaceQuery.h"

#include "Level/CZone.h"
#include "Level/CZoneManager.h"

#include "bkf/DebugOutput.h"

#include <algorithm>

using vantor::core::vector3df;

namespace {

// Both limits and the log flag are shared by all queries. FindGridPath copies the expansion limit
// when it starts, while the flood reads its limit anew for each cell.
int32_t s_spaceExpansionLimit = CNavSpaceQuery::kMaxExpansions;
int32_t s_spaceFloodLimit = CNavSpaceQuery::kMaxFloodCells;
bool s_spaceExpansionLogged = false;

// The six face neighbours in the order +x, -x, +y, -y, +z, -z.
constexpr int kNavSpaceNeighbours[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// The cell's centre relative to the space's origin.
vector3df NavSpaceRelativeCentre(const CNavSpace& space, const CNavSpace::CellCoord& cell) {
    // FindGridPath keeps its node positions in this frame and adds the origin back when it writes
    // the path steps.
    return space.GetCellCentre(cell) - space.GetOrigin();
}

// The neighbour in the direction, false when it lies outside the grid.
bool NavSpaceNeighbourOf(const CNavSpace& space, const CNavSpace::CellCoord& cell, int direction, CNavSpace::CellCoord& out) {
    // Computed as int and tested before the narrowing to 16 bits: from x = 0 the -x neighbour is
    // -1, which IsInGrid refuses, and an accepted coordinate fits because no dimension exceeds
    // 32767.
    const int x = cell.x + kNavSpaceNeighbours[direction][0];
    const int y = cell.y + kNavSpaceNeighbours[direction][1];
    const int z = cell.z + kNavSpaceNeighbours[direction][2];
    if (!space.IsInGrid(x, y, z)) {
        return false;
    }
    out = {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(z)};
    return true;
}

} // namespace

// Also rearms the log, so the first search that runs out under the new limit is reported again.
void CNavSpaceQuery::SetExpansionLimit(int32_t limit) {
    s_spaceExpansionLimit = limit;
    s_spaceExpansionLogged = false;
}

// With a limit of 0 the flood takes no cell and finds nothing, even from an open cell.
void CNavSpaceQuery::SetFloodLimit(int32_t limit) {
    s_spaceFloodLimit = limit;
}

void CNavSpaceQuery::ResetExpansionLog() {
    s_spaceExpansionLogged = false;
}

// Spends one expansion of the running grid search. With a limit of 3, three cells may open their
// neighbours and the fourth call answers false, which ends the search. The flag is program-wide,
// so further searches that run out stay silent until it is reset.
bool CNavSpaceQuery::TakeExpansion() {
    if (m_expansionsLeft <= 0) {
        if (!s_spaceExpansionLogged) {
            s_spaceExpansionLogged = true;
            bkf::Printf("[navigation] a flight path search gave up after %d expansions", s_spaceExpansionLimit);
        }
        return false;
    }
    --m_expansionsLeft;
    return true;
}

// The key is -1 for a space without a zone. LinkedSpace finds nothing from such a space, so a zone
// search begun there never leaves it.
int32_t CNavSpaceQuery::ZoneKeyOf(const CNavSpace* space) {
    const CZone* zone = space->GetZone();
    return zone != nullptr ? zone->GetId() : -1;
}

// Each stage passes null on: no zone, no manager, no link entry (-1, which is never looked up) or
// an unknown id all end in null, which callers treat as a link that leads nowhere.
const CNavSpace* CNavSpaceQuery::LinkedSpace(const CNavSpace* space, const CellCoord& cell) {
    const int32_t zoneId = space->FindLinkedZone(cell);
    const CZone* zone = space->GetZone();
    const CZoneManager* zones = zone != nullptr ? zone->GetZoneManager() : nullptr;
    const CZone* linked = zones != nullptr && zoneId >= 0 ? zones->FindZone(zoneId) : nullptr;
    return linked != nullptr ? linked->GetNavSpace() : nullptr;
}

// --- Nearest open cell -----------------------------------------------------------------------------------

bool CNavSpaceQuery::FindNearestOpenCell(const CNavSpace* space, const vector3df& p, CellCoord& out) {
    // An empty grid has no cell to start from, and its clamped start would be no real cell.
    if (space == nullptr || space->GetCellCount() == 0) {
        return false;
    }
    m_nearMap.Clear();
    m_nearQueue.Clear();
    CellCoord start;
    space->PointToCellClamped(p, start);
    uint32_t index = 0;
    m_nearMap.Insert(space->GetCellIndex(start), index);
    // The distance runs from p itself, not from the clamped start cell, so for a point outside the
    // grid the flood still favours the cells closest to it.
    m_nearMap.GetValue(index) = {start, p.getDistanceFromSQ(space->GetCellCentre(start))};
    m_nearQueue.Push({static_cast<int32_t>(index), m_nearMap.GetValue(index).distanceSq});
    // The flood passes through cells of every value; rock far from open air would otherwise take the
    // whole grid.
    for (int32_t taken = 0; !m_nearQueue.IsEmpty() && taken < s_spaceFloodLimit; ++taken) {
        const CellCoord cell = m_nearMap.GetValue(static_cast<uint32_t>(m_nearQueue.Pop().node)).cell;
        if (space->GetCellValue(cell) == CNavSpace::kOpen) {
            out = cell;
            return true;
        }
        // A cell's distance never changes, so one entry per cell is enough: Insert answers false
        // for a cell already met and it is not queued twice. The grid test comes first, so no
        // index is ever formed for a cell outside.
        for (int direction = 0; direction < 6; ++direction) {
            CellCoord neighbour;
            if (!NavSpaceNeighbourOf(*space, cell, direction, neighbour) ||
                !m_nearMap.Insert(space->GetCellIndex(neighbour), index)) {
                continue;
            }
            CloseSrchNode& node = m_nearMap.GetValue(index);
            node = {neighbour, p.getDistanceFromSQ(space->GetCellCentre(neighbour))};
            m_nearQueue.Push({static_cast<int32_t>(index), node.distanceSq});
        }
    }
    return false;
}

CNavSpace::CellCoord CNavSpaceQuery::ClampToOpenCell(const CNavSpace* space, vector3df& p) {
    // Without an open cell nearby, the point stays clamped into the grid rather than jumping to a corner.
    CellCoord cell;
    // The clamped cell must be set before the flood, which leaves its output alone when it fails;
    // that is how the fallback reaches the clamp below.
    space->PointToCellClamped(p, cell);
    FindNearestOpenCell(space, p, cell);
    ClampIntoCell(*space, cell, p);
    return cell;
}

// Works on each axis alone. With a corner at 4 and a size of 2, an X of 7.5 becomes 6, an X of 1
// becomes 4 and an X of 5 stays.
void CNavSpaceQuery::ClampIntoCell(const CNavSpace& space, const CellCoord& cell, vector3df& p) {
    const vector3df lo = space.GetCellCorner(cell);
    const float size = space.GetCellSize();
    p.X = std::clamp(p.X, lo.X, lo.X + size);
    p.Y = std::clamp(p.Y, lo.Y, lo.Y + size);
    p.Z = std::clamp(p.Z, lo.Z, lo.Z + size);
}

// Without a space the point comes back unchanged.
void CNavSpaceQuery::ProjectPoint(const CNavSpace* space, const vector3df& p, vector3df& out) {
    out = p;
    if (space != nullptr) {
        ClampToOpenCell(space, out);
    }
}

// --- Grid search -----------------------------------------------------------------------------------------

bool CNavSpaceQuery::FindGridPath(CNavSpace* space, const CellCoord& start, const CellCoord& goal,
                                  int32_t insertAfter) {
    if (space == nullptr) {
        return false;
    }
    m_gridMap.Clear();
    m_gridQueue.Clear();
    m_expansionsLeft = s_spaceExpansionLimit;
    const float edge = space->GetCellSize();
    // The straight distance to the goal centre is the estimate of the way left. It cannot exceed
    // the true cost, as steps cross faces only: with cells of size 2 and a goal 3 cells away in x
    // and 4 in y, the estimate is 10 and the shortest run costs 14.
    const vector3df goalCentre = NavSpaceRelativeCentre(*space, goal);
    uint32_t index = 0;
    m_gridMap.Insert(space->GetCellIndex(start), index);
    const vector3df startCentre = NavSpaceRelativeCentre(*space, start);
    m_gridMap.GetValue(index) = {0.0f, startCentre.getDistanceFrom(goalCentre), -1, start, startCentre, kOpen};
    m_gridQueue.Push({static_cast<int32_t>(index), m_gridMap.GetValue(index).f});

    while (!m_gridQueue.IsEmpty()) {
        const GridPathSrchNodeRef ref = m_gridQueue.Pop();
        // A copy: the map's storage may move while the neighbours are inserted.
        const GridPathSrchNode node = m_gridMap.GetValue(static_cast<uint32_t>(ref.node));
        // A node made cheaper was queued again; its older entry is passed over.
        if (node.state == kClosed || ref.key != node.f) {
            continue;
        }
        // Tested before the cell's value, so a goal cell of any value counts as reached, also when
        // it is the start.
        if (node.cell == goal) {
            // From the goal back to the start, each inserted right after the anchor: travel order.
            for (int32_t at = ref.node; at >= 0; at = m_gridMap.GetValue(static_cast<uint32_t>(at)).parent) {
                const GridPathSrchNode& step = m_gridMap.GetValue(static_cast<uint32_t>(at));
                m_path.InsertAfter(insertAfter, {space->GetOrigin() + step.position, space, 0});
            }
            return true;
        }
        m_gridMap.GetValue(static_cast<uint32_t>(ref.node)).state = kClosed;
        const uint8_t value = space->GetCellValue(node.cell);
        // Neighbours are queued whatever their value and blocked ones are dropped here, before
        // TakeExpansion, so walls do not use up the limit. Link cells are crossed like open ones.
        if (value == CNavSpace::kClosed || value == CNavSpace::kSolid) {
            continue;
        }
        if (!TakeExpansion()) {
            return false;
        }
        const float g = node.g + edge;
        for (int direction = 0; direction < 6; ++direction) {
            CellCoord cell;
            if (!NavSpaceNeighbourOf(*space, node.cell, direction, cell)) {
                continue;
            }
            const bool made = m_gridMap.Insert(space->GetCellIndex(cell), index);
            GridPathSrchNode& neighbour = m_gridMap.GetValue(index);
            // Strictly cheaper only: of two routes of equal cost the first one found keeps the
            // cell, which spares a second queue entry.
            if (!made && (neighbour.state == kClosed || !(g < neighbour.g))) {
                continue;
            }
            const vector3df centre = NavSpaceRelativeCentre(*space, cell);
            neighbour = {g, g + centre.getDistanceFrom(goalCentre), ref.node, cell, centre, kOpen};
            m_gridQueue.Push({static_cast<int32_t>(index), neighbour.f});
        }
    }
    return false;
}

// --- Zone search -----------------------------------------------------------------------------------------

int32_t CNavSpaceQuery::FindZonePath(CNavSpace* fromSpace, const vector3df& from, CNavSpace* toSpace,
                                     const vector3df& to) {
    if (fromSpace == nullptr) {
        return -1;
    }
    m_zoneMap.Clear();
    m_zoneQueue.Clear();
    uint32_t index = 0;
    m_zoneMap.Insert(ZoneKeyOf(fromSpace), index);
    // Costs here are straight lines between entry points; walls inside a zone do not count and
    // only show up when FindPath runs the grid search.
    m_zoneMap.GetValue(index) = {-1, fromSpace, from, 0.0f, from.getDistanceFrom(to), kOpen};
    m_zoneQueue.Push({static_cast<int32_t>(index), m_zoneMap.GetValue(index).f});

    while (!m_zoneQueue.IsEmpty()) {
        const PortalPathSrchNodeRef ref = m_zoneQueue.Pop();
        const PortalPathSrchNode node = m_zoneMap.GetValue(static_cast<uint32_t>(ref.node));
        if (node.state == kClosed || ref.key != node.f) {
            continue;
        }
        // Without a goal space, the first zone taken from the queue whose space holds the target
        // is the goal.
        if (toSpace != nullptr ? node.space == toSpace : node.space->IsInside(to)) {
            return ref.node;
        }
        m_zoneMap.GetValue(static_cast<uint32_t>(ref.node)).state = kClosed;
        for (int32_t i = node.space->GetLinkCount() - 1; i >= 0; --i) {
            const CNavSpace::ZoneLink& link = node.space->GetLink(i);
            // A link to a zone that is missing or has no space leads nowhere.
            auto* linked = const_cast<CNavSpace*>(LinkedSpace(node.space, link.cell));
            if (linked == nullptr) {
                continue;
            }
            const vector3df point = node.space->GetCellCentre(link.cell);
            const float g = node.g + node.position.getDistanceFrom(point);
            // All links into one zone share its node, so only the cheapest entry point is kept. A
            // link back to a zone already closed is skipped.
            const bool made = m_zoneMap.Insert(ZoneKeyOf(linked), index);
            PortalPathSrchNode& next = m_zoneMap.GetValue(index);
            if (!made && (next.state == kClosed || !(g < next.g))) {
                continue;
            }
            next = {ref.node, linked, point, g, g + point.getDistanceFrom(to), kOpen};
            m_zoneQueue.Push({static_cast<int32_t>(index), next.f});
        }
    }
    return -1;
}

// --- Full path -------------------------------------------------------------------------------------------

bool CNavSpaceQuery::FindPath(CNavSpace* fromSpace, const vector3df& from, CNavSpace* toSpace, const vector3df& to,
                              bool markStop) {
    const int32_t goalNode = FindZonePath(fromSpace, from, toSpace, to);
    if (goalNode < 0) {
        return false;
    }
    // The old last step, or -1 on an empty path. Everything added goes behind it, so a failure can
    // be undone by removing what follows.
    const int32_t anchor = m_path.GetTail();
    // The cells nearest to two points of one space, each clamped into the grid when no open cell is near.
    const auto openCells = [this](const CNavSpace* space, const vector3df& a, const vector3df& b, CellCoord& cellA,
                                  CellCoord& cellB) {
        space->PointToCellClamped(a, cellA);
        FindNearestOpenCell(space, a, cellA);
        space->PointToCellClamped(b, cellB);
        FindNearestOpenCell(space, b, cellB);
    };

    const PortalPathSrchNode goal = m_zoneMap.GetValue(static_cast<uint32_t>(goalNode));
    CellCoord startCell;
    CellCoord goalCell;
    openCells(goal.space, goal.position, to, startCell, goalCell);
    vector3df end = to;
    ClampIntoCell(*goal.space, goalCell, end);
    // The end goes in first and the runs are slipped in before it. With an old step A, end E and
    // two zones, the list grows from A E to A g1 g2 E, then to A p1 p2 g1 g2 E.
    const int32_t endStep = m_path.PushBack({end, goal.space, 0});
    if (!FindGridPath(goal.space, startCell, goalCell, anchor)) {
        RemoveAfter(anchor, endStep);
        return false;
    }
    // The goal cell's centre and the end point may be one point: the path does not fly to it twice.
    const int32_t lastCentre = m_path.GetPrev(endStep);
    if (lastCentre >= 0 && lastCentre != anchor && m_path.Get(lastCentre).point == end) {
        m_path.Remove(lastCentre);
    }
    // Each zone before the goal's: from where it was entered to where its child zone is entered.
    for (PortalPathSrchNode child = goal; child.parent >= 0;) {
        const PortalPathSrchNode parent = m_zoneMap.GetValue(static_cast<uint32_t>(child.parent));
        openCells(parent.space, parent.position, child.position, startCell, goalCell);
        if (!FindGridPath(parent.space, startCell, goalCell, anchor)) {
            RemoveAfter(anchor, endStep);
            return false;
        }
        child = parent;
    }
    // A path that was empty has no step to follow yet, so the follower is set on its first one.
    // Otherwise the agent keeps its current step.
    if (anchor < 0) {
        m_currentStep = m_path.GetHead();
        m_nextStep = m_currentStep;
        m_segmentStart = from;
    } else if (markStop) {
        m_path.Get(anchor).stepFlags |= kStepStop;
    }
    return true;
}

void CNavSpaceQuery::RemoveAfter(int32_t anchor, int32_t last) {
    for (int32_t at = anchor >= 0 ? m_path.GetNext(anchor) : m_path.GetHead(); at >= 0;) {
        // Read before the removal, because the element's links are not to be used afterwards.
        const int32_t next = m_path.GetNext(at);
        m_path.Remove(at);
        if (at == last) {
            return;
        }
        at = next;
    }
}

// --- The pool --------------------------------------------------------------------------------------------

CPool<CNavSpaceQuery>& GetNavSpaceQueryPool() {
    static CPool<CNavSpaceQuery> pool(10, 5);
    return pool;
}

CNavSpaceQuery* ReserveNavSpaceQuery() {
    CNavSpaceQuery* query = GetNavSpaceQueryPool().ReserveElement();
    // Only the path needs emptying: each search clears its own containers when it starts.
    query->ResetPath();
    return query;
}

void ReleaseNavSpaceQuery(CNavSpaceQuery* query) {
    GetNavSpaceQueryPool().ReleaseElement(query);
}
