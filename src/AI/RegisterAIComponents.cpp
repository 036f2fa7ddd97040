#include "AI/RegisterAIComponents.h"

#include "AI/CActorsCollisionComponent.h"
#include "AI/CEnemyGroupComponent.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/ComponentFactory.h"

void RegisterAIComponents() {
    RegisterComponent<CActorsCollisionComponent>(COMPONENT_ACTORS_COLLISION);
    RegisterComponent<CEnemyGroupComponent>(CEnemyGroupComponent::kTypeId);
    RegisterComponent<GroundNavigationComponent>(COMPONENT_GROUND_NAVIGATION);
}
