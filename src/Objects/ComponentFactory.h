#pragma once

#include "Objects/IComponentData.h"

#include <cstdint>

class CDataStream;
class CGameObject;
class IComponent;

// The two factories over the component type ids (0 to 181). Each subsystem registers the data classes
// and behaviours it has built through an explicit call at start-up (RegisterComponentRecords,
// RegisterObjectComponents, ...). Registration is not thread-safe: it happens before any library loads.

using ComponentDataMaker = IComponentData* (*)();
using ComponentMaker = IComponent* (*)(CGameObject* owner);

// Makes the id's data object and reads its record from the stream, which then stands after it; the
// caller owns the result. Null without touching the stream for an id above 181, and for an id whose
// data class is not registered (logged, since the stream then cannot be kept in step).
IComponentData* CreateComponentData(uint32_t typeId, CDataStream& stream);
// A new data object of the id's class with its fields at their defaults; null as above.
IComponentData* CreateEmptyComponentData(uint32_t typeId);
// Makes the id's behaviour for the owner with the data pointer set (the data stays its holder's);
// null for an id without a registered behaviour. The caller calls CreateData, then AddComponent.
IComponent* CreateComponent(uint32_t typeId, CGameObject* owner, IComponentData* data);

bool IsComponentDataRegistered(uint32_t typeId);
bool IsComponentRegistered(uint32_t typeId);

// A later registration of the same id replaces the earlier one. Ids above 181 are ignored.
void RegisterComponentData(uint32_t typeId, ComponentDataMaker make);
void RegisterComponent(uint32_t typeId, ComponentMaker make);
// Forgets every registration (tests start from a known set).
void ClearComponentRegistrations();

// Registers a data class declared with TComponentData for its type id.
template <class T> void RegisterComponentData() {
    RegisterComponentData(T::kTypeId, []() -> IComponentData* { return new T; });
}
// Registers a behaviour class whose constructor takes the owner.
template <class T> void RegisterComponent(uint32_t typeId) {
    RegisterComponent(typeId, [](CGameObject* owner) -> IComponent* { return new T(owner); });
}
