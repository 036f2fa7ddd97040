/*
 * Loads a grid of two-bit cells with a table of links from cells to zones, and maps world points
 * onto it. Loading checks the record's sizes before storing anything of that size, and a refused
 * record leaves the grid empty. Point queries turn a position into cell coordinates using the
 * origin and cell size, then read the packed value of that cell. The link table is searched by
 * cell and relies on the order checked while loading.
 */
#include "Navigation/CNavSpace.h"

#include "Data/CDataStream.h"

#include "bkf/DebugOutput.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;

namespace {

// The fixed fields before the cells (id, two vectors, three dimensions, the cell size), the link count
// after them, and the bytes of one link.
constexpr int64_t kNavSpaceHeaderBytes = 44;
constexpr int64_t kNavSpaceLinkCountBytes = 2;
// Three 16-bit cell coordinates and a 32-bit zone id.
constexpr int64_t kNavSpaceLinkBytes = 10;
// Cells the grid may hold at most, so that (cells + 3) and every cell index fit 31 bits.
constexpr int64_t kNavSpaceMaxCells = (int64_t{1} << 31) - 4;

int64_t NavSpaceBytesLeft(const CDataStream& stream) {
    // A position past the end counts as nothing left, not as a negative size.
    return std::max(stream.GetDataEnd() - stream.GetPosition(), 0);
}

// Cell coordinates in the order the link table is sorted: z, then y, then x.
bool NavSpaceCellBefore(const CNavSpace::CellCoord& a, const CNavSpace::CellCoord& b) {
    // Strict order: of two equal cells neither comes before the other, which the search uses as
    // its match and the loader to refuse duplicates.
    if (a.z != b.z) {
        return a.z < b.z;
    }
    if (a.y != b.y) {
        return a.y < b.y;
    }
    return a.x < b.x;
}

} // namespace

// --- Loading ---------------------------------------------------------------------------------------------

bool CNavSpace::Load(CDataStream& stream) {
    Release();
    const char* reason = nullptr;
    if (ReadBody(stream, reason)) {
        return true;
    }
    bkf::Printf("[navigation] space %d refused: %s", m_id, reason);
    // ReadBody fills members as it goes, so a refusal can come with some already set; all but the
    // id are put back to empty.
    Release();
    m_origin = vector3df();
    m_dimX = m_dimY = m_dimZ = 0;
    m_sliceSize = 0;
    m_cellSize = 0.0f;
    return false;
}

// Each return of false sets the reason first, since Load prints it.
bool CNavSpace::ReadBody(CDataStream& stream, const char*& reason) {
    if (NavSpaceBytesLeft(stream) < kNavSpaceHeaderBytes + kNavSpaceLinkCountBytes) {
        reason = "the record is cut short";
        return false;
    }
    m_id = stream.ReadInt();
    vector3df first;
    vector3df second;
    stream.ReadFields(first.X, first.Y, first.Z, second.X, second.Y, second.Z);
    m_origin = second + first;
    int32_t dims[3] = {};
    stream.ReadFields(dims[0], dims[1], dims[2], m_cellSize);
    for (const int32_t dim : dims) {
        if (dim < 0 || dim > kMaxDimension) {
            reason = "a dimension is outside 0 to 32767";
            return false;
        }
    }
    // Multiplied in 64 bits: three dimensions of 32767 give about 3.5e13, far beyond 32 bits.
    const int64_t cells = int64_t{dims[0]} * dims[1] * dims[2];
    if (cells > kNavSpaceMaxCells) {
        reason = "the grid has too many cells";
        return false;
    }
    // Four cells share a byte, rounded up: 5 cells take (5 + 3) / 4 = 2 bytes.
    const int64_t cellBytes = (cells + 3) / 4;
    if (cellBytes + kNavSpaceLinkCountBytes > NavSpaceBytesLeft(stream)) {
        reason = "the cells run past the record";
        return false;
    }
    // AxisIndex divides by the cell size, so zero must not get through.
    if (!std::isfinite(m_cellSize) || m_cellSize <= 0.0f) {
        reason = "the cell size is not a number above 0";
        return false;
    }
    m_dimX = static_cast<uint16_t>(dims[0]);
    m_dimY = static_cast<uint16_t>(dims[1]);
    m_dimZ = static_cast<uint16_t>(dims[2]);
    // At most 32767 * 32767 = 1073676289, which still fits a signed 32-bit value.
    m_sliceSize = dims[0] * dims[1];
    m_cellBits.resize(static_cast<size_t>(cellBytes));
    stream.ReadBytes(m_cellBits.data(), static_cast<int>(cellBytes));

    const uint16_t linkCount = stream.ReadUShort();
    if (int64_t{linkCount} * kNavSpaceLinkBytes > NavSpaceBytesLeft(stream)) {
        reason = "the links run past the record";
        return false;
    }
    m_links.resize(linkCount);
    for (uint16_t i = 0; i < linkCount; ++i) {
        ZoneLink& link = m_links[i];
        stream.ReadFields(link.cell.x, link.cell.y, link.cell.z, link.zoneId);
        if (!IsInGrid(link.cell.x, link.cell.y, link.cell.z)) {
            reason = "a link's cell is outside the grid";
            return false;
        }
        // The table is searched by halving and never sorted here.
        if (i > 0 && !NavSpaceCellBefore(m_links[i - 1].cell, link.cell)) {
            reason = "the links are not in ascending cell order";
            return false;
        }
    }
    if (stream.HasOverrun()) {
        reason = "the record is cut short";
        return false;
    }
    return true;
}

void CNavSpace::Release() {
    m_cellBits.clear();
    m_cellBits.shrink_to_fit();
    m_links.clear();
    m_links.shrink_to_fit();
}

// --- Lookups ---------------------------------------------------------------------------------------------

uint8_t CNavSpace::GetCellValue(int x, int y, int z) const {
    if (!IsInGrid(x, y, z)) {
        return kSolid;
    }
    // x runs fastest, then y, then z. In a grid 4 wide and 3 deep, cell (1, 2, 1) is number 1 + 8
    // + 12 = 21: byte 5, shifted right by 2 bits.
    const auto n = static_cast<uint32_t>(x + y * static_cast<int32_t>(m_dimX) + z * m_sliceSize);
    return static_cast<uint8_t>((m_cellBits[n / 4] >> ((n % 4) * 2)) & 3);
}

// Halves the range from lo up to but excluding hi until the cell matches; -1 means the cell has no
// link.
int32_t CNavSpace::FindLinkedZone(const CellCoord& cell) const {
    size_t lo = 0;
    size_t hi = m_links.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const CellCoord& entry = m_links[mid].cell;
        if (NavSpaceCellBefore(cell, entry)) {
            hi = mid;
        } else if (NavSpaceCellBefore(entry, cell)) {
            lo = mid + 1;
        } else {
            return m_links[mid].zoneId;
        }
    }
    return -1;
}

// Rounds down instead of towards zero, so a point just below the origin gets -1 and not cell 0:
// 0.5 below with a cell size of 2 gives -0.25, hence -1.
int32_t CNavSpace::AxisIndex(float p, float origin) const {
    // Clamped while still a float: a far (or not a number) point must not wrap round when narrowed.
    const float index = std::floor((p - origin) * (1.0f / m_cellSize));
    // fmin returns its other argument for a not-a-number index, which therefore ends as 32767, one
    // above the last index of the largest grid.
    return static_cast<int32_t>(std::fmax(std::fmin(index, 32767.0f), -32768.0f));
}

void CNavSpace::PointToCell(const vector3df& p, CellCoord& out) const {
    out.x = static_cast<int16_t>(AxisIndex(p.X, m_origin.X));
    out.y = static_cast<int16_t>(AxisIndex(p.Y, m_origin.Y));
    out.z = static_cast<int16_t>(AxisIndex(p.Z, m_origin.Z));
}

void CNavSpace::PointToCellClamped(const vector3df& p, CellCoord& out) const {
    const auto clamp = [](int32_t index, uint16_t dim) {
        // An axis of dimension 0 yields index 0, so the result is a real cell only if the grid has
        // cells.
        return static_cast<int16_t>(std::clamp(index, 0, std::max(static_cast<int32_t>(dim) - 1, 0)));
    };
    out.x = clamp(AxisIndex(p.X, m_origin.X), m_dimX);
    out.y = clamp(AxisIndex(p.Y, m_origin.Y), m_dimY);
    out.z = clamp(AxisIndex(p.Z, m_origin.Z), m_dimZ);
}

bool CNavSpace::IsInside(const vector3df& p) const {
    CellCoord cell;
    PointToCell(p, cell);
    return IsInGrid(cell.x, cell.y, cell.z) && GetCellValue(cell) != kSolid;
}

// Stricter than IsInside: a value that is neither solid, open nor link counts as inside but not as
// free.
bool CNavSpace::IsFree(const vector3df& p) const {
    CellCoord cell;
    PointToCell(p, cell);
    const uint8_t value = GetCellValue(cell);
    return IsInGrid(cell.x, cell.y, cell.z) && (value == kOpen || value == kLink);
}

// The corner with the lowest coordinates: with origin 10 and cell size 2, index 3 starts at 16.
vector3df CNavSpace::GetCellCorner(const CellCoord& cell) const {
    return m_origin + vector3df(static_cast<float>(cell.x), static_cast<float>(cell.y), static_cast<float>(cell.z)) *
                          m_cellSize;
}

// Half a cell further on each axis, so PointToCell leads back to the same cell: 17 in that
// example, and floor(7 / 2) is 3.
vector3df CNavSpace::GetCellCentre(const CellCoord& cell) const {
    return m_origin + vector3df(static_cast<float>(cell.x) + 0.5f, static_cast<float>(cell.y) + 0.5f,
                                static_cast<float>(cell.z) + 0.5f) *
                          m_cellSize;
}
