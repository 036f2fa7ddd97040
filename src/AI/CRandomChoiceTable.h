#pragma once

#include <cstdint>
#include <memory>

// Picks one of a few integer keys at random, in proportion to weights the caller sets before each pick.
// With the recency penalty on, a key just picked weighs a quarter if set again before the next pick and
// four fifths one pick later. The AI's decisions set the weights of their candidates, pick and reset.
class CRandomChoiceTable {
public:
    struct SEntry {
        int32_t key = 0;
        float weight = 0.0f;
        // Picks before the penalty is gone: 2 right after a pick.
        int32_t recency = 0;
    };

    // Room for capacity entries (none below 1), all gone.
    void Init(int32_t capacity, bool recencyOn);
    // Appends the key with weight 0; ignored when the table is full.
    void Add(int32_t key);
    // The first entry of the key takes the weight, times its recency factor when the penalty is on; nothing
    // for an absent key.
    void SetWeight(int32_t key, float weight);
    void ResetWeights();
    void ResetRecency();
    // A key drawn with RandomInt(100) over the weights scaled to a sum of 100; -1 when every weight is 0.
    int32_t Pick();
    // Forgets every entry and frees the table; Init makes it again.
    void Clear();

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    // Entry i (0 to GetCount() - 1).
    const SEntry& GetEntry(int32_t index) const { return m_entries[index]; }

private:
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    std::unique_ptr<SEntry[]> m_entries;
    bool m_recencyOn = false;
};
