/*
 * Ties each component class to the numeric type id under which it is registered, for the AI
 * classes and the three navigation classes. The calls do not use one another's results; what
 * matters is that each class stands beside its own id. A new component of this kind needs its
 * header included above and one more call here.
 */
#include "AI/RegisterAIComponents.h"

#include "AI/CAIComponent.h"
#include "AI/CActorComponent.h"
#include "AI/CActorWeaponComponent.h"
#include "AI/CActorsCollisionComponent.h"
#include "AI/CAlienCommanderAIComponent.h"
#include "AI/CAwarenessComponent.h"
#include "AI/CBigSpiderAiComponent.h"
#include "AI/CCybertoothAiComponent.h"
#include "AI/CDroneAIComponent.h"
#include "AI/CDropShipAIComponent.h"
#include "AI/CEnemyGroupComponent.h"
#include "AI/CHFSMComponent.h"
#include "AI/CLaserTurretAIComponent.h"
#include "AI/CMachineGunAIComponent.h"
#include "AI/CMechAIComponent.h"
#include "AI/CNPCComponent.h"
#include "AI/CNPCStaticComponent.h"
#include "AI/CNPCWeaponComponent.h"
#include "AI/CRedFuryAiComponent.h"
#include "AI/CTentacleAIComponent.h"
#include "Navigation/AirNavigationComponent.h"
#include "Navigation/GroundNavigationComponent.h"
#include "Navigation/WayPtNavigationComponent.h"
#include "Objects/ComponentFactory.h"

void RegisterAIComponents() {
    // The id comes either from the class's own kTypeId or from a shared COMPONENT_ constant.
    RegisterComponent<CAIComponent>(CAIComponent::kTypeId);
    RegisterComponent<CActorComponent>(COMPONENT_ACTOR);
    RegisterComponent<CActorWeaponComponent>(CActorWeaponComponent::kTypeId);
    RegisterComponent<CActorsCollisionComponent>(COMPONENT_ACTORS_COLLISION);
    RegisterComponent<CAlienCommanderAIComponent>(CAlienCommanderAIComponent::kTypeId);
    // Code elsewhere depends on this pairing: the bark manager fetches COMPONENT_AWARENESS and
    // casts the result to CAwarenessComponent with static_cast, which checks nothing at run time.
    // Another class under this id would make that cast invalid.
    RegisterComponent<CAwarenessComponent>(COMPONENT_AWARENESS);
    RegisterComponent<CBigSpiderAiComponent>(CBigSpiderAiComponent::kTypeId);
    RegisterComponent<CCybertoothAiComponent>(CCybertoothAiComponent::kTypeId);
    RegisterComponent<CDroneAIComponent>(CDroneAIComponent::kTypeId);
    RegisterComponent<CDropShipAIComponent>(CDropShipAIComponent::kTypeId);
    RegisterComponent<CEnemyGroupComponent>(CEnemyGroupComponent::kTypeId);
    RegisterComponent<CHFSMComponent>(COMPONENT_HFSM);
    RegisterComponent<CLaserTurretAIComponent>(CLaserTurretAIComponent::kTypeId);
    RegisterComponent<CMachineGunAIComponent>(COMPONENT_MACHINE_GUN_AI);
    RegisterComponent<CMechAIComponent>(CMechAIComponent::kTypeId);
    RegisterComponent<CNPCComponent>(COMPONENT_NPC);
    RegisterComponent<CNPCStaticComponent>(CNPCStaticComponent::kTypeId);
    RegisterComponent<CNPCWeaponComponent>(CNPCWeaponComponent::kTypeId);
    RegisterComponent<CRedFuryAiComponent>(CRedFuryAiComponent::kTypeId);
    RegisterComponent<CTentacleAIComponent>(CTentacleAIComponent::kTypeId);
    // The navigation classes live in their own directory but are registered together with the AI
    // ones.
    RegisterComponent<AirNavigationComponent>(COMPONENT_AIR_NAVIGATION);
    RegisterComponent<GroundNavigationComponent>(COMPONENT_GROUND_NAVIGATION);
    RegisterComponent<WayPtNavigationComponent>(WayPtNavigationComponent::kTypeId);
}
