// The program with the tests' allocation counter: vesk3 as it is, and at the end of a range of frames a
// line with the allocations the game thread made over those frames:
//   [allocations] game thread, frames 100 to 400: 0
// VESK_ALLOCATION_FRAMES="first:last" sets the range (100:400 by default); VESK_ALLOCATION_TRACE=n also
// prints the call stacks of the first n allocations in the range, to find what allocates.
// The game thread reports each frame it ends through UIApplication::countFrame, which is wrapped at link
// time (see CMakeLists.txt).
#include "tests/support/AllocationCounter.h"

#include "platform/app/UIApplication.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct SProbeRange {
    uint64_t first = 100;
    uint64_t last = 400;
    int traced = 0;
};

SProbeRange ReadProbeRange() {
    SProbeRange range;
    if (const char* frames = std::getenv("VESK_ALLOCATION_FRAMES")) {
        unsigned long long first = 0;
        unsigned long long last = 0;
        if (std::sscanf(frames, "%llu:%llu", &first, &last) == 2 && first >= 1 && first <= last) {
            range.first = first;
            range.last = last;
        }
    }
    if (const char* traced = std::getenv("VESK_ALLOCATION_TRACE")) {
        range.traced = std::atoi(traced);
    }
    return range;
}

const SProbeRange g_range = ReadProbeRange();
uint64_t g_countAtStart = 0;
int g_traced = 0;

void TraceAllocation() {
    if (g_traced >= g_range.traced) {
        return;
    }
    ++g_traced;
    void* frames[32];
    const int depth = backtrace(frames, 32);
    const platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication();
    char header[80];
    const int length = std::snprintf(header, sizeof header, "[allocations] allocated in frame %llu at:\n",
                                     application != nullptr ? application->frameCount() + 1 : 0ull);
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, header, static_cast<size_t>(length));
    backtrace_symbols_fd(frames, depth, STDERR_FILENO);
}

} // namespace

extern "C" {

void __real__ZN8platform3app13UIApplication10countFrameEv();
// The frame has ended on the calling thread, the game thread; it is frame number frameCount() once counted.
void __wrap__ZN8platform3app13UIApplication10countFrameEv() {
    __real__ZN8platform3app13UIApplication10countFrameEv();
    const platform::app::UIApplication* application = platform::app::UIApplication::sharedApplication();
    const uint64_t frame = application != nullptr ? application->frameCount() : 0;
    if (frame + 1 == g_range.first) {
        g_countAtStart = tests::CountedAllocationsOnThisThread();
        if (g_range.traced > 0) {
            tests::ObserveAllocationsOnThisThread(TraceAllocation);
        }
    } else if (frame == g_range.last) {
        tests::ObserveAllocationsOnThisThread(nullptr);
        const uint64_t allocations = tests::CountedAllocationsOnThisThread() - g_countAtStart;
        std::fprintf(stderr, "[allocations] game thread, frames %llu to %llu: %llu\n",
                     static_cast<unsigned long long>(g_range.first), static_cast<unsigned long long>(g_range.last),
                     static_cast<unsigned long long>(allocations));
    }
}

} // extern "C"
