#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>

// A binary min-heap of references {node index, float key}, 1-based: entry 0 is never used and the smallest
// key sits at entry 1. Among equal keys an entry never rises above its parent, and Pop promotes the right
// child. Clearing keeps the memory; there is no decrease-key (a user whose node got cheaper pushes it again).
template <class R> class CPrioQueue {
public:
    CPrioQueue(int32_t capacity, int32_t increment)
        : m_elements(std::make_unique<R[]>(static_cast<size_t>(std::max(capacity, 0)))),
          m_capacity(std::max(capacity, 0)), m_increment(std::max(increment, 1)) {}
    CPrioQueue(const CPrioQueue&) = delete;
    CPrioQueue& operator=(const CPrioQueue&) = delete;

    void Push(const R& reference) {
        if (m_capacity <= m_count + 2) {
            Grow();
        }
        int32_t position = ++m_count;
        while (position > 1 && m_elements[position / 2].key > reference.key) {
            m_elements[position] = m_elements[position / 2];
            position /= 2;
        }
        m_elements[position] = reference;
    }

    // The reference with the smallest key. Popping an empty queue is a caller's mistake: it asserts and
    // answers a default reference.
    R Pop() {
        assert(m_count > 0 && "pop of an empty queue");
        if (m_count <= 0) {
            return R{};
        }
        const R result = m_elements[1];
        const R last = m_elements[m_count];
        --m_count;
        int32_t position = 1;
        while (2 * position + 1 <= m_count) {
            const int32_t left = 2 * position;
            const int32_t child = m_elements[left + 1].key <= m_elements[left].key ? left + 1 : left;
            if (last.key <= m_elements[child].key) {
                break;
            }
            m_elements[position] = m_elements[child];
            position = child;
        }
        if (2 * position == m_count && m_elements[2 * position].key < last.key) {
            m_elements[position] = m_elements[2 * position];
            position *= 2;
        }
        m_elements[position] = last;
        return result;
    }

    void Clear() { m_count = 0; }
    bool IsEmpty() const { return m_count <= 0; }
    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    // Entry 1 to GetCount(), in heap order.
    const R& GetEntry(int32_t position) const { return m_elements[position]; }

private:
    void Grow() {
        const int32_t capacity = std::max(m_capacity + m_increment, m_count + 3);
        auto grown = std::make_unique<R[]>(static_cast<size_t>(capacity));
        std::copy(m_elements.get(), m_elements.get() + std::min(m_count + 1, m_capacity), grown.get());
        m_elements = std::move(grown);
        m_capacity = capacity;
    }

    std::unique_ptr<R[]> m_elements;
    int32_t m_count = 0;
    int32_t m_capacity;
    int32_t m_increment;
};
