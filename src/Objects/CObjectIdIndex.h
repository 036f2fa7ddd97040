#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Which handle-table slots hold game objects of a given id: every id in use has an entry in an
// open-addressing table and a chain of its slots. Each listed slot keeps its object and the place where
// lookups look for it (the one zone list that holds the object); the entry of an id repeats those of its
// first slot and counts the slots, so that finding the object of an id held by one object reads one entry.
// Listing, moving and finding cost a hash and a few steps whatever the number of objects; memory is taken
// only when the number of ids or slots grows past what was seen before. Kept by the handle table beside its
// slots. Game thread only.
class CObjectIdIndex {
public:
    // The place of an object held by more than one list, or by one list not known.
    static constexpr char kSeveralPlacesMarker = 0;
    static constexpr const void* kSeveralPlaces = &kSeveralPlacesMarker;

    // An id's entry: its slots (count, the first of the chain), the first slot's object and, when the id has
    // that one slot only and one list holds it, its place (null otherwise, and in a free entry): then the
    // entry alone answers a lookup.
    struct SIdEntry {
        int32_t id = 0;
        uint32_t count = 0; // 0 marks a free entry
        uint32_t head = 0;
        void* object = nullptr;
        const void* place = nullptr;
    };

    // Lists the slot's object under the id, or moves it there from the id it was listed under (its place is
    // kept).
    void List(uint32_t slot, int32_t id, void* object);
    // The slot is listed under no id any more (nothing when it was not listed).
    void Unlist(uint32_t slot);
    // Where the slot's object is to be looked for: null for nowhere, kSeveralPlaces, or the owner's place.
    void SetPlace(uint32_t slot, const void* place);

    // The entry of the id; null when no slot is listed under it.
    const SIdEntry* Entry(int32_t id) const {
        const SIdEntry& entry = m_entries[Find(id)];
        return entry.count != 0 ? &entry : nullptr;
    }
    // The entry where a search for the id starts: the id's own when it is listed there, else a free entry or
    // another id's (see Entry for the search).
    const SIdEntry& HomeEntry(int32_t id) const { return m_entries[EntryOf(id)]; }
    // The chain of an entry's slots beyond its first: the next slot, 0 at the end, and each slot's object and
    // place.
    uint32_t Next(uint32_t slot) const { return m_links[slot].next; }
    void* ObjectOf(uint32_t slot) const { return m_links[slot].object; }
    const void* PlaceOf(uint32_t slot) const { return m_links[slot].place; }

private:
    struct SLink {
        void* object = nullptr;
        const void* place = nullptr;
        uint32_t next = 0;
        int32_t id = 0;
        uint32_t previous = 0;
        bool listed = false;
    };

    size_t EntryOf(int32_t id) const {
        // Fibonacci hashing: the top bits of the product spread neighbouring ids apart.
        const uint64_t product = static_cast<uint64_t>(static_cast<uint32_t>(id)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(product >> 32) & m_mask;
    }
    // The entry of the id, or the free entry where it would go.
    size_t Find(int32_t id) const {
        size_t entry = EntryOf(id);
        while (m_entries[entry].count != 0 && m_entries[entry].id != id) {
            entry = (entry + 1) & m_mask;
        }
        return entry;
    }
    void Grow();
    // Empties the entry and moves later entries of its run back, so that no search stops short.
    void Free(size_t entry);
    // The entry repeats its first slot's object and place.
    void TakeFirst(SIdEntry& entry) const;

    std::vector<SLink> m_links;      // by slot
    // A power of two, at most a quarter in use once anything is listed: ids in runs or steps (a level's, the
    // run-time ids counted up) then land on entries of their own, so a lookup mostly reads one entry and
    // takes no branch it could mispredict. One free entry before anything is listed, so that a lookup needs
    // no check of its own for the empty index.
    std::vector<SIdEntry> m_entries = std::vector<SIdEntry>(1);
    size_t m_mask = 0; // entry count - 1
    size_t m_used = 0;
};
