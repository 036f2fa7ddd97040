#pragma once

#include "Navigation/CPool.h"

#include "vantor/core/triangle3d.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

class CZone;

// The working state of one search over a navigation mesh. The program's searches take these from one
// shared pool; so far the state is what the cover component's rebuild keeps while it runs.
class CNavMeshQuery {
public:
    int32_t lastCell = -1;
    // The end point of the path searched.
    vantor::core::vector3df endPoint;

    // The path's corners in order, the last being the end point. Without a path search the path to a
    // destination is the straight line to it.
    void SetStraightPath(const vantor::core::vector3df& destination) {
        m_corners.assign(1, destination);
        m_nextCorner = 0;
        endPoint = destination;
    }
    // The next corner of the path, which is then passed; false once every corner is.
    bool GetNextCorner(vantor::core::vector3df& corner) {
        if (m_nextCorner >= m_corners.size()) {
            return false;
        }
        corner = m_corners[m_nextCorner++];
        return true;
    }

private:
    std::vector<vantor::core::vector3df> m_corners;
    size_t m_nextCorner = 0;
};

// The program-wide pool of navigation-mesh queries.
CPool<CNavMeshQuery>& GetNavMeshQueryPool();

// The walkable surface of a zone as cells. So far the cells are triangles, the mesh answers which cell is
// nearest to a point and keeps the links its zone adds between points of it (chains of navigation points,
// path points); paths, the record reader and the voxel grid come with the navigation.
class CNavMesh {
public:
    // An off-mesh link from one point of the mesh to another, with its cost, its kind (0 a chain of navigation
    // points, 1 a path point and its next one) and up to four bytes of data (the id that made it).
    struct SCellLink {
        vantor::core::vector3df from;
        vantor::core::vector3df to;
        float cost = 0.0f;
        int32_t kind = 0;
        uint8_t data[4] = {};
        int32_t dataLength = 0;
    };

    void AddCell(const vantor::core::triangle3df& cell) { m_cells.push_back(cell); }
    size_t GetCellCount() const { return m_cells.size(); }
    const vantor::core::triangle3df& GetCell(size_t index) const { return m_cells[index]; }

    // The zone the mesh belongs to (not owned).
    CZone* GetZone() const { return m_zone; }
    void SetZone(CZone* zone) { m_zone = zone; }

    // Adds a link; data beyond four bytes is not kept.
    void AddCellLink(const vantor::core::vector3df& from, const vantor::core::vector3df& to, float cost, int32_t kind,
                     const void* data, int32_t dataLength);
    const std::vector<SCellLink>& GetCellLinks() const { return m_cellLinks; }
    // Resolves the links through the level's portals and makes the mesh ready for queries; it does not
    // change afterwards.
    void ResolvePortalLinks() { m_linksResolved = true; }
    bool AreLinksResolved() const { return m_linksResolved; }

    // The index of the cell nearest to the point, with the point projected onto it (its nearest point on
    // the cell); -1 for a mesh without cells. onCell tells whether the point lies over or under the cell.
    int32_t FindNearestCell(const vantor::core::vector3df& point, vantor::core::vector3df& projected,
                            bool& onCell) const;

    // Whether the two cells are joined through cells that share a corner.
    bool AreCellsConnected(int32_t from, int32_t to) const;
    // The ground height under (x, y) between top and bottom: the highest cell whose plan contains the
    // point and whose surface there lies in that range; false when none does.
    bool FindGroundHeight(float x, float y, float top, float bottom, float& height) const;

private:
    std::vector<vantor::core::triangle3df> m_cells;
    std::vector<SCellLink> m_cellLinks;
    CZone* m_zone = nullptr;
    bool m_linksResolved = false;
};
