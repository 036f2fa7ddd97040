#include "Physics/CCannonAIComponent.h"

#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Player/CProjectileComponent.h"
#include "Scene/NodeSearch.h"

#include "bkf/DebugOutput.h"

#include <vector>

namespace {

// What the cannon's rockets are fired with: no damage kind, no weapon, the default range, outside a
// multiplayer time line, the damage as the data gives it.
constexpr int32_t kRocketDamageKind = 0;
constexpr int32_t kRocketWeaponId = -1;
constexpr int32_t kRocketFireTime = -1;
constexpr float kRocketDamageScale = 1.0f;

} // namespace

vantor::core::vector3df CCannonAIComponent::RocketNodePosition() const {
    // The node's ancestors are brought up to date from the top, as the cannon may have moved since the
    // last frame's walk.
    std::vector<vantor::scene::ISceneNode*> chain;
    for (vantor::scene::ISceneNode* node = m_rocketNode.get(); node != nullptr; node = node->getParent()) {
        chain.push_back(node);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->updateAbsolutePosition();
    }
    return m_rocketNode->getAbsolutePosition();
}

void CCannonAIComponent::OnNodesChanged() {
    const vantor::Ptr<vantor::scene::ISceneNode> root = GetOwner()->GetSceneNode();
    m_rocketNode = FindNodeByName(kRocketNodeName, root.get());
}

void CCannonAIComponent::Fire(const vantor::core::vector3df& target, int32_t arrivalMs) {
    CLevel* level = GetLevel();
    if (!m_rocketNode || level == nullptr) {
        return;
    }
    const vantor::core::vector3df start = RocketNodePosition();
    // A target on the rocket node (or not a point at all) gives no direction: the rocket would hang in the air.
    if (!((target - start).getLengthSQ() > 0.0f)) {
        bkf::Printf("[cannon] %d fires nothing: its target (%.2f, %.2f, %.2f) is at its rocket node",
                    GetOwner()->GetId(), static_cast<double>(target.X), static_cast<double>(target.Y),
                    static_cast<double>(target.Z));
        return;
    }
    CGameObject* rocket = level->AcquireObject(kRocketTemplateId);
    auto* projectile =
        rocket != nullptr ? dynamic_cast<CProjectileComponent*>(rocket->GetComponent(COMPONENT_PROJECTILE)) : nullptr;
    if (projectile == nullptr) {
        // A template without a shot is of no use here; the object goes back at once.
        if (rocket != nullptr) {
            rocket->ReturnToPool();
        }
        return;
    }
    projectile->Fire(start, target, kRocketDamageKind, GetOwner(), kRocketWeaponId, CProjectileComponent::kDefaultRange,
                     kRocketFireTime, kRocketDamageScale, 0, 0, 0);
    const float speedPerMs = projectile->GetSpeedPerMs();
    if (arrivalMs < 1 || speedPerMs <= 0.0f) {
        return;
    }
    const auto flightMs =
        static_cast<int32_t>((target - start).getLength() / speedPerMs - static_cast<float>(arrivalMs));
    if (flightMs >= 1) {
        projectile->Advance(flightMs);
    }
}
