#include "vantor/collada/SBarycentricCells.h"

namespace vantor::collada {

bool SBarycentricCells::copy(const TResTableRef<anim_pack::SCell>& cellTable, uint32_t storedCellCount,
                             const TResTableRef<anim_pack::SIndex16>& indexTable, uint32_t storedIndexCount,
                             uint64_t cellCount, uint32_t elementCount) {
    cells.clear();
    indices.clear();
    // A table view is empty when its records do not lie in the database: the stored counts tell them apart
    // from tables that are empty on purpose.
    if (cellCount == 0 || storedCellCount != cellCount || static_cast<uint32_t>(cellTable.size()) != storedCellCount ||
        static_cast<uint32_t>(indexTable.size()) != storedIndexCount) {
        return false;
    }
    indices.reserve(storedIndexCount);
    for (int32_t i = 0; i < indexTable.size(); ++i) {
        const uint16_t index = indexTable[i].get(anim_pack::SIndex16::value);
        if (index >= elementCount) {
            indices.clear();
            return false;
        }
        indices.push_back(index);
    }
    cells.reserve(storedCellCount);
    for (int32_t i = 0; i < cellTable.size(); ++i) {
        const SCell cell{cellTable[i].get(anim_pack::SCell::first), cellTable[i].get(anim_pack::SCell::count)};
        if (cell.first < 0 || cell.count < 0 || int64_t{cell.first} + cell.count > int64_t{storedIndexCount}) {
            cells.clear();
            indices.clear();
            return false;
        }
        cells.push_back(cell);
    }
    return true;
}

} // namespace vantor::collada
