/*
 * Lends the level camera to another player's rig after a death and takes it back later. Start
 * saves the node in use and then either finds the rig's nodes or leaves the rig view inactive;
 * Update, run each frame, corrects the rig camera against walls or calls Stop. Two flags carry the
 * state: m_on means a Start still awaits its Stop, m_active means the rig is being followed. A
 * Start that finds no usable killer therefore still sets m_on, and the next Update ends it through
 * Stop.
 */
#include "Player/CKillCamera.h"

#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Physics/CPhysicsWorld.h"
#include "Player/CGameCamera.h"
#include "Player/CProjectileComponent.h"
#include "Player/CWeaponManager.h"
#include "Scene/NodeSearch.h"

#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/scene/ISceneNode.h"

using vantor::core::vector3df;

namespace {

// A camera that hits a wall stands this far out of it along the wall's normal; when that leaves it nearer
// the target than kKillCameraNearSq, it is pulled back from the wall by kKillCameraPullBack instead.
constexpr float kKillCameraPushOut = 0.11f;
constexpr float kKillCameraPullBack = 0.16f;
constexpr float kKillCameraNearSq = 0.01f;

// The object is another live player of the session, active in it.
bool IsActiveRemotePlayer(const CGameObject& object) {
    if (object.IsDead() || object.GetComponent(COMPONENT_REMOTE_PLAYER) == nullptr) {
        return false;
    }
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    // With no session, or an object the session has no player for, this stays null and the answer
    // is false.
    const MpPlayer* player = session != nullptr ? session->GetMpPlayerForObject(&object) : nullptr;
    return player != nullptr && player->active;
}

} // namespace

void CKillCamera::Start(CGameObject* self, CGameObject* killer, CGameCamera* camera, CWeaponManager* weapons) {
    m_on = true;
    m_active = false;
    // Saved ahead of the early returns below, so that Stop has a view to restore even when no rig
    // was found.
    m_savedNode = camera != nullptr ? vantor::Ptr<vantor::scene::ISceneNode>(camera->GetCameraNode()) : nullptr;
    m_killer = killer != nullptr ? killer->GetHandle() : ObjectHandle();
    if (killer == nullptr || killer == self || !IsActiveRemotePlayer(*killer) || !killer->GetSceneNode()) {
        return;
    }
    // The rig of a player on foot; a killer at a mounted gun or in a mech has no such state here yet.
    const vantor::Ptr<vantor::scene::ISceneNode> bip = FindNodeByName("Bip01", killer->GetSceneNode().get());
    m_node = FindNodeByName("Camera001", bip.get());
    m_targetNode = FindNodeByName("Camera001_Target", bip.get());
    m_viewNode = FindCameraNode(m_node.get(), nullptr);
    // All three nodes or none: KeepOutOfWalls uses them without a null check whenever m_active is
    // set.
    if (!m_node || !m_targetNode || !m_viewNode) {
        m_node = nullptr;
        m_targetNode = nullptr;
        m_viewNode = nullptr;
        return;
    }
    m_active = true;
    // The rig camera's own local position, free of wall corrections; KeepOutOfWalls starts from it
    // each frame.
    m_basePosition = m_node->getPosition();
    if (weapons != nullptr) {
        weapons->SetWeaponsVisible(false);
    }
    if (auto* view = dynamic_cast<vantor::scene::ICameraSceneNode*>(m_viewNode.get())) {
        view->setTarget(m_targetNode->getAbsolutePosition());
        view->setUpVector(vector3df(0.0f, 0.0f, 1.0f));
    }
    if (camera != nullptr) {
        camera->FollowNode(m_viewNode, false, true);
    }
}

bool CKillCamera::KillerStillFollowed() const {
    const CGameObject* killer = m_killer.Get();
    return killer != nullptr && IsActiveRemotePlayer(*killer);
}

void CKillCamera::Update(CGameCamera* camera, CWeaponManager* weapons) {
    // Once lost, the killer is not picked up again: m_active can return to true only through
    // another Start.
    m_active = m_active && KillerStillFollowed();
    if (m_active) {
        KeepOutOfWalls();
        return;
    }
    if (m_on) {
        Stop(camera, weapons);
    }
}

void CKillCamera::KeepOutOfWalls() {
    // Undo the last frame's correction first, or corrections would add up; the absolute position
    // is then refreshed because the sweep reads it.
    m_node->setPosition(m_basePosition);
    m_node->updateAbsolutePosition();
    const vector3df from = m_targetNode->getAbsolutePosition();
    const vector3df to = m_node->getAbsolutePosition();
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    // The killer is left out of the sweep, so its own body does not count as a wall.
    CGameObject* const ignore[] = {m_killer.Get(), nullptr};
    vector3df point;
    vector3df normal;
    float fraction = 0.0f;
    CGameObject* hitObject = nullptr;
    if (physics != nullptr &&
        physics->SphereSweepTest(kSweepRadius, from, to, point, normal, fraction, hitObject,
                                 CProjectileComponent::kFlightGroup, CProjectileComponent::kFlightMask, ignore)) {
        vector3df placed = point + normal * kKillCameraPushOut;
        // The limit is a squared distance: 0.01 means 0.1 units. A wall hit 0.5 from the target,
        // its normal facing the target, gives 0.5 - 0.11 = 0.39, squared 0.1521, so the first
        // placement stands.
        if (placed.getDistanceFromSQ(from) < kKillCameraNearSq) {
            placed = point - normal * kKillCameraPullBack;
        }
        // Back into the rig's own space.
        vantor::core::CMatrix4<float> toLocal;
        const vantor::scene::ISceneNode* parent = m_node->getParent();
        if (parent != nullptr && parent->getAbsoluteTransformation().getInverse(toLocal)) {
            m_node->setPosition(toLocal.transformVect(placed));
        } else {
            m_node->setPosition(placed);
        }
        m_node->updateAbsolutePosition();
    }
    // The view node's world transform has to take in the position just set before the view is
    // aimed.
    m_viewNode->updateAbsolutePositionTree(true);
    if (auto* view = dynamic_cast<vantor::scene::ICameraSceneNode*>(m_viewNode.get())) {
        view->setTarget(from);
    }
}

void CKillCamera::Stop(CGameCamera* camera, CWeaponManager* weapons) {
    // Without m_on a repeated call leaves the camera and weapons alone. The saved node is used
    // here before the fields are cleared below.
    if (m_on && camera != nullptr && m_savedNode) {
        camera->FollowNode(m_savedNode, false, true);
    }
    if (m_on && weapons != nullptr) {
        weapons->SetWeaponsVisible(true);
    }
    m_on = false;
    m_active = false;
    m_killer = ObjectHandle();
    m_node = nullptr;
    m_targetNode = nullptr;
    m_viewNode = nullptr;
    m_savedNode = nullptr;
}
