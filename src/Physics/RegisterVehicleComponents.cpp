/*
 * Ties the vehicle component classes to their type ids in the component factory, with one call for
 * each class and the id read from the class itself.
 */
#include "Physics/RegisterVehicleComponents.h"

#include "Objects/ComponentFactory.h"
#include "Physics/CCannonAIComponent.h"
#include "Physics/CCarAIComponent.h"
#include "Physics/CCarPhysicsComponent.h"
#include "Physics/CPlayerBikeComponent.h"
#include "Physics/CPlayerRideComponents.h"
#include "Physics/CVehicleCarAIComponent.h"
#include "Physics/CVehicleCarComponent.h"
#include "Physics/CVehicleImpactComponent.h"

// Each call names its class twice, once as the type registered and once as the owner of kTypeId.
// Both must be the same class, or one component's id would be tied to another, so change the two
// together when adding or renaming a line.
void RegisterVehicleComponents() {
    RegisterComponent<CPlayerBikeComponent>(CPlayerBikeComponent::kTypeId);
    RegisterComponent<CPlayerBikeConfigComponent>(CPlayerBikeConfigComponent::kTypeId);
    RegisterComponent<CPlayerJeepComponent>(CPlayerJeepComponent::kTypeId);
    RegisterComponent<CPlayerCarComponent>(CPlayerCarComponent::kTypeId);
    RegisterComponent<CPlayerMachineGunComponent>(CPlayerMachineGunComponent::kTypeId);
    RegisterComponent<CPlayerMechComponent>(CPlayerMechComponent::kTypeId);
    RegisterComponent<CCarPhysicsComponent>(CCarPhysicsComponent::kTypeId);
    RegisterComponent<CCarAIComponent>(CCarAIComponent::kTypeId);
    RegisterComponent<CCannonAIComponent>(CCannonAIComponent::kTypeId);
    RegisterComponent<CVehicleCarComponent>(CVehicleCarComponent::kTypeId);
    RegisterComponent<CVehicleCarAIComponent>(CVehicleCarAIComponent::kTypeId);
    RegisterComponent<CVehicleImpactComponent>(CVehicleImpactComponent::kTypeId);
}
