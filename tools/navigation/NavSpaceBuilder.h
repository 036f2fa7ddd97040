#pragma once

#include "tools/navigation/CNavSpaceWriter.h"

#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Builds navigation space records from plain shapes: a grid of open cells from an origin, then boxes whose
// cells become solid (walls, rock) or closed, and boxes whose cells become links into a zone. A cell takes
// a box's value when their insides overlap, so a box on the cells' faces takes only the cells within it.
// Linked spaces are built in pairs: where their grids overlap a passage box, each gets link cells that
// name the other's zone.
class NavSpaceBuilder {
public:
    NavSpaceBuilder(const vantor::core::vector3df& origin, int dimX, int dimY, int dimZ, float cellSize);

    NavSpaceBuilder& SetId(int32_t id);
    // The cells inside the box take the value (CNavSpace::kOpen to kLink).
    NavSpaceBuilder& Fill(const vantor::core::aabbox3df& box, uint8_t value);
    NavSpaceBuilder& SetCell(int x, int y, int z, uint8_t value);
    // The cells inside the box become links into the zone.
    NavSpaceBuilder& AddLink(const vantor::core::aabbox3df& box, int32_t zoneId);
    // A passage between two zones' spaces: link cells in each grid where it overlaps the box, each naming
    // the other's zone.
    static void LinkSpaces(NavSpaceBuilder& a, int32_t zoneA, NavSpaceBuilder& b, int32_t zoneB,
                           const vantor::core::aabbox3df& box);

    // The record: the cells packed and the links in ascending cell order.
    SNavSpaceRecord Build() const;
    // The built record as the level loader reads it.
    std::unique_ptr<CNavSpace> BuildSpace() const;

private:
    // The range of cells along each axis whose insides overlap the box; false when there is none.
    bool CellRange(const vantor::core::aabbox3df& box, int lo[3], int hi[3]) const;
    template <class Visit> void ForEachCellIn(const vantor::core::aabbox3df& box, Visit&& visit);
    int IndexOf(int x, int y, int z) const { return x + y * m_dims[0] + z * m_dims[0] * m_dims[1]; }

    int32_t m_id = 0;
    vantor::core::vector3df m_origin;
    int m_dims[3] = {};
    float m_cellSize;
    std::vector<uint8_t> m_values;
    // Link cells by cell index
    std::map<int, int32_t> m_links;
};
