#pragma once

#include "Objects/CObjectIdIndex.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CGameObject;
class CPSEffect;
class CWayPointObject;

// What a handle names: the table checks the kind, so an effect's handle never finds an object.
enum class EHandleKind : uint8_t { None = 0, GameObject = 1, Effect = 2, Waypoint = 3 };

// The one table through which everything kept past the call that found it is named: game objects and
// pooled particle effects and waypoints (which scripts hold as numbers). Each lives in a slot; a handle
// is the slot's index and its generation. Returning an item to its pool or destroying it bumps the
// generation, so handles taken before find nothing, and whoever holds one tests for null. Slots are
// reused; the generation tells old and new apart. Game thread only.
//
// A packed handle is generation << kIndexBits | index, below 2^53: scripts hold it exactly as a
// number. 0 is no handle (slot 0 is never used).
class CHandleTable {
public:
    static constexpr int kIndexBits = 21;
    static constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;

    // The program-wide table.
    static CHandleTable& Get() {
        static CHandleTable table;
        return table;
    }

    CHandleTable();
    CHandleTable(const CHandleTable&) = delete;
    CHandleTable& operator=(const CHandleTable&) = delete;

    // A slot for the target; 0 when every index is taken (the item then has no handle).
    uint32_t Add(void* target, EHandleKind kind);
    // Bumps the slot's generation: handles taken before go stale; the slot keeps its target.
    void Renew(uint32_t slot);
    // Frees the slot; its handles go stale. Slot 0 is ignored.
    void Remove(uint32_t slot);
    // The packed handle of the slot as it stands; 0 for slot 0 or a free slot.
    uint64_t GetHandle(uint32_t slot) const;
    // The target of a live handle of that kind; null for a stale, forged or other-kind handle.
    void* Find(uint64_t handle, EHandleKind kind) const;
    // Slots in use.
    size_t GetLiveCount() const { return m_liveCount; }
    // The target of a slot in use, whatever its generation; null otherwise.
    void* GetTarget(uint32_t slot) const { return slot < m_entries.size() ? m_entries[slot].target : nullptr; }

    // --- Game objects by id ------------------------------------------------------------------------------
    // A game object's slot is listed under the object's id from its construction (with the id it has then)
    // and follows every change of it; freeing the slot unlists it.

    void SetObjectId(uint32_t slot, int32_t id);
    // Where lookups by id look for the slot's object (see CObjectIdIndex::SetPlace).
    void SetObjectPlace(uint32_t slot, const void* place) { m_objectIds.SetPlace(slot, place); }
    const CObjectIdIndex& GetObjectIds() const { return m_objectIds; }
    // False once a game object went without a slot (the table was full): such an object is in no list.
    bool ListsEveryObject() const { return !m_refusedObject; }

private:
    struct SEntry {
        void* target = nullptr;
        uint32_t generation = 0;
        EHandleKind kind = EHandleKind::None;
        // The next free slot while this one is free; 0 ends the list.
        uint32_t nextFree = 0;
    };

    std::vector<SEntry> m_entries;
    uint32_t m_firstFree = 0;
    size_t m_liveCount = 0;
    CObjectIdIndex m_objectIds;
    bool m_refusedObject = false;
};

// A handle of one kind of item: what holders keep instead of a pointer. Get() answers the item while
// the handle is live and null once the item went back to its pool or was destroyed.
template <class T, EHandleKind Kind> class THandle {
public:
    THandle() = default;
    // A handle from its packed number (scripts and messages carry it so); anything forged finds nothing.
    static THandle FromNumber(uint64_t number) {
        THandle handle;
        handle.m_number = number;
        return handle;
    }
    // The handle of a slot as it stands now.
    static THandle OfSlot(uint32_t slot) { return FromNumber(CHandleTable::Get().GetHandle(slot)); }

    T* Get() const { return static_cast<T*>(CHandleTable::Get().Find(m_number, Kind)); }
    uint64_t ToNumber() const { return m_number; }
    bool IsNone() const { return m_number == 0; }
    void Reset() { m_number = 0; }

    friend bool operator==(const THandle& a, const THandle& b) { return a.m_number == b.m_number; }

private:
    uint64_t m_number = 0;
};

using ObjectHandle = THandle<CGameObject, EHandleKind::GameObject>;
using EffectHandle = THandle<CPSEffect, EHandleKind::Effect>;
using WaypointHandle = THandle<CWayPointObject, EHandleKind::Waypoint>;
