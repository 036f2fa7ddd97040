#pragma once

#include "Navigation/CIndexedPool.h"

#include <cstdint>

// A doubly linked list whose elements live in an indexed pool: elements are addressed by pool index, -1
// meaning none, and emptying the list keeps the pool's memory.
template <class T> class CList {
public:
    struct ListElem {
        // -1 at the tail
        int32_t next = -1;
        // -1 at the head
        int32_t prev = -1;
        T value{};
    };

    CList(uint32_t capacity, uint32_t increment) : m_pool(capacity, increment) {}

    // Room for n more elements without growing while they are added.
    void AssureRoom(uint32_t n) { m_pool.AssureIncrSize(n); }

    int32_t PushFront(const T& value) {
        const auto index = static_cast<int32_t>(m_pool.ReserveElement());
        ListElem& element = m_pool[static_cast<uint32_t>(index)];
        element.value = value;
        element.next = m_head;
        element.prev = -1;
        if (m_head < 0) {
            m_tail = index;
        } else {
            m_pool[static_cast<uint32_t>(m_head)].prev = index;
        }
        m_head = index;
        return index;
    }
    int32_t PushBack(const T& value) {
        const auto index = static_cast<int32_t>(m_pool.ReserveElement());
        ListElem& element = m_pool[static_cast<uint32_t>(index)];
        element.value = value;
        element.next = -1;
        element.prev = m_tail;
        if (m_tail < 0) {
            m_head = index;
        } else {
            m_pool[static_cast<uint32_t>(m_tail)].next = index;
        }
        m_tail = index;
        return index;
    }
    // After the element at index (-1: at the front). Inserting again after the same index puts the newer
    // value first after it.
    int32_t InsertAfter(int32_t index, const T& value) {
        if (index < 0) {
            return PushFront(value);
        }
        const auto added = static_cast<int32_t>(m_pool.ReserveElement());
        const int32_t next = m_pool[static_cast<uint32_t>(index)].next;
        ListElem& element = m_pool[static_cast<uint32_t>(added)];
        element.value = value;
        element.next = next;
        element.prev = index;
        m_pool[static_cast<uint32_t>(index)].next = added;
        if (next < 0) {
            m_tail = added;
        } else {
            m_pool[static_cast<uint32_t>(next)].prev = added;
        }
        return added;
    }
    // Unlinks the element and gives its index back to the pool.
    void Remove(int32_t index) {
        if (index < 0) {
            return;
        }
        const ListElem& element = m_pool[static_cast<uint32_t>(index)];
        const int32_t next = element.next;
        const int32_t prev = element.prev;
        if (prev < 0) {
            m_head = next;
        } else {
            m_pool[static_cast<uint32_t>(prev)].next = next;
        }
        if (next < 0) {
            m_tail = prev;
        } else {
            m_pool[static_cast<uint32_t>(next)].prev = prev;
        }
        m_pool.ReleaseElement(static_cast<uint32_t>(index));
    }
    void Clear() {
        m_head = -1;
        m_tail = -1;
        m_pool.Clear();
    }

    bool IsEmpty() const { return m_head < 0; }
    int32_t GetHead() const { return m_head; }
    int32_t GetTail() const { return m_tail; }
    int32_t GetNext(int32_t index) const { return m_pool[static_cast<uint32_t>(index)].next; }
    int32_t GetPrev(int32_t index) const { return m_pool[static_cast<uint32_t>(index)].prev; }
    T& Get(int32_t index) { return m_pool[static_cast<uint32_t>(index)].value; }
    const T& Get(int32_t index) const { return m_pool[static_cast<uint32_t>(index)].value; }
    const CIndexedPool<ListElem>& GetPool() const { return m_pool; }

private:
    int32_t m_head = -1;
    int32_t m_tail = -1;
    CIndexedPool<ListElem> m_pool;
};
