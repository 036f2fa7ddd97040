#pragma once

#include "Navigation/CDynamicMap.h"
#include "Navigation/CList.h"
#include "Navigation/CPool.h"
#include "Navigation/CPrioQueue.h"

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

class CNavMesh;

// Plans paths for one walking agent over the navigation meshes of a level and holds its current path. A
// zone-level A* over the meshes, joined by their resolved portal links, chooses the zones and portal edges to
// pass; a cell-level A* inside each zone's mesh then finds the cells from the zone's entry to its exit. The
// path is a list of steps (edge crossings, cell links, end points) ending with the destination.
//
// The agent follows the path with the following operations (the next corner of the string-pulled line
// through the path's edges, per-frame progress, length and final direction) and moves over the meshes with
// the movement operations (walks from cell to cell, slides along walls, straight walks across portals, disc
// sweeps against the walls and the search for a spot with room for the agent).
//
// Every query carries its own search containers, emptied and never freed between searches, so that planning
// allocates nothing once they have grown; queries come from one program-wide pool. The searches key their
// zone nodes by zone id and break ties by insertion, never by address, so a plan is the same in every run.
//
// Path steps point at the meshes they cross. A mesh that is destroyed or emptied resets every query whose
// path still reaches it (CNavMesh calls ForgetMesh), so a query never follows a path into a freed mesh.
// Game thread only.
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

    // A node of the open-edge search, keyed by CNavMesh::GetEdgeKey: an interior edge of the cell.
    struct CloseCellSrchNode {
        // Squared distance from the edge's midpoint to the search's point
        float dist2 = 0.0f;
        int16_t cell = -1;
        uint8_t edge = 0;
    };
    struct CloseCellSrchNodeRef {
        int32_t node = -1;
        float key = 0.0f;
    };

    // What the agent heads for next, filled by UpdateProgress.
    static constexpr uint8_t kTargetPoint = 0;
    static constexpr uint8_t kTargetLink = 1;
    struct SMoveTarget {
        // kTargetPoint: walk to target; kTargetLink: take the cell link now
        uint8_t kind = kTargetPoint;
        // The mesh of the first remaining step
        CNavMesh* mesh = nullptr;
        // The target is an end point with the stop flag, or one appended directly
        uint8_t isStop = 0;
        uint8_t isDirect = 0;
        vantor::core::vector3df target;
        // kTargetLink: the link's type and its data bytes (CNavMesh::kLinkDataSize, owned by the mesh)
        uint8_t linkType = 0;
        const uint8_t* linkData = nullptr;
        // target - anchor, and the leg that follows the target (zero, or a copy of leg, where none is known)
        vantor::core::vector3df leg;
        vantor::core::vector3df nextLeg;
    };
    // UpdateProgress: nothing to do, the target is the destination, more follows.
    static constexpr int kProgressNone = 0;
    static constexpr int kProgressLast = 1;
    static constexpr int kProgressMore = 2;

    // ExitCell and the walks: an edge 0 to 2, undecided (also "no edge" as an excluded edge), arrived.
    static constexpr int kNoEdge = 3;
    static constexpr int kWalkArrived = 4;
    // A walk gives up after this many cells on top of the mesh's cell count (a damaged or degenerate mesh
    // whose neighbours lead in circles), and a slide after this many walks; both leave the position where
    // it got to.
    static constexpr int kWalkExtraCells = 8;
    static constexpr int kMaxSlideWalks = 16;
    // Portal crossings one straight walk makes at most.
    static constexpr int kMaxPortalCrossings = 64;

    CNavMeshQuery();
    ~CNavMeshQuery();
    CNavMeshQuery(const CNavMeshQuery&) = delete;
    CNavMeshQuery& operator=(const CNavMeshQuery&) = delete;

    // Empties the path; no current step.
    void Reset();
    // Resets every query whose path has a step on the mesh; the mesh calls it when it is emptied or dies.
    static void ForgetMesh(const CNavMesh* mesh);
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

    // --- Following ----------------------------------------------------------------------------------

    // The next corner seen from the point of the shortest line through the path's edges from step `step`
    // on: step moves to the step at which the corner lies and mesh is that step's mesh. False when step is
    // not a step of the path.
    bool GetNextCorner(const vantor::core::vector3df& from, int32_t& step, vantor::core::vector3df& corner,
                       CNavMesh*& mesh) const;
    // Drops the steps the agent at the position has passed and describes what it heads for next:
    // kProgressNone (no path or no current step), kProgressLast or kProgressMore.
    int UpdateProgress(const vantor::core::vector3df& position, SMoveTarget& target);
    // The vector from the position to the next corner, without dropping steps; false without one.
    bool GetVectorToNextCorner(const vantor::core::vector3df& position, vantor::core::vector3df& out);
    // The length of the remaining path from the point: 3-D legs between corners plus the cell links' costs;
    // kNoPathLength without a path. corners, when given, is refilled with the point and the corners.
    static constexpr float kNoPathLength = 3.4028235e38f;
    float GetPathLength(const vantor::core::vector3df& from,
                        std::vector<vantor::core::vector3df>* corners = nullptr) const;
    // The unit direction of the path's last leg seen from the point; zero without a path.
    void GetFinalDirection(const vantor::core::vector3df& from, vantor::core::vector3df& out) const;
    // Appends one point per step: an edge's midpoint, a link's start, an end point.
    void GetPathPoints(std::vector<vantor::core::vector3df>& out) const;

    // --- Movement and clearance ----------------------------------------------------------------------

    // The edge through which the segment from -> to leaves the cell of the three vertices, with the
    // crossing point; kWalkArrived when `to` lies inside (0.005 of tolerance), kNoEdge when undecided.
    static int ExitCell(const vantor::core::vector3df& from, const vantor::core::vector3df& to,
                        const vantor::core::vector3df vertices[3], vantor::core::vector3df& out, int excludedEdge);
    // Walks the position straight towards the target from cell to cell (the cell follows), never leaving a
    // cell through the excluded edge: kWalkArrived with the position on the target lifted onto the cell,
    // else the boundary edge where it stopped (kNoEdge when it started without a cell or gave up). The path
    // keeps in step with the cells crossed: a planned edge crossed is dropped, and leaving the corridor
    // elsewhere puts a step in front that leads back.
    int WalkMesh(CNavMesh* mesh, vantor::core::vector3df& position, int16_t& cell, vantor::core::vector3df vertices[3],
                 const vantor::core::vector3df& target, int excludedEdge);
    // The same walk without touching a path.
    static int TraceMesh(const CNavMesh* mesh, vantor::core::vector3df& position, int16_t& cell,
                         vantor::core::vector3df vertices[3], const vantor::core::vector3df& target, int excludedEdge);
    // Moves the position towards the target, sliding along walls; a wall that lies in a zone portal lets
    // it through to the target. With firstMove a position off the mesh is first brought onto it where the
    // line to the target enters it (firstMove is then cleared).
    void SlideAlongMesh(CNavMesh* mesh, vantor::core::vector3df& position, const vantor::core::vector3df& target,
                        bool& firstMove);
    // Walks the position straight towards the target, crossing portals into the next zones' meshes (mesh
    // follows): true when the target was reached, false at a wall or without a cell.
    static bool MoveAlongMesh(CNavMesh*& mesh, vantor::core::vector3df& position, const vantor::core::vector3df& target);
    // MoveAlongMesh; stopped by a wall, normal becomes the wall's unit normal pointing into the mesh.
    static bool MoveAlongMeshToWall(CNavMesh*& mesh, vantor::core::vector3df& position,
                                    const vantor::core::vector3df& target, vantor::core::vector3df& normal);
    // Whether the straight walk from one point reaches the other.
    static bool IsStraightWalkable(CNavMesh* mesh, const vantor::core::vector3df& from,
                                   const vantor::core::vector3df& to);
    // The first time in [0, 1) at which a disc of the radius at center, moving by motion, touches the point
    // (in XY): 0 when it already overlaps it, 1 when it never does; normal points from the point to the disc.
    static float SweepDiscPoint(const vantor::core::vector3df& center, const vantor::core::vector3df& motion,
                                float radius, const vantor::core::vector3df& point, vantor::core::vector3df& normal);
    // The first time at which the disc moving from -> to touches the wall a -> b (the cell on its left), ends
    // included; 1 when it never does. Walls of no length are passed over.
    static float SweepDiscEdge(const vantor::core::vector3df& a, const vantor::core::vector3df& b,
                               const vantor::core::vector3df& from, const vantor::core::vector3df& to, float radius,
                               vantor::core::vector3df& normal);
    // Sweeps the disc against the mesh's walls near the motion: true when one stops it, with where and the
    // normal of what stopped it.
    bool SweepDisc(float radius, const vantor::core::vector3df& from, const vantor::core::vector3df& to,
                   const CNavMesh* mesh, vantor::core::vector3df& stop, vantor::core::vector3df& normal);
    // The midpoint of the interior edge nearest to the point, searched outwards from its cell, on which a disc
    // of the radius has room; false when none has.
    bool FindOpenEdge(const CNavMesh* mesh, const vantor::core::vector3df& point, int cell, float radius,
                      vantor::core::vector3df& out);
    // The nearest spot to the point where a disc of the radius stands clear of the walls; false when the
    // point has no cell or no edge has room.
    bool FindClearPoint(const CNavMesh* mesh, const vantor::core::vector3df& point, float radius,
                        vantor::core::vector3df& out);

    const CList<SPathStep>& GetPath() const { return m_path; }
    int32_t GetCurrentStep() const { return m_currentStep; }
    const vantor::core::vector3df& GetAnchor() const { return m_anchor; }
    int32_t GetLinkMask() const { return m_linkMask; }
    void SetLinkMask(int32_t mask) { m_linkMask = mask; }
    float GetLinkReach() const { return m_linkReach; }
    void SetLinkReach(float reach) { m_linkReach = reach; }
    const CDynamicMap<int32_t, PortalPathSrchNode>& GetPortalNodes() const { return m_portalNodes; }
    const CDynamicMap<int32_t, CloseCellSrchNode>& GetEdgeNodes() const { return m_edgeNodes; }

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
    // Whether the step at the index is the path's last, and the point that a step stands for when a corner
    // search reaches it (an end point's point, a cell link's start).
    bool IsLastStep(int32_t index) const { return m_path.GetNext(index) < 0; }
    bool GetStepPoint(const SPathStep& step, vantor::core::vector3df& point) const;
    // An end point that the agent must pass before going on: the last step, or a stop.
    bool IsStopPoint(int32_t index) const;
    // An edge step whose line the position has crossed (below 0.005 of the 2-D cross product).
    static bool IsEdgeCrossed(const SPathStep& step, const vantor::core::vector3df& position);
    // Whether the position has passed the stop point, measured along the direction from the anchor.
    bool IsStopPassed(const SPathStep& step, const vantor::core::vector3df& position) const;
    // The first step that is not a crossed edge; -1 when none.
    int32_t FirstUncrossedStep(const vantor::core::vector3df& position) const;
    // Drops the step at the index, moving the current step on when it was the current one.
    void DropStep(int32_t index);
    // The walk of WalkMesh and TraceMesh; with bookkeeping, that query's path (whose steps name the mesh as
    // pathMesh) keeps in step with the cells crossed.
    static int Walk(const CNavMesh* mesh, vantor::core::vector3df& position, int16_t& cell,
                    vantor::core::vector3df vertices[3], const vantor::core::vector3df& target, int excludedEdge,
                    CNavMeshQuery* bookkeeping, CNavMesh* pathMesh);
    void KeepPathInStep(CNavMesh* mesh, int16_t cell, int exitEdge, int16_t neighbour);

    CDynamicMap<int32_t, PortalPathSrchNode> m_portalNodes{20};
    CPrioQueue<PortalPathSrchNodeRef> m_portalOpen{10, 10};
    CDynamicMap<int32_t, CellPathSrchNode> m_cellNodes{20};
    CPrioQueue<CellPathSrchNodeRef> m_cellOpen{10, 10};
    CDynamicMap<int32_t, CloseCellSrchNode> m_edgeNodes{20};
    CPrioQueue<CloseCellSrchNodeRef> m_edgeOpen{10, 10};
    CList<SPathStep> m_path{10, 10};
    int32_t m_currentStep = -1;
    vantor::core::vector3df m_anchor;
    int32_t m_linkMask = 0;
    float m_linkReach = 0.0f;
    // Expansions left to the search that runs
    int32_t m_expansionsLeft = 0;
    // The cells near a disc sweep, kept so that sweeping allocates only while the list grows
    std::vector<uint16_t> m_sweepCells;
    // Every query lives in one list, so that a mesh that goes can reset the paths that reach it
    CNavMeshQuery* m_prevQuery = nullptr;
    CNavMeshQuery* m_nextQuery = nullptr;
};

// The program-wide pool of queries: 10 at first, 5 more whenever all are taken.
CPool<CNavMeshQuery>& GetNavMeshQueryPool();
// A query from the pool, reset: nothing of its last holder's path is left.
CNavMeshQuery* ReserveNavMeshQuery();
void ReleaseNavMeshQuery(CNavMeshQuery* query);
