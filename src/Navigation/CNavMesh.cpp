/*
 * Loads a triangle navigation mesh from a data record, joins it to other meshes through portal
 * links and answers geometric and topological queries on it. Loading checks counts and indices
 * first, so later code indexes cells and vertices directly. In the spatial queries the tree hands
 * ranges of cell indices to small visitor structs, which keep the best candidate so far. Cell
 * links lie in m_cellLinks, which BuildLinkTables sorts by source cell and indexes by id and by
 * section pair. The link lookups rely on those tables, so ResolvePortalLinks has to run after
 * loading before added links can be found.
 */
#include "Navigation/CNavMesh.h"

#include "Data/CDataStream.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Level/CZonePortal.h"
#include "Navigation/CNavMeshQuery.h"
#include "Navigation/CTemplateNavMesh.h"

#include "bkf/DebugOutput.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

using vantor::core::aabbox3df;
using vantor::core::vector3df;

namespace {

constexpr float kNavMeshFarAway = std::numeric_limits<float>::max();

// Bytes of the record's lists, one element each.
constexpr int kVertexBytes = 12;
// Three vertex and three neighbour indices of two bytes each, then one byte each for section and
// flags.
constexpr int kCellBytes = 14;
constexpr int kPortalLinkBytes = 19;
// The fixed fields that follow each count up to the end of the record: after the vertex count the kept
// byte, the cell count, the link count, the bounds, the item count, the root and the node count (35); after
// the cell count all but the first two (32); after the link count the last four (30).
constexpr int kBytesAfterVertices = 35;
constexpr int kBytesAfterCells = 32;
constexpr int kBytesAfterPortalLinks = 30;

// Whether count elements and the fixed fields after them fit in what is left of the record's data.
bool NavMeshCountFits(const CDataStream& stream, int count, int elementBytes, int fixedAfter) {
    // A position already past the end counts as nothing left instead of a negative amount.
    const int64_t left = std::max(stream.GetDataEnd() - stream.GetPosition(), 0);
    // 100 vertices need 100 * 12 + 35 = 1235 bytes. The test comes before the lists are allocated,
    // so a damaged count cannot ask for more elements than the record has bytes for.
    return static_cast<int64_t>(count) * elementBytes + fixedAfter <= left;
}

// The shift is done unsigned so that section 31 may use the top bit. Its mask is negative as an
// int32_t, so results have to be compared with 0 for inequality, not for being greater.
int32_t SectionBit(int section) {
    return static_cast<int32_t>(1u << static_cast<unsigned>(section));
}

// The 2-D cross product (b - a) x (p - a): positive when p lies left of a -> b.
float CrossXY(const vector3df& a, const vector3df& b, const vector3df& p) {
    // With a (0,0), b (2,0) and p (1,1) this is 2 * 1 - 0 * 1 = 2, so p is on the left; p (1,-1)
    // gives -2.
    return (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
}

// The point of the segment a-b nearest to p; b for a segment of no length.
vector3df NearestOnSegment(const vector3df& a, const vector3df& b, const vector3df& p) {
    vector3df direction = b - a;
    const float length = direction.getLength();
    if (length == 0.0f) {
        return b;
    }
    direction *= 1.0f / length;
    // The distance along the segment at which p projects, in world units because direction has
    // length 1. For a (0,0,0), b (10,0,0) and p (3,4,0) it is 3 and the answer is (3,0,0); for p
    // (-2,4,0) it is -2 and the answer is a.
    const float s = (p - a).dotProduct(direction);
    if (s < 0.0f) {
        return a;
    }
    if (s > length) {
        return b;
    }
    return a + direction * s;
}

} // namespace

// --- Loading ---------------------------------------------------------------------------------------------

CNavMesh::~CNavMesh() {
    CNavMeshQuery::ForgetMesh(this);
}

// Empties the mesh but leaves m_zone alone, so a mesh can be loaded again within its zone. Links
// added with AddCellLink go as well, and the next one starts again at id 0.
void CNavMesh::Clear() {
    CNavMeshQuery::ForgetMesh(this);
    m_id = -1;
    m_keptByte = 0;
    m_vertices.clear();
    m_cells.clear();
    m_portalLinks.Reset();
    m_cellLinks.clear();
    m_cellLinkMap.Reset();
    m_cellLinkPos.clear();
    m_sectionLinks.clear();
    m_sectionLinkSet.Reset();
    m_linkTablesBuilt = false;
    m_tree.Clear();
}

// Either the whole record is accepted or the mesh ends up empty: a refusal part way through leaves
// lists half filled, which the second Clear drops. The message is printed before that Clear, since
// Clear sets m_id back to -1.
bool CNavMesh::Load(CDataStream& stream) {
    Clear();
    const char* reason = nullptr;
    if (ReadBody(stream, reason)) {
        return true;
    }
    bkf::Printf("[navigation] mesh %d refused: %s", m_id, reason);
    Clear();
    return false;
}

// Reads the fields in the order of the record, each count checked against the remaining bytes
// before its list is sized. On false the members hold whatever was read so far, and Load has to
// clean up.
bool CNavMesh::ReadBody(CDataStream& stream, const char*& reason) {
    CTemplateNavMesh header;
    header.Load(stream);
    m_id = header.base.id;

    const int16_t vertexCount = stream.ReadShort();
    if (vertexCount < 0 || !NavMeshCountFits(stream, vertexCount, kVertexBytes, kBytesAfterVertices)) {
        reason = "the vertex count does not fit the record";
        return false;
    }
    m_vertices.resize(static_cast<size_t>(vertexCount));
    for (vector3df& vertex : m_vertices) {
        stream.ReadFields(vertex.X, vertex.Y, vertex.Z);
    }
    m_keptByte = static_cast<uint8_t>(stream.ReadByte());

    const int16_t cellCount = stream.ReadShort();
    if (cellCount < 0 || !NavMeshCountFits(stream, cellCount, kCellBytes, kBytesAfterCells)) {
        reason = "the cell count does not fit the record";
        return false;
    }
    m_cells.resize(static_cast<size_t>(cellCount));
    for (Cell& cell : m_cells) {
        stream.ReadFields(cell.vertex[0], cell.vertex[1], cell.vertex[2], cell.neighbour[0], cell.neighbour[1],
                          cell.neighbour[2], cell.section, cell.flags);
        for (int i = 0; i < 3; ++i) {
            // The queries use these indices without looking at them again, so one bad index
            // refuses the whole mesh.
            if (cell.vertex[i] >= vertexCount) {
                reason = "a cell's vertex is past the vertices";
                return false;
            }
            // -1 is the one negative value allowed; it marks a boundary edge.
            if (cell.neighbour[i] < -1 || cell.neighbour[i] >= cellCount) {
                reason = "a cell's neighbour is past the cells";
                return false;
            }
        }
        // Sections are used as bit positions in 32-bit masks, so 31 is the highest that SectionBit
        // can shift by.
        if (cell.section >= kSectionCount) {
            reason = "a cell's section is above 31";
            return false;
        }
    }

    const uint16_t linkCount = stream.ReadUShort();
    if (!NavMeshCountFits(stream, linkCount, kPortalLinkBytes, kBytesAfterPortalLinks)) {
        reason = "the portal link count does not fit the record";
        return false;
    }
    if (linkCount > 0) {
        auto* links = new PortalLink[linkCount];
        // The array is handed over before it is filled, so the refusals in the loop need no delete
        // of their own; links still serves to write the elements.
        m_portalLinks.Adopt(links, linkCount);
        for (uint16_t i = 0; i < linkCount; ++i) {
            PortalLink& link = links[i];
            stream.ReadFields(link.cell, link.edge, link.point.X, link.point.Y, link.point.Z, link.portalId);
            // Cell and edge packed into one number that sorts by cell first and edge second: cell
            // 5, edge 2 gives 22 and cell 6, edge 0 gives 24. FindPortalLink builds the same
            // number to search with, so the two formulas must stay equal.
            link.key = link.edge + link.cell * 4;
            if (link.cell < 0 || link.cell >= cellCount) {
                reason = "a portal link's cell is past the cells";
                return false;
            }
            if (link.edge > 2) {
                reason = "a portal link's edge is not 0, 1 or 2";
                return false;
            }
            // The links are found by binary search and never sorted here.
            if (i > 0 && link.key < links[i - 1].key) {
                reason = "the portal links are not sorted by cell and edge";
                return false;
            }
        }
    }

    if (stream.HasOverrun()) {
        reason = "the record is cut short";
        return false;
    }
    if (!m_tree.Read(stream, reason)) {
        return false;
    }
    // The tree's leaves name ranges of cell indices that the visitors use directly on m_cells, so
    // both have to speak of the same number of cells.
    if (m_tree.GetItemCount() != cellCount) {
        reason = "the tree's item count is not the cell count";
        return false;
    }
    return true;
}

// --- Links -----------------------------------------------------------------------------------------------

int32_t CNavMesh::AddCellLink(const vector3df& from, const vector3df& to, float cost, uint8_t type, const void* data,
                              int length) {
    // The type becomes a bit in a section link's type mask, hence the same limit of 32 as for
    // sections.
    assert(type < kSectionCount && "cell link types are 0 to 31");
    if (type >= kSectionCount) {
        return -1;
    }
    CellLink added;
    uint8_t inside = 0;
    // Both ends are moved onto the mesh: the link stores the points found on the nearest cells,
    // not the ones passed in. An empty mesh has no such cell and the link is refused with -1.
    added.fromCell = FindNearestCell(from, added.link.fromPoint, inside);
    added.link.toCell = FindNearestCell(to, added.link.toPoint, inside);
    if (added.fromCell < 0 || added.link.toCell < 0) {
        return -1;
    }
    added.link.cost = cost;
    // Ids are given out in order of adding and stay with the link when BuildLinkTables sorts the
    // vector, so an id is not a position; m_cellLinkPos translates between them.
    added.link.id = static_cast<int32_t>(m_cellLinks.size());
    added.link.type = type;
    added.link.enabled = 1;
    // Data longer than the link's buffer is cut off without notice, and a negative length copies
    // nothing.
    const int kept = std::clamp(length, 0, kLinkDataSize);
    if (data != nullptr && kept > 0) {
        std::memcpy(added.link.data, data, static_cast<size_t>(kept));
    }
    m_cellLinks.push_back(added);
    m_cells[static_cast<size_t>(added.fromCell)].flags |= kFlagCellLinks;
    // The map views the vector's storage, which may just have moved.
    if (m_linkTablesBuilt) {
        BuildLinkTables();
    }
    // Taken from the local copy, because the rebuild may have sorted the new link away from the
    // end of the vector.
    return added.link.id;
}

// Finds for each portal link the mesh beyond its portal and the matching link there. It writes
// only this mesh's links, so the other mesh needs its own call, and it reads the other mesh's link
// list, so that mesh has to be loaded by then. Calling it again starts each link afresh.
void CNavMesh::ResolvePortalLinks() {
    const CZoneManager* zones = CZoneManager::Get();
    for (int32_t i = GetPortalLinkCount() - 1; i >= 0; --i) {
        PortalLink& link = m_portalLinks[static_cast<uint32_t>(i)];
        link.portal = zones != nullptr ? zones->FindPortal(link.portalId) : nullptr;
        link.otherMesh = nullptr;
        link.otherIndex = -1;
        if (link.portal == nullptr) {
            continue;
        }
        // The far side is whichever of the portal's two zones is not this mesh's own.
        CZone* other = link.portal->GetZoneA() == m_zone ? link.portal->GetZoneB() : link.portal->GetZoneA();
        link.otherMesh = other != nullptr ? other->GetNavMesh() : nullptr;
        if (link.otherMesh == nullptr) {
            continue;
        }
        // The other mesh's link of the same portal nearest to this one; among equals the highest index.
        float best = kNavMeshFarAway;
        for (int32_t j = link.otherMesh->GetPortalLinkCount() - 1; j >= 0; --j) {
            const PortalLink& candidate = link.otherMesh->GetPortalLink(j);
            if (candidate.portalId != link.portalId) {
                continue;
            }
            const float distance = candidate.point.getDistanceFromSQ(link.point);
            // The second condition takes the first candidate whatever its distance, so otherIndex
            // stays -1 only when the other mesh has no link of this portal.
            if (distance < best || link.otherIndex < 0) {
                best = distance;
                link.otherIndex = j;
            }
        }
    }
    BuildLinkTables();
}

// Rebuilds everything derived from m_cellLinks: the sorted view by source cell, the merged section
// pairs and the positions by id. It has to run after any change to the vector, because the views
// point into its storage.
void CNavMesh::BuildLinkTables() {
    m_linkTablesBuilt = true;
    if (m_cellLinks.empty()) {
        m_cellLinkMap.Reset();
        m_cellLinkPos.clear();
        m_sectionLinks.clear();
        m_sectionLinkSet.Reset();
        return;
    }
    const auto count = static_cast<int32_t>(m_cellLinks.size());
    m_cellLinkMap.Borrow(m_cellLinks.data(), static_cast<uint32_t>(count));
    // Sorts the elements of m_cellLinks in place, bringing links of one source cell next to each
    // other. The positions by id are therefore worked out only at the end.
    m_cellLinkMap.Sort();

    m_sectionLinks.clear();
    m_sectionLinks.reserve(m_cellLinks.size() * 2);
    // Each link gives one entry for its ordered pair of sections, so a link from section 3 to 5
    // says nothing about going from 5 to 3.
    for (int32_t position = count - 1; position >= 0; --position) {
        const CellLink& link = m_cellLinks[static_cast<size_t>(position)];
        m_sectionLinks.push_back({{m_cells[static_cast<size_t>(link.fromCell)].section,
                                   m_cells[static_cast<size_t>(link.link.toCell)].section},
                                  SectionBit(link.link.type)});
    }
    m_sectionLinkSet.Borrow(m_sectionLinks.data(), static_cast<uint32_t>(m_sectionLinks.size()));
    m_sectionLinkSet.Sort();
    // One entry per pair, its mask the types of all its links.
    size_t kept = 0;
    // Sorting has put equal pairs side by side, so one pass merges them in place. Two links from
    // section 3 to 5 of types 0 and 2 have masks 1 and 4 and become one entry with mask 5. The
    // list is not empty here, so entry 0 is a valid start.
    for (size_t i = 1; i < m_sectionLinks.size(); ++i) {
        if (m_sectionLinks[i].sections == m_sectionLinks[kept].sections) {
            m_sectionLinks[kept].typeMask |= m_sectionLinks[i].typeMask;
        } else {
            m_sectionLinks[++kept] = m_sectionLinks[i];
        }
    }
    m_sectionLinks.resize(kept + 1);
    // Borrowed again because the view still has the count from before the merge.
    m_sectionLinkSet.Borrow(m_sectionLinks.data(), static_cast<uint32_t>(m_sectionLinks.size()));

    m_cellLinkPos.assign(m_cellLinks.size(), -1);
    for (int32_t position = 0; position < count; ++position) {
        const int32_t id = m_cellLinks[static_cast<size_t>(position)].link.id;
        if (id >= 0 && id < count) {
            m_cellLinkPos[static_cast<size_t>(id)] = position;
        }
    }
}

// --- Point queries ---------------------------------------------------------------------------------------

void CNavMesh::GetDirectedEdge(int cell, int edge, vector3df& a, vector3df& b) const {
    // Edge i lies opposite vertex i: edge 0 runs from vertex 1 to 2, edge 1 from 2 to 0 and edge 2
    // from 0 to 1. The cell is on the left only if its vertices go counter-clockwise seen from
    // above, which the inside tests depend on. Cell and edge are not checked here.
    const Cell& at = m_cells[static_cast<size_t>(cell)];
    a = m_vertices[at.vertex[(edge + 1) % 3]];
    b = m_vertices[at.vertex[(edge + 2) % 3]];
}

bool CNavMesh::IsInsideFootprint(const vector3df& p, int cell) const {
    for (int edge = 0; edge < 3; ++edge) {
        vector3df a;
        vector3df b;
        GetDirectedEdge(cell, edge, a, b);
        // Written as a negated comparison so that a point exactly on an edge, or a NaN, counts as
        // outside. A cell with no area in x and y contains no point.
        if (!(CrossXY(a, b, p) > 0.0f)) {
            return false;
        }
    }
    return true;
}

// The boundary edges (no neighbour) of cells last to first, each cell's in the order 2, 1, 0, as directed
// edges a -> b with the cell on their left.
template <class F> void CNavMesh::ForEachBoundaryEdge(int32_t first, int32_t last, F&& visit) const {
    for (int32_t cell = last; cell >= first; --cell) {
        for (int edge = 2; edge >= 0; --edge) {
            if (m_cells[static_cast<size_t>(cell)].neighbour[edge] >= 0) {
                continue;
            }
            vector3df a;
            vector3df b;
            GetDirectedEdge(cell, edge, a, b);
            visit(cell, edge, a, b);
        }
    }
}

// Returns true with the point moved vertically onto the cell's plane when p is strictly within the
// footprint, otherwise false with a point on an edge. Edges are tried as 0, 1, 2 and the first one
// that p is not left of decides the result. For an invalid cell, out is not touched.
bool CNavMesh::ProjectOnCell(const vector3df& p, int cell, vector3df& out) const {
    if (!IsCell(cell)) {
        return false;
    }
    for (int edge = 0; edge < 3; ++edge) {
        vector3df a;
        vector3df b;
        GetDirectedEdge(cell, edge, a, b);
        if (!(CrossXY(a, b, p) > 0.0f)) {
            out = NearestOnSegment(a, b, p);
            return false;
        }
    }
    const Cell& at = m_cells[static_cast<size_t>(cell)];
    const vector3df& p0 = m_vertices[at.vertex[0]];
    vector3df normal = (m_vertices[at.vertex[1]] - p0).crossProduct(m_vertices[at.vertex[2]] - p0);
    if (normal.getLength() != 0.0f) {
        normal.normalize();
    }
    // A plane standing upright has no single height at p, so out keeps what the caller put in it;
    // FindNearest and FindCellUnder set it to p beforehand.
    if (normal.Z == 0.0f) {
        return true;
    }
    // Removes the height of p above the plane: for a level cell at height 2 and p at height 5 the
    // dot product is 3, normal.Z is 1 and the result is 5 - 3 = 2.
    out = vector3df(p.X, p.Y, p.Z - normal.dotProduct(p - p0) / normal.Z);
    return true;
}

// Without a section mask all cells are candidates; with one, only cells whose section bit is in
// it. When nothing qualifies the answer is -1 and both outputs keep their old values.
int16_t CNavMesh::FindNearest(const vector3df& p, vector3df& outPoint, uint8_t& outInside,
                              std::optional<int32_t> sectionMask) const {
    if (m_cells.empty()) {
        return -1;
    }
    // Candidates from the last to the first; only a strictly nearer one replaces the choice.
    struct SNearest {
        SNearest(const CNavMesh& owner, const vector3df& point, std::optional<int32_t> mask)
            : mesh(owner), p(point), sectionMask(mask) {}

        const CNavMesh& mesh;
        const vector3df& p;
        std::optional<int32_t> sectionMask;
        float best = kNavMeshFarAway;
        int16_t cell = -1;
        vector3df point;
        bool inside = false;

        void operator()(int32_t first, int32_t last) {
            for (int32_t i = last; i >= first; --i) {
                if (sectionMask && (SectionBit(mesh.m_cells[static_cast<size_t>(i)].section) & *sectionMask) == 0) {
                    continue;
                }
                vector3df projected = p;
                const bool in = mesh.ProjectOnCell(p, i, projected);
                const float distance = projected.getDistanceFromSQ(p);
                if (distance < best) {
                    best = distance;
                    // Fits, because loading reads the cell count as a non-negative int16_t.
                    cell = static_cast<int16_t>(i);
                    point = projected;
                    inside = in;
                }
            }
        }
    } nearest(*this, p, sectionMask);
    // The nearest leaf first, then every leaf within the distance found.
    CObjSpaceDivTree::SRange leaf;
    if (m_tree.FindNearestLeaf(p, sectionMask, leaf)) {
        nearest(leaf.first, leaf.last);
    }
    // The first leaf only gives an upper bound, as a nearer cell may lie in another leaf. At
    // distance 0 nothing can be strictly nearer and the search ends. If no candidate was found
    // yet, best is still the largest float and its root, about 1.8e19, makes a box that spans any
    // ordinary mesh.
    if (nearest.best > 0.0f) {
        const float reach = std::sqrt(nearest.best);
        const aabbox3df box(p - vector3df(reach), p + vector3df(reach));
        m_tree.VisitBox(box, sectionMask, true, nearest);
    }
    if (nearest.cell >= 0) {
        outPoint = nearest.point;
        outInside = nearest.inside ? 1 : 0;
    }
    return nearest.cell;
}

int16_t CNavMesh::FindNearestCell(const vector3df& p, vector3df& outPoint, uint8_t& outInside) const {
    return FindNearest(p, outPoint, outInside, std::nullopt);
}

// Limits the search to the section of fromCell and the sections its links lead to directly.
int16_t CNavMesh::FindNearestLinkedCell(const vector3df& p, vector3df& outPoint, int fromCell,
                                        uint8_t& outInside) const {
    if (!IsCell(fromCell)) {
        return -1;
    }
    return FindNearest(p, outPoint, outInside, FindSectionLinkMask(m_cells[static_cast<size_t>(fromCell)].section));
}

int32_t CNavMesh::FindSectionLinkMask(int section) const {
    // The start section is always in the mask. Links from section 2 to 4 and 7 give 4 + 16 + 128 =
    // 148. Only direct links count, and their types play no part.
    int32_t mask = SectionBit(section);
    const auto from = static_cast<unsigned char>(section);
    // Pairs are sorted by source section first, so {from, 0} finds the start of this section's run
    // and the loop stops at the first other source.
    for (auto i = static_cast<uint32_t>(m_sectionLinkSet.FindFirstNotLess({from, 0})); i < m_sectionLinkSet.GetCount();
         ++i) {
        if (m_sectionLinkSet[i].sections.first != from) {
            break;
        }
        mask |= SectionBit(m_sectionLinkSet[i].sections.second);
    }
    return mask;
}

// Height takes no part in the choice: where cells lie above one another, the first one met is
// returned, whatever its distance from p. outPoint is p brought to that cell's height, and keeps
// its old value when the answer is -1.
int16_t CNavMesh::FindCellUnder(const vector3df& p, vector3df& outPoint) const {
    if (m_cells.empty()) {
        return -1;
    }
    // The first candidate, from the last to the first, whose footprint holds p.
    struct SUnder {
        SUnder(const CNavMesh& owner, const vector3df& point) : mesh(owner), p(point) {}

        const CNavMesh& mesh;
        const vector3df& p;
        int16_t cell = -1;

        void operator()(int32_t first, int32_t last) {
            for (int32_t i = last; i >= first && cell < 0; --i) {
                if (mesh.IsInsideFootprint(p, i)) {
                    cell = static_cast<int16_t>(i);
                }
            }
        }
    } under(*this, p);
    CObjSpaceDivTree::SRange leaf;
    if (m_tree.FindNearestLeaf(p, std::nullopt, leaf)) {
        under(leaf.first, leaf.last);
    }
    if (under.cell < 0) {
        // A cell whose footprint holds p lies within its leaf's planes in x and y: the leaves that admit p's x
        // and y at any height are the only ones to look in.
        const aabbox3df column(vector3df(p.X, p.Y, -kNavMeshFarAway), vector3df(p.X, p.Y, kNavMeshFarAway));
        m_tree.VisitBox(column, std::nullopt, true, under);
    }
    if (under.cell >= 0) {
        outPoint = p;
        ProjectOnCell(p, under.cell, outPoint);
    }
    return under.cell;
}

// Finds the first place where the segment enters the mesh across a boundary edge, and returns it
// as a fraction of the segment's length. Without one the result is 1 with cell -1 and edge 3. An
// entry at the very end also returns 1, so callers have to look at outCell to tell the two apart.
float CNavMesh::Raycast(const vector3df& from, const vector3df& to, float heightTolerance, int16_t& outCell,
                        uint8_t& outEdge) const {
    outCell = -1;
    outEdge = 3;
    struct SEntry {
        SEntry(const CNavMesh& owner, const vector3df& start, const vector3df& end, float heightTolerance)
            : mesh(owner), from(start), delta(end - start), tolerance(heightTolerance) {}

        const CNavMesh& mesh;
        const vector3df& from;
        vector3df delta;
        float tolerance;
        float best = 1.0f;
        int16_t cell = -1;
        uint8_t edge = 3;

        void operator()(int32_t first, int32_t last) {
            mesh.ForEachBoundaryEdge(first, last, [this](int32_t i, int e, const vector3df& a, const vector3df& b) {
                const vector3df edgeVector = b - a;
                // Positive: the segment crosses from outside into the cell, which lies left of a -> b.
                const float denominator = edgeVector.X * delta.Y - edgeVector.Y * delta.X;
                // Drops edges that the segment leaves through, runs parallel to, or that have no
                // length, which also keeps the divisions below away from zero.
                if (!(denominator > 0.0f)) {
                    return;
                }
                // t is the place on the segment and u the place on the edge. From (0,0) to (10,0)
                // against an edge (4,1) -> (4,-1) the denominator is 20, t is 8 / 20 = 0.4 and u
                // is 10 / 20 = 0.5.
                const float t = (edgeVector.X * (a.Y - from.Y) - (a.X - from.X) * edgeVector.Y) / denominator;
                const float u = (delta.Y * (from.X - a.X) - delta.X * (from.Y - a.Y)) / denominator;
                // A segment that starts exactly on the edge (t of 0) does not count as entering.
                // Heights are compared at the crossing itself, so edges of a floor far above or
                // below are passed over.
                if (!(t > 0.0f && t <= 1.0f) || !(u >= 0.0f && u <= 1.0f) ||
                    std::fabs(a.Z + u * edgeVector.Z - (from.Z + t * delta.Z)) > tolerance) {
                    return;
                }
                // A crossing at the segment's very end counts; after that only a strictly earlier one.
                if (t < best || (cell < 0 && t <= best)) {
                    best = t;
                    cell = static_cast<int16_t>(i);
                    edge = static_cast<uint8_t>(e);
                }
            });
        }
    } entry(*this, from, to, heightTolerance);
    m_tree.VisitSegment(from, to, heightTolerance, true, entry);
    outCell = entry.cell;
    outEdge = entry.edge;
    return entry.best;
}

// Looks for the nearest point on a boundary edge that is strictly closer than radius. Both outputs
// are zeroed first, so they are zero vectors when the result is false.
bool CNavMesh::FindNearestBoundary(const vector3df& p, float radius, vector3df& outPoint,
                                   vector3df& outDirection) const {
    outPoint = vector3df();
    outDirection = vector3df();
    if (!(radius > 0.0f)) {
        return false;
    }
    struct SBoundary {
        SBoundary(const CNavMesh& owner, const vector3df& point, float reachSq)
            : mesh(owner), p(point), best(reachSq) {}

        const CNavMesh& mesh;
        const vector3df& p;
        float best;
        bool found = false;
        vector3df point;
        vector3df direction;

        void operator()(int32_t first, int32_t last) {
            mesh.ForEachBoundaryEdge(first, last, [this](int32_t, int, const vector3df& a, const vector3df& b) {
                const vector3df edge = b - a;
                const float lengthSq = edge.getLengthSQ();
                // An edge of no length is treated as its point a, by way of a u below 0.
                const float u = lengthSq > 0.0f ? (p - a).dotProduct(edge) / lengthSq : -1.0f;
                vector3df candidate;
                vector3df away;
                if (u < 0.0f) {
                    candidate = a;
                    away = p - a;
                } else if (u > 1.0f) {
                    candidate = b;
                    away = p - b;
                } else {
                    candidate = a + edge * u;
                    // Between the ends the direction is the edge turned a quarter to the left,
                    // into the cell, whichever side p is on. It is not normalized: an edge (0,0)
                    // -> (4,0) gives (0,4,0).
                    away = vector3df(-edge.Y, edge.X, 0.0f);
                }
                const float distance = candidate.getDistanceFromSQ(p);
                if (distance < best) {
                    best = distance;
                    found = true;
                    point = candidate;
                    direction = away;
                }
            });
        }
    } boundary(*this, p, radius * radius);
    const aabbox3df box(p - vector3df(radius), p + vector3df(radius));
    m_tree.VisitBox(box, std::nullopt, true, boundary);
    if (boundary.found) {
        outPoint = boundary.point;
        outDirection = boundary.direction;
    }
    return boundary.found;
}

void CNavMesh::QueryCellsInBox(const aabbox3df& box, std::vector<uint16_t>& out) const {
    out.clear();
    m_tree.CollectBox(box, out);
}

// --- Topology and links ----------------------------------------------------------------------------------

int16_t CNavMesh::GetNeighbour(int cell, int edge) const {
    if (!IsCell(cell) || edge < 0 || edge > 2) {
        return -1;
    }
    return m_cells[static_cast<size_t>(cell)].neighbour[edge];
}

uint8_t CNavMesh::GetEdgeToNeighbour(int cell, int neighbour) const {
    // A negative neighbour is turned away first, since -1 would otherwise match any boundary edge.
    if (!IsCell(cell) || neighbour < 0) {
        return 255;
    }
    for (uint8_t edge = 0; edge < 3; ++edge) {
        if (m_cells[static_cast<size_t>(cell)].neighbour[edge] == neighbour) {
            return edge;
        }
    }
    return 255;
}

bool CNavMesh::AreMutualNeighbours(int cellA, int edgeA, int cellB, int edgeB) const {
    // The sign checks matter when both cells are -1: GetNeighbour answers -1 for each and the
    // comparisons would agree.
    return cellA >= 0 && cellB >= 0 && GetNeighbour(cellA, edgeA) == cellB && GetNeighbour(cellB, edgeB) == cellA;
}

uint32_t CNavMesh::GetEdgeKey(int cell, int edge) const {
    if (!IsCell(cell) || edge < 0 || edge > 2) {
        return 0;
    }
    const Cell& at = m_cells[static_cast<size_t>(cell)];
    const uint32_t a = at.vertex[(edge + 1) % 3];
    const uint32_t b = at.vertex[(edge + 2) % 3];
    // The smaller index goes in the upper half, so both cells sharing an edge get the same key:
    // vertices 7 and 3 give 3 * 65536 + 7 = 196615 in either order. An edge between two different
    // vertices never gives 0, the answer for bad arguments.
    return std::min(a, b) << 16 | std::max(a, b);
}

bool CNavMesh::GetEdgeVertices(int cell, int edge, vector3df out[2]) const {
    if (!IsCell(cell) || edge < 0 || edge > 2) {
        return false;
    }
    GetDirectedEdge(cell, edge, out[0], out[1]);
    return true;
}

bool CNavMesh::GetCellVertices(int cell, vector3df out[3]) const {
    if (!IsCell(cell)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        out[i] = m_vertices[m_cells[static_cast<size_t>(cell)].vertex[i]];
    }
    return true;
}

// Cells of one section are linked whatever the mask. Otherwise a link from cellA's section to
// cellB's is needed, in that direction, of at least one type in typeMask.
bool CNavMesh::AreSectionsLinked(int cellA, int cellB, int32_t typeMask) const {
    if (!IsCell(cellA) || !IsCell(cellB)) {
        return false;
    }
    const SectionPair sections(m_cells[static_cast<size_t>(cellA)].section,
                               m_cells[static_cast<size_t>(cellB)].section);
    if (sections.first == sections.second) {
        return true;
    }
    const SectionLink* entry = m_sectionLinkSet.Find(sections);
    return entry != nullptr && (entry->typeMask & typeMask) != 0;
}

const CNavMesh::PortalLink* CNavMesh::FindPortalLink(int cell, int edge) const {
    // Bits 0 to 2 of a cell's flags say which edges have a portal link, which spares most edges
    // the binary search.
    if (!IsCell(cell) || edge < 0 || edge > 2 || (m_cells[static_cast<size_t>(cell)].flags & (1 << edge)) == 0) {
        return nullptr;
    }
    return m_portalLinks.Find(cell * 4 + edge);
}

// Steps backwards through the links of one source cell. Start with FindLastCellLink and repeat
// with each id returned until -1; disabled links are returned too.
int32_t CNavMesh::GetPrevCellLink(int32_t id) const {
    if (id < 0 || static_cast<size_t>(id) >= m_cellLinkPos.size()) {
        return -1;
    }
    const int32_t position = m_cellLinkPos[static_cast<size_t>(id)];
    if (position > 0 && m_cellLinks[static_cast<size_t>(position) - 1].fromCell ==
                            m_cellLinks[static_cast<size_t>(position)].fromCell) {
        return m_cellLinks[static_cast<size_t>(position) - 1].link.id;
    }
    return -1;
}

int32_t CNavMesh::FindLastCellLink(int cell) const {
    if (!IsCell(cell)) {
        return -1;
    }
    // Lands on the last link of the cell's run, or on one of a lower cell when the cell has none,
    // which the next check sorts out.
    const int32_t position = m_cellLinkMap.FindLastNotGreater(static_cast<int16_t>(cell));
    if (position >= 0 && m_cellLinkMap[static_cast<uint32_t>(position)].fromCell == cell) {
        return m_cellLinkMap[static_cast<uint32_t>(position)].link.id;
    }
    return -1;
}

// The pointer holds only until the next AddCellLink, which may move the vector's storage or sort
// its elements. Ids are known here only once the tables are built.
const CNavMesh::CellLink* CNavMesh::GetCellLink(int32_t id) const {
    if (id < 0 || static_cast<size_t>(id) >= m_cellLinkPos.size() || m_cellLinkPos[static_cast<size_t>(id)] < 0) {
        return nullptr;
    }
    return &m_cellLinks[static_cast<size_t>(m_cellLinkPos[static_cast<size_t>(id)])];
}
