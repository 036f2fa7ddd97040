#pragma once

#include "Objects/ComponentRecord.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The least XP total of the level after its index.
struct CContainerLevel_ {
    int32_t threshold = 0;

    static constexpr auto Fields() { return RecordFields<&CContainerLevel_::threshold>(); }
};

// Type id 132: the XP thresholds of the multiplayer levels (template 2584), ascending.
class CComponentMPLevelXPTable : public TComponentData<CComponentMPLevelXPTable, 132> {
public:
    // Entry k holds the least XP of level k + 1
    std::vector<CContainerLevel_> levels;

    static constexpr auto Fields() { return RecordFields<&CComponentMPLevelXPTable::levels>(); }

    // The multiplayer level of an XP total: one more than the index of the last threshold not above it; 0
    // below every threshold. The highest level is the number of entries.
    int32_t GetLevel(int32_t xp) const {
        for (size_t i = levels.size(); i > 0; --i) {
            if (levels[i - 1].threshold <= xp) {
                return static_cast<int32_t>(i);
            }
        }
        return 0;
    }
    // The XP total that reaching the level after the given one takes; 0 from the highest level on.
    int32_t GetNextLevelXP(int32_t level) const {
        return level >= 0 && static_cast<size_t>(level) < levels.size() ? levels[static_cast<size_t>(level)].threshold
                                                                        : 0;
    }
};
