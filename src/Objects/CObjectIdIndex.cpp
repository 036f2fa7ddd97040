/*
 * Keeps two structures in step: a chain of slots per id in m_links, and one entry per id in
 * m_entries, found by linear probing. Listing puts a slot at the head of its id's chain; whatever
 * changes the head or the count then refreshes the entry, or frees it once the chain is empty.
 * Chains refer to slots, not to entries, so growing or compacting the table leaves them untouched.
 */
#include "Objects/CObjectIdIndex.h"

#include <algorithm>

namespace {

constexpr size_t kFirstEntryCount = 64;
// The table grows before more than one entry in this many is in use.
constexpr size_t kLoadDivisor = 4;

} // namespace

void CObjectIdIndex::Grow() {
    std::vector<SIdEntry> old(std::max(kFirstEntryCount, m_entries.size() * 2));
    // Swapped before the loop so that Find probes the larger, empty table with the new mask.
    old.swap(m_entries);
    m_mask = m_entries.size() - 1;
    for (const SIdEntry& entry : old) {
        if (entry.count != 0) {
            m_entries[Find(entry.id)] = entry;
        }
    }
}

void CObjectIdIndex::Free(size_t entry) {
    m_entries[entry].count = 0;
    m_entries[entry].place = nullptr;
    --m_used;
    for (size_t next = (entry + 1) & m_mask; m_entries[next].count != 0; next = (next + 1) & m_mask) {
        // An entry stays when its home lies cyclically after the hole and no further than itself.
        const size_t home = EntryOf(m_entries[next].id);
        // With the hole at 10 and next at 12, an id whose home is 11 stays (1 < 2); one whose home
        // is 10 moves back (2 < 2 fails).
        if (((next - home) & m_mask) < ((next - entry) & m_mask)) {
            continue;
        }
        m_entries[entry] = m_entries[next];
        m_entries[next].count = 0;
        m_entries[next].place = nullptr;
        entry = next;
    }
}

void CObjectIdIndex::TakeFirst(SIdEntry& entry) const {
    entry.object = m_links[entry.head].object;
    const void* place = m_links[entry.head].place;
    entry.place = entry.count == 1 && place != kSeveralPlaces ? place : nullptr;
}

void CObjectIdIndex::List(uint32_t slot, int32_t id, void* object) {
    // Slot 0 marks the end of a chain, so it can't be listed.
    if (slot == 0) {
        return;
    }
    // Read before Unlist, which resets the link and would lose the place.
    const void* place = slot < m_links.size() ? m_links[slot].place : nullptr;
    Unlist(slot);
    if (slot >= m_links.size()) {
        m_links.resize(static_cast<size_t>(slot) + 1);
    }
    // Comes before Find because growing moves entries. With 64 entries the 16th id still fits (64
    // > 64 fails), and the 17th doubles the table.
    if ((m_used + 1) * kLoadDivisor > m_entries.size()) {
        Grow();
    }
    SIdEntry& entry = m_entries[Find(id)];
    if (entry.count == 0) {
        entry = SIdEntry{id, 0, 0, nullptr, nullptr};
        ++m_used;
    } else {
        m_links[entry.head].previous = slot;
    }
    m_links[slot] = SLink{object, place, entry.head, id, 0, true};
    entry.head = slot;
    ++entry.count;
    TakeFirst(entry);
}

void CObjectIdIndex::SetPlace(uint32_t slot, const void* place) {
    if (slot == 0 || slot >= m_links.size()) {
        return;
    }
    SLink& link = m_links[slot];
    // Stored for an unlisted slot too, where a later List picks it up.
    link.place = place;
    if (link.listed && link.previous == 0) {
        TakeFirst(m_entries[Find(link.id)]);
    }
}

void CObjectIdIndex::Unlist(uint32_t slot) {
    if (slot >= m_links.size() || !m_links[slot].listed) {
        return;
    }
    SLink& link = m_links[slot];
    const size_t found = Find(link.id);
    SIdEntry& entry = m_entries[found];
    if (link.next != 0) {
        m_links[link.next].previous = link.previous;
    }
    if (link.previous != 0) {
        m_links[link.previous].next = link.next;
    } else {
        entry.head = link.next;
    }
    link = SLink{};
    // Free may move another id's entry into this position, so the reference is not used after it.
    if (--entry.count == 0) {
        Free(found);
    } else {
        TakeFirst(entry);
    }
}
