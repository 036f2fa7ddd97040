// The grab power: the weapon manager holds the physics object nominated for lifting and takes it at the
// grab node of its first-person view.
#include "Objects/CGameObject.h"
#include "Physics/CPhysicsObjectComponent.h"
#include "Player/CWeaponManager.h"

#include <strings.h>

namespace {

// Hold distance and tolerance of a grabbed object.
constexpr float kGrabHoldDistance = 0.0f;
constexpr float kGrabHoldTolerance = 0.01f;

// The first node of the subtree named so, in any case.
vantor::Ptr<vantor::scene::ISceneNode> FindGrabNode(vantor::scene::ISceneNode* start, const char* name) {
    vantor::scene::ISceneNode* found = nullptr;
    if (start != nullptr) {
        start->walkSubtree([&](vantor::scene::ISceneNode& node) {
            if (strcasecmp(node.getName(), name) == 0) {
                found = &node;
                return vantor::scene::EWalk::Stop;
            }
            return vantor::scene::EWalk::Continue;
        });
    }
    return vantor::Ptr<vantor::scene::ISceneNode>(found);
}

} // namespace

void CWeaponManager::SetLiftCandidate(CGameObject* object) {
    m_liftCandidate = object != nullptr ? object->GetHandle() : ObjectHandle();
}

void CWeaponManager::OnGrabEvent(int32_t kind) {
    CGameObject* candidate = m_liftCandidate.Get();
    if (kind != kGrabToggle || candidate == nullptr) {
        return;
    }
    auto* physics = static_cast<CPhysicsObjectComponent*>(candidate->GetComponent(CPhysicsObjectComponent::kTypeId));
    const vantor::Ptr<vantor::scene::ISceneNode> node = FindGrabNode(m_weaponsNode.get(), kGrabNodeName);
    if (physics == nullptr || !node) {
        return;
    }
    physics->ToggleLift(m_owner.Get(), node, kGrabHoldDistance, kGrabHoldTolerance);
}
