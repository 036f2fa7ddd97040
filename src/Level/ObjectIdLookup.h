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

// Looks an object up by id through the handle table's index instead of walking zone lists: the objects of
// the id are few (mostly one), and each knows which zone list holds it. accepts(zone) says whether a zone's
// list takes part in the search.
template <class ZoneFilter> SObjectIdLookup LookUpObjectById(int32_t id, const ZoneFilter& accepts) {
    const CHandleTable& table = CHandleTable::Get();
    if (!table.ListsEveryObject()) {
        return {nullptr, true};
    }
    const CObjectIdIndex& index = table.GetObjectIds();
    const CObjectIdIndex::SIdEntry* entry = index.Entry(id);
    if (entry == nullptr) {
        return {nullptr, false};
    }
    // Mostly one object holds the id: its entry answers.
    if (entry->count == 1) {
        if (entry->place == CObjectIdIndex::kSeveralPlaces) {
            return {nullptr, true};
        }
        const bool found = entry->place != nullptr && accepts(*static_cast<const CZone*>(entry->place));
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
