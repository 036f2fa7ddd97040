#pragma once

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

class CDataStream;
class CZone;

// A zone's voxel navigation space, through which flying agents find their way: a box of equal cubic cells,
// each holding a 2-bit value (open air, closed, solid, or a link into a neighbouring zone), and the table
// of the link cells that lead into other zones. It is read from a level record (type 113), belongs to its
// zone and goes with it. Every coordinate outside the grid reads as solid, so lookups never leave the
// cells. The vertical axis is Z, but the grid treats the three axes alike.
//
// Cells are numbered x + y × dimX + z × dimX × dimY and packed four to a byte, cell 0 of a byte in its two
// lowest bits. The link table is sorted by that number and searched by halving.
class CNavSpace {
public:
    static constexpr uint8_t kOpen = 0;
    // Inside the space, but never crossed by a path
    static constexpr uint8_t kClosed = 1;
    // Solid, and every cell outside the grid
    static constexpr uint8_t kSolid = 2;
    // Part of a passage into another zone
    static constexpr uint8_t kLink = 3;
    // A dimension at most this, so that every cell has a coordinate of 16 bits.
    static constexpr int32_t kMaxDimension = 32767;

    struct CellCoord {
        int16_t x = 0;
        int16_t y = 0;
        int16_t z = 0;

        bool operator==(const CellCoord&) const = default;
    };

    struct ZoneLink {
        CellCoord cell;
        // The zone the cell leads into
        int32_t zoneId = -1;
    };

    CNavSpace() = default;
    CNavSpace(const CNavSpace&) = delete;
    CNavSpace& operator=(const CNavSpace&) = delete;

    // Reads a record body (the stream at its first byte), replacing what the space held. The dimensions,
    // the cell bytes and the links are checked against the bytes left before anything is allocated, the
    // cell size must be finite and above 0, and the links must lie in the grid in ascending cell order: a
    // record that does not hold together is refused with a log line naming the reason, the space is left
    // empty and false comes back (the stream's position is then no guide to where the record ends).
    bool Load(CDataStream& stream);
    // Frees the cells and the links (the zone stays).
    void Release();

    // --- Lookups ---------------------------------------------------------------------------------------

    // The cell's value; kSolid when any coordinate is negative or not below its dimension.
    uint8_t GetCellValue(int x, int y, int z) const;
    uint8_t GetCellValue(const CellCoord& cell) const { return GetCellValue(cell.x, cell.y, cell.z); }
    // x + y × dimX + z × dimX × dimY, without a range test.
    int32_t GetCellIndex(const CellCoord& cell) const {
        return cell.x + cell.y * static_cast<int32_t>(m_dimX) + cell.z * m_sliceSize;
    }
    bool IsInGrid(int x, int y, int z) const { return x >= 0 && y >= 0 && z >= 0 && x < m_dimX && y < m_dimY && z < m_dimZ; }
    // The zone that the link entry of the cell names; -1 when the cell has none.
    int32_t FindLinkedZone(const CellCoord& cell) const;
    // The cell that contains p (it may lie outside the grid; far points stop at the 16-bit limits).
    void PointToCell(const vantor::core::vector3df& p, CellCoord& out) const;
    // The same with each coordinate clamped into the grid.
    void PointToCellClamped(const vantor::core::vector3df& p, CellCoord& out) const;
    // p's cell lies in the grid and is not solid.
    bool IsInside(const vantor::core::vector3df& p) const;
    // p's cell lies in the grid and is open or a link.
    bool IsFree(const vantor::core::vector3df& p) const;

    // The cell's minimum corner and centre in world units.
    vantor::core::vector3df GetCellCorner(const CellCoord& cell) const;
    vantor::core::vector3df GetCellCentre(const CellCoord& cell) const;

    // --- Data ------------------------------------------------------------------------------------------

    int32_t GetId() const { return m_id; }
    CZone* GetZone() const { return m_zone; }
    void SetZone(CZone* zone) { m_zone = zone; }
    const vantor::core::vector3df& GetOrigin() const { return m_origin; }
    uint16_t GetDimX() const { return m_dimX; }
    uint16_t GetDimY() const { return m_dimY; }
    uint16_t GetDimZ() const { return m_dimZ; }
    int32_t GetCellCount() const { return m_sliceSize * m_dimZ; }
    float GetCellSize() const { return m_cellSize; }
    const std::vector<uint8_t>& GetCellBytes() const { return m_cellBits; }
    int32_t GetLinkCount() const { return static_cast<int32_t>(m_links.size()); }
    const ZoneLink& GetLink(int32_t index) const { return m_links[static_cast<size_t>(index)]; }

private:
    // Checks and reads the record; false with the reason set.
    bool ReadBody(CDataStream& stream, const char*& reason);
    // The unclamped cell index along one axis, kept within 16 bits.
    int32_t AxisIndex(float p, float origin) const;

    int32_t m_id = 0;
    CZone* m_zone = nullptr;
    vantor::core::vector3df m_origin;
    uint16_t m_dimX = 0;
    uint16_t m_dimY = 0;
    uint16_t m_dimZ = 0;
    int32_t m_sliceSize = 0;
    float m_cellSize = 0.0f;
    // Four cells a byte
    std::vector<uint8_t> m_cellBits;
    // Sorted by cell index
    std::vector<ZoneLink> m_links;
};
