/*
 * Draws a whole number between two bounds: from 5 towards 2 with a draw of 7, the width 3 gives
 * step 1, so 4.
 */
#include "lumet/RandomBetween.h"

#include "vantor/os/Randomizer.h"

namespace lumet {

int64_t RandomBetween(int64_t first, int64_t second) {
    // Equal bounds would make the width zero, and the remainder below would divide by it.
    if (first == second) {
        return first;
    }
    const int64_t width = second > first ? second - first : first - second;
    const int64_t step = static_cast<int64_t>(vantor::os::Randomizer::rand()) % width;
    return second > first ? first + step : first - step;
}

} // namespace lumet
