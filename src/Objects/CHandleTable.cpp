/*
 * Hands out slots from a free list threaded through the entries and grows the vector only when
 * that list is empty. GetHandle packs a slot's index with its current generation, and Find accepts
 * the number only while generation and kind both still match. Remove puts the slot at the head of
 * the list, so the slot freed last is reused first.
 */
#include "Objects/CHandleTable.h"

CHandleTable::CHandleTable() {
    // Slot 0 stands for "no handle" and is never handed out.
    m_entries.emplace_back();
}

uint32_t CHandleTable::Add(void* target, EHandleKind kind) {
    uint32_t slot = m_firstFree;
    if (slot != 0) {
        m_firstFree = m_entries[slot].nextFree;
    } else {
        // The mask is 2097151, the highest index that fits, so a table of 2097152 entries, slot 0
        // included, cannot grow.
        if (m_entries.size() > kIndexMask) {
            m_refusedObject = m_refusedObject || kind == EHandleKind::GameObject;
            return 0;
        }
        slot = static_cast<uint32_t>(m_entries.size());
        m_entries.emplace_back();
    }
    SEntry& entry = m_entries[slot];
    entry.target = target;
    entry.kind = kind;
    entry.nextFree = 0;
    ++m_liveCount;
    return slot;
}

void CHandleTable::Renew(uint32_t slot) {
    if (slot != 0 && slot < m_entries.size() && m_entries[slot].target != nullptr) {
        ++m_entries[slot].generation;
    }
}

void CHandleTable::Remove(uint32_t slot) {
    if (slot == 0 || slot >= m_entries.size() || m_entries[slot].target == nullptr) {
        return;
    }
    SEntry& entry = m_entries[slot];
    if (entry.kind == EHandleKind::GameObject) {
        m_objectIds.Unlist(slot);
    }
    entry.target = nullptr;
    entry.kind = EHandleKind::None;
    // Add leaves the generation alone, so this bump is what keeps old handles from finding the
    // slot's next target.
    ++entry.generation;
    entry.nextFree = m_firstFree;
    m_firstFree = slot;
    --m_liveCount;
}

uint64_t CHandleTable::GetHandle(uint32_t slot) const {
    if (slot == 0 || slot >= m_entries.size() || m_entries[slot].target == nullptr) {
        return 0;
    }
    // Generation 3 in slot 5 gives 3 * 2097152 + 5 = 6291461.
    return (static_cast<uint64_t>(m_entries[slot].generation) << kIndexBits) | slot;
}

void* CHandleTable::Find(uint64_t handle, EHandleKind kind) const {
    const auto slot = static_cast<uint32_t>(handle & kIndexMask);
    const uint64_t generation = handle >> kIndexBits;
    if (slot == 0 || slot >= m_entries.size()) {
        return nullptr;
    }
    const SEntry& entry = m_entries[slot];
    if (entry.kind != kind || entry.generation != generation) {
        return nullptr;
    }
    return entry.target;
}

void CHandleTable::SetObjectId(uint32_t slot, int32_t id) {
    if (slot != 0 && slot < m_entries.size() && m_entries[slot].kind == EHandleKind::GameObject) {
        m_objectIds.List(slot, id, m_entries[slot].target);
    }
}
