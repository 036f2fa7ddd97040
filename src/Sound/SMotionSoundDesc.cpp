/*
 * Sizes the three per-layer arrays from one count; a negative count gives empty arrays.
 */
#include "Sound/SMotionSoundDesc.h"

#include <algorithm>

SMotionLayerSetDesc::SMotionLayerSetDesc(int32_t layerCount)
    : count(layerCount), pitchRpm(static_cast<size_t>(std::max(layerCount, 0))),
      startRpm(static_cast<size_t>(std::max(layerCount, 0))), endRpm(static_cast<size_t>(std::max(layerCount, 0))) {}
