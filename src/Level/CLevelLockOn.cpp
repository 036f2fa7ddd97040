// The lock-on target of the player's weapons and its 3-D marker, which floats on the line of sight at twice the
// camera's near distance: "target" while the lock builds up, then "target_locked" with its sound.

#include "Anim/CAnimationComponent.h"
#include "Anim/CStatesSetComponent.h"
#include "GameThread/GameThreadState.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Player/CGameCamera.h"
#include "Scene/NodeSearch.h"
#include "Sound/CSoundManager.h"

#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

// Keeps one lock-on at a time, as a target handle with an offset or as a bare point, and shows it
// through a marker object. SetLockOnTarget starts a lock, LockTarget completes it, and
// ClearLockOnTarget ends it. UpdateLockOnMarker goes through HasLockOnTarget, which also moves the
// point along with the target and drops the lock when the target is gone. The lock state is stored
// apart from the marker, so targets are followed even when no marker exists.
constexpr const char* kTargetingNode = "target";
constexpr const char* kLockedNode = "target_locked";

// Does nothing when the marker has no scene node or no child of that name, so a marker model may
// lack either node.
void ShowMarkerNode(const CGameObject& marker, const char* name, bool shown) {
    const vantor::Ptr<vantor::scene::ISceneNode> root = marker.GetSceneNode();
    if (!root) {
        return;
    }
    if (vantor::Ptr<vantor::scene::ISceneNode> node = FindNodeByName(name, root.get())) {
        node->setVisible(shown);
    }
}

bool IsMarkerNodeShown(const CGameObject& marker, const char* name) {
    const vantor::Ptr<vantor::scene::ISceneNode> root = marker.GetSceneNode();
    const vantor::Ptr<vantor::scene::ISceneNode> node = root ? FindNodeByName(name, root.get()) : nullptr;
    return node && node->isVisible();
}

// The node's world transform from the root down, so that a camera moved this frame is placed where it is now.
void UpdateAbsoluteChain(vantor::scene::ISceneNode* node) {
    std::vector<vantor::scene::ISceneNode*> chain;
    for (; node != nullptr; node = node->getParent()) {
        chain.push_back(node);
    }
    // The chain was collected from the node upwards, so it is walked backwards: a parent's
    // transform must be current before its child's is computed from it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->updateAbsolutePosition();
    }
}

} // namespace

void CLevel::CreateLockOnMarker() {
    // Repeated calls keep the existing marker, and a library without the template leaves the level
    // without one.
    if (m_lockOnMarker != nullptr || m_objectLibrary == nullptr ||
        m_objectLibrary->GetTemplate(kLockOnMarkerTemplateId) == nullptr) {
        return;
    }
    m_lockOnMarker.reset(m_objectLibrary->CreateObject(kLockOnMarkerTemplateId, nullptr, nullptr));
    if (m_lockOnMarker != nullptr) {
        m_lockOnMarker->Init(nullptr);
        m_lockOnMarker->LoadSceneNode();
        // The marker stays inactive until SetLockOnTarget switches it on.
        m_lockOnMarker->SetActive(false);
    }
}

// Takes ownership and destroys the marker held before. A null argument leaves the level without a
// marker.
void CLevel::SetLockOnMarker(std::unique_ptr<CGameObject> marker) {
    m_lockOnMarker = std::move(marker);
}

void CLevel::SetLockOnTarget(const CGameObject* target, const vantor::core::vector3df& point, float lockTimeMs) {
    m_lockOnTarget = target != nullptr ? target->GetHandle() : ObjectHandle();
    // The offset keeps the aimed spot on a moving target: a target at (10,0,0) aimed at (10,2,0)
    // gives (0,2,0), and once it stands at (15,0,0) the point is (15,2,0). Without a target the
    // offset is not used.
    m_lockOnOffset = target != nullptr ? point - target->GetPosition() : point;
    m_lockOnPoint = point;
    m_hasLockOnTarget = true;
    m_targetLocked = false;
    CGameObject* marker = m_lockOnMarker.get();
    if (marker == nullptr) {
        return;
    }
    marker->SetActive(true);
    if (auto* states = dynamic_cast<CStatesSetComponent*>(marker->GetComponent(COMPONENT_STATE_SET))) {
        states->Reset();
        states->SetStateByName(0, "Targeting");
        auto* animation = dynamic_cast<CAnimationComponent*>(marker->GetComponent(COMPONENT_ANIMATED));
        // A lock time of 0 would divide by zero, so the speed is then left as it is. A clip length
        // of 1000 with a lock time of 1800 gives a speed of 0.5.
        if (animation != nullptr && lockTimeMs != 0.0f) {
            // Nine tenths of the clip play during the lock time.
            animation->SetSpeed(static_cast<float>(animation->GetLength(0)) * 0.9f / lockTimeMs);
        }
    }
    ShowMarkerNode(*marker, kTargetingNode, true);
    ShowMarkerNode(*marker, kLockedNode, false);
}

void CLevel::LockTarget() {
    CGameObject* marker = m_lockOnMarker.get();
    if (marker == nullptr) {
        return;
    }
    ShowMarkerNode(*marker, kTargetingNode, false);
    // Asked before the locked node is shown below, so that the sound plays when the lock completes
    // and not on later calls while the node stays visible.
    if (!IsMarkerNodeShown(*marker, kLockedNode)) {
        if (CSoundManager* sound = CSoundManager::Get()) {
            sound->PlaySoundByName("sfx_rocket_target_locked.wav", -1, 0);
        }
        m_targetLocked = true;
    }
    ShowMarkerNode(*marker, kLockedNode, true);
}

void CLevel::ClearLockOnTarget() {
    m_lockOnTarget.Reset();
    m_hasLockOnTarget = false;
    if (m_lockOnMarker != nullptr) {
        m_lockOnMarker->SetActive(false);
        ShowMarkerNode(*m_lockOnMarker, kLockedNode, false);
    }
    m_targetLocked = false;
}

// Not a plain query: it refreshes m_lockOnPoint from the target's current position and may clear
// the lock.
bool CLevel::HasLockOnTarget() {
    if (!m_hasLockOnTarget) {
        return false;
    }
    // Tested before the handle is resolved, because a lock on a bare point has no object and would
    // otherwise look like a lost target.
    if (m_lockOnTarget.IsNone()) {
        return true;
    }
    const CGameObject* target = m_lockOnTarget.Get();
    if (target == nullptr || target->IsDead()) {
        // The target died or went back to its pool: the lock drops, its last point stays for the shot.
        ClearLockOnTarget();
        return false;
    }
    m_lockOnPoint = target->GetPosition() + m_lockOnOffset;
    return true;
}

void CLevel::UpdateLockOnMarker(int elapsedMs) {
    CGameObject* marker = m_lockOnMarker.get();
    // HasLockOnTarget comes first in the condition so that the point is refreshed even when there
    // is no marker to draw.
    if (!HasLockOnTarget() || marker == nullptr) {
        return;
    }
    const vantor::scene::CSceneManager* scene = GetSceneManager();
    vantor::scene::ICameraSceneNode* camera = scene != nullptr ? scene->getActiveCamera().get() : nullptr;
    if (camera == nullptr) {
        return;
    }
    UpdateAbsoluteChain(camera);
    const vantor::core::vector3df eye = camera->getAbsolutePosition();
    vantor::core::vector3df direction = m_lockOnPoint - eye;
    // If the point coincides with the eye there is no direction to normalize, and the marker is
    // placed at the eye itself.
    if (direction.getLengthSQ() > 0.0f) {
        direction.normalize();
    }
    // With the eye at the origin, a near distance of 10 and a target straight along z, the marker
    // sits at (0,0,20) however far away the target is.
    marker->SetPosition(eye + direction * (2.0f * camera->getZNear()));
    if (const CGameObject* player = GetPlayer()) {
        const vantor::core::vector3df up =
            m_camera != nullptr ? m_camera->GetUpAxis() : vantor::core::vector3df(0.0f, 1.0f, 0.0f);
        marker->SetDirection(-player->GetForwardAxis(), up);
    }
    // Comes last, so the marker's own update already sees this frame's position and direction.
    marker->Update(elapsedMs);
}
