/*
 * Reads the clock tick rate from the system and keeps the clipboard text as a member.
 */
#include "vantor/CSystemInfo.h"

#include <unistd.h>

namespace vantor {

bool CSystemInfo::getClockRate(uint32_t* rate) const {
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    // sysconf answers -1 when it cannot tell.
    if (ticksPerSecond <= 0) {
        return false;
    }
    if (rate != nullptr) {
        *rate = static_cast<uint32_t>(ticksPerSecond);
    }
    return true;
}

void CSystemInfo::copyToClipboard(const char* text) {
    if (text == nullptr) {
        // Null empties the clipboard, which then reads back as null.
        m_clipboard.reset();
    } else {
        m_clipboard = core::stringc(text);
    }
}

const char* CSystemInfo::getTextFromClipboard() const {
    return m_clipboard ? m_clipboard->c_str() : nullptr;
}

} // namespace vantor
