#pragma once

#include "Navigation/CDynamicMap.h"
#include "Navigation/CList.h"
#include "Navigation/CPool.h"
#include "Navigation/CPrioQueue.h"

#include "vantor/core/vector3d.h"

#include <cstdint>

class CNavMesh;

// Plans paths for one walking agent over the navigation meshes of a level and holds its current path. A
// zone-level A* over the meshes, joined by their resolved portal links, chooses the zones and portal edges to
// pass; a cell-level A* inside each zone's mesh then finds the cells from the zone's entry to its exit. The
// path is a list of steps (edge crossings, cell links, end points) ending with the destination.
//
// Every query carries its own search containers, emptied and never freed between searches, so that planning
// allocates nothing once they have grown; queries come from one program-wide pool. The searches key their
// zone nodes by zone id and break ties by insertion, never by address, so a plan is the same in every run.
class CNavMeshQuery {
public:
    // Step flags: bit 0 stop here; bit 1 an end point appended without a search.
    static constexpr uint8_t kStepStop = 0x01;
    static constexpr uint8_t kStepDirect = 0x02;
    // Step kinds.
    static constexpr uint8_t kStepEdge = 0;
    static constexpr uint8_t kStepLink = 1;
    static constexpr uint8_t kStepEnd = 2;
    // Expansions one search makes at most before it gives up (settable for tests).
    static constexpr int32_t kMaxExpansions = 65536;

    struct SPathStep {
        CNavMesh* mesh = nullptr;
        // The cell the step starts in; -1 for an end point appended directly
        int16_t cell = -1;
        uint8_t flags = 0;
        uint8_t kind = kStepEnd;
        // Kind 0: cross this edge of the cell into its neighbour
        uint8_t edge = 0;
        // Kind 1: take this cell link, which starts in the cell
        int32_t linkId = -1;
        // Kind 2: the end point
        vantor::core::vector3df point;
    };

    // Node states of the searches.
    static constexpr int32_t kOpen = 1;
    static constexpr int32_t kClosed = 2;

    struct CellPathSrchNode {
        float g = 0.0f;
        float f = 0.0f;
        int32_t parent = -1;
        // The cell link that leads here; -1 for an edge
        int32_t linkId = -1;
        int16_t cell = -1;
        // Where the path enters the cell
        vantor::core::vector3df pos;
        int32_t state = 0;
    };

    struct PortalPathSrchNode {
        float g = 0.0f;
        float f = 0.0f;
        int32_t parent = -1;
        CNavMesh* mesh = nullptr;
        // Where the path enters this mesh
        int16_t cell = -1;
        vantor::core::vector3df point;
        // The parent mesh's portal link that leads here, and the matching link of this mesh; -1 at the start
        int32_t exitLink = -1;
        int32_t entryLink = -1;
        int32_t state = 0;
    };

    // Queue entries: a node index and the node's f when it was pushed.
    struct CellPathSrchNodeRef {
        int32_t node = -1;
        float key = 0.0f;
    };
    struct PortalPathSrchNodeRef {
        int32_t node = -1;
        float key = 0.0f;
    };

    CNavMeshQuery();
    CNavMeshQuery(const CNavMeshQuery&) = delete;
    CNavMeshQuery& operator=(const CNavMeshQuery&) = delete;

    // Empties the path; no current step.
    void Reset();
    // Plans from the start point on its mesh to the goal point on its mesh and appends the path: true when
    // the zone-level search finds a route (a zone whose cells do not connect contributes no steps). With a
    // path already there, keepPrevious leaves its destination as a stop; otherwise the two paths are joined
    // and an edge crossed and at once crossed back at the junction is dropped. False leaves the path as it
    // was.
    bool PlanPath(CNavMesh* startMesh, const vantor::core::vector3df& start, CNavMesh* goalMesh,
                  const vantor::core::vector3df& goal, bool keepPrevious);
    // Appends the goal as an end point without a search.
    void AppendPoint(CNavMesh* startMesh, const vantor::core::vector3df& start, CNavMesh* goalMesh,
                     const vantor::core::vector3df& goal, bool keepPrevious);
    // Whether the zone-level search finds a route (the cells inside a zone are not searched).
    bool IsPathPossible(CNavMesh* startMesh, const vantor::core::vector3df& start, CNavMesh* goalMesh,
                        const vantor::core::vector3df& goal);
    // The last step's point and mesh; false for an empty path.
    bool GetDestination(vantor::core::vector3df& outPoint, CNavMesh*& outMesh) const;
    void ClearStopAtCurrent();

    // A* over the cells of one mesh from the start cell to the goal cell; the steps go after list index
    // insertAfter in travel order (the goal cell gets none). False when the goal cannot be reached.
    bool SearchCells(CNavMesh* mesh, const vantor::core::vector3df& start, int startCell,
                     const vantor::core::vector3df& goal, int goalCell, int32_t insertAfter);
    // A* with one node per mesh over the passable portal links; the goal node's index, -1 when none.
    int32_t SearchPortals(CNavMesh* startMesh, int startCell, const vantor::core::vector3df& start, CNavMesh* goalMesh,
                          int goalCell, const vantor::core::vector3df& goal);

    // The motion component's movement without planning: the path becomes one end point, directly appended.
    void SetStraightPath(const vantor::core::vector3df& destination);
    // The end point of the current step, then the current step moves on; false once past the last step.
    bool GetNextCorner(vantor::core::vector3df& corner);

    const CList<SPathStep>& GetPath() const { return m_path; }
    int32_t GetCurrentStep() const { return m_currentStep; }
    const vantor::core::vector3df& GetAnchor() const { return m_anchor; }
    int32_t GetLinkMask() const { return m_linkMask; }
    void SetLinkMask(int32_t mask) { m_linkMask = mask; }
    float GetLinkReach() const { return m_linkReach; }
    void SetLinkReach(float reach) { m_linkReach = reach; }
    const CDynamicMap<int32_t, PortalPathSrchNode>& GetPortalNodes() const { return m_portalNodes; }

    // The expansions one search may make (kMaxExpansions unless a test sets fewer); the first search in a
    // level that runs out says so once.
    static void SetExpansionLimit(int32_t limit);
    static void ResetExpansionLog();

private:
    bool TakeExpansion();
    // Joins a new path to the old one at the old destination E (list index).
    void JoinAt(int32_t junction);
    // The zone id that keys a mesh's node of the zone search.
    static int32_t ZoneKeyOf(const CNavMesh* mesh);

    CDynamicMap<int32_t, PortalPathSrchNode> m_portalNodes{20};
    CPrioQueue<PortalPathSrchNodeRef> m_portalOpen{10, 10};
    CDynamicMap<int32_t, CellPathSrchNode> m_cellNodes{20};
    CPrioQueue<CellPathSrchNodeRef> m_cellOpen{10, 10};
    CList<SPathStep> m_path{10, 10};
    int32_t m_currentStep = -1;
    vantor::core::vector3df m_anchor;
    int32_t m_linkMask = 0;
    float m_linkReach = 0.0f;
    // Expansions left to the search that runs
    int32_t m_expansionsLeft = 0;
};

// The program-wide pool of queries: 10 at first, 5 more whenever all are taken.
CPool<CNavMeshQuery>& GetNavMeshQueryPool();
// A query from the pool, reset: nothing of its last holder's path is left.
CNavMeshQuery* ReserveNavMeshQuery();
void ReleaseNavMeshQuery(CNavMeshQuery* query);
