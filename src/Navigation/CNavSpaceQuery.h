#pragma once

#include "Navigation/CDynamicMap.h"
#include "Navigation/CList.h"
#include "Navigation/CNavSpace.h"
#include "Navigation/CPool.h"
#include "Navigation/CPrioQueue.h"

#include "vantor/core/vector3d.h"

#include <cstdint>

// Answers what flying agents ask of the voxel navigation spaces: it plans paths through one zone's grid and
// across zones joined by link cells (a best-first search over the zones, then A* over each zone's cells),
// keeps the planned path as a list of steps, follows it frame by frame by line of sight, marches segments
// through the grids (line tests and movement that slides along walls) and finds the nearest open cell.
//
// A segment that enters a link cell goes on in the space of the zone the cell names, from the point where
// it entered, whose cell is found again in that space: linked spaces need not share a lattice, only
// overlap where their link cells lie. A link that names a zone missing or without a space is a wall.
//
// Every query carries its own search containers, emptied and never freed between searches, so that
// planning allocates nothing once they have grown; the zone search keys its nodes by zone id, never by
// address, and ties go by insertion, so a plan is the same in every run. Each search gives up after a
// fixed number of expansions. Queries come from one program-wide pool. Game thread only.
class CNavSpaceQuery {
public:
    using CellCoord = CNavSpace::CellCoord;

    // Step flags: bit 0 the follower reaches the step before it looks past it; bit 1 the agent flies to
    // it without marching through the grid.
    static constexpr int32_t kStepStop = 0x1;
    static constexpr int32_t kStepDirect = 0x2;
    // Node states of the searches.
    static constexpr int32_t kOpen = 1;
    static constexpr int32_t kClosed = 2;
    // TraceRay: b reached, a link cell entered, or stopped by a face across x, y or z.
    static constexpr int32_t kTraceReached = 0;
    static constexpr int32_t kTraceLink = 1;
    static constexpr int32_t kTraceStopX = 3;
    static constexpr int32_t kTraceStopY = 4;
    static constexpr int32_t kTraceStopZ = 5;
    // FollowPath: no path, flying to the last step, more steps follow.
    static constexpr int32_t kFollowNone = 0;
    static constexpr int32_t kFollowLast = 1;
    static constexpr int32_t kFollowMore = 2;
    // The length of no path.
    static constexpr float kNoPathLength = 3.4028235e38f;
    // Cells one grid search expands at most, cells the nearest-open-cell flood takes at most, and the
    // spaces a line test or a move passes through at most.
    static constexpr int32_t kMaxExpansions = 1 << 17;
    static constexpr int32_t kMaxFloodCells = 4096;
    static constexpr int32_t kMaxSpaceCrossings = 32;

    struct GridPathSrchNode {
        float g = 0.0f;
        float f = 0.0f;
        int32_t parent = -1;
        CellCoord cell;
        // The cell's centre relative to the space's origin
        vantor::core::vector3df position;
        int32_t state = 0;
    };
    struct PortalPathSrchNode {
        int32_t parent = -1;
        CNavSpace* space = nullptr;
        // Where the zone is entered (world)
        vantor::core::vector3df position;
        float g = 0.0f;
        float f = 0.0f;
        int32_t state = 0;
    };
    struct CloseSrchNode {
        CellCoord cell;
        // Squared distance from the query point to the cell's centre
        float distanceSq = 0.0f;
    };
    // Queue entries: a node index and its key when it was pushed.
    struct GridPathSrchNodeRef {
        int32_t node = -1;
        float key = 0.0f;
    };
    struct PortalPathSrchNodeRef {
        int32_t node = -1;
        float key = 0.0f;
    };
    struct CloseSrchNodeRef {
        int32_t node = -1;
        float key = 0.0f;
    };

    struct SPathStep {
        vantor::core::vector3df point;
        // The space the point belongs to
        CNavSpace* space = nullptr;
        int32_t stepFlags = 0;
    };

    // What FollowPath tells the agent.
    struct SFollowState {
        vantor::core::vector3df stepPoint;
        // stepPoint - the segment's start
        vantor::core::vector3df toStep;
        // The next step's point - stepPoint, or toStep when the current step is the next one too
        vantor::core::vector3df stepToNext;
        uint8_t isStopStep = 0;
        uint8_t isDirectStep = 0;
    };

    CNavSpaceQuery() = default;
    CNavSpaceQuery(const CNavSpaceQuery&) = delete;
    CNavSpaceQuery& operator=(const CNavSpaceQuery&) = delete;

    // --- Planning -------------------------------------------------------------------------------------

    // Plans from the point in its space to the point in the goal space (null: the first zone reached
    // whose space holds it) and appends the route: the grid runs of the zones passed, then `to` clamped
    // into its nearest open cell. On an empty path the route's first step becomes the current one; else
    // markStop makes the old last step a stop. False leaves the path as it was.
    bool FindPath(CNavSpace* fromSpace, const vantor::core::vector3df& from, CNavSpace* toSpace,
                  const vantor::core::vector3df& to, bool markStop);
    // The goal zone's node in the zone map, -1 when no zone can be reached.
    int32_t FindZonePath(CNavSpace* fromSpace, const vantor::core::vector3df& from, CNavSpace* toSpace,
                         const vantor::core::vector3df& to);
    bool IsReachable(CNavSpace* fromSpace, const vantor::core::vector3df& from, CNavSpace* toSpace,
                     const vantor::core::vector3df& to) {
        return FindZonePath(fromSpace, from, toSpace, to) >= 0;
    }
    // A* over the space's cells; the cell centres from the start to the goal go after path element
    // insertAfter (-1: at the front), in travel order. False (nothing added) when the goal cannot be
    // reached, the start is closed or solid, or the search runs out of expansions.
    bool FindGridPath(CNavSpace* space, const CellCoord& start, const CellCoord& goal, int32_t insertAfter);
    // The open cell nearest to p (a best-first flood from p's clamped cell through cells of every value);
    // false, out unchanged, when none lies within kMaxFloodCells cells.
    bool FindNearestOpenCell(const CNavSpace* space, const vantor::core::vector3df& p, CellCoord& out);
    // p clamped into the box of its nearest open cell (cell (0, 0, 0) when there is none).
    void ProjectPoint(const CNavSpace* space, const vantor::core::vector3df& p, vantor::core::vector3df& out);

    // --- Segments -------------------------------------------------------------------------------------

    // Marches from a in `cell` towards b through the grid: kTraceReached (a = b), kTraceLink (a where the
    // segment enters the link cell, which `cell` becomes) or a stop code (a on the blocking face, `cell` the
    // last cell passed). With passLinks set, link cells pass until the first open cell.
    static int32_t TraceRay(const CNavSpace* space, vantor::core::vector3df& a, CellCoord& cell,
                            const vantor::core::vector3df& b, bool passLinks);
    // Nothing blocks the segment, through linked spaces.
    bool IsVisible(const CNavSpace* space, const vantor::core::vector3df& from, const vantor::core::vector3df& to);
    // The same, leaving in from the point where the test ended and in space the space that holds it.
    bool IsPathClear(const CNavSpace*& space, vantor::core::vector3df& from, const vantor::core::vector3df& to);
    // Moves p towards the target, sliding along the faces that stop it and passing into linked spaces:
    // true when it reached the target without touching anything. Space ends as the space that holds p.
    bool MoveAndSlide(const CNavSpace*& space, vantor::core::vector3df& p, const vantor::core::vector3df& target);

    // --- The path -------------------------------------------------------------------------------------

    // The path becomes one direct step to `to`, the current one.
    void SetDirectPath(const vantor::core::vector3df& from, CNavSpace* space, const vantor::core::vector3df& to);
    // Moves the current step on to the farthest visible one and drops the steps the agent has passed:
    // kFollowNone, kFollowLast or kFollowMore, with the state filled for the last two.
    int32_t FollowPath(const CNavSpace* space, const vantor::core::vector3df& agent, SFollowState& out);
    // From step on, the farthest step seen from the point up to the first stop; back to the nearest seen
    // one when the step is hidden. True when the step changed.
    bool AdvanceVisibleStep(const CNavSpace* space, const vantor::core::vector3df& from, int32_t& step);
    // Empties the path; no current step.
    void ResetPath();
    void ClearCurrentStop();
    bool GetLastStep(vantor::core::vector3df& out, CNavSpace*& outSpace) const;
    // |p - current step| plus the legs after it; kNoPathLength without a current step.
    float GetRemainingLength(const vantor::core::vector3df& p) const;
    // The legs from the first step; 0 for one step, kNoPathLength for none.
    float GetPathLength() const;

    const CList<SPathStep>& GetPath() const { return m_path; }
    int32_t GetCurrentStep() const { return m_currentStep; }
    int32_t GetNextStep() const { return m_nextStep; }
    const vantor::core::vector3df& GetSegmentStart() const { return m_segmentStart; }
    const CDynamicMap<int32_t, PortalPathSrchNode>& GetZoneNodes() const { return m_zoneMap; }
    const CDynamicMap<int32_t, GridPathSrchNode>& GetGridNodes() const { return m_gridMap; }
    const CDynamicMap<int32_t, CloseSrchNode>& GetNearNodes() const { return m_nearMap; }

    // The expansions one search may make (kMaxExpansions unless a test sets fewer); the first search that
    // runs out says so once. The cells one flood may take (kMaxFloodCells unless a test sets fewer).
    static void SetExpansionLimit(int32_t limit);
    static void SetFloodLimit(int32_t limit);
    static void ResetExpansionLog();

private:
    // The space of the zone the link cell names; null when the cell has no entry or the zone no space.
    static const CNavSpace* LinkedSpace(const CNavSpace* space, const CellCoord& cell);
    // The zone id that keys a space's node of the zone search.
    static int32_t ZoneKeyOf(const CNavSpace* space);
    // Clamps p into its nearest open cell's box (in place) and answers that cell.
    CellCoord ClampToOpenCell(const CNavSpace* space, vantor::core::vector3df& p);
    static void ClampIntoCell(const CNavSpace& space, const CellCoord& cell, vantor::core::vector3df& p);
    bool TakeExpansion();
    // The march of the line tests through linked spaces.
    bool TraceThroughSpaces(const CNavSpace*& space, vantor::core::vector3df& from, const vantor::core::vector3df& to);
    // Removes the elements after anchor up to and including last (-1: from the front).
    void RemoveAfter(int32_t anchor, int32_t last);

    // The cell searches' containers start small and grow in large steps: a first search over a large grid
    // would otherwise copy its nodes over and over as they grow.
    CDynamicMap<int32_t, PortalPathSrchNode> m_zoneMap{10};
    CPrioQueue<PortalPathSrchNodeRef> m_zoneQueue{10, 10};
    CDynamicMap<int32_t, GridPathSrchNode> m_gridMap{40, 1024};
    CPrioQueue<GridPathSrchNodeRef> m_gridQueue{10, 256};
    CDynamicMap<int32_t, CloseSrchNode> m_nearMap{10, 512};
    CPrioQueue<CloseSrchNodeRef> m_nearQueue{10, 256};
    CList<SPathStep> m_path{10, 10};
    int32_t m_currentStep = -1;
    int32_t m_nextStep = -1;
    vantor::core::vector3df m_segmentStart;
    int32_t m_expansionsLeft = 0;
};

// The program-wide pool of queries: 10 at first, 5 more whenever all are taken.
CPool<CNavSpaceQuery>& GetNavSpaceQueryPool();
// A query from the pool with an empty path: nothing of its last holder's path is left.
CNavSpaceQuery* ReserveNavSpaceQuery();
void ReleaseNavSpaceQuery(CNavSpaceQuery* query);
