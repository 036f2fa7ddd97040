// The cybertooth lays its body along the ground under its pelvis and neck, by rays through the level.
#include "AI/CCybertoothAiComponent.h"

#include "AI/CAIController.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Scene/NodeSearch.h"
#include "Scene/NodeTransform.h"

#include "bkf/DebugOutput.h"

using vantor::core::vector3df;

namespace {

constexpr const char* kPelvisNode = "Bip01";
constexpr const char* kNeckNode = "Bip01_Neck";
// The rays reach three body-up lengths below each node, with the ground navigation's probe group and mask.
constexpr float kGroundRayLength = 3.0f;
constexpr uint16_t kGroundRayGroup = 1;
constexpr uint16_t kGroundRayMask = 2;
const vector3df kWorldUp(0.0f, 0.0f, 1.0f);

} // namespace

// Picks the body's up axis from the ground hits: square to the pelvis-to-neck line when both rays
// hit, otherwise the pelvis normal. The result has unit length.
vector3df CCybertoothAiComponent::GroundUpAxis(const vector3df& pelvisHit, const vector3df& pelvisNormal, bool neckHit,
                                               const vector3df& neckPoint) {
    vector3df up = pelvisNormal;
    if (neckHit) {
        const vector3df d = neckPoint - pelvisHit;
        // This is perpendicular to d, lies in the vertical plane through it and never points down.
        // For d = (2, 0, 1) it is (-2, 0, 4), whose dot product with d is -4 + 4 = 0.
        const vector3df across(-d.X * d.Z, -d.Y * d.Z, d.X * d.X + d.Y * d.Y);
        // Points one above the other give no plane: the pelvis normal stands.
        if (across.getLengthSQ() > 0.0f) {
            up = across;
        }
    }
    if (up.getLengthSQ() == 0.0f) {
        return kWorldUp;
    }
    return up.normalize();
}

void CCybertoothAiComponent::OnSceneNodeLoaded() {
    if (CAIController* ai = GetAIController()) {
        ai->AddActiveEnemy(m_owner);
    }
    vantor::scene::ISceneNode* root = m_owner->GetSceneNode().get();
    m_pelvis = root != nullptr ? FindNodeByName(kPelvisNode, root) : nullptr;
    m_neck = root != nullptr ? FindNodeByName(kNeckNode, root) : nullptr;
}

void CCybertoothAiComponent::OnSceneNodeUnloaded() {
    if (CAIController* ai = GetAIController()) {
        ai->RemoveActiveEnemy(m_owner);
    }
    // The melee sector is given up here too, so an unloaded creature doesn't go on holding a place
    // around its target.
    ReleaseMeleeSector(m_target, m_meleeSector);
    // With the nodes cleared, AlignToGround takes its upright branch until they are found again on
    // loading.
    m_pelvis = nullptr;
    m_neck = nullptr;
}

void CCybertoothAiComponent::AlignToGround() {
    const vector3df forward = m_owner->GetForwardAxis();
    if (!m_pelvis || !m_neck) {
        if (!m_missingNodesLogged) {
            bkf::Printf("cybertooth %d: no \"%s\" or \"%s\" node; it stands upright", m_owner->GetId(), kPelvisNode,
                        kNeckNode);
            m_missingNodesLogged = true;
        }
        m_owner->SetUpDirection(kWorldUp, forward);
        return;
    }
    const CLevel* level = GetLevel();
    // Both nodes are brought up to date before their absolute positions are read; otherwise the
    // rays could start from an older pose.
    UpdateNodeAbsoluteTransform(m_pelvis.get());
    UpdateNodeAbsoluteTransform(m_neck.get());
    // The rays follow the body's own down direction, so on a slope they lean with the tilt it
    // already has.
    const vector3df ray = m_owner->GetUpAxis() * -kGroundRayLength;
    vector3df pelvisHit;
    vector3df pelvisNormal;
    // Without ground under the pelvis it stands upright and keeps its position; a miss under the
    // neck alone still aligns it.
    if (level == nullptr || !level->RayCast(m_pelvis->getAbsolutePosition(), ray, pelvisHit, pelvisNormal,
                                            kGroundRayGroup, kGroundRayMask)) {
        m_owner->SetUpDirection(kWorldUp, forward);
        return;
    }
    vector3df neckHit;
    vector3df neckNormal;
    const bool neckFound =
        level->RayCast(m_neck->getAbsolutePosition(), ray, neckHit, neckNormal, kGroundRayGroup, kGroundRayMask);
    const vector3df up = GroundUpAxis(pelvisHit, pelvisNormal, neckFound, neckHit);
    m_owner->SetUpDirection(up, forward);
    const vector3df position = m_owner->GetPosition();
    // Moves only along up, until the origin is level with the pelvis hit. With up = (0, 0, 1), a
    // hit at height 2.0 and the origin at 2.3, the product is -0.3 and the body sinks to 2.0 with
    // X and Y unchanged.
    m_owner->SetPosition(position + up * up.dotProduct(pelvisHit - position));
}
