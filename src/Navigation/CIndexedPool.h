#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>
#include <vector>

// Elements addressed by 32-bit indices in one array that grows by a fixed increment and never shrinks, so
// that an index stays valid when the storage grows (a pointer into it does not). Emptying resets the counts
// and keeps the memory: once grown to what its user needs, the pool no longer allocates.
template <class T> class CIndexedPool {
public:
    CIndexedPool(uint32_t capacity, uint32_t increment) : m_increment(std::max<uint32_t>(increment, 1)) {
        Grow(capacity);
    }
    CIndexedPool(const CIndexedPool&) = delete;
    CIndexedPool& operator=(const CIndexedPool&) = delete;

    // A released index when there is one (the last released first), else the next never used slot.
    uint32_t ReserveElement() {
        if (!m_freeIndices.empty()) {
            const uint32_t index = m_freeIndices.back();
            m_freeIndices.pop_back();
            return index;
        }
        if (m_count >= m_capacity) {
            Grow(m_increment);
        }
        return m_count++;
    }
    // Room for n more slots without growing again while they are taken.
    void AssureIncrSize(uint32_t n) {
        if (m_capacity <= m_count + n) {
            Grow(std::max(n, m_increment));
        }
    }
    void ReleaseElement(uint32_t index) {
        assert(index < m_count && "released index outside the pool");
        if (index < m_count) {
            m_freeIndices.push_back(index);
        }
    }
    void Clear() {
        m_count = 0;
        m_freeIndices.clear();
    }

    // An index outside the used slots is a caller's mistake: it asserts, and answers a spare element that
    // no index reaches, so that a release build reads and writes nothing of the pool's.
    T& operator[](uint32_t index) {
        assert(index < m_count && "index outside the pool");
        return index < m_count ? m_elements[index] : m_spare;
    }
    const T& operator[](uint32_t index) const {
        assert(index < m_count && "index outside the pool");
        return index < m_count ? m_elements[index] : m_spare;
    }

    uint32_t GetCount() const { return m_count; }
    uint32_t GetCapacity() const { return m_capacity; }

private:
    void Grow(uint32_t by) {
        if (by == 0) {
            return;
        }
        auto grown = std::make_unique<T[]>(m_capacity + by);
        std::copy(m_elements.get(), m_elements.get() + m_count, grown.get());
        m_elements = std::move(grown);
        m_capacity += by;
        // Never more free indices than slots: releasing never allocates.
        m_freeIndices.reserve(m_capacity);
    }

    std::unique_ptr<T[]> m_elements;
    uint32_t m_capacity = 0;
    uint32_t m_increment;
    // Slots ever handed out since the last emptying; those at or above it are unused.
    uint32_t m_count = 0;
    std::vector<uint32_t> m_freeIndices;
    T m_spare{};
};
