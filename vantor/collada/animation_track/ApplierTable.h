#pragma once

#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/TResRef.h"

namespace vantor::collada {
class CAnimationTrackEx;
}

namespace vantor::collada::animation_track {

// The track class that serves a track record, chosen by the target kind of its first channel, the
// storage of its keys (quantization encoding) and, for material parameters, its first sampler and
// target info; null for no record, a kind outside 1 to 119, or no class for the combination.
const CAnimationTrackEx* getApplier(const TResRef<SAnimation>& track);

} // namespace vantor::collada::animation_track
