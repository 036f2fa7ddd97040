#pragma once

#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/TResRef.h"

namespace vantor::collada {

class CAnimationTrackEx;

// The track class that serves a track record, chosen by the type of its first channel, the key encoding
// of its quantization record and, for material parameters, its first sampler and target info; null for
// no record, a type outside 1 to 119, or no class for the combination. The class is not yet told whether
// the track's keys fit it: CAnimationTrackTable checks that when a database is resolved.
const CAnimationTrackEx* getTrackClass(const TResRef<SAnimation>& track);

} // namespace vantor::collada
