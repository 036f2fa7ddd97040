#include "Player/RegisterPlayerComponents.h"

#include "Objects/ComponentFactory.h"
#include "Player/CHealthComponent.h"
#include "Player/CPowerUpComponent.h"

void RegisterPlayerComponents() {
    RegisterComponent<CHealthComponent>(COMPONENT_HEALTH);
    RegisterComponent<CPowerUpComponent>(CPowerUpComponent::kTypeId);
}
