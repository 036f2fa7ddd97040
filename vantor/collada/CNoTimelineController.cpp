/*
 * Turns an absolute time into a point of the controller's range by a floating-point remainder.
 */
#include "vantor/collada/CNoTimelineController.h"

#include <cmath>

namespace vantor::collada {

void CNoTimelineController::update(float timeMs) {
    const double length = static_cast<double>(RangeEnd) - static_cast<double>(RangeStart);
    double offset = 0.0;
    if (length > 0.0) {
        // For a range of 100 to 400, time 750 leaves 150 and gives 250; time -50 becomes 250 and
        // gives 350.
        offset = std::fmod(static_cast<double>(timeMs), length);
        // A time before 0 wraps in from the end.
        if (offset < 0.0) {
            offset += length;
        }
    }
    setTime(static_cast<float>(static_cast<double>(RangeStart) + offset));
}

} // namespace vantor::collada
