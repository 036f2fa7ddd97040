#pragma once

#include "sonq/src/Spatial3d.h"

#include <cstdint>
#include <vector>

namespace sonq {

// What every source and the driver share on the output side; one set per process (there is one driver).
// Written from the driver's Init (engine thread, before the output starts) and from the audio thread only.
struct MixState {
    int32_t mixRate = 32000;
    int32_t mixPeriod = 0; // Q14 seconds: the length of one mix block
    bool vectorUnit = true;
    std::vector<int32_t> mixBuffer; // stereo int32 accumulation; only ever grows
    Mix3dParameters published;      // the driver's listener and 3-D properties as this block's mix reads them
};

MixState& GetMixState();
void SetMixRate(int32_t rate);
// Stores int(seconds × 16384).
void SetMixPeriod(float seconds);

// Whether the vector kernels may be used; the device always has them, so it is on unless a test turns it
// off. The driver's Init copies it into the mix state.
void SetVectorUnitAvailable(bool available);
bool IsVectorUnitAvailable();

} // namespace sonq
