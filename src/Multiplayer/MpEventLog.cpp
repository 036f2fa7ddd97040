/*
 * Writes the match's event lines and thins them out by time stamp. The position and respawn
 * helpers all end in MpEventLine, which adds the prefix and the current frame. MpEventRate and
 * MpSecondTally print nothing themselves: they tell the caller whether a line is due for an index,
 * growing their storage to the highest index seen.
 */
#include "Multiplayer/MpEventLog.h"

#include "vantor/os/Printer.h"

#include <atomic>
#include <cmath>
#include <limits>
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
    // Text beyond 255 characters is cut; the frame is added afterwards, so it survives the cut.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    const MpFrameSource source = g_mpFrameSource.load(std::memory_order_acquire);
    vantor::os::Printer::logf(vantor::ELL_INFORMATION, "[mp] %s @%lld\n", text,
                              static_cast<long long>(source != nullptr ? source() : 0));
}

void MpNpcPositionLine(int32_t networkId, int32_t time, float x, float y, float z, const char* animation) {
    // At most 96 characters of the animation's name are printed.
    MpEventLine("npc %d time %d at %.2f %.2f %.2f anim %.96s", static_cast<int>(networkId), static_cast<int>(time),
                static_cast<double>(x), static_cast<double>(y), static_cast<double>(z),
                animation != nullptr ? animation : "-");
}

void MpVehiclePositionLine(int32_t vehicleIndex, bool sent, int32_t time, float x, float y, float z) {
    MpEventLine("vehicle %d %s time %d at %.2f %.2f %.2f", static_cast<int>(vehicleIndex), sent ? "sent" : "applied",
                static_cast<int>(time), static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
}

void MpMechPositionLine(int32_t mechIndex, bool sent, int32_t time, float x, float y, float z) {
    MpEventLine("mech %d %s time %d at %.2f %.2f %.2f", static_cast<int>(mechIndex), sent ? "sent" : "applied",
                static_cast<int>(time), static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
}

void MpPlayerPositionLine(int32_t playerIndex, bool sent, int32_t time, float x, float y, float z) {
    MpEventLine("position %d %s time %d at %.2f %.2f %.2f", static_cast<int>(playerIndex), sent ? "sent" : "applied",
                static_cast<int>(time), static_cast<double>(x), static_cast<double>(y), static_cast<double>(z));
}

void MpRespawnLine(int32_t playerIndex, float x, float y, float z) {
    MpEventLine("respawn %d at %.2f %.2f %.2f", static_cast<int>(playerIndex), static_cast<double>(x),
                static_cast<double>(y), static_cast<double>(z));
}

bool MpEventRate::Due(size_t index, int32_t timeMs) {
    if (index >= m_lastSecond.size()) {
        // The lowest value makes the first stamp of a new index pass, even a negative one.
        m_lastSecond.resize(index + 1, std::numeric_limits<int64_t>::min());
    }
    // Whole seconds rounded down, so that the stamps before the match's start count too.
    const auto second = static_cast<int64_t>(std::floor(static_cast<double>(timeMs) / 1000.0));
    // Stamps 1200, 1900 and 2000 give true, false, true. An earlier second is refused too, so when
    // time starts over, Clear must be called first.
    if (second <= m_lastSecond[index]) {
        return false;
    }
    m_lastSecond[index] = second;
    return true;
}

bool MpSecondTally::Add(size_t index, int32_t timeMs, int64_t& second, int32_t& count) {
    if (index >= m_counts.size()) {
        m_counts.resize(index + 1);
    }
    const auto now = static_cast<int64_t>(std::floor(static_cast<double>(timeMs) / 1000.0));
    SCount& tally = m_counts[index];
    // Stamps 1100, 1500 and 2300 make the third call return true with second 1 and count 2. The
    // outputs are left untouched otherwise, and a second's count comes out only once a later event
    // arrives.
    const bool ended = tally.count > 0 && now > tally.second;
    if (ended) {
        second = tally.second;
        count = tally.count;
    }
    if (ended || tally.count == 0 || now < tally.second) {
        // A new second (an earlier stamp than the count's starts over as well).
        tally.second = now;
        tally.count = 0;
    }
    // Runs after the reset, so the event that opens a second counts towards that new second and
    // not the one handed back.
    ++tally.count;
    return ended;
}
