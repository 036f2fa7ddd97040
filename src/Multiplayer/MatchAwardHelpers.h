#pragma once

#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentMPXPGain.h"
#include "Progress/CPlayerStats.h"

#include <cstddef>
#include <cstdint>

// What the match's scoring code shares: an entry of the experience gains' record, and counting a player
// statistic when the statistics exist.
namespace matchawards {

inline int32_t XpGain(const IComponentData* data, size_t entry) {
    const auto* gains = ComponentDataCast<CComponentMPXPGain>(data);
    return gains != nullptr ? gains->xp[entry] : 0;
}

inline void CountStat(int32_t stat) {
    if (CPlayerStats* stats = CPlayerStats::Get()) {
        stats->IncrementStat(stat);
    }
}

} // namespace matchawards
