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
