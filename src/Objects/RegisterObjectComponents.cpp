/*
 * Ties each behaviour class of the object model to the component type id it answers to, in one
 * straight run of factory registrations. These are the running counterparts of the data records: a
 * record holds what was loaded, a behaviour acts on it, and the type id is the key that pairs
 * them. No behaviour object is built by the code written here; it only names classes and ids.
 */
#include "Objects/RegisterObjectComponents.h"

#include "Level/CLightComponent.h"
#include "Level/CMotionComponent.h"
#include "Level/CTriggerComponent.h"
#include "Objects/CActorSoundsComponent.h"
#include "Objects/CBreakableComponent.h"
#include "Objects/CBuiltinBoxComponent.h"
#include "Objects/CBuiltinCylinderComponent.h"
#include "Objects/CBuiltinPlaneComponent.h"
#include "Objects/CCharacterShadowPlaneComponent.h"
#include "Objects/CCinematicComponent.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/CColorMaskComponent.h"
#include "Objects/CCoverComponent.h"
#include "Objects/CDamageComponent.h"
#include "Objects/CDamageEmitterComponent.h"
#include "Objects/CDoorAIComponent.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/CEffectsLocalComponent.h"
#include "Objects/CElevatorAIComponent.h"
#include "Objects/CFlagComponent.h"
#include "Objects/CGrenadeComponent.h"
#include "Objects/CHomeBaseComponent.h"
#include "Objects/CInteractiveComponent.h"
#include "Objects/CJumpComponent.h"
#include "Objects/CJumpPadComponent.h"
#include "Objects/CLensFlareComponent.h"
#include "Objects/CLinkObjectComponent.h"
#include "Objects/CLinkedObjectsComponent.h"
#include "Objects/CMaterialComponent.h"
#include "Objects/CMotionOnPathComponent.h"
#include "Objects/CPathComponent.h"
#include "Objects/CRunScriptComponent.h"
#include "Objects/CSoundEmitterComponent.h"
#include "Objects/CSpawnManager.h"
#include "Objects/CTeleportComponent.h"
#include "Objects/CThrowMotionComponent.h"
#include "Objects/ComponentFactory.h"
#include "Physics/CPhysicsCollisionComponent.h"
#include "Physics/CPhysicsObjectComponent.h"
#include "Physics/CPhysicsRagdollComponent.h"

// Runs without conditions and reports nothing back, so it has to be called before the first object
// is created from these ids. A new behaviour needs its header included above and a line here,
// under an id that no other line uses.
void RegisterObjectComponents() {
    // The three built-in shapes take their id from the record class. TBuiltinShapeComponent
    // reports that same Record::kTypeId from GetTypeId, so the registered key and the id a shape
    // gives for itself come from one constant.
    RegisterComponent<CBuiltinBoxComponent>(CComponentBuiltinBox::kTypeId);
    RegisterComponent<CBuiltinPlaneComponent>(CComponentBuiltinPlane::kTypeId);
    RegisterComponent<CBuiltinCylinderComponent>(CComponentBuiltinCylinder::kTypeId);
    // Collision, breakable, motion, effects and door use COMPONENT_ constants as their key, where
    // the other behaviours name a kTypeId member. Both forms are plain ids to RegisterComponent,
    // so a new id must differ from those of either form.
    RegisterComponent<CCollisionComponent>(COMPONENT_COLLISION);
    RegisterComponent<CBreakableComponent>(COMPONENT_BREAKABLE);
    RegisterComponent<CDamageEmitterComponent>(CDamageEmitterComponent::kTypeId);
    RegisterComponent<CDamageComponent>(CDamageComponent::kTypeId);
    RegisterComponent<CElevatorAIComponent>(CElevatorAIComponent::kTypeId);
    RegisterComponent<CSpawnManager>(CSpawnManager::kTypeId);
    RegisterComponent<CGrenadeComponent>(CGrenadeComponent::kTypeId);
    RegisterComponent<CFlagComponent>(CFlagComponent::kTypeId);
    RegisterComponent<CHomeBaseComponent>(CHomeBaseComponent::kTypeId);
    // The key must match the type id of the motion data in the object library, as a behaviour
    // filed under another id would be created for the wrong records.
    RegisterComponent<CMotionComponent>(COMPONENT_MOTION);
    RegisterComponent<CEffectsComponent>(COMPONENT_EFFECTS);
    RegisterComponent<CCoverComponent>(CCoverComponent::kTypeId);
    RegisterComponent<CLightComponent>(CLightComponent::kTypeId);
    RegisterComponent<CCharacterShadowPlaneComponent>(CCharacterShadowPlaneComponent::kTypeId);
    RegisterComponent<CTriggerComponent>(CTriggerComponent::kTypeId);
    RegisterComponent<CDoorAIComponent>(COMPONENT_DOOR_AI);
    RegisterComponent<CPathComponent>(CPathComponent::kTypeId);
    RegisterComponent<CMotionOnPathComponent>(CMotionOnPathComponent::kTypeId);
    RegisterComponent<CLinkObjectComponent>(CLinkObjectComponent::kTypeId);
    RegisterComponent<CLinkedObjectsComponent>(CLinkedObjectsComponent::kTypeId);
    RegisterComponent<CRunScriptComponent>(CRunScriptComponent::kTypeId);
    RegisterComponent<CInteractiveComponent>(CInteractiveComponent::kTypeId);
    RegisterComponent<CSoundEmitterComponent>(CSoundEmitterComponent::kTypeId);
    RegisterComponent<CTeleportComponent>(CTeleportComponent::kTypeId);
    RegisterComponent<CJumpPadComponent>(CJumpPadComponent::kTypeId);
    RegisterComponent<CJumpComponent>(CJumpComponent::kTypeId);
    RegisterComponent<CActorSoundsComponent>(CActorSoundsComponent::kTypeId);
    RegisterComponent<CLensFlareComponent>(CLensFlareComponent::kTypeId);
    RegisterComponent<CEffectsLocalComponent>(CEffectsLocalComponent::kTypeId);
    RegisterComponent<CMaterialComponent>(CMaterialComponent::kTypeId);
    RegisterComponent<CColorMaskComponent>(CColorMaskComponent::kTypeId);
    RegisterComponent<CThrowMotionComponent>(CThrowMotionComponent::kTypeId);
    // The three physics behaviours are separate registrations with separate ids, so dropping one
    // line leaves the other two registered.
    RegisterComponent<CPhysicsObjectComponent>(CPhysicsObjectComponent::kTypeId);
    RegisterComponent<CPhysicsRagdollComponent>(CPhysicsRagdollComponent::kTypeId);
    RegisterComponent<CPhysicsCollisionComponent>(CPhysicsCollisionComponent::kTypeId);
    RegisterComponent<CCinematicComponent>(CCinematicComponent::kTypeId);
}
