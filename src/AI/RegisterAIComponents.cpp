#include "AI/RegisterAIComponents.h"

#include "AI/CActorsCollisionComponent.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CEnemyGroupComponent.h"
#include "AI/CNPCComponent.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Objects/ComponentFactory.h"

void RegisterAIComponents() {
    RegisterComponent<CActorsCollisionComponent>(COMPONENT_ACTORS_COLLISION);
    RegisterComponent<CAwarenessComponent>(COMPONENT_AWARENESS);
    RegisterComponent<CEnemyGroupComponent>(CEnemyGroupComponent::kTypeId);
    RegisterComponent<CNPCComponent>(COMPONENT_NPC);
    RegisterComponent<GroundNavigationComponent>(COMPONENT_GROUND_NAVIGATION);
}
