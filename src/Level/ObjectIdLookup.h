#pragma once

#include "Objects/CHandleTable.h"

#include <cstdint>

class CGameObject;
class CZone;

// What the index of objects by id answers for a search over zone lists.
struct SObjectIdLookup {
    // The one object of the id listed in an accepted zone, or null when there is none.
    CGameObject* object = nullptr;
    // True when the index cannot tell which object a walk over the lists in order would meet first (two or
    // more objects of the id may be listed in accepted zones): the caller walks the lists itself.
    bool ambiguous = false;
};

// The search when the id's home entry alone cannot answer: the id sits elsewhere or nowhere, several slots
// hold it, or the table is not to be trusted. Kept out of line so that the common case below stays small
// enough to be inlined at every caller.
template <class ZoneFilter>
[[gnu::noinline]] SObjectIdLookup LookUpObjectByIdSlowly(int32_t id, const ZoneFilter& accepts) {
    if (!CHandleTable::Get().ListsEveryObject()) {
        return {nullptr, true};
    }
    const CObjectIdIndex::SIdEntry* entry = CHandleTable::Get().GetObjectIds().Entry(id);
    if (entry == nullptr) {
        return {nullptr, false};
    }
    const CObjectIdIndex& index = CHandleTable::Get().GetObjectIds();
    if (entry->count == 1) {
        const void* place = index.PlaceOf(entry->head);
        if (place == CObjectIdIndex::kSeveralPlaces) {
            return {nullptr, true};
        }
        const bool found = place != nullptr && accepts(*static_cast<const CZone*>(place));
        return {found ? static_cast<CGameObject*>(entry->object) : nullptr, false};
    }
    CGameObject* found = nullptr;
    for (uint32_t slot = entry->head; slot != 0; slot = index.Next(slot)) {
        const void* place = index.PlaceOf(slot);
        if (place == nullptr) {
            continue; // in no list
        }
        if (place == CObjectIdIndex::kSeveralPlaces) {
            return {nullptr, true};
        }
        if (!accepts(*static_cast<const CZone*>(place))) {
            continue;
        }
        if (found != nullptr) {
            return {nullptr, true};
        }
        found = static_cast<CGameObject*>(index.ObjectOf(slot));
    }
    return {found, false};
}

// Looks an object up by id through the handle table's index instead of walking zone lists: the objects of
// the id are few (mostly one), and each knows which zone list holds it. accepts(zone) says whether a zone's
// list takes part in the search.
template <class ZoneFilter>
[[gnu::always_inline]] inline SObjectIdLookup LookUpObjectById(int32_t id, const ZoneFilter& accepts) {
    const CHandleTable& table = CHandleTable::Get();
    const CObjectIdIndex::SIdEntry& home = table.GetObjectIds().HomeEntry(id);
    const void* place = home.place;
    // Mostly one object holds the id, its entry is the id's home and one zone list holds the object: the entry
    // (which then names that list) answers. The tests are joined without short cuts: one branch, which the
    // common case does not take.
    const bool answers = (home.id == id) & (place != nullptr) & table.ListsEveryObject();
    if (answers) [[likely]] {
        const bool found = accepts(*static_cast<const CZone*>(place));
        return {found ? static_cast<CGameObject*>(home.object) : nullptr, false};
    }
    return LookUpObjectByIdSlowly(id, accepts);
}
