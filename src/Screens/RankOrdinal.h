#pragma once

#include <cstdint>

// The string of a rank's ordinal, chosen by its last decimal digit: "1st" (1809), "2nd" (1810), "3rd" (1811) and
// every other (1812); 11, 12 and 13 take the first three as well.
inline int32_t RankOrdinalStringId(int32_t rank) {
    switch (rank % 10) {
    case 1:
        return 1809;
    case 2:
        return 1810;
    case 3:
        return 1811;
    default:
        return 1812;
    }
}
