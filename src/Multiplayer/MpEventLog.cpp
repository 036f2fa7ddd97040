#include "Multiplayer/MpEventLog.h"

#include "vantor/os/Printer.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

std::atomic<MpFrameSource> g_mpFrameSource{nullptr};

} // namespace

void SetMpEventFrameSource(MpFrameSource source) {
    g_mpFrameSource.store(source, std::memory_order_release);
}

void MpEventLine(const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    const MpFrameSource source = g_mpFrameSource.load(std::memory_order_acquire);
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "[mp] %s @%lld\n", text,
                              static_cast<long long>(source != nullptr ? source() : 0));
}

void MpNpcPositionLine(int32_t networkId, int32_t time, float x, float y, float z, const char* animation) {
    MpEventLine("npc %d time %d at %.2f %.2f %.2f anim %.96s", static_cast<int>(networkId), static_cast<int>(time),
                static_cast<double>(x), static_cast<double>(y), static_cast<double>(z),
                animation != nullptr ? animation : "-");
}
