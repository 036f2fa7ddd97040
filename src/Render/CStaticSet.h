#pragma once

#include <cstdint>
#include <utility>

// A set of values kept in one array sorted by key, searched by halving. The array is either the set's own
// (freed with it) or borrowed from another holder (the zone points it at its info vector, the navigation
// mesh at its link vectors). Value must answer GetKey() with a Key (a pair compares its first member first).
// A map holds one value per key by its users' construction; a multimap keeps equal keys next to each other.
template <class Key, class Value> class CStaticSet {
public:
    CStaticSet() = default;
    ~CStaticSet() { Reset(); }
    CStaticSet(const CStaticSet&) = delete;
    CStaticSet& operator=(const CStaticSet&) = delete;

    // Points the set at the elements (not owned), count of them; they are not sorted here.
    void Borrow(Value* elements, uint32_t count) {
        Reset();
        m_elements = elements;
        m_count = count;
        m_owning = false;
    }
    // Takes an array made with new[] of count elements, freed with the set.
    void Adopt(Value* elements, uint32_t count) {
        Reset();
        m_elements = elements;
        m_count = count;
        m_owning = true;
    }
    // Frees an own array; in every case the set is left empty and not owning.
    void Reset() {
        if (m_owning) {
            delete[] m_elements;
        }
        m_elements = nullptr;
        m_count = 0;
        m_owning = false;
    }

    // Sorts the elements at positions lo to hi inclusive by ascending key (a quicksort whose pivot follows the
    // swaps; equal keys end in any order). Nothing when lo is not below hi.
    void QuickSort(int32_t lo, int32_t hi);
    void Sort() {
        if (m_count > 1) {
            QuickSort(0, static_cast<int32_t>(m_count) - 1);
        }
    }
    // The element of that key in a sorted set, or null.
    Value* Find(const Key& key) const;
    // The position of the last element whose key is not greater than the key; -1 when none.
    int32_t FindLastNotGreater(const Key& key) const;
    // The position of the first element whose key is not less than the key; the count when none.
    int32_t FindFirstNotLess(const Key& key) const;
    Value& operator[](uint32_t index) const { return m_elements[index]; }

    Value* GetElements() const { return m_elements; }
    uint32_t GetCount() const { return m_count; }
    bool IsOwning() const { return m_owning; }

private:
    bool m_owning = false;
    Value* m_elements = nullptr;
    uint32_t m_count = 0;
};

template <class Key, class Value> void CStaticSet<Key, Value>::QuickSort(int32_t lo, int32_t hi) {
    while (lo < hi) {
        int32_t m = lo + (hi - lo) / 2;
        int32_t i = lo;
        int32_t j = hi;
        while (i <= m && m <= j) {
            while (i <= m && m_elements[i].GetKey() < m_elements[m].GetKey()) {
                ++i;
            }
            while (j >= m && m_elements[m].GetKey() < m_elements[j].GetKey()) {
                --j;
            }
            std::swap(m_elements[i], m_elements[j]);
            // The pivot moves with the swap.
            if (i == m) {
                m = j;
                ++i;
            } else if (j == m) {
                m = i;
                --j;
            } else {
                ++i;
                --j;
            }
        }
        // The pivot stands at its final place. The smaller part is sorted by recursion and the larger one here,
        // so the recursion stays logarithmically deep whatever the keys; the parts are disjoint, so the result
        // is the same in either order.
        if (m - lo < hi - m) {
            QuickSort(lo, m - 1);
            lo = m + 1;
        } else {
            QuickSort(m + 1, hi);
            hi = m - 1;
        }
    }
}

template <class Key, class Value> Value* CStaticSet<Key, Value>::Find(const Key& key) const {
    uint32_t lo = 0;
    uint32_t hi = m_count;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        const Key& found = m_elements[mid].GetKey();
        if (key < found) {
            hi = mid;
        } else if (found < key) {
            lo = mid + 1;
        } else {
            return &m_elements[mid];
        }
    }
    return nullptr;
}

template <class Key, class Value> int32_t CStaticSet<Key, Value>::FindLastNotGreater(const Key& key) const {
    uint32_t lo = 0;
    uint32_t hi = m_count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (key < m_elements[mid].GetKey()) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return static_cast<int32_t>(lo) - 1;
}

template <class Key, class Value> int32_t CStaticSet<Key, Value>::FindFirstNotLess(const Key& key) const {
    uint32_t lo = 0;
    uint32_t hi = m_count;
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (m_elements[mid].GetKey() < key) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return static_cast<int32_t>(lo);
}

// The same sorted array where the users keep one value per key.
template <class Key, class Value> using CStaticMap = CStaticSet<Key, Value>;
// The same sorted array where equal keys may follow each other.
template <class Key, class Value> using CStaticMultiMap = CStaticSet<Key, Value>;
