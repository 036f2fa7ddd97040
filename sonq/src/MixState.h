#pragma once

#include "sonq/src/Spatial3d.h"

#include <atomic>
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
    std::vector<int16_t> scratch;   // raw source samples of one resampling call; only ever grows
    Mix3dParameters published;      // the driver's listener and 3-D properties as this block's mix reads them
    // Raised by the audio thread, which never logs; the driver's update pass prints the message.
    std::atomic<bool> misalignedMixBuffer{false};
};

MixState& GetMixState();
void SetMixRate(int32_t rate);
// Stores int(seconds × 16384).
void SetMixPeriod(float seconds);

// Source frames a block of the given output frames may read at most: a source at 48000 Hz played at twice its
// pitch with the largest Doppler factor.
constexpr int64_t kMaxReservedStep = 9 * 16384;
// Sizes the mix and scratch buffers for blocks of up to frames output frames, so the audio thread finds them
// big enough and never allocates. Called on the engine thread before the output starts.
void ReserveMixBuffers(int32_t frames);

// Whether the vector kernels may be used; the device always has them, so it is on unless a test turns it
// off. The driver's Init copies it into the mix state.
void SetVectorUnitAvailable(bool available);
bool IsVectorUnitAvailable();

} // namespace sonq
