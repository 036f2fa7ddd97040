#pragma once

#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/TResRef.h"

#include <cstdint>
#include <vector>

namespace vantor::collada {

// The uniform cell table and index list a packed barycentric grid carries, copied out of the database and
// checked: every cell's entries lie inside the index list and every index names one of the grid's elements.
struct SBarycentricCells {
    // Cell entry: its first entry of the index list and the number of entries.
    struct SCell {
        int32_t first = 0;
        int32_t count = 0;
    };

    std::vector<SCell> cells;
    std::vector<uint16_t> indices;

    // Copies the tables; false (and both left empty) when the cell count is not cellCount, a table does not lie
    // in the database, or an entry or index is out of range.
    bool copy(const TResTableRef<anim_pack::SCell>& cellTable, uint32_t storedCellCount,
              const TResTableRef<anim_pack::SIndex16>& indexTable, uint32_t storedIndexCount, uint64_t cellCount,
              uint32_t elementCount);
};

} // namespace vantor::collada
