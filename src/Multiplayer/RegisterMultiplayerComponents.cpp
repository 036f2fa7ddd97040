/*
 * Ties the multiplayer component classes to their type ids in the component factory, in a single
 * function that takes no input and keeps no state of its own.
 */
#include "Multiplayer/RegisterMultiplayerComponents.h"

#include "Multiplayer/CCapturePointComponent.h"
#include "Multiplayer/CMPGameModeComponent.h"
#include "Multiplayer/CMPKillchainsComponent.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/CMPVisibilityComponent.h"
#include "Multiplayer/CMPPowerUpComponent.h"
#include "Multiplayer/CPlayerMultiplayerComponent.h"
#include "Multiplayer/CRemoteMechComponent.h"
#include "Multiplayer/CRemoteObjectComponent.h"
#include "Multiplayer/CRemoteWeaponComponent.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/ComponentFactory.h"

// Every call names a class twice, as the template argument and as the owner of kTypeId. The two
// must match, since a mixed pair would file one class under another's id. A new component needs
// its include above and a call here.
void RegisterMultiplayerComponents() {
    RegisterComponent<CMPLoadoutComponent>(CMPLoadoutComponent::kTypeId);
    RegisterComponent<CMPKillchainsComponent>(CMPKillchainsComponent::kTypeId);
    RegisterComponent<CCapturePointComponent>(CCapturePointComponent::kTypeId);
    RegisterComponent<CMPPowerUpComponent>(CMPPowerUpComponent::kTypeId);
    RegisterComponent<CMPGameModeComponent>(CMPGameModeComponent::kTypeId);
    RegisterComponent<CMPVisibilityComponent>(CMPVisibilityComponent::kTypeId);
    RegisterComponent<CPlayerMultiplayerComponent>(CPlayerMultiplayerComponent::kTypeId);
    RegisterComponent<CRemoteWeaponComponent>(CRemoteWeaponComponent::kTypeId);
    RegisterComponent<CRemoteObjectComponent>(CRemoteObjectComponent::kTypeId);
    RegisterComponent<CRemoteMechComponent>(CRemoteMechComponent::kTypeId);
    RegisterComponent<RemotePlayerComponent>(RemotePlayerComponent::kTypeId);
}
