/*
 * Keeps all the lines of a reverb in one aligned allocation that a moving origin turns into a
 * ring. Allocate has to succeed before any read, write or Advance, since these work from the start
 * and the origin. The caller owns the byte offsets and passes them in by reference; they are
 * corrected here by whole ring lengths, both when an address passes the end and when the origin
 * comes round.
 */
#include "sonq/src/HQReverbRing.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace sonq {
namespace {

uint32_t Truncated(float rate, float seconds) {
    return static_cast<uint32_t>(rate * seconds);
}

uint32_t DownTo16(uint32_t n) {
    return n & ~uint32_t{15};
}

} // namespace

const float HQReverbRing::kRegionSeconds[kRegionCount] = {
    0.23626563f,                            // pre-delay
    0.0015f,     0.0045f, 0.0135f, 0.0405f, // early lines
    0.0167f,     0.0200f, 0.0151f, 0.0183f, // allpass lines
    0.1055f,     0.1555f, 0.2305f, 0.34f,   // late lines
};

HQReverbRing::Layout HQReverbRing::ComputeLayout(float rate) {
    Layout layout;
    for (int region = 0; region < kRegionCount; ++region) {
        const uint32_t n = Truncated(rate, kRegionSeconds[region]);
        uint32_t size = 0;
        // At 44100 the first late line has n = 4652, and 4684 rounds down to 4672. Rounding keeps
        // each region, and so the whole ring, a multiple of 16 samples, while the amount added
        // keeps a region longer than n.
        if (region == kPreDelay) {
            size = DownTo16(n + 57);
        } else if (region < kFirstLate) {
            size = DownTo16(n) + 32;
        } else {
            size = DownTo16(n + 32);
        }
        layout.sizes[region] = size;
        layout.length += size;
    }
    return layout;
}

HQReverbRing::~HQReverbRing() {
    Release();
}

void HQReverbRing::Release() {
    ::operator delete[](m_allocation, std::nothrow);
    m_allocation = nullptr;
    m_allocationBytes = 0;
    m_start = nullptr;
    m_origin = nullptr;
}

bool HQReverbRing::Allocate(float rate) {
    const Layout layout = ComputeLayout(rate);
    // No region shrinks as the rate grows, so equal totals mean equal regions. The samples and the
    // origin then stay as they are.
    if (m_start != nullptr && layout.length == m_layout.length) {
        return true;
    }
    Release();
    m_layout = layout;
    // Two bytes a sample, 32 for the guard and up to 31 lost to aligning the start.
    const size_t bytes = 2 * static_cast<size_t>(layout.length) + 64;
    m_allocation = static_cast<int16_t*>(::operator new[](bytes, std::nothrow));
    if (m_allocation == nullptr) {
        m_layout = {};
        return false;
    }
    m_allocationBytes = bytes;
    const uintptr_t address = reinterpret_cast<uintptr_t>(m_allocation);
    m_start = reinterpret_cast<int16_t*>((address + kAlignment - 1) & ~(kAlignment - 1));
    m_origin = m_start;
    std::fill_n(m_start, layout.length + kBlock, int16_t{0});
    return true;
}

uint32_t HQReverbRing::RegionEnd(int region) const {
    uint32_t end = 0;
    for (int r = 0; r <= region && r < kRegionCount; ++r) {
        end += m_layout.sizes[r];
    }
    return end;
}

int32_t HQReverbRing::WriteOffset(int region) const {
    return 2 * (static_cast<int32_t>(RegionEnd(region)) - kBlock);
}

const int16_t* HQReverbRing::ReadAddress16(int32_t& offset) const {
    // One step back is enough only while the offset is below 2·v.
    if (m_origin + offset / 2 >= End()) {
        offset -= LengthBytes();
    }
    return m_origin + offset / 2;
}

void HQReverbRing::Read16(int32_t& offset, int16_t* samples) const {
    std::memcpy(samples, ReadAddress16(offset), kBlock * sizeof(int16_t));
}

void HQReverbRing::Write16(int32_t& offset, const int16_t* samples) {
    if (m_origin + offset / 2 < End()) {
        int16_t* at = m_origin + offset / 2;
        std::memcpy(at, samples, kBlock * sizeof(int16_t));
        // A block over the buffer's first 16 samples changes what the guard mirrors.
        if (at < m_start + kBlock) {
            std::memcpy(m_start + m_layout.length, m_start, kBlock * sizeof(int16_t));
        }
        return;
    }
    // Say the last block began 6 samples before the end, so 10 of its samples went into the guard.
    // The next is due 10 past the end: the guard's 10 go to the start and this block follows them
    // at sample 10.
    offset -= LengthBytes();
    int16_t* guard = m_start + m_layout.length;
    // The guard holds the newest of the samples before the wrap point; they go to the start before the block.
    std::memcpy(m_start, guard, kBlock * sizeof(int16_t));
    std::memcpy(m_origin + offset / 2, samples, kBlock * sizeof(int16_t));
    std::memcpy(guard, m_start, kBlock * sizeof(int16_t));
}

int16_t HQReverbRing::ReadSample(int32_t& offset) const {
    if (m_origin + offset / 2 >= End()) {
        offset -= LengthBytes();
    }
    return m_origin[offset / 2];
}

void HQReverbRing::WriteSample(int32_t& offset, int16_t sample) {
    int16_t* at = m_origin + offset / 2;
    const int16_t* guardEnd = End() + kBlock;
    if (at >= guardEnd) {
        offset -= LengthBytes();
        at = m_origin + offset / 2;
    }
    *at = sample;
    if (at < m_start + kBlock) {
        m_start[m_layout.length + (at - m_start)] = sample;
    }
    // The next write, one sample on, then lands at sample 16 of the buffer, right behind the
    // copied ones.
    if (at == guardEnd - 1) {
        std::memcpy(m_start, End(), kBlock * sizeof(int16_t));
        offset -= LengthBytes();
    }
}

void HQReverbRing::Advance(int32_t samples, int32_t* offsets, int offsetCount) {
    m_origin += samples;
    while (m_origin >= End()) {
        m_origin -= m_layout.length;
        for (int i = 0; i < offsetCount; ++i) {
            // An offset moved back at its own wrap regains its former value here. One left out of
            // the array would point a whole ring too early.
            offsets[i] += LengthBytes();
        }
    }
}

} // namespace sonq
