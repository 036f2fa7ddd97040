/*
 * Paints boxes into a grid of cell values and packs the grid into a navigation space record. Fill
 * and AddLink turn a world box into a clamped cell range and set its cells through SetCell, which
 * keeps the link map in step with the values. Later calls override earlier ones, so the order of
 * painting matters.
 */
#include "tools/navigation/NavSpaceBuilder.h"

#include <algorithm>
#include <cmath>

using vantor::core::aabbox3df;
using vantor::core::vector3df;

NavSpaceBuilder::NavSpaceBuilder(const vector3df& origin, int dimX, int dimY, int dimZ, float cellSize)
    : m_origin(origin), m_dims{dimX, dimY, dimZ}, m_cellSize(cellSize),
      m_values(static_cast<size_t>(dimX) * static_cast<size_t>(dimY) * static_cast<size_t>(dimZ),
               CNavSpace::kOpen) {}

NavSpaceBuilder& NavSpaceBuilder::SetId(int32_t id) {
    m_id = id;
    return *this;
}

// With cell size 2, a box from 2 to 4 past the origin covers just cell 1, and one from 3 to 5
// covers cells 1 and 2. A box outside the grid ends with lo above hi after clamping. On false, lo
// and hi may be partly unset.
bool NavSpaceBuilder::CellRange(const aabbox3df& box, int lo[3], int hi[3]) const {
    const float mins[3] = {box.MinEdge.X - m_origin.X, box.MinEdge.Y - m_origin.Y, box.MinEdge.Z - m_origin.Z};
    const float maxs[3] = {box.MaxEdge.X - m_origin.X, box.MaxEdge.Y - m_origin.Y, box.MaxEdge.Z - m_origin.Z};
    for (int axis = 0; axis < 3; ++axis) {
        // Cell i spans [i, i + 1) cell sizes: it overlaps the box when i + 1 > min and i < max.
        lo[axis] = std::max(static_cast<int>(std::floor(mins[axis] / m_cellSize)), 0);
        hi[axis] = std::min(static_cast<int>(std::ceil(maxs[axis] / m_cellSize)) - 1, m_dims[axis] - 1);
        if (lo[axis] > hi[axis]) {
            return false;
        }
    }
    return true;
}

template <class Visit> void NavSpaceBuilder::ForEachCellIn(const aabbox3df& box, Visit&& visit) {
    int lo[3];
    int hi[3];
    if (!CellRange(box, lo, hi)) {
        return;
    }
    for (int z = lo[2]; z <= hi[2]; ++z) {
        for (int y = lo[1]; y <= hi[1]; ++y) {
            for (int x = lo[0]; x <= hi[0]; ++x) {
                visit(x, y, z);
            }
        }
    }
}

NavSpaceBuilder& NavSpaceBuilder::Fill(const aabbox3df& box, uint8_t value) {
    ForEachCellIn(box, [&](int x, int y, int z) { SetCell(x, y, z, value); });
    return *this;
}

// The coordinates must lie inside the grid, as ForEachCellIn ensures for its callers. Values must
// fit two bits, since Build shifts them in unmasked.
NavSpaceBuilder& NavSpaceBuilder::SetCell(int x, int y, int z, uint8_t value) {
    const int index = IndexOf(x, y, z);
    m_values[static_cast<size_t>(index)] = value;
    // A cell that stops being a link drops its zone, or Build would still list it.
    if (value != CNavSpace::kLink) {
        m_links.erase(index);
    }
    return *this;
}

NavSpaceBuilder& NavSpaceBuilder::AddLink(const aabbox3df& box, int32_t zoneId) {
    ForEachCellIn(box, [&](int x, int y, int z) {
        SetCell(x, y, z, CNavSpace::kLink);
        m_links[IndexOf(x, y, z)] = zoneId;
    });
    return *this;
}

void NavSpaceBuilder::LinkSpaces(NavSpaceBuilder& a, int32_t zoneA, NavSpaceBuilder& b, int32_t zoneB,
                                 const aabbox3df& box) {
    a.AddLink(box, zoneB);
    b.AddLink(box, zoneA);
}

SNavSpaceRecord NavSpaceBuilder::Build() const {
    SNavSpaceRecord record;
    record.id = m_id;
    record.firstVector = m_origin;
    record.dimX = m_dims[0];
    record.dimY = m_dims[1];
    record.dimZ = m_dims[2];
    record.cellSize = m_cellSize;
    record.cells.assign((m_values.size() + 3) / 4, 0);
    for (size_t n = 0; n < m_values.size(); ++n) {
        // Cell 5 goes into byte 1, shifted left by 2. The rounding up above gives a last, partly
        // filled byte its place.
        record.cells[n / 4] = static_cast<uint8_t>(record.cells[n / 4] | (m_values[n] << ((n % 4) * 2)));
    }
    // The map's order is the cell index's: z, then y, then x, as the loader wants it.
    const int slice = m_dims[0] * m_dims[1];
    // Undoes IndexOf: in a 4 x 3 x 2 grid the slice is 12, and index 17 gives x 1, y 1, z 1.
    for (const auto& [index, zoneId] : m_links) {
        const auto x = static_cast<int16_t>(index % m_dims[0]);
        const auto y = static_cast<int16_t>((index % slice) / m_dims[0]);
        const auto z = static_cast<int16_t>(index / slice);
        record.links.push_back({{x, y, z}, zoneId});
    }
    return record;
}

std::unique_ptr<CNavSpace> NavSpaceBuilder::BuildSpace() const {
    return CNavSpaceWriter::Load(Build());
}
