/*
 * Runs an actor's weapon: it shows a muzzle flash, steers a laser beam and launches pooled
 * projectiles with optional target leading and growing spread. Prepare arms the weapon by creating
 * or acquiring what the weapon data asks for, and OnSceneNodeLoaded then hangs those objects on
 * the muzzle node, so arming has to come first. Update counts down the flash and moves the beam,
 * while Fire turns an aim point into a direction, takes a projectile and sends it off. Both
 * refresh the owner's transforms before they read the muzzle's absolute position. Projectiles are
 * held by handle because they belong to the level's pool.
 */
#include "AI/CActorWeaponComponent.h"

#include "Data/GameTexture.h"
#include "Level/CLevel.h"
#include "Math/GameRandom.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentActorWeapon.h"
#include "Player/CProjectileComponent.h"
#include "Player/CTargetableComponent.h"
#include "Render/CLaserBeamSceneNode.h"
#include "Render/CVeskSceneManager.h"
#include "Scene/NodeSearch.h"
#include "Sound/CSoundManager.h"

#include <cmath>
#include <vector>

using vantor::core::vector3df;
using vantor::scene::ISceneNode;

namespace {

constexpr float kSpreadDegToRad = 0.017453292f;
// A target moving less than this is standing.
constexpr float kStandingMotion = 0.001f;

// Turns v about the world x axis, then about the world z axis (angles in degrees).
vector3df RotateXThenZ(const vector3df& v, float pitchDegrees, float yawDegrees) {
    // For example, (0, 1, 0) with a pitch of 90 becomes (0, 0, 1), which the yaw then leaves
    // alone; (1, 0, 0) ignores the pitch and with a yaw of 90 becomes (0, 1, 0).
    const float cp = std::cos(pitchDegrees * kSpreadDegToRad);
    const float sp = std::sin(pitchDegrees * kSpreadDegToRad);
    const vector3df a(v.X, v.Y * cp - v.Z * sp, v.Y * sp + v.Z * cp);
    const float cy = std::cos(yawDegrees * kSpreadDegToRad);
    const float sy = std::sin(yawDegrees * kSpreadDegToRad);
    return {a.X * cy - a.Y * sy, a.X * sy + a.Y * cy, a.Z};
}

} // namespace

CActorWeaponComponent::CActorWeaponComponent(CGameObject* owner) : IComponent(owner) {}

CActorWeaponComponent::~CActorWeaponComponent() {
    if (m_beam) {
        m_beam->remove();
    }
    if (m_flashObject) {
        if (const vantor::Ptr<ISceneNode> node = m_flashObject->GetSceneNode()) {
            node->remove();
        }
    }
}

const CComponentActorWeapon* CActorWeaponComponent::GetWeaponData() const {
    return ComponentDataCast<CComponentActorWeapon>(m_data);
}

float CActorWeaponComponent::GetSweepWidth() const {
    const CComponentActorWeapon* data = GetWeaponData();
    return data != nullptr ? data->sweepWidth : 0.0f;
}

// The base call comes first because GetWeaponData reads m_data. The template registered here is
// the one that Prepare and TakeProjectile later acquire from the level.
void CActorWeaponComponent::CreateData(CDataStream* stream) {
    IComponent::CreateData(stream);
    const CComponentActorWeapon* data = GetWeaponData();
    CLevel* level = GetLevel();
    if (data != nullptr && level != nullptr) {
        level->AddObjectPoolRef(data->projectileTemplate);
    }
}

void CActorWeaponComponent::Init() {
    // With both handles cleared, Prepare finds no held projectile to send back to the pool on this
    // path.
    m_pendingProjectile = ObjectHandle{};
    m_projectileOnWeapon = ObjectHandle{};
    Prepare();
}

// Can run again to rearm the weapon: the flash object is kept, the sound list is rebuilt, a held
// projectile is swapped for a new one, and spread, flash timer and beam progress start over.
// Without weapon data nothing changes.
void CActorWeaponComponent::Prepare() {
    const CComponentActorWeapon* data = GetWeaponData();
    if (data == nullptr) {
        return;
    }
    CLevel* level = GetLevel();
    if (!m_flashObject && data->flashTemplate != -1 && level != nullptr && level->GetObjectManager() != nullptr) {
        m_flashObject.reset(level->GetObjectManager()->CreateObject(data->flashTemplate, nullptr, nullptr));
    }
    m_fireSoundIds.clear();
    if (const CSoundManager* sound = CSoundManager::Get()) {
        for (const CContainerNPCFireSounds_& entry : data->fireSounds) {
            const int32_t id = sound->GetSoundId(entry.name.c_str());
            // Negative ids are dropped here, so PlayFireSound can use any entry of the list
            // without checking it.
            if (id >= 0) {
                m_fireSoundIds.push_back(id);
            }
        }
    }
    if (data->projectileOnWeapon) {
        // A projectile still held goes back to its pool; it is the pool's, not ours to delete.
        if (CGameObject* held = m_projectileOnWeapon.Get()) {
            // The node may still hang under the muzzle, so it is detached before the object goes
            // back; otherwise a pooled object would stay in this owner's subtree.
            if (const vantor::Ptr<ISceneNode> node = held->GetSceneNode()) {
                node->remove();
            }
            held->ReturnToPool();
        }
        CGameObject* taken = level != nullptr ? level->AcquireObject(data->projectileTemplate) : nullptr;
        m_projectileOnWeapon = taken != nullptr ? taken->GetHandle() : ObjectHandle{};
    }
    if (data->laser) {
        // Loaded once so that the texture cache holds it when the beam is made.
        LoadGameTexture(data->laserTexture.c_str(), false);
    }
    // Update counts only from 1 upwards, so -1 means that no flash is running.
    m_flashTimer = -1;
    m_spread = 0.0f;
    // A smoothing of 0 would divide by zero: the beam then follows in no time.
    m_followTime = data->beamSmoothing != 0.0f ? static_cast<int32_t>((1.0f - 1.0f / data->beamSmoothing) * 1000.0f) : 0;
    // Follow time is measured against this counter. A smoothing of 4 gives (1 - 1/4) * 1000 = 750
    // ms of gliding; a smoothing of 1 gives 0, and the beam goes straight to its target.
    m_followElapsed = 0;
    m_beamReached = false;
}

void CActorWeaponComponent::SetAttachNode(bool flag, const vantor::Ptr<ISceneNode>& node) {
    m_secondAttachNode = node;
    m_secondNodeFlag = flag;
}

// The node found by name in the owner's model wins, and the one given to SetAttachNode is the
// fallback. Both can be null, so callers check before they dereference. The result refers to a
// member and changes with it; copy it to keep the node.
const vantor::Ptr<ISceneNode>& CActorWeaponComponent::MuzzleNode() const {
    return m_attachNode ? m_attachNode : m_secondAttachNode;
}

void CActorWeaponComponent::OnSceneNodeLoaded() {
    const CComponentActorWeapon* data = GetWeaponData();
    const vantor::Ptr<ISceneNode> ownerNode = m_owner->GetSceneNode();
    if (data == nullptr) {
        return;
    }
    if (ownerNode) {
        m_attachNode = FindNodeByName(data->attachNode.c_str(), ownerNode.get());
        if (m_flashObject && m_attachNode) {
            if (const vantor::Ptr<ISceneNode> flashNode = m_flashObject->GetSceneNode()) {
                m_attachNode->addChild(flashNode);
            }
            m_flashObject->SetNodeVisible(false);
        }
    }
    const vantor::Ptr<ISceneNode>& holder = MuzzleNode();
    if (CGameObject* projectile = m_projectileOnWeapon.Get()) {
        // Position and rotation become relative to the muzzle once the node is its child, so
        // zeroing them puts the projectile exactly on the muzzle.
        projectile->SetPosition(vector3df());
        projectile->SetRotation(0.0f, 0.0f, 0.0f);
        const vantor::Ptr<ISceneNode> node = projectile->GetSceneNode();
        if (holder && node) {
            holder->addChild(node);
        }
    }
    if (!data->laser || !ownerNode) {
        return;
    }
    if (!m_beam) {
        m_beam = vantor::Ptr<CLaserBeamSceneNode>(new CLaserBeamSceneNode(holder, false, "", kBeamSceneFile, kBeamTechnique));
        m_beam->SetTexture(LoadGameTexture(data->laserTexture.c_str(), false).get());
    }
    m_beamEndCopy = m_owner->GetPosition();
    m_beam->SetWidth(kBeamWidth);
    m_beam->SetTarget(m_beamEnd);
    // The beam stays hidden until UpdateBeam has found a clear path to the target.
    m_beam->setVisible(false);
}

void CActorWeaponComponent::OnSceneNodeUnloaded() {
    // The flash object outlives the owner's node, so its own node is taken off first and can be
    // hung up again on the next load. This must happen before m_attachNode is cleared, as the
    // condition depends on it.
    if (m_flashObject && m_attachNode) {
        if (const vantor::Ptr<ISceneNode> flashNode = m_flashObject->GetSceneNode()) {
            flashNode->remove();
        }
    }
    m_attachNode = nullptr;
}

void CActorWeaponComponent::RefreshOwnerTransforms() const {
    const vantor::Ptr<ISceneNode> node = m_owner->GetSceneNode();
    if (!node) {
        return;
    }
    // The ancestors first, from the top, so that the owner's subtree builds on current parents.
    std::vector<ISceneNode*> chain;
    for (ISceneNode* parent = node->getParent(); parent != nullptr; parent = parent->getParent()) {
        chain.push_back(parent);
    }
    // The chain was collected from the bottom up, so it is walked backwards: for root, A, owner it
    // holds A, root and updates root, then A.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->updateAbsolutePositionTree(false);
    }
    node->updateAbsolutePositionTree(true);
}

void CActorWeaponComponent::Update(int elapsedMs) {
    // A flash of 100 ms with updates of 40 ms counts 60, 20, -20 and is hidden on the third
    // update.
    if (m_flashObject && m_flashTimer >= 1) {
        m_flashTimer -= elapsedMs;
        if (m_flashTimer <= 0) {
            m_flashObject->SetNodeVisible(false);
        }
    }
    // The projectile shown on the weapon is in use in its pool, whose update runs its animated materials.
    if (m_beam && MuzzleNode()) {
        RefreshOwnerTransforms();
        UpdateBeam(elapsedMs);
    }
}

// Needs a beam and a muzzle node, which Update checks. While m_beamActive is off it returns before
// touching the beam, whose visibility then stays as it was.
void CActorWeaponComponent::UpdateBeam(int elapsedMs) {
    const CComponentActorWeapon* data = GetWeaponData();
    CLevel* level = GetLevel();
    if (!m_beamActive || data == nullptr || level == nullptr) {
        return;
    }
    const vector3df aim = m_beamTarget + m_beamOffset;
    if (m_followElapsed < m_followTime) {
        // Each call closes a fixed share of the remaining gap, whatever the elapsed time: with a
        // smoothing of 4, a gap of 8 shrinks by 2, then by 1.5. Division by zero cannot occur,
        // because a smoothing of 0 gives a follow time of 0 and this branch is not entered.
        m_beamEnd += (m_beamTarget - m_beamEnd) / data->beamSmoothing;
        m_beamEnd.Z = std::fmin(m_beamEnd.Z, m_beamTarget.Z);
        m_beam->SetTarget(m_beamEnd);
        m_followElapsed += elapsedMs;
    } else {
        m_beamEnd = aim;
        m_beam->SetTarget(m_beamTarget);
        m_beamReached = true;
    }
    const vector3df muzzle = MuzzleNode()->getAbsolutePosition();
    vector3df hitPoint;
    vector3df normal;
    if (level->RayCast(muzzle, aim - muzzle, hitPoint, normal, kBeamRayGroup, static_cast<uint16_t>(kBeamRayMask))) {
        // Something blocks the path. The hit point becomes the new starting end and the follow
        // time restarts, so once the way is clear the beam glides from the obstacle to the target.
        m_beamEnd = hitPoint;
        m_followElapsed = 0;
        m_beamReached = false;
        m_beam->setVisible(false);
    } else {
        m_beam->setVisible(true);
    }
    // Checked last so that it overrides the visibility just set: a target too close to the muzzle
    // shows no beam even on a clear path.
    if (muzzle.getDistanceFrom(m_beamTarget) < data->beamMinDistance) {
        m_beam->setVisible(false);
    }
}

// Height is ignored: from (0, 0, 5) to (3, 4, 9) gives (0.6, 0.8, 0). Points directly above each
// other have no flat direction, so a fixed one along negative x is returned and the result has
// length 1 in either case.
vector3df CActorWeaponComponent::ComputeFacingDirection(const vector3df& from, const vector3df& to) {
    vector3df flat(to.X - from.X, to.Y - from.Y, 0.0f);
    const float length = flat.getLength();
    if (length == 0.0f) {
        return {-1.0f, 0.0f, 0.0f};
    }
    return flat / length;
}

vector3df CActorWeaponComponent::LeadAimPoint(const vector3df& aimPoint, const vector3df& muzzle,
                                              const vector3df& targetPosition, const vector3df& targetMotion,
                                              int32_t targetMotionMs, float speedPerMs) {
    const float motion = targetMotion.getLength();
    if (motion <= kStandingMotion || targetMotionMs == 0 || speedPerMs == 0.0f) {
        return aimPoint;
    }
    const float u = motion / static_cast<float>(targetMotionMs);
    const float s = speedPerMs;
    const vector3df toMuzzle = muzzle - targetPosition;
    const float d = toMuzzle.getLength();
    // Solves for the time t at which target and shot have the same distance from the muzzle: (u² -
    // s²)t² - 2du·cosTheta·t + d² = 0. A target 8 units away moving sideways 30 units in 10 ms has
    // u = 3; with s = 5 this is -16t² + 64 = 0, so t = 2 ms and the aim point shifts by 6. At
    // equal speeds the squared term vanishes and the aim point is returned unchanged.
    const float a = u * u - s * s;
    if (d <= 0.0f || a == 0.0f) {
        return aimPoint;
    }
    const float cosTheta = targetMotion.dotProduct(toMuzzle) / (motion * d);
    const float b = -2.0f * d * u * cosTheta;
    const float c = d * d;
    const float discriminant = b * b - 4.0f * a * c;
    // The first moment the shot can meet the target; without a positive root, the time the shot needs
    // to cover the distance.
    float t = d / s;
    if (discriminant >= 0.0f) {
        const float root = std::sqrt(discriminant);
        const float t1 = (-b - root) / (2.0f * a);
        const float t2 = (-b + root) / (2.0f * a);
        // The sign of a decides which root is smaller, hence the sorting. For a shot faster than
        // its target a is negative and the roots have opposite signs, so the higher one is the
        // meeting time.
        const float low = std::fmin(t1, t2);
        const float high = std::fmax(t1, t2);
        if (low > 0.0f) {
            t = low;
        } else if (high > 0.0f) {
            t = high;
        }
    }
    // The shift is added to aimPoint, not to the target's position, so an offset between the two,
    // such as aiming above its origin, is kept.
    return aimPoint + targetMotion / motion * u * t;
}

void CActorWeaponComponent::PlayFireSound() {
    if (m_fireSoundIds.empty()) {
        return;
    }
    // Sounds take turns: with three, index 2 is followed by (2 + 1) % 3 = 0. The modulo also
    // brings an old index back into range when Prepare has built a shorter list.
    m_nextSound = (m_nextSound + 1) % static_cast<int32_t>(m_fireSoundIds.size());
    const vantor::Ptr<ISceneNode> ownerNode = m_owner->GetSceneNode();
    CSoundManager* sound = CSoundManager::Get();
    if (ownerNode && sound != nullptr) {
        sound->PlaySound3D(m_fireSoundIds[static_cast<size_t>(m_nextSound)], ownerNode->getAbsolutePosition(), -1, 0);
    }
}

// The caller must have checked the weapon data. The handle is cleared as the projectile is handed
// over, so the same object is not launched twice; the result is null when nothing can be had.
CGameObject* CActorWeaponComponent::TakeProjectile() {
    const CComponentActorWeapon* data = GetWeaponData();
    if (data->projectileOnWeapon) {
        // Without one the weapon stays empty until it is armed again.
        CGameObject* projectile = m_projectileOnWeapon.Get();
        m_projectileOnWeapon = ObjectHandle{};
        return projectile;
    }
    CGameObject* projectile = m_pendingProjectile.Get();
    m_pendingProjectile = ObjectHandle{};
    if (projectile == nullptr) {
        CLevel* level = GetLevel();
        projectile = level != nullptr ? level->AcquireObject(data->projectileTemplate) : nullptr;
    }
    return projectile;
}

void CActorWeaponComponent::Fire(const vector3df& aimPoint, CGameObject* shooter, bool fireAlongFacing,
                                 CGameObject* target, bool lead, const vector3df& targetMotion, int32_t targetMotionMs) {
    const CComponentActorWeapon* data = GetWeaponData();
    if (data == nullptr) {
        return;
    }
    if (m_flashObject) {
        m_flashObject->SetNodeVisible(true);
        m_flashTimer = data->flashTimeMs;
    }
    const vantor::Ptr<ISceneNode> muzzleNode = MuzzleNode();
    // The flash is already showing at this point, so a weapon without a muzzle or projectile
    // template still flashes, but silently.
    if (!muzzleNode || data->projectileTemplate < 0) {
        return;
    }
    // A multiplayer client launches nothing (the host's shot arrives as a message), so it takes no
    // projectile either; the flash and the fire sound still play.
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session != nullptr && !session->IsServer()) {
        PlayFireSound();
        return;
    }
    CGameObject* projectileObject = TakeProjectile();
    if (projectileObject == nullptr) {
        return;
    }
    auto* projectile = static_cast<CProjectileComponent*>(projectileObject->GetComponent(COMPONENT_PROJECTILE));
    // The absolute muzzle position read below is current only after this refresh.
    RefreshOwnerTransforms();
    // A projectile held on the weapon is still a child of the muzzle node and has to leave it, or
    // it would move along with the weapon.
    AddToSceneRoot(projectileObject->GetSceneNode());
    const vector3df muzzle = muzzleNode->getAbsolutePosition();

    vector3df direction;
    const vantor::Ptr<ISceneNode> ownerNode = m_owner->GetSceneNode();
    if (fireAlongFacing) {
        const vector3df ownerPosition = ownerNode ? ownerNode->getAbsolutePosition() : m_owner->GetPosition();
        // Here the aim point, target and lead play no part: the shot goes level, from the owner's
        // position through the muzzle.
        direction = ComputeFacingDirection(ownerPosition, muzzle);
    } else {
        vector3df point = aimPoint;
        if (lead && target != nullptr && projectile != nullptr) {
            point = LeadAimPoint(aimPoint, muzzle, target->GetPosition(), targetMotion, targetMotionMs,
                                 projectile->GetSpeedPerMs());
        }
        direction = point - muzzle;
    }
    const float length = direction.getLength();
    // An aim point exactly on the muzzle leaves a zero direction, and start then equals the
    // muzzle.
    if (length != 0.0f) {
        direction = direction / length;
    }
    // Despite its name, start lies ahead of the muzzle: direction (0.6, 0.8, 0) and a shotDistance
    // of 10 put it at muzzle + (6, 8, 0). Fire receives both points.
    vector3df start = muzzle + direction * data->shotDistance;

    if (data->maxSpread > 0.0f) {
        // Spread widens with each shot up to the limit, and Prepare sets it back to zero: a step
        // of 2 and a maximum of 5 give 2, 4, 5, 5 degrees.
        m_spread = std::fmin(m_spread + data->spreadStep, data->maxSpread);
        const int r1 = RandomInt(100);
        const int r2 = RandomInt(100);
        // Maps the draw to an angle on either side of zero: with a spread of 4, a draw of 0 gives
        // -4 degrees, 50 gives 0 and 75 gives 2.
        const float yaw = m_spread * (2.0f * static_cast<float>(r1) / 100.0f - 1.0f);
        const float pitch = m_spread * (2.0f * static_cast<float>(r2) / 100.0f - 1.0f);
        // Turning the offset about the muzzle changes the direction but keeps start at the same
        // distance.
        start = muzzle + RotateXThenZ(start - muzzle, pitch, yaw);
    }

    PlayFireSound();
    if (projectile == nullptr) {
        // An object that cannot fly goes back rather than stay in the scene, taken for nothing.
        projectileObject->ReturnToPool();
        return;
    }
    projectile->Fire(muzzle, start, kShotKind, shooter, m_owner->GetTemplateId(), data->shotDistance, -1, 1.0f, 0, 0, 0);

    // Homing shots follow a target that can be hit.
    if (projectile->IsHoming() && target != nullptr && target->GetComponent(COMPONENT_TARGETABLE) != nullptr) {
        projectile->SetHomingTarget(target);
    }

    // Clients returned earlier, so within a session only the server gets here and reports the
    // shot, and only for a visible networked shooter. A projectile with a nonzero kind sends just
    // the shooter; others also send the muzzle and start points, spread included.
    if (session != nullptr && shooter != nullptr && session->IsNetworkedNpc(shooter) && shooter->IsVisible()) {
        if (projectile->GetKind()) {
            session->MP_SendShortFireMessage(shooter, -1);
        } else {
            session->MP_SendFireMessage(muzzle, start, m_owner->GetTemplateId(), shooter, 0, false, 0, 0.0f, 0, 3,
                                        GameMpManager::kNoNetworkId, -1, -1);
        }
    }
}
