/*
 * Maps component type ids to functions that make record objects and behaviours. The two kinds sit
 * in separate tables indexed by id, so an id can have a record without a behaviour, or the
 * reverse. Registration fills the tables, and the create functions look an id up, call its maker
 * and then read the record or attach it.
 */
#include "Objects/ComponentFactory.h"

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/os/Printer.h"

#include <array>

namespace {

// The braces set every entry to null, which stands for an id that is not registered.
struct SRegistrations {
    std::array<ComponentDataMaker, kComponentTypeCount> data{};
    std::array<ComponentMaker, kComponentTypeCount> behaviours{};
};

// Built on first use, so a registration finds the tables ready however early it runs.
SRegistrations& ComponentRegistrations() {
    static SRegistrations registrations;
    return registrations;
}

// The id is unsigned, so one comparison also rejects a negative number converted to it.
bool IsTypeId(uint32_t typeId) {
    return typeId < static_cast<uint32_t>(kComponentTypeCount);
}

} // namespace

IComponentData* CreateEmptyComponentData(uint32_t typeId) {
    if (!IsTypeId(typeId)) {
        return nullptr;
    }
    const ComponentDataMaker make = ComponentRegistrations().data[typeId];
    if (make == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "CreateComponentData: no record declared for component type %u\n",
                                  typeId);
        return nullptr;
    }
    return make();
}

IComponentData* CreateComponentData(uint32_t typeId, CDataStream& stream) {
    IComponentData* data = CreateEmptyComponentData(typeId);
    if (data != nullptr) {
        data->Read(stream);
    }
    return data;
}

IComponent* CreateComponent(uint32_t typeId, CGameObject* owner, IComponentData* data) {
    if (!IsTypeId(typeId) || ComponentRegistrations().behaviours[typeId] == nullptr) {
        // A missing behaviour is not logged, unlike a missing record, because no stream position
        // depends on it. The caller still holds the data.
        return nullptr;
    }
    IComponent* component = ComponentRegistrations().behaviours[typeId](owner);
    component->SetData(data);
    return component;
}

bool IsComponentDataRegistered(uint32_t typeId) {
    return IsTypeId(typeId) && ComponentRegistrations().data[typeId] != nullptr;
}

bool IsComponentRegistered(uint32_t typeId) {
    return IsTypeId(typeId) && ComponentRegistrations().behaviours[typeId] != nullptr;
}

void RegisterComponentData(uint32_t typeId, ComponentDataMaker make) {
    if (IsTypeId(typeId)) {
        ComponentRegistrations().data[typeId] = make;
    }
}

void RegisterComponent(uint32_t typeId, ComponentMaker make) {
    if (IsTypeId(typeId)) {
        ComponentRegistrations().behaviours[typeId] = make;
    }
}

void ClearComponentRegistrations() {
    ComponentRegistrations() = SRegistrations{};
}
