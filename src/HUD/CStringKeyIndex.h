#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The string table's index from key to the key's first text index: an open-addressing table of slots that
// carry a part of the key's hash, with the keys' bytes back to back beside it. A lookup hashes the key once
// and compares bytes only with a slot whose hash part and length match, so a found key costs one compare and
// a missing one mostly none. Keys are kept up to their first 0 byte, as the table compares them.
class CStringKeyIndex {
public:
    // Lists the key under the index unless it is listed already (a key keeps its first index).
    void Add(std::string_view key, int index);
    // The index listed under the key, or -1.
    int Find(std::string_view key) const {
        const uint64_t hash = Hash(key);
        for (size_t at = SlotOf(hash);; at = (at + 1) & m_mask) {
            const SSlot& slot = m_slots[at];
            if (slot.index < 0) {
                return -1;
            }
            if (slot.hashPart == static_cast<uint32_t>(hash) && slot.length == key.size() && Holds(slot, key)) {
                return slot.index;
            }
        }
    }
    void Clear();

private:
    struct SSlot {
        uint32_t hashPart = 0;
        uint32_t offset = 0; // of the key's bytes
        uint32_t length = 0;
        int32_t index = -1; // -1 marks a free slot
    };

    static uint64_t Hash(std::string_view key);
    size_t SlotOf(uint64_t hash) const { return static_cast<size_t>(hash >> 32) & m_mask; }
    bool Holds(const SSlot& slot, std::string_view key) const;
    void Grow();

    // A power of two, at most half in use; one free slot while empty, so that a lookup needs no check of its
    // own for the empty index.
    std::vector<SSlot> m_slots = std::vector<SSlot>(1);
    size_t m_mask = 0;
    size_t m_used = 0;
    std::vector<char> m_bytes;
};
