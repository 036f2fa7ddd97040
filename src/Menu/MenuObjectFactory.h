#pragma once

#include "Menu/IMenuObject.h"

#include <cstdint>
#include <typeinfo>
#include <vector>

// The menu objects that the factory (CMenuManager::CreateMenuObject) builds by record kind. Each widget
// registers its class for its kind through RegisterMenuObjects (RegisterMenuObjects.h) as it is built;
// only the kinds of the factory's table can be registered (screens, 2-D screens, cameras, backgrounds,
// 3-D objects and screen placements are the manager's own). Registration happens at start-up.

using MenuObjectMaker = IMenuObject* (*)(int32_t kind);
// A field-by-field copy of the prototype, its children copied the same way; no InitClone yet.
using MenuObjectCopier = IMenuObject* (*)(const IMenuObject& prototype);

// Whether the kind is one the factory builds (slide show, slide, button, slider, table, ...).
bool IsFactoryMenuKind(int32_t kind);

// A later registration of the same kind replaces the earlier one. A kind outside the factory's table is
// refused (logged).
void RegisterMenuObject(int32_t kind, MenuObjectMaker make, MenuObjectCopier copy);
// Forgets every registration (tests start from a known set).
void ClearMenuObjectRegistrations();
// The kinds that have a registered class, in ascending order.
std::vector<int32_t> GetRegisteredMenuKinds();

// A new object of the kind's class; null (logged) for a kind without a registered class.
IMenuObject* MakeMenuObject(int32_t kind);
// A copy of the prototype by its kind's class, before InitClone; null (logged) for a kind without a
// registered class, or a prototype of another class than the one registered for its kind.
IMenuObject* CopyMenuObject(const IMenuObject& prototype);

// Registers the class T (made by T(kind), copied by T's copy constructor) for the kind.
template <class T> void RegisterMenuObject(int32_t kind) {
    RegisterMenuObject(
        kind, [](int32_t madeKind) -> IMenuObject* { return new T(madeKind); },
        [](const IMenuObject& prototype) -> IMenuObject* {
            if (typeid(prototype) != typeid(T)) {
                return nullptr;
            }
            return new T(static_cast<const T&>(prototype));
        });
}
