/*
 * Pairs component ids with the classes that stand for them, in one call that fills the component
 * factory. Some ids are shared COMPONENT_ constants and others are the class's own kTypeId;
 * lookups by id elsewhere depend on the same pairs.
 */
#include "Player/RegisterPlayerComponents.h"

#include "Objects/ComponentFactory.h"
#include "Player/CGrenadeDataComponent.h"
#include "Player/CGrenadeTriggerComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/CPlayerCinematicComponent.h"
#include "Player/CPlayerCaughtComponent.h"
#include "Player/CPlayerControlledFlyComponent.h"
#include "Player/CPlayerLimitedControlComponent.h"
#include "Player/CPlayerSentinelComponent.h"
#include "Player/CPowerUpComponent.h"
#include "Player/CProjectileComponent.h"
#include "Player/CTargetableComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/CUpgradeObjectComponent.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/PlayerComponent.h"

// A new behaviour of this group needs its include above and a line here.
void RegisterPlayerComponents() {
    RegisterComponent<CHealthComponent>(COMPONENT_HEALTH);
    RegisterComponent<CPowerUpComponent>(CPowerUpComponent::kTypeId);
    RegisterComponent<CProjectileComponent>(COMPONENT_PROJECTILE);
    RegisterComponent<CTargetableComponent>(COMPONENT_TARGETABLE);
    RegisterComponent<CWeaponComponent>(COMPONENT_WEAPON);
    RegisterComponent<CUpgradeObjectComponent>(CUpgradeObjectComponent::kTypeId);
    RegisterComponent<PlayerBaseComponent>(PlayerBaseComponent::kTypeId);
    // CConsumableInventory::ApplyEffect casts the component found under this id to PlayerComponent
    // with static_cast, which checks nothing at run time. Another class under the id would
    // therefore break that code without an error.
    RegisterComponent<PlayerComponent>(COMPONENT_PLAYER);
    RegisterComponent<CPlayerCinematicComponent>(CPlayerCinematicComponent::kTypeId);
    RegisterComponent<CPlayerCaughtComponent>(CPlayerCaughtComponent::kTypeId);
    RegisterComponent<CPlayerControlledFlyComponent>(CPlayerControlledFlyComponent::kTypeId);
    RegisterComponent<CGrenadeDataComponent>(CGrenadeDataComponent::kTypeId);
    RegisterComponent<CGrenadeTriggerComponent>(CGrenadeTriggerComponent::kTypeId);
    RegisterComponent<CPlayerLimitedControlComponent>(CPlayerLimitedControlComponent::kTypeId);
    RegisterComponent<CPlayerSentinelComponent>(CPlayerSentinelComponent::kTypeId);
}
