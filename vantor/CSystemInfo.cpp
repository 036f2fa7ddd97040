#include "vantor/CSystemInfo.h"

#include <unistd.h>

namespace vantor {

bool CSystemInfo::getClockRate(uint32_t* rate) const {
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0) {
        return false;
    }
    if (rate != nullptr) {
        *rate = static_cast<uint32_t>(ticksPerSecond);
    }
    return true;
}

} // namespace vantor
