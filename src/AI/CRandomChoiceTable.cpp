/*
 * Keeps a fixed-capacity list of weighted keys and draws one at random. Init must come first,
 * since Add drops keys while the capacity is 0. Each round the caller sets weights, which
 * SetWeight discounts by the entry's recency, and then Pick scales them in place, ages the
 * counters and draws.
 */
#include "AI/CRandomChoiceTable.h"

#include "Math/GameRandom.h"

namespace {

// The weight factor of an entry by its recency counter.
constexpr float kRecencyFactors[3] = {1.0f, 0.8f, 0.25f};

} // namespace

void CRandomChoiceTable::Init(int32_t capacity, bool recencyOn) {
    m_capacity = capacity > 0 ? capacity : 0;
    m_entries = m_capacity > 0 ? std::make_unique<SEntry[]>(static_cast<size_t>(m_capacity)) : nullptr;
    m_count = 0;
    m_recencyOn = recencyOn;
}

void CRandomChoiceTable::Add(int32_t key) {
    if (m_count >= m_capacity) {
        return;
    }
    m_entries[m_count++] = SEntry{key, 0.0f, 0};
}

void CRandomChoiceTable::SetWeight(int32_t key, float weight) {
    for (int32_t i = 0; i < m_count; ++i) {
        SEntry& entry = m_entries[i];
        if (entry.key != key) {
            continue;
        }
        entry.weight = weight;
        // The discount goes into the stored weight: 40 for the key picked last (recency 2) is kept
        // as 10.
        if (m_recencyOn && entry.recency >= 0 && entry.recency <= 2) {
            entry.weight *= kRecencyFactors[entry.recency];
        }
        return;
    }
}

void CRandomChoiceTable::ResetWeights() {
    for (int32_t i = 0; i < m_count; ++i) {
        m_entries[i].weight = 0.0f;
    }
}

void CRandomChoiceTable::ResetRecency() {
    for (int32_t i = 0; i < m_count; ++i) {
        m_entries[i].recency = 0;
    }
}

int32_t CRandomChoiceTable::Pick() {
    float sum = 0.0f;
    for (int32_t i = 0; i < m_count; ++i) {
        sum += m_entries[i].weight;
    }
    if (sum > 0.0f) {
        for (int32_t i = 0; i < m_count; ++i) {
            m_entries[i].weight *= 100.0f / sum;
        }
    }
    // Counters age before the draw, so the entry chosen below keeps its full 2 until the next
    // Pick.
    if (m_recencyOn) {
        for (int32_t i = 0; i < m_count; ++i) {
            if (m_entries[i].recency >= 1) {
                --m_entries[i].recency;
            }
        }
    }
    // Weights 1 and 3 were scaled to 25 and 75: a draw of 30 passes the first, drops to 5 and
    // lands in the second.
    float r = static_cast<float>(RandomInt(100));
    for (int32_t i = 0; i < m_count; ++i) {
        SEntry& entry = m_entries[i];
        if (entry.weight > r) {
            if (m_recencyOn) {
                entry.recency = 2;
            }
            return entry.key;
        }
        r -= entry.weight;
    }
    return -1;
}

void CRandomChoiceTable::Clear() {
    m_entries.reset();
    m_count = 0;
    m_capacity = 0;
}
