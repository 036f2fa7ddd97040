/*
 * Maps a record kind to two functions, one that makes a menu object and one that copies it.
 * Registration fills the map, and MakeMenuObject and CopyMenuObject look the kind up in it, so
 * both answer null for a kind not registered yet. The fixed kind table decides what may enter the
 * map and in which order registered kinds are listed.
 */
#include "Menu/MenuObjectFactory.h"

#include "Menu/IMenuObject.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace {

// The record kinds the factory builds: slide show, slide, animated button, slider, table, sweep,
// multi-text scrollable, switch, text box, list, scrolling info text, text, texture preview, rectangle,
// frame preview, mesh preview, progress bar, slide bar and frame animation.
constexpr std::array<int32_t, 19> kFactoryKinds = {117,    118,    3004,   4109,   4110,  4111,  6009,
                                                   31007,  31009,  31010,  31012,  31013, 31014, 31015,
                                                   139001, 159001, 159007, 159008, 245002};

struct SMenuObjectClass {
    MenuObjectMaker make = nullptr;
    MenuObjectCopier copy = nullptr;
};

// The static is built on first use, so a registration that runs during another file's static
// initialisation still finds a working map.
std::unordered_map<int32_t, SMenuObjectClass>& Registrations() {
    static std::unordered_map<int32_t, SMenuObjectClass> registrations;
    return registrations;
}

// The pointer leads into the map. It stays good while other kinds are added, since unordered_map
// keeps its elements in place, but not past ClearMenuObjectRegistrations.
const SMenuObjectClass* ClassOf(int32_t kind) {
    const auto found = Registrations().find(kind);
    return found != Registrations().end() ? &found->second : nullptr;
}

} // namespace

bool IsFactoryMenuKind(int32_t kind) {
    return std::find(kFactoryKinds.begin(), kFactoryKinds.end(), kind) != kFactoryKinds.end();
}

void RegisterMenuObject(int32_t kind, MenuObjectMaker make, MenuObjectCopier copy) {
    if (!IsFactoryMenuKind(kind)) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "RegisterMenuObject: kind %d is not made by the factory\n", kind);
        return;
    }
    Registrations()[kind] = {make, copy};
}

void ClearMenuObjectRegistrations() {
    Registrations().clear();
}

std::vector<int32_t> GetRegisteredMenuKinds() {
    std::vector<int32_t> kinds;
    // The map has no order of its own, so the ascending result comes from walking the table, which
    // must stay sorted.
    for (const int32_t kind : kFactoryKinds) {
        if (ClassOf(kind) != nullptr) {
            kinds.push_back(kind);
        }
    }
    return kinds;
}

IMenuObject* MakeMenuObject(int32_t kind) {
    const SMenuObjectClass* objectClass = ClassOf(kind);
    if (objectClass == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "CreateMenuObject: no menu object of kind %d\n", kind);
        return nullptr;
    }
    return objectClass->make(kind);
}

IMenuObject* CopyMenuObject(const IMenuObject& prototype) {
    const SMenuObjectClass* objectClass = ClassOf(prototype.GetKind());
    // Null comes about in two ways, no class for the kind or a copier that refused the prototype's
    // type, and both end in the one warning.
    IMenuObject* copy = objectClass != nullptr ? objectClass->copy(prototype) : nullptr;
    if (copy == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_WARNING, "CreateMenuObject: menu object %d of kind %d cannot be copied\n",
                                  prototype.GetId(), prototype.GetKind());
    }
    return copy;
}
