#pragma once

#include "vantor/collada/CTimelineController.h"

namespace vantor::collada {

// The controller of an animator given none: its update takes an absolute time, not a step, and places the
// time at that point of the range, wrapped into it. It tells no events manager and calls no end callback.
class CNoTimelineController : public CTimelineController {
public:
    // The time becomes start + timeMs wrapped into [0, end - start) (in double precision), or the start for a
    // range without length; the end-reached mark is cleared.
    void update(float timeMs) override;
};

} // namespace vantor::collada
