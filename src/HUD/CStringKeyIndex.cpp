#include "HUD/CStringKeyIndex.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kFirstSlotCount = 64;
constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

uint64_t Mix(uint64_t hash, uint64_t word) {
    hash = (hash ^ word) * kMultiplier;
    return hash ^ (hash >> 29);
}

} // namespace

uint64_t CStringKeyIndex::Hash(std::string_view key) {
    // Eight bytes a step, then the rest, then the length: keys share long prefixes ("STR_MENU_"), so every
    // byte takes part and the last step spreads the high bits into the low ones the slots use.
    uint64_t hash = 0x243F6A8885A308D3ull;
    const char* bytes = key.data();
    size_t left = key.size();
    for (; left >= 8; left -= 8, bytes += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes, 8);
        hash = Mix(hash, word);
    }
    if (left > 0) {
        uint64_t word = 0;
        std::memcpy(&word, bytes, left);
        hash = Mix(hash, word);
    }
    hash = Mix(hash, key.size());
    return hash ^ (hash >> 32);
}

bool CStringKeyIndex::Holds(const SSlot& slot, std::string_view key) const {
    return key.empty() || std::memcmp(m_bytes.data() + slot.offset, key.data(), key.size()) == 0;
}

void CStringKeyIndex::Add(std::string_view key, int index) {
    if (index < 0 || Find(key) >= 0) {
        return;
    }
    if ((m_used + 1) * 2 > m_slots.size()) {
        Grow();
    }
    const uint64_t hash = Hash(key);
    size_t at = SlotOf(hash);
    while (m_slots[at].index >= 0) {
        at = (at + 1) & m_mask;
    }
    m_slots[at] = SSlot{static_cast<uint32_t>(hash), static_cast<uint32_t>(m_bytes.size()),
                        static_cast<uint32_t>(key.size()), index};
    m_bytes.insert(m_bytes.end(), key.begin(), key.end());
    ++m_used;
}

void CStringKeyIndex::Grow() {
    std::vector<SSlot> old(std::max(kFirstSlotCount, m_slots.size() * 2));
    old.swap(m_slots);
    m_mask = m_slots.size() - 1;
    for (const SSlot& slot : old) {
        if (slot.index < 0) {
            continue;
        }
        // The hash is taken again from the kept bytes: a slot holds only a part of it.
        const uint64_t hash = Hash(std::string_view(m_bytes.data() + slot.offset, slot.length));
        size_t at = SlotOf(hash);
        while (m_slots[at].index >= 0) {
            at = (at + 1) & m_mask;
        }
        m_slots[at] = slot;
    }
}

void CStringKeyIndex::Clear() {
    m_slots.assign(1, SSlot{});
    m_mask = 0;
    m_used = 0;
    m_bytes.clear();
}
