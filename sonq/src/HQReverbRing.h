#pragma once

#include <cstddef>
#include <cstdint>

namespace sonq {

// The delay memory of the block reverb: every line of the network in one ring of 16-bit samples that rotates as
// a whole. One origin advances a sample per frame, and each line reads and writes at a constant byte offset
// from it. A guard of 16 samples after the end always mirrors the first 16, so a 16-sample read that starts
// within 15 samples of the end sees the wrapped samples.
//
// Regions, back to back: the pre-delay, early lines 0-3, the allpass lines of late lines 0-3, late lines 0-3.
// A line writes at 2·(E − 16) bytes from the origin, E the end of its region in samples, so a sample it
// writes stays for as many frames as its region is long.
class HQReverbRing {
public:
    static constexpr int kRegionCount = 13;
    static constexpr int kPreDelay = 0;
    static constexpr int kFirstEarly = 1;
    static constexpr int kFirstAllpass = 5;
    static constexpr int kFirstLate = 9;
    static constexpr int32_t kBlock = 16;
    static constexpr uintptr_t kAlignment = 32;

    struct Layout {
        uint32_t sizes[kRegionCount] = {};
        uint32_t length = 0; // v, the samples of all regions
    };
    // The region sizes at the rate, each from n = rate · its length in seconds truncated (single precision).
    static Layout ComputeLayout(float rate);
    // The region lengths in seconds, in region order.
    static const float kRegionSeconds[kRegionCount];

    HQReverbRing() = default;
    ~HQReverbRing();
    HQReverbRing(const HQReverbRing&) = delete;
    HQReverbRing& operator=(const HQReverbRing&) = delete;

    // Lays the ring out for the rate: nothing when the length is unchanged; else 2·v + 64 bytes, the start
    // aligned to 32 bytes, the origin at the start and every sample and the guard cleared. False (and no
    // ring) when the memory cannot be had.
    bool Allocate(float rate);
    bool HasBuffer() const { return m_start != nullptr; }
    const Layout& GetLayout() const { return m_layout; }
    uint32_t GetLength() const { return m_layout.length; }
    int16_t* GetStart() const { return m_start; }
    const int16_t* GetOrigin() const { return m_origin; }
    size_t GetAllocationBytes() const { return m_allocationBytes; }
    // Where a region ends, counted in samples from the buffer start, and the byte offset its line writes at.
    uint32_t RegionEnd(int region) const;
    int32_t WriteOffset(int region) const;

    // 16 samples from origin + offset (bytes); an address at or past the end moves back by 2·v first, and the
    // offset with it.
    void Read16(int32_t& offset, int16_t* samples) const;
    // Where those 16 samples are, for a read in place.
    const int16_t* ReadAddress16(int32_t& offset) const;
    // 16 samples to origin + offset. An address at or past the end moves back by 2·v (the offset with it),
    // the block goes there and the guard takes the buffer's first 16 samples again.
    void Write16(int32_t& offset, const int16_t* samples);
    // One sample each, for the per-frame path. A write may land in the guard; one on its last sample copies
    // the guard to the buffer's start, and the offset moves back by 2·v.
    int16_t ReadSample(int32_t& offset) const;
    void WriteSample(int32_t& offset, int16_t sample);
    // The origin moves on by that many samples; past the end it comes round to the start, and every offset
    // given grows by 2·v so that its addresses stay where they were.
    void Advance(int32_t samples, int32_t* offsets, int offsetCount);

private:
    void Release();
    const int16_t* End() const { return m_start + m_layout.length; }
    int32_t LengthBytes() const { return static_cast<int32_t>(m_layout.length) * 2; }

    Layout m_layout;
    int16_t* m_allocation = nullptr;
    size_t m_allocationBytes = 0;
    int16_t* m_start = nullptr;
    int16_t* m_origin = nullptr;
};

} // namespace sonq
