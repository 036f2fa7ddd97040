#pragma once

#include "Objects/CGameObject.h"
#include "Objects/ComponentTypeId.h"
#include "Player/CHealthComponent.h"

// The health behaviour of an object the script commands name; null for no object or no health.
inline CHealthComponent* HealthOf(const CGameObject* object) {
    return object != nullptr ? static_cast<CHealthComponent*>(object->GetComponent(COMPONENT_HEALTH)) : nullptr;
}
