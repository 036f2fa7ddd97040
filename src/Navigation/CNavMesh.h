#pragma once

#include "Navigation/CObjSpaceDivTree.h"
#include "Render/CStaticSet.h"

#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class CDataStream;
class CZone;
class CZonePortal;

// The walkable surface of one zone: triangles, called cells, on which walking agents stand, plan paths and
// move. It is read from a level record (types 59 and 1001), belongs to its zone and goes with it. The
// vertical axis is Z; "footprint" and 2-D mean the XY plane.
//
// Cells are wound counter-clockwise seen from +Z; edge e joins vertex (e + 1) mod 3 to vertex (e + 2) mod 3
// (it lies opposite vertex e), and a point is inside a cell's footprint when it lies strictly left of all
// three directed edges. Besides plain adjacency the mesh keeps the connections the path search follows:
// portal links (cell edges lying in a zone portal, bound to the matching edge of the neighbouring zone's
// mesh), cell links (one-way links between cells that the zone adds, each with a cost and a type) and, per
// link type, which sections (numbered regions, 0 to 31) the cell links join.
//
// Point, box and segment queries walk the tree's leaf ranges directly: they allocate nothing and are
// reentrant. Cells are int16 indices, -1 for none; a query about cell -1, a cell past the mesh or an empty
// mesh answers false, -1, 255 or null.
class CNavMesh {
public:
    static constexpr int kSectionCount = 32;
    // Flags bit 3: at least one cell link starts in the cell (bits 0 to 2: the edge carries a portal link).
    static constexpr uint8_t kFlagCellLinks = 0x08;
    // Bytes of a cell link's payload.
    static constexpr int kLinkDataSize = 20;

    struct Cell {
        uint16_t vertex[3] = {};
        // -1 on the mesh boundary
        int16_t neighbour[3] = {-1, -1, -1};
        uint8_t section = 0;
        uint8_t flags = 0;
    };

    struct PortalLink {
        // cell * 4 + edge
        int32_t key = 0;
        int16_t cell = -1;
        uint8_t edge = 0;
        // A point of the edge inside the portal
        vantor::core::vector3df point;
        int32_t portalId = -1;
        // Null until resolved
        CZonePortal* portal = nullptr;
        CNavMesh* otherMesh = nullptr;
        // The matching link of otherMesh; -1 until resolved or when there is none
        int32_t otherIndex = -1;

        int32_t GetKey() const { return key; }
    };

    struct Link {
        vantor::core::vector3df fromPoint;
        int16_t toCell = -1;
        vantor::core::vector3df toPoint;
        // Extra path cost of taking the link
        float cost = 0.0f;
        // The number of cell links before it was added; stable across sorting
        int32_t id = -1;
        // 0 to 31: the path search uses the link when bit `type` of its link mask is set
        uint8_t type = 0;
        // 0: the path search ignores the link
        uint8_t enabled = 1;
        uint8_t data[kLinkDataSize] = {};
    };

    struct CellLink {
        int16_t fromCell = -1;
        Link link;

        int16_t GetKey() const { return fromCell; }
    };

    using SectionPair = std::pair<unsigned char, unsigned char>;
    struct SectionLink {
        // (from section, to section); pairs are directed
        SectionPair sections;
        // Bit t set when a cell link of type t leads from the first section to the second
        int32_t typeMask = 0;

        const SectionPair& GetKey() const { return sections; }
    };

    CNavMesh() = default;
    // Resets the path queries whose paths still reach the mesh.
    ~CNavMesh();
    CNavMesh(const CNavMesh&) = delete;
    CNavMesh& operator=(const CNavMesh&) = delete;

    // --- Life cycle ------------------------------------------------------------------------------------

    // Reads a record body (the stream at its first byte), replacing what the mesh held. Every count is
    // checked against the bytes left before anything is allocated, and every index, edge, section, the
    // portal links' order and the tree against the counts: a record that does not hold together is
    // refused with a log line, the mesh is left empty and false comes back (the stream's position is then
    // no guide to where the record ends).
    bool Load(CDataStream& stream);
    // Empties the mesh as after construction (its zone stays); path queries whose paths reach it are reset.
    void Clear();

    // A one-way link from the cell nearest to `from` to the one nearest to `to`, starting and ending at
    // their nearest points, with up to kLinkDataSize bytes of data (more is cut off). The id it answers is
    // the number of links before it; -1 on a mesh without cells or for a type above 31. Once link tables are
    // built, they are built again at once, so the path search sees the link.
    int32_t AddCellLink(const vantor::core::vector3df& from, const vantor::core::vector3df& to, float cost,
                        uint8_t type, const void* data, int length);
    // Binds every portal link to the matching link of the mesh behind its portal (through the level's
    // zone manager), then builds the link tables. The zone calls it once it has added its links.
    void ResolvePortalLinks();
    // Sorts the cell links by from cell and builds the section pairs and the position of each link id.
    void BuildLinkTables();

    // --- Point and surface queries ---------------------------------------------------------------------

    // The cell nearest to p in 3-D, its nearest point and whether p lay inside the cell's footprint.
    int16_t FindNearestCell(const vantor::core::vector3df& p, vantor::core::vector3df& outPoint,
                            uint8_t& outInside) const;
    // A cell whose footprint contains p, with p moved vertically onto it.
    int16_t FindCellUnder(const vantor::core::vector3df& p, vantor::core::vector3df& outPoint) const;
    // FindNearestCell among the sections the from cell reaches through cell links of any type.
    int16_t FindNearestLinkedCell(const vantor::core::vector3df& p, vantor::core::vector3df& outPoint, int fromCell,
                                  uint8_t& outInside) const;
    // Inside the footprint: p moved vertically onto the cell's plane, true. Outside: the nearest point of
    // the first edge (in the order 0, 1, 2) that p is not strictly left of, false.
    bool ProjectOnCell(const vantor::core::vector3df& p, int cell, vantor::core::vector3df& out) const;
    // The fraction of the segment at which it first enters the mesh from outside through a boundary edge
    // whose height there lies within the tolerance (0 < t <= 1), with the cell and edge entered; 1, -1 and 3
    // when it enters nowhere.
    float Raycast(const vantor::core::vector3df& from, const vantor::core::vector3df& to, float heightTolerance,
                  int16_t& outCell, uint8_t& outEdge) const;
    // The nearest boundary point strictly closer than the radius, with a direction away from the wall (the
    // edge's inward normal in XY, or from the corner); false and zero vectors when there is none.
    bool FindNearestBoundary(const vantor::core::vector3df& p, float radius, vantor::core::vector3df& outPoint,
                             vantor::core::vector3df& outDirection) const;
    // Replaces out with the cells of every tree leaf that the box reaches (no exact test).
    void QueryCellsInBox(const vantor::core::aabbox3df& box, std::vector<uint16_t>& out) const;

    // --- Topology and links ----------------------------------------------------------------------------

    int16_t GetNeighbour(int cell, int edge) const;
    // The first edge (0, 1, 2) across which the neighbour lies; 255 when none.
    uint8_t GetEdgeToNeighbour(int cell, int neighbour) const;
    bool AreMutualNeighbours(int cellA, int edgeA, int cellB, int edgeB) const;
    // The edge's two vertex indices, the smaller in the upper 16 bits: the same for both cells of the edge.
    uint32_t GetEdgeKey(int cell, int edge) const;
    bool GetEdgeVertices(int cell, int edge, vantor::core::vector3df out[2]) const;
    bool GetCellVertices(int cell, vantor::core::vector3df out[3]) const;
    // Same section, or a cell link of a type in the mask leads from A's section to B's.
    bool AreSectionsLinked(int cellA, int cellB, int32_t typeMask) const;
    const PortalLink* FindPortalLink(int cell, int edge) const;
    // The link stored just before link `id` in the sorted links when both start in the same cell, else -1.
    int32_t GetPrevCellLink(int32_t id) const;
    // The id of the last sorted link that starts in the cell (walk on with GetPrevCellLink), -1 when none.
    int32_t FindLastCellLink(int cell) const;
    // The cell link of that id, null when there is none or the tables were never built.
    const CellLink* GetCellLink(int32_t id) const;

    // --- Data ------------------------------------------------------------------------------------------

    int32_t GetId() const { return m_id; }
    CZone* GetZone() const { return m_zone; }
    void SetZone(CZone* zone) { m_zone = zone; }
    int32_t GetVertexCount() const { return static_cast<int32_t>(m_vertices.size()); }
    int32_t GetCellCount() const { return static_cast<int32_t>(m_cells.size()); }
    const vantor::core::vector3df& GetVertex(int index) const { return m_vertices[static_cast<size_t>(index)]; }
    const Cell& GetCell(int cell) const { return m_cells[static_cast<size_t>(cell)]; }
    bool IsCell(int cell) const { return cell >= 0 && cell < GetCellCount(); }
    uint8_t GetKeptByte() const { return m_keptByte; }
    int32_t GetPortalLinkCount() const { return static_cast<int32_t>(m_portalLinks.GetCount()); }
    const PortalLink& GetPortalLink(int32_t index) const { return m_portalLinks[static_cast<uint32_t>(index)]; }
    // Cell links in the order added, then (after BuildLinkTables) sorted by from cell.
    const std::vector<CellLink>& GetCellLinks() const { return m_cellLinks; }
    const std::vector<SectionLink>& GetSectionLinks() const { return m_sectionLinks; }
    const CObjSpaceDivTree& GetTree() const { return m_tree; }

private:
    // Checks and reads the parts of a record; false with the reason set.
    bool ReadBody(CDataStream& stream, const char*& reason);
    bool IsInsideFootprint(const vantor::core::vector3df& p, int cell) const;
    // The edge's directed end points A -> B (vertex (e + 1) mod 3 to (e + 2) mod 3).
    void GetDirectedEdge(int cell, int edge, vantor::core::vector3df& a, vantor::core::vector3df& b) const;
    template <class F> void ForEachBoundaryEdge(int32_t first, int32_t last, F&& visit) const;
    int16_t FindNearest(const vantor::core::vector3df& p, vantor::core::vector3df& outPoint, uint8_t& outInside,
                        std::optional<int32_t> sectionMask) const;
    int32_t FindSectionLinkMask(int section) const;

    int32_t m_id = -1;
    CZone* m_zone = nullptr;
    uint8_t m_keptByte = 0;
    std::vector<vantor::core::vector3df> m_vertices;
    std::vector<Cell> m_cells;
    // Owned, sorted by cell * 4 + edge as stored
    CStaticMap<int32_t, PortalLink> m_portalLinks;
    std::vector<CellLink> m_cellLinks;
    // A view of m_cellLinks once the tables are built
    CStaticMultiMap<int16_t, CellLink> m_cellLinkMap;
    // cellLinkPos[id]: the sorted position of the link with that id
    std::vector<int32_t> m_cellLinkPos;
    std::vector<SectionLink> m_sectionLinks;
    // A view of m_sectionLinks
    CStaticSet<SectionPair, SectionLink> m_sectionLinkSet;
    bool m_linkTablesBuilt = false;
    CObjSpaceDivTree m_tree;
};
