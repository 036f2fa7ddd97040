/*
 * Thin wrappers that pass text, memory and time calls on to the XP_API layer. Three helpers do
 * their own work: the null-aware comparison, the hexadecimal digit and the clock in whole seconds.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/BKApi.h"

#include "BKOnline/BKBaseLib/src/BaseLib/Log.h"
#include "BKXPlayer/src/Online/XPApi.h"
#include "platform/app/RunLoopClock.h"

#include <cmath>
#include <cstring>

int BK_API_STRCMP(const char* a, const char* b) {
    if (a == nullptr && b == nullptr) {
        return 0;
    }
    if (a == nullptr || b == nullptr) {
        BK_LOG(BKBaseLib::Log::BKONLINE_LOG_TRACE_ALL, "string pointer param is null");
        // The same 1 whichever side is null, so with a null the result says only "different", not
        // which text sorts first.
        return 1;
    }
    return std::strcmp(a, b);
}

int BK_API_STRCASECMP(const char* a, const char* b) {
    return XP_API_STRICMP(a, b);
}

int BK_API_STRLEN(const char* text) {
    return XP_API_STRLEN(text);
}

void* BK_API_MEMCPY(void* destination, const void* source, uint32_t count) {
    return XP_API_MEMCPY(destination, source, count);
}

void* BK_API_MEMSET(void* destination, int value, uint32_t count) {
    return XP_API_MEMSET(destination, value, count);
}

char* BK_API_STRDUP(const char* text) {
    return XP_API_STRDUP(text);
}

int BK_API_ATOI(const char* text) {
    return XP_API_ATOI(text);
}

char* BK_API_ITOA(int value, char* out, int base) {
    return XP_API_ITOA(value, out, base);
}

int BK_API_HEXCHAR(const uint8_t* value) {
    // 48 is '0' and 55 is 'A' less 10: 9 gives 57, '9', and 10 gives 65, 'A'.
    return *value < 10 ? *value + 48 : *value + 55;
}

int64_t BK_API_TIME() {
    // Rounded down to whole seconds: 12.9 gives 12.
    return static_cast<int64_t>(std::floor(platform::app::RunLoopClock::now()));
}

int64_t BK_API_TIME_MS() {
    return XP_API_GET_TIME_MS();
}
