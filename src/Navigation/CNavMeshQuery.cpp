/*
 * Plans walking paths across zones in two stages and keeps them in each query as one list of
 * steps. PlanPath first runs an A* search over zones through their portal links (SearchPortals),
 * then goes back along the zones found and runs an A* search over the cells of each (SearchCells),
 * which inserts its steps into m_path. The nodes of the first stage must stay unchanged until the
 * second is done. A new stretch can follow an old path or be merged into it by JoinAt. Live
 * queries form one linked list, so that the paths reaching a vanishing mesh can be found and
 * reset.
 */
#include "Navigation/CNavMeshQuery.h"

#include "Level/CZone.h"
#include "Level/CZonePortal.h"
#include "Navigation/CNavMesh.h"

#include "bkf/DebugOutput.h"

namespace {

// The budget of one search, not of a whole plan: SearchPortals and each SearchCells call refill
// m_expansionsLeft from it. With a limit of 100, a path through 3 zones may take up to 400
// expansions, 100 for the zones and 100 for the cells of each.
int32_t s_expansionLimit = CNavMeshQuery::kMaxExpansions;
// Shared by all queries: once one search has logged that it gave up, later ones stay silent until
// SetExpansionLimit or ResetExpansionLog clears it.
bool s_expansionLogged = false;
// The first of all queries that exist (game thread only).
CNavMeshQuery* s_firstQuery = nullptr;

// The link flag is needed in both cases: a portal that is not open still passes when its second
// flag and its link flag are set, while an open one without the link flag does not. A null portal,
// as on a link not yet resolved, blocks the way.
bool IsPassable(const CZonePortal* portal) {
    return portal != nullptr && (portal->IsOpen() || portal->GetSecondFlag()) && portal->GetLinkFlag();
}

} // namespace

CNavMeshQuery::CNavMeshQuery() {
    m_nextQuery = s_firstQuery;
    if (s_firstQuery != nullptr) {
        s_firstQuery->m_prevQuery = this;
    }
    s_firstQuery = this;
}

// Without a predecessor this query is the list's head, so s_firstQuery has to move on instead of a
// neighbour's pointer.
CNavMeshQuery::~CNavMeshQuery() {
    if (m_prevQuery != nullptr) {
        m_prevQuery->m_nextQuery = m_nextQuery;
    } else {
        s_firstQuery = m_nextQuery;
    }
    if (m_nextQuery != nullptr) {
        m_nextQuery->m_prevQuery = m_prevQuery;
    }
}

// Steps hold plain mesh pointers, so this has to run before the mesh is gone. One step on the mesh
// costs the query its whole path, including the steps on other meshes. Search nodes hold mesh
// pointers too, but SearchPortals clears them before it reads any.
void CNavMeshQuery::ForgetMesh(const CNavMesh* mesh) {
    for (CNavMeshQuery* query = s_firstQuery; query != nullptr; query = query->m_nextQuery) {
        const CList<SPathStep>& path = query->m_path;
        for (int32_t at = path.GetHead(); at >= 0; at = path.GetNext(at)) {
            if (path.Get(at).mesh == mesh) {
                query->Reset();
                // Reset has emptied the list being walked, so `at` no longer names a step.
                break;
            }
        }
    }
}

void CNavMeshQuery::SetExpansionLimit(int32_t limit) {
    s_expansionLimit = limit;
    s_expansionLogged = false;
}

void CNavMeshQuery::ResetExpansionLog() {
    s_expansionLogged = false;
}

// Both searches test for the goal before they call this, so a goal that comes up with the budget
// used up is still found. A limit of 0 therefore still allows a search whose start already meets
// the goal test.
bool CNavMeshQuery::TakeExpansion() {
    if (m_expansionsLeft <= 0) {
        if (!s_expansionLogged) {
            s_expansionLogged = true;
            bkf::Printf("[navigation] a path search gave up after %d expansions", s_expansionLimit);
        }
        return false;
    }
    --m_expansionsLeft;
    return true;
}

// Meshes without a zone share the key -1; SearchPortals compares the mesh pointers as well, so
// they do not pass for one another.
int32_t CNavMeshQuery::ZoneKeyOf(const CNavMesh* mesh) {
    const CZone* zone = mesh->GetZone();
    return zone != nullptr ? zone->GetId() : -1;
}

// Drops only the path and the place on it; the link mask and the link reach stay as set.
void CNavMeshQuery::Reset() {
    m_path.Clear();
    m_currentStep = -1;
}

// --- Cell search -----------------------------------------------------------------------------------------

bool CNavMeshQuery::SearchCells(CNavMesh* mesh, const vantor::core::vector3df& start, int startCell,
                                const vantor::core::vector3df& goal, int goalCell, int32_t insertAfter) {
    if (mesh == nullptr || !mesh->IsCell(startCell) || !mesh->IsCell(goalCell)) {
        return false;
    }
    // A path crosses each cell of the mesh at most once: room for that many steps now, so that a walker's
    // later, longer paths over the same mesh take nothing from the heap in the middle of play.
    m_path.AssureRoom(static_cast<uint32_t>(mesh->GetCellCount()) + 2u);
    m_cellNodes.Clear();
    m_cellOpen.Clear();
    m_expansionsLeft = s_expansionLimit;
    uint32_t startIndex = 0;
    m_cellNodes.Insert(startCell, startIndex);
    // Parent -1 marks the start node, which is where the walk back from the goal ends. When the
    // start cell is also the goal cell, that walk ends at once and the search succeeds without
    // adding a step.
    m_cellNodes.GetValue(startIndex) = {
        0.0f, start.getDistanceFrom(goal), -1, -1, static_cast<int16_t>(startCell), start, kOpen};
    m_cellOpen.Push({static_cast<int32_t>(startIndex), m_cellNodes.GetValue(startIndex).f});

    // Opens the cell or makes it cheaper: a node made cheaper is queued again at its new cost, and its older
    // queue entry is passed over when it comes up.
    const auto relax = [this, &goal](int16_t cell, float g, const vantor::core::vector3df& pos, int32_t parent,
                                     int32_t linkId) {
        uint32_t index = 0;
        const bool made = m_cellNodes.Insert(cell, index);
        CellPathSrchNode& node = m_cellNodes.GetValue(index);
        // At equal cost the first way found stays: a cell held at g 12 ignores another 12 and
        // takes 11. A closed cell is not opened again.
        if (!made && (node.state == kClosed || !(g < node.g))) {
            return;
        }
        node = {g, g + pos.getDistanceFrom(goal), parent, linkId, cell, pos, kOpen};
        m_cellOpen.Push({static_cast<int32_t>(index), node.f});
    };

    while (!m_cellOpen.IsEmpty()) {
        const CellPathSrchNodeRef ref = m_cellOpen.Pop();
        CellPathSrchNode& popped = m_cellNodes.GetValue(static_cast<uint32_t>(ref.node));
        // An outdated entry may come up before or after the current one, because a cheaper way in
        // can have another position and so a higher f. With g 10 and 5 to go the key is 15; a
        // later g 9 with 8 to go makes it 17, and the old 15 comes up first and is dropped by the
        // key test. Comparing floats exactly works here since each key is a copy of f.
        if (popped.state == kClosed || ref.key != popped.f) {
            continue;
        }
        if (popped.cell == goalCell) {
            // The steps, walking back from the goal, each inserted right after insertAfter: they end up in
            // travel order. The goal cell gets none.
            int32_t child = ref.node;
            // The guard bounds the walk by the number of nodes. For cells 4, 7, 9 the step of 7
            // (towards 9) goes in first and the step of 4 (towards 7) then lands in front of it.
            for (uint32_t guard = 0; guard <= m_cellNodes.GetCount(); ++guard) {
                const CellPathSrchNode childNode = m_cellNodes.GetValue(static_cast<uint32_t>(child));
                if (childNode.parent < 0) {
                    break;
                }
                const CellPathSrchNode parentNode = m_cellNodes.GetValue(static_cast<uint32_t>(childNode.parent));
                SPathStep step;
                step.mesh = mesh;
                step.cell = parentNode.cell;
                step.flags = 0;
                // The link id decides how the parent's cell is left: two cells may be joined by an
                // edge and by a link, and the step must follow the one the search paid for.
                if (childNode.linkId != -1) {
                    step.kind = kStepLink;
                    step.linkId = childNode.linkId;
                } else {
                    step.kind = kStepEdge;
                    step.edge = mesh->GetEdgeToNeighbour(parentNode.cell, childNode.cell);
                }
                m_path.InsertAfter(insertAfter, step);
                child = childNode.parent;
            }
            return true;
        }
        if (!TakeExpansion()) {
            return false;
        }
        popped.state = kClosed;
        // A copy, so that the values used below do not depend on what relax does to m_cellNodes
        // while it inserts neighbours.
        const CellPathSrchNode current = popped;
        const CNavMesh::Cell& cell = mesh->GetCell(current.cell);
        for (int edge = 2; edge >= 0; --edge) {
            const int16_t neighbour = cell.neighbour[edge];
            vantor::core::vector3df ends[2];
            if (neighbour < 0 || !mesh->GetEdgeVertices(current.cell, edge, ends)) {
                continue;
            }
            // Cells are entered at the middle of the shared edge, so g is the length of a line
            // through edge middles, an approximation of the distance walked.
            const vantor::core::vector3df middle = (ends[0] + ends[1]) * 0.5f;
            relax(neighbour, current.g + current.pos.getDistanceFrom(middle), middle, ref.node, -1);
        }
        if ((cell.flags & CNavMesh::kFlagCellLinks) == 0) {
            continue;
        }
        // The links of one cell lie side by side in the sorted table; this goes from the last of
        // them to the first and ends when the link before starts in another cell.
        for (int32_t id = mesh->FindLastCellLink(current.cell); id >= 0; id = mesh->GetPrevCellLink(id)) {
            const CNavMesh::CellLink* cellLink = mesh->GetCellLink(id);
            if (cellLink == nullptr) {
                break;
            }
            const CNavMesh::Link& link = cellLink->link;
            // The unsigned shift keeps type 31 valid, where shifting a signed 1 would reach the
            // sign bit.
            if (link.enabled == 0 || (m_linkMask & static_cast<int32_t>(1u << link.type)) == 0) {
                continue;
            }
            // The span of the link itself is not measured; its cost stands in for it. At g 10,
            // with 3 to the link's start and a cost of 5, the target cell gets 18 however far away
            // it lies.
            relax(link.toCell, current.g + current.pos.getDistanceFrom(link.fromPoint) + link.cost, link.toPoint,
                  ref.node, link.id);
        }
    }
    return false;
}

// --- Zone search -----------------------------------------------------------------------------------------

int32_t CNavMeshQuery::SearchPortals(CNavMesh* startMesh, int startCell, const vantor::core::vector3df& start,
                                     CNavMesh* goalMesh, int goalCell, const vantor::core::vector3df& goal) {
    if (startMesh == nullptr || goalMesh == nullptr) {
        return -1;
    }
    m_portalNodes.Clear();
    m_portalOpen.Clear();
    m_expansionsLeft = s_expansionLimit;
    uint32_t startIndex = 0;
    // One node per zone: a zone is remembered only by its cheapest entry found so far, with the
    // cell and point where it is entered.
    m_portalNodes.Insert(ZoneKeyOf(startMesh), startIndex);
    m_portalNodes.GetValue(startIndex) = {
        0.0f, start.getDistanceFrom(goal), -1, startMesh, static_cast<int16_t>(startCell), start, -1, -1, kOpen};
    m_portalOpen.Push({static_cast<int32_t>(startIndex), m_portalNodes.GetValue(startIndex).f});

    while (!m_portalOpen.IsEmpty()) {
        const PortalPathSrchNodeRef ref = m_portalOpen.Pop();
        PortalPathSrchNode& popped = m_portalNodes.GetValue(static_cast<uint32_t>(ref.node));
        if (popped.state == kClosed || ref.key != popped.f) {
            continue;
        }
        // Being in the goal mesh is not enough: the entry cell's section must be the goal's or
        // have a link to it that the mask allows.
        if (popped.mesh == goalMesh && goalMesh->AreSectionsLinked(popped.cell, goalCell, m_linkMask)) {
            return ref.node;
        }
        if (!TakeExpansion()) {
            return -1;
        }
        // Closed even when it is the goal mesh: the goal's section may be reached by another way in.
        popped.state = kClosed;
        const PortalPathSrchNode current = popped;
        // A portal counts as a way out only if its link is resolved on both sides, it is passable,
        // and its cell's section can be reached from the cell where this zone was entered.
        for (int32_t i = current.mesh->GetPortalLinkCount() - 1; i >= 0; --i) {
            const CNavMesh::PortalLink& link = current.mesh->GetPortalLink(i);
            CNavMesh* other = link.otherMesh;
            if (other == nullptr || link.otherIndex < 0 || link.otherIndex >= other->GetPortalLinkCount() ||
                !IsPassable(link.portal) || !current.mesh->AreSectionsLinked(current.cell, link.cell, m_linkMask)) {
                continue;
            }
            const CNavMesh::PortalLink& entry = other->GetPortalLink(link.otherIndex);
            uint32_t index = 0;
            const bool made = m_portalNodes.Insert(ZoneKeyOf(other), index);
            PortalPathSrchNode& node = m_portalNodes.GetValue(index);
            // The way through a zone is taken as a straight line from entry to entry; the cells in
            // between are looked at only later, by SearchCells.
            const float g = current.g + current.point.getDistanceFrom(entry.point);
            // Two meshes under one zone id (a damaged level) are never mixed up.
            if (!made && (node.mesh != other || node.state == kClosed || !(g < node.g))) {
                continue;
            }
            // The exit link is an index into the parent's mesh and the entry link one into this
            // node's mesh. PlanPath needs the exit link to know where the parent zone's stretch
            // has to end.
            node = {g,          g + entry.point.getDistanceFrom(goal),
                    ref.node,   other,
                    entry.cell, entry.point,
                    i,          link.otherIndex,
                    kOpen};
            m_portalOpen.Push({static_cast<int32_t>(index), node.f});
        }
    }
    return -1;
}

// --- Planning --------------------------------------------------------------------------------------------

bool CNavMeshQuery::PlanPath(CNavMesh* startMesh, const vantor::core::vector3df& start, CNavMesh* goalMesh,
                             const vantor::core::vector3df& goal, bool keepPrevious) {
    if (startMesh == nullptr || goalMesh == nullptr) {
        return false;
    }
    uint8_t inside = 0;
    if (start == goal) {
        if (!m_path.IsEmpty()) {
            return true;
        }
        SPathStep end;
        end.mesh = startMesh;
        end.cell = startMesh->FindNearestCell(start, end.point, inside);
        if (end.cell < 0) {
            return false;
        }
        m_path.PushBack(end);
        return true;
    }
    vantor::core::vector3df startOnMesh;
    vantor::core::vector3df goalOnMesh;
    const int16_t startCell = startMesh->FindNearestCell(start, startOnMesh, inside);
    const int16_t goalCell = goalMesh->FindNearestCell(goal, goalOnMesh, inside);
    if (startCell < 0 || goalCell < 0) {
        return false;
    }
    const int32_t goalNode = SearchPortals(startMesh, startCell, startOnMesh, goalMesh, goalCell, goalOnMesh);
    // m_path has not been touched yet, so a failed plan leaves the old path as it was.
    if (goalNode < 0) {
        return false;
    }
    if (m_path.IsEmpty()) {
        m_anchor = start;
    }
    // Taken before the end step is added: the old path's last step, or -1 when there was no path
    // and the new steps go to the front.
    const int32_t junction = m_path.GetTail();
    SPathStep end;
    end.mesh = m_portalNodes.GetValue(static_cast<uint32_t>(goalNode)).mesh;
    end.cell = goalCell;
    end.point = goalOnMesh;
    m_path.PushBack(end);

    // The zones' segments from the last zone back to the first, each inserted after the junction: they end
    // up in travel order before the end step. A zone whose cells do not connect adds nothing.
    vantor::core::vector3df target = goalOnMesh;
    int targetCell = goalCell;
    int32_t node = goalNode;
    for (uint32_t guard = 0; node >= 0 && guard <= m_portalNodes.GetCount(); ++guard) {
        const PortalPathSrchNode zone = m_portalNodes.GetValue(static_cast<uint32_t>(node));
        // SearchCells uses its own nodes and queue, so m_portalNodes can still be read here. For
        // zones A, B, C the stretches go in as C, B, A, each in front of the one before, which
        // gives junction, A, B, C, end.
        SearchCells(zone.mesh, zone.point, zone.cell, target, targetCell, junction);
        if (zone.parent < 0) {
            break;
        }
        const PortalPathSrchNode parent = m_portalNodes.GetValue(static_cast<uint32_t>(zone.parent));
        const CNavMesh::PortalLink& exit = parent.mesh->GetPortalLink(zone.exitLink);
        // The parent's stretch ends at the portal link on its own side. SearchCells adds no step
        // for a target cell, so the crossing from one mesh to the next has no step of its own.
        target = exit.point;
        targetCell = exit.cell;
        node = zone.parent;
    }

    if (junction < 0) {
        m_currentStep = m_path.GetHead();
        m_anchor = start;
        return true;
    }
    if (keepPrevious) {
        // The old end step stays in the path as a stop, and the new stretch waits behind it; the
        // current step does not change.
        m_path.Get(junction).flags |= kStepStop;
        return true;
    }
    JoinAt(junction);
    if (m_currentStep < 0) {
        // The joined path's first corner seen from the anchor becomes the current step.
        m_currentStep = m_path.GetHead();
        vantor::core::vector3df corner;
        CNavMesh* cornerMesh = nullptr;
        GetNextCorner(m_anchor, m_currentStep, corner, cornerMesh);
    }
    return true;
}

// Takes out the old end step, and with it the part of the old path that the new one would walk
// straight back. If the old path goes 2, 5, 6 and the new one 6, 5, 8, the steps 5 to 6 and 6 to 5
// cancel out and 2 to 5 is followed by 5 to 8. Link steps and changes of mesh end the cancelling.
// A current step that is removed becomes -1, which the caller has to replace.
void CNavMeshQuery::JoinAt(int32_t junction) {
    int32_t before = m_path.GetPrev(junction);
    int32_t after = m_path.GetNext(junction);
    while (before >= 0 && after >= 0) {
        const SPathStep& a = m_path.Get(before);
        const SPathStep& b = m_path.Get(after);
        // An edge crossed and at once crossed back goes away in pairs.
        if (a.kind != kStepEdge || b.kind != kStepEdge || a.mesh != b.mesh || a.mesh == nullptr ||
            !a.mesh->AreMutualNeighbours(a.cell, a.edge, b.cell, b.edge)) {
            break;
        }
        // Read before the removals, after which `before` and `after` no longer lead to their
        // neighbours.
        const int32_t nextBefore = m_path.GetPrev(before);
        const int32_t nextAfter = m_path.GetNext(after);
        if (m_currentStep == before || m_currentStep == after) {
            m_currentStep = -1;
        }
        m_path.Remove(before);
        m_path.Remove(after);
        before = nextBefore;
        after = nextAfter;
    }
    if (m_currentStep == junction) {
        m_currentStep = -1;
    }
    m_path.Remove(junction);
}

// Adds a goal without any search: the step has no cell and keeps the point exactly as given, not
// moved onto the mesh. Unless the previous end is kept as a stop, the new point replaces it, so a
// path A, B, E given F becomes A, B, F.
void CNavMeshQuery::AppendPoint(CNavMesh* startMesh, const vantor::core::vector3df& start, CNavMesh* goalMesh,
                                const vantor::core::vector3df& goal, bool keepPrevious) {
    if (startMesh == nullptr || goalMesh == nullptr) {
        return;
    }
    SPathStep end;
    end.mesh = goalMesh;
    end.cell = -1;
    end.flags = kStepDirect;
    end.point = goal;
    if (m_path.IsEmpty()) {
        m_currentStep = m_path.PushBack(end);
        m_anchor = start;
        return;
    }
    if (start == goal) {
        return;
    }
    const int32_t last = m_path.GetTail();
    if (keepPrevious) {
        m_path.Get(last).flags |= kStepStop;
        m_path.PushBack(end);
        return;
    }
    // Noted before the removal, because afterwards `last` names no step; the new end then takes
    // over as the current step.
    const bool wasCurrent = m_currentStep == last;
    m_path.Remove(last);
    const int32_t added = m_path.PushBack(end);
    if (wasCurrent) {
        m_currentStep = added;
    }
}

// Answers from zones and sections alone, without searching cells, and leaves m_path untouched. It
// does overwrite the portal nodes.
bool CNavMeshQuery::IsPathPossible(CNavMesh* startMesh, const vantor::core::vector3df& start, CNavMesh* goalMesh,
                                   const vantor::core::vector3df& goal) {
    if (startMesh == nullptr || goalMesh == nullptr) {
        return false;
    }
    uint8_t inside = 0;
    vantor::core::vector3df startOnMesh;
    vantor::core::vector3df goalOnMesh;
    const int16_t startCell = startMesh->FindNearestCell(start, startOnMesh, inside);
    const int16_t goalCell = goalMesh->FindNearestCell(goal, goalOnMesh, inside);
    return startCell >= 0 && goalCell >= 0 &&
           SearchPortals(startMesh, startCell, startOnMesh, goalMesh, goalCell, goalOnMesh) >= 0;
}

// The outputs are left unchanged when there is no path.
bool CNavMeshQuery::GetDestination(vantor::core::vector3df& outPoint, CNavMesh*& outMesh) const {
    if (m_path.IsEmpty()) {
        return false;
    }
    const SPathStep& last = m_path.Get(m_path.GetTail());
    outPoint = last.point;
    outMesh = last.mesh;
    return true;
}

void CNavMeshQuery::ClearStopAtCurrent() {
    if (m_currentStep >= 0) {
        m_path.Get(m_currentStep).flags &= static_cast<uint8_t>(~kStepStop);
    }
}

// --- The pool --------------------------------------------------------------------------------------------

CPool<CNavMeshQuery>& GetNavMeshQueryPool() {
    static CPool<CNavMeshQuery> pool(10, 5);
    return pool;
}

// A mask of 0 keeps the searches off all cell links and confines each zone's crossing to one
// section, until the caller sets its own mask.
CNavMeshQuery* ReserveNavMeshQuery() {
    CNavMeshQuery* query = GetNavMeshQueryPool().ReserveElement();
    query->Reset();
    query->SetLinkMask(0);
    query->SetLinkReach(0.0f);
    return query;
}

void ReleaseNavMeshQuery(CNavMeshQuery* query) {
    GetNavMeshQueryPool().ReleaseElement(query);
}
