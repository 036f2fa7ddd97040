/*
 * Runs a weapon carried by an NPC: it launches pooled projectiles from a muzzle node and steers a
 * laser sight that circles its target until it locks. Init makes the flash object and picks the
 * projectile template, so it has to run before the scene node handler that hangs both from the
 * muzzle. Fire goes from ammunition to projectile, direction, spread, sound and launch, and in a
 * multiplayer game only the server launches. Projectiles are held by handle and move from the pool
 * to the muzzle and then to the shot, or back to the pool. The sight carries its end point,
 * radius, angle and lock from one update to the next, so each step starts from what the last one
 * left.
 */
#include "AI/CNPCWeaponComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Data/GameTexture.h"
#include "Level/CLevel.h"
#include "Math/GameRandom.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentNPCWeapon.h"
#include "Player/CProjectileComponent.h"
#include "Render/CLaserBeamSceneNode.h"
#include "Render/CVeskSceneManager.h"
#include "Scene/NodeSearch.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <cmath>

using vantor::core::vector3df;
using vantor::scene::ISceneNode;

namespace {

constexpr float kWeaponDegToRad = 0.017453292f;

// The ids of the names the sound manager knows, in order; unknown names are skipped.
template <class Container> std::vector<int32_t> KnownSoundIds(const std::vector<Container>& names) {
    // Skipped names close up the list, so an index here need not match the index in the data.
    // Without a sound manager the list is empty, and the callers then play nothing.
    std::vector<int32_t> ids;
    if (const CSoundManager* sound = CSoundManager::Get()) {
        for (const Container& entry : names) {
            const int32_t id = sound->GetSoundId(entry.name.c_str());
            if (id >= 0) {
                ids.push_back(id);
            }
        }
    }
    return ids;
}

// Turns v by pitch degrees about the horizontal axis across it, then by yaw degrees about the vertical.
vector3df TurnYawPitch(const vector3df& v, float yawDegrees, float pitchDegrees) {
    const float horizontal = std::sqrt(v.X * v.X + v.Y * v.Y);
    const float length = v.getLength();
    if (length == 0.0f) {
        return v;
    }
    // Works in angles and keeps the length. With v = (0, 10, 0), yaw 90 and pitch 30 the heading
    // goes from 90 to 180 degrees and the elevation from 0 to 30, which gives about (-8.66, 0, 5).
    const float heading = std::atan2(v.Y, v.X) + yawDegrees * kWeaponDegToRad;
    const float elevation = std::atan2(v.Z, horizontal) + pitchDegrees * kWeaponDegToRad;
    const float flat = std::cos(elevation) * length;
    return {std::cos(heading) * flat, std::sin(heading) * flat, std::sin(elevation) * length};
}

// Distance of p from the line through a and b (from a when they coincide).
float DistanceFromLine(const vector3df& p, const vector3df& a, const vector3df& b) {
    const vector3df line = b - a;
    const float lengthSq = line.getLengthSQ();
    if (lengthSq == 0.0f) {
        return (p - a).getLength();
    }
    // t is not clamped, so the line runs on past both points. For p = (3, 4, 0), a at the origin
    // and b = (10, 0, 0), t is 30 / 100 = 0.3, the foot is (3, 0, 0) and the distance 4.
    const float t = (p - a).dotProduct(line) / lengthSq;
    return (p - (a + line * t)).getLength();
}

// Brings the node's absolute transform up to date with its ancestors, from the top.
void RefreshAbsolute(ISceneNode* node) {
    std::vector<ISceneNode*> chain;
    for (ISceneNode* at = node; at != nullptr; at = at->getParent()) {
        chain.push_back(at);
    }
    // The chain was gathered from the node upwards, so it is walked backwards: a node's absolute
    // transform builds on its parent's, which has to be fresh first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->updateAbsolutePosition();
    }
}

} // namespace

CNPCWeaponComponent::CNPCWeaponComponent(CGameObject* owner) : IComponent(owner) {}

// The nodes are detached here because the flash object still exists in the body; it is destroyed
// with the members afterwards.
CNPCWeaponComponent::~CNPCWeaponComponent() {
    if (m_beam) {
        m_beam->remove();
    }
    if (m_flash) {
        if (const vantor::Ptr<ISceneNode> node = m_flash->GetSceneNode()) {
            node->remove();
        }
    }
}

const CComponentNPCWeapon* CNPCWeaponComponent::GetWeaponData() const {
    return ComponentDataCast<CComponentNPCWeapon>(m_data);
}

void CNPCWeaponComponent::CreateData(CDataStream* stream) {
    // The base call comes first because it fills m_data, which GetWeaponData reads on the next
    // line.
    IComponent::CreateData(stream);
    const CComponentNPCWeapon* data = GetWeaponData();
    CLevel* level = GetLevel();
    if (data != nullptr && level != nullptr) {
        level->AddObjectPoolRef(data->projectileTemplate);
    }
}

void CNPCWeaponComponent::Init() {
    const CComponentNPCWeapon* data = GetWeaponData();
    m_readyProjectile = ObjectHandle{};
    m_preloadedProjectile = ObjectHandle{};
    if (data == nullptr) {
        return;
    }
    CLevel* level = GetLevel();
    // Made once: a second Init keeps the flash object it already has. A template of -1 means the
    // weapon has no flash.
    if (!m_flash && data->flashTemplate != -1 && level != nullptr && level->GetObjectManager() != nullptr) {
        m_flash.reset(level->GetObjectManager()->CreateObject(data->flashTemplate, nullptr, nullptr));
        if (m_flash) {
            m_flash->SetNodeVisible(false);
        }
    }
    m_fireSoundIds = KnownSoundIds(data->fireSounds);
    m_reloadSoundIds = KnownSoundIds(data->reloadSounds);
    m_lastFireSound = 0;
    m_lastReloadSound = 0;
    if (data->laserSight) {
        // Loaded once so that the texture cache holds it when the beam is made.
        LoadGameTexture(data->laserTexture.c_str(), false);
    }
    // -1 means no flash is running; Update counts down only while the timer is above zero.
    m_flashTimer = -1;
    m_spread = 0.0f;
    m_ammo = data->clipSize;
    m_accuracy = 0.0f;
    m_projectileTemplate = data->projectileTemplate;
    m_laserLocked = false;
    m_laserTarget = ObjectHandle{};
    m_laserEndValid = false;
}

bool CNPCWeaponComponent::GetAimPoint(vector3df& out) const {
    if (!m_laserEndValid) {
        return false;
    }
    out = m_laserEnd;
    return true;
}

// --- Scene nodes -----------------------------------------------------------------------------------------

void CNPCWeaponComponent::OnSceneNodeLoaded() {
    const CComponentNPCWeapon* data = GetWeaponData();
    const vantor::Ptr<ISceneNode> ownerNode = m_owner->GetSceneNode();
    if (data == nullptr) {
        return;
    }
    if (ownerNode) {
        // With no name in the data m_muzzle is null, and GetMuzzle then falls back to the attach
        // node.
        m_muzzle = data->muzzleNode.empty() ? nullptr : FindNodeByName(data->muzzleNode.c_str(), ownerNode.get());
    }
    // The flash hangs only from a muzzle of the weapon's own; the preloaded projectile below also
    // accepts the attach node.
    if (m_flash && m_muzzle) {
        if (const vantor::Ptr<ISceneNode> flashNode = m_flash->GetSceneNode()) {
            m_muzzle->addChild(flashNode);
        }
        m_flash->SetNodeVisible(false);
    }
    const vantor::Ptr<ISceneNode> holder = GetMuzzle();
    // A projectile still held from an earlier load is used again, so a repeated load does not take
    // a second one from the pool.
    if (data->preloadProjectile && m_preloadedProjectile.Get() == nullptr) {
        CLevel* level = GetLevel();
        CGameObject* taken = level != nullptr ? level->AcquireObject(m_projectileTemplate) : nullptr;
        m_preloadedProjectile = taken != nullptr ? taken->GetHandle() : ObjectHandle{};
    }
    if (CGameObject* preloaded = m_preloadedProjectile.Get()) {
        // Zeroed because the node becomes a child of the holder, where position and rotation count
        // relative to it.
        preloaded->SetPosition(vector3df());
        preloaded->SetRotation(0.0f, 0.0f, 0.0f);
        if (const vantor::Ptr<ISceneNode> node = preloaded->GetSceneNode(); node && holder) {
            holder->addChild(node);
        }
    }
    // The beam is made once and outlives an unload, since OnSceneNodeUnloaded leaves it alone. It
    // starts hidden and is shown by SetAiming or UpdateLaser.
    if (data->laserSight && !m_beam && ownerNode) {
        const vantor::Ptr<ISceneNode> parent = holder ? holder : ownerNode;
        m_beam = vantor::Ptr<CLaserBeamSceneNode>(
            new CLaserBeamSceneNode(parent, data->laserFlag, kBeamMesh, kBeamMaterialFile, kBeamTechnique));
        m_beam->SetTexture(LoadGameTexture(data->laserTexture.c_str(), false).get());
        m_laserPoint = m_owner->GetPosition();
        m_beam->SetWidth(data->laserWidth);
        m_beam->SetTarget(m_laserEnd);
        m_beam->setVisible(false);
    }
}

void CNPCWeaponComponent::OnSceneNodeUnloaded() {
    if (m_flash && m_muzzle) {
        if (const vantor::Ptr<ISceneNode> flashNode = m_flash->GetSceneNode()) {
            flashNode->remove();
        }
    }
    // The node is detached before the object goes back, so that a pooled projectile does not stay
    // hanging under this weapon. The muzzle is forgotten last because the flash test above needs
    // it.
    if (CGameObject* preloaded = m_preloadedProjectile.Get()) {
        if (const vantor::Ptr<ISceneNode> node = preloaded->GetSceneNode()) {
            node->remove();
        }
        preloaded->ReturnToPool();
    }
    m_preloadedProjectile = ObjectHandle{};
    m_muzzle = nullptr;
}

// --- Update and the laser sight --------------------------------------------------------------------------

void CNPCWeaponComponent::Update(int elapsedMs) {
    // The timer is in milliseconds. A flash time of 50 with updates of 33 goes to 17 and then to
    // -16, and the second update hides the flash.
    if (m_flash && m_flashTimer > 0) {
        m_flashTimer -= elapsedMs;
        if (m_flashTimer <= 0) {
            m_flash->SetNodeVisible(false);
        }
    }
    const vantor::Ptr<ISceneNode> muzzle = GetMuzzle();
    if (m_beam && muzzle) {
        // The sight starts at the muzzle's absolute position, so the whole chain of parents is
        // brought up to date before it is read.
        RefreshAbsolute(muzzle.get());
        UpdateLaser(elapsedMs);
    }
}

// Callers must make sure that the beam exists and that GetMuzzle is not null; neither is tested
// here. One call moves the anchor, turns and shrinks the circle, places the end point, then lets a
// ray cast decide on lock and visibility.
void CNPCWeaponComponent::UpdateLaser(int elapsedMs) {
    const CComponentNPCWeapon* data = GetWeaponData();
    CLevel* level = GetLevel();
    if (!m_aiming || data == nullptr) {
        return;
    }
    // When the target's handle no longer resolves, the last known position stays and the sight
    // goes on circling there.
    if (const CGameObject* target = m_laserTarget.Get(); target != nullptr && m_targetSeen) {
        m_laserTargetPos = target->GetPosition();
    }
    const vector3df muzzle = GetMuzzle()->getAbsolutePosition();
    bool moving = true;
    if (!m_laserLocked) {
        if (m_laserAnchor.getDistanceFromSQ(m_laserTargetPos) <= 0.01f) {
            m_laserAnchor = m_laserTargetPos;
        } else if (data->laserApproach != 0.0f) {
            // Covers a fixed share of the remaining gap with each call, whatever the elapsed time.
            // With an approach of 4 a gap of 8 shrinks to 6, then 4.5; within 0.1 units the test
            // above snaps the anchor to the target.
            m_laserAnchor += (m_laserTargetPos - m_laserAnchor) / data->laserApproach;
        } else {
            // No approach rate: the anchor is on the target at once.
            m_laserAnchor = m_laserTargetPos;
        }
        // Measures how far the target has slipped from the last line of the beam. If that is more
        // than the circle covers, the circle widens again, at most to the start radius: radius 2,
        // slip 5 and start radius 4 give 4.
        const float off = DistanceFromLine(m_laserTargetPos, muzzle, m_laserEnd);
        if (m_sweepRadius + 0.1f < off) {
            m_sweepRadius = std::min(off, data->laserStartRadius);
            const vector3df line = m_laserEnd - muzzle;
            const vector3df side = m_laserTargetPos - muzzle;
            // The sign of the flat cross product tells on which side of the beam the target lies,
            // so the sweep turns towards it.
            m_sweepDirection = line.X * side.Y - line.Y * side.X >= 0.0f ? 1.0f : -1.0f;
        }
    } else {
        // Once locked, the anchor sits on the target, and the circle turns only in updates where
        // the target has moved.
        moving = m_laserAnchor != m_laserTargetPos;
        m_laserAnchor = m_laserTargetPos;
    }
    if (moving) {
        const float seconds = static_cast<float>(elapsedMs) * 0.001f;
        // Clamped to exactly the lock radius, which is what lets the <= test for the lock below
        // succeed. From radius 3 to a lock radius of 0.5 at a rate of 2 a second takes 1.25
        // seconds.
        m_sweepRadius = std::max(m_sweepRadius - seconds * data->laserShrinkRate, data->laserLockRadius);
        m_sweepAngle += seconds * data->laserSpinRate * m_sweepDirection;
        m_sweepAngle = std::fmod(m_sweepAngle, 360.0f);
        // fmod keeps the sign, so a backward sweep can leave a negative angle: -10 becomes 350.
        if (m_sweepAngle < 0.0f) {
            m_sweepAngle += 360.0f;
        }
    }
    const float angle = m_sweepAngle * kWeaponDegToRad;
    m_laserEnd = m_laserAnchor + vector3df(-std::sin(angle), std::cos(angle), 0.0f) * m_sweepRadius;
    // Keeps the point on the circle, while m_laserEnd may be pulled back to a ray hit below.
    m_laserPoint = m_laserEnd;
    m_laserEndValid = true;
    m_laserLocked = m_laserLocked || m_sweepRadius <= data->laserLockRadius;
    vector3df hit;
    vector3df normal;
    // The ray goes to the raised point, but m_laserEnd is stored without the offset, so the offset
    // is added here and taken off again from a hit.
    const vector3df aim = m_laserEnd + m_aimOffset;
    if (level != nullptr && level->RayCast(muzzle, aim - muzzle, hit, normal, kLaserRayGroup, kLaserRayMask)) {
        m_laserEnd = hit - m_aimOffset;
        m_laserNormal = normal;
        // Geometry right at the muzzle is the weapon's own holder: the sight stays as it is.
        m_laserLocked = hit.getDistanceFromSQ(muzzle) < 1.01f;
        if (!m_laserLocked) {
            m_beam->setVisible(false);
        }
    } else {
        m_beam->setVisible(true);
    }
    m_beam->SetTarget(m_laserEnd);
    // A target too close to the muzzle hides the beam only; the lock and the end point stay as
    // computed.
    if (m_laserAnchor.getDistanceFrom(muzzle) < data->laserMinDistance && m_beam->isVisible()) {
        m_beam->setVisible(false);
    }
}

void CNPCWeaponComponent::SetAiming(bool aiming) {
    if (!m_beam) {
        return;
    }
    // The old visibility has to be read before setVisible changes it below.
    if (aiming && !m_beam->isVisible()) {
        m_laserLocked = false;
    }
    m_aiming = aiming;
    m_beam->setVisible(aiming);
    if (GetMuzzle()) {
        // With no time elapsed the circle neither turns nor shrinks, but the end point and the
        // beam's visibility are right at once. When aiming stops, the call returns early.
        UpdateLaser(0);
    }
}

void CNPCWeaponComponent::SetTarget(CGameObject* target, const vector3df& aimOffset) {
    const CComponentNPCWeapon* data = GetWeaponData();
    if (!m_beam || target == nullptr || data == nullptr) {
        return;
    }
    // The offset is taken over even for the same target, while the sweep restarts only for a new
    // one.
    m_aimOffset = aimOffset;
    if (target == m_laserTarget.Get()) {
        return;
    }
    m_sweepRadius = data->laserStartRadius;
    m_sweepAngle = static_cast<float>(RandomInt(360));
    m_sweepDirection = 1.0f;
    m_laserTarget = target->GetHandle();
    m_targetSeen = true;
    m_laserAnchor = m_laserTargetPos = m_laserPoint = target->GetPosition();
    m_laserLocked = false;
}

// --- Firing ----------------------------------------------------------------------------------------------

CGameObject* CNPCWeaponComponent::TakeShotObject() {
    // Expects data to be present, which Fire has checked. A preloading weapon gets its preloaded
    // projectile or null, with no fallback to the pool, and a new one comes only with the next
    // scene node load. The handles are cleared, so the caller must launch the object or return it.
    const CComponentNPCWeapon* data = GetWeaponData();
    CGameObject* shot = nullptr;
    if (data->preloadProjectile) {
        shot = m_preloadedProjectile.Get();
        m_preloadedProjectile = ObjectHandle{};
    } else {
        shot = m_readyProjectile.Get();
        if (shot == nullptr) {
            CLevel* level = GetLevel();
            shot = level != nullptr ? level->AcquireObject(m_projectileTemplate) : nullptr;
        }
    }
    m_readyProjectile = ObjectHandle{};
    return shot;
}

// Returns a unit vector, or zero when the aim point lies on the muzzle. Pitch-only aim wins over
// alongForward, and the hint counts only when neither applies.
vector3df CNPCWeaponComponent::ShotDirection(const vector3df& muzzle, const vector3df& aimPoint, const vector3df* hint,
                                             bool alongForward) const {
    const CComponentNPCWeapon* data = GetWeaponData();
    // The weapon's forward: its node's +y, else the owner's facing.
    vector3df forward(0.0f, 1.0f, 0.0f);
    if (const vantor::Ptr<ISceneNode> node = m_owner->GetSceneNode()) {
        forward = node->getAbsoluteTransformation().rotateVect(forward);
    } else {
        // The same convention as the node's +y: a yaw of 0 faces +Y and 90 faces -X.
        const float yaw = m_owner->GetRotation().Z * kWeaponDegToRad;
        forward = vector3df(-std::sin(yaw), std::cos(yaw), 0.0f);
    }
    vector3df direction;
    if (data->pitchOnlyAim) {
        const vector3df toAim = aimPoint - muzzle;
        const float horizontal = std::sqrt(toAim.X * toAim.X + toAim.Y * toAim.Y);
        // Only the height angle comes from the aim point. With an offset of (3, 4, 5) the flat
        // distance is 5 and the pitch 45 degrees, so a weapon facing +X shoots along about (0.71,
        // 0, 0.71).
        const float pitch = std::atan2(toAim.Z, horizontal);
        vector3df heading(forward.X, forward.Y, 0.0f);
        // A weapon pointing straight up or down has no flat heading, so +Y stands in for it.
        if (heading.getLengthSQ() == 0.0f) {
            heading = vector3df(0.0f, 1.0f, 0.0f);
        }
        heading.normalize();
        direction = heading * std::cos(pitch) + vector3df(0.0f, 0.0f, std::sin(pitch));
    } else if (alongForward) {
        direction = forward;
    } else {
        direction = aimPoint - muzzle;
        if (hint != nullptr) {
            // The hint gives the heading; the distance and the height stay the aim point's.
            vector3df flatHint(hint->X, hint->Y, 0.0f);
            const float flatLength = std::sqrt(direction.X * direction.X + direction.Y * direction.Y);
            if (flatHint.getLengthSQ() > 0.0f) {
                flatHint.normalize();
                // For a direction of (3, 4, 2) and a hint of (0, 9, 0) the flat length is 5 and
                // the result (0, 5, 2).
                direction = vector3df(flatHint.X * flatLength, flatHint.Y * flatLength, direction.Z);
            }
        }
    }
    if (direction.getLengthSQ() > 0.0f) {
        direction.normalize();
    }
    return direction;
}

void CNPCWeaponComponent::PlaySoundAtWeapon(int32_t soundId) const {
    CSoundManager* sound = CSoundManager::Get();
    if (sound == nullptr) {
        return;
    }
    const vantor::Ptr<ISceneNode> node = m_owner->GetSceneNode() ? m_owner->GetSceneNode() : m_attachNode;
    sound->PlaySound3D(soundId, node ? node->getAbsolutePosition() : m_owner->GetPosition(), -1, 0);
}

void CNPCWeaponComponent::Fire(const vector3df& aimPoint, CGameObject* shooter, const vector3df* hint,
                               CGameObject* target, bool alongForward, bool extraFlag) {
    const CComponentNPCWeapon* data = GetWeaponData();
    if (data == nullptr) {
        return;
    }
    ShowFlash();
    // Ammunition is not tested here, so the count can fall below zero. Flash and ammunition come
    // before the muzzle check and are spent even when no projectile can leave.
    m_ammo -= data->ammoPerShot;
    const vantor::Ptr<ISceneNode> muzzleNode = GetMuzzle();
    if (!muzzleNode) {
        return;
    }
    CGameObject* shot = m_projectileTemplate >= 0 ? TakeShotObject() : nullptr;
    if (shot != nullptr) {
        // A preloaded or in-hand projectile still hangs under the muzzle; moved to the scene root,
        // it no longer follows the weapon.
        AddToSceneRoot(shot->GetSceneNode());
    }
    RefreshAbsolute(muzzleNode.get());
    const vector3df muzzle = muzzleNode->getAbsolutePosition();
    const vector3df direction = ShotDirection(muzzle, aimPoint, hint, alongForward);
    vector3df end = muzzle + direction * data->range;

    const float spreadCap = (1.0f - m_accuracy) * data->maxSpread;
    if (spreadCap > 0.0f) {
        // The spread grows with each shot up to the cap. Accuracy 0.75 and a maximum of 8 give a
        // cap of 2, reached after four shots at 0.5 a shot. Better accuracy lowers the cap and
        // pulls the spread down at the next shot.
        m_spread = std::min(spreadCap, m_spread + data->spreadPerShot);
        // Maps the draw to plus or minus the spread: at a spread of 2, a draw of 0 gives -2
        // degrees and 50 gives 0.
        const float yaw = static_cast<float>(RandomInt(100)) * 2.0f * 0.01f * m_spread - m_spread;
        const float pitch = static_cast<float>(RandomInt(100)) * 2.0f * 0.01f * m_spread - m_spread;
        end = muzzle + TurnYawPitch(end - muzzle, yaw, pitch);
    }

    if (!m_fireSoundIds.empty()) {
        m_lastFireSound = RandomInt(static_cast<int>(m_fireSoundIds.size()));
        PlaySoundAtWeapon(m_fireSoundIds[static_cast<size_t>(m_lastFireSound)]);
    }

    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session != nullptr && !session->IsServer()) {
        // The host's shot arrives as a message; what was taken goes back.
        if (shot != nullptr) {
            shot->ReturnToPool();
        }
        return;
    }
    if (shot == nullptr) {
        return;
    }
    auto* projectile = static_cast<CProjectileComponent*>(shot->GetComponent(COMPONENT_PROJECTILE));
    if (projectile == nullptr) {
        // An object that cannot fly goes back rather than stay in the scene, taken for nothing.
        shot->ReturnToPool();
        if (session != nullptr && shooter != nullptr && session->IsNetworkedNpc(shooter)) {
            session->MP_SendShortFireMessage(shooter, -1);
        }
        return;
    }
    projectile->Fire(muzzle, end, kShotMode, shooter, m_owner->GetTemplateId(), data->range, -1, 1.0f,
                     extraFlag ? 1 : 0, 0, 0);
    if (projectile->IsHoming() && target != nullptr && target->GetComponent(COMPONENT_TARGETABLE) != nullptr) {
        projectile->SetHomingTarget(target);
    }
    if (session != nullptr && shooter != nullptr && session->IsNetworkedNpc(shooter)) {
        // The end point sent already carries the spread, so it is the same one the projectile was
        // launched with.
        session->MP_SendFireMessage(muzzle, end, m_owner->GetTemplateId(), shooter, 0, false, 0, 0.0f, 0, 3,
                                    GameMpManager::kNoNetworkId, -1, -1);
    }
}

void CNPCWeaponComponent::ShowFlash() {
    const CComponentNPCWeapon* data = GetWeaponData();
    if (!m_flash || data == nullptr) {
        return;
    }
    m_flash->SetNodeVisible(true);
    // With a flash time of 0 or less Update does not hide the flash, and it stays until StopFiring
    // or the next node load.
    m_flashTimer = data->flashTime;
}

void CNPCWeaponComponent::StopFiring() {
    if (m_flash) {
        m_flash->SetNodeVisible(false);
    }
    m_flashTimer = -1;
    if (CGameObject* ready = m_readyProjectile.Get()) {
        if (const vantor::Ptr<ISceneNode> node = ready->GetSceneNode()) {
            node->remove();
        }
        ready->ReturnToPool();
    }
    m_readyProjectile = ObjectHandle{};
}

void CNPCWeaponComponent::PlayReloadSound() {
    if (m_reloadSoundIds.empty()) {
        return;
    }
    // Despite its name this index is the next sound to play, unlike m_lastFireSound. Three sounds
    // play as 0, 1, 2, 0.
    if (m_lastReloadSound >= static_cast<int32_t>(m_reloadSoundIds.size())) {
        m_lastReloadSound = 0;
    }
    PlaySoundAtWeapon(m_reloadSoundIds[static_cast<size_t>(m_lastReloadSound)]);
    m_lastReloadSound = (m_lastReloadSound + 1) % static_cast<int32_t>(m_reloadSoundIds.size());
}

void CNPCWeaponComponent::SpawnInHand() {
    const vantor::Ptr<ISceneNode> holder = GetMuzzle();
    CLevel* level = GetLevel();
    if (!holder || m_projectileTemplate < 0 || level == nullptr) {
        return;
    }
    if (CGameObject* previous = m_readyProjectile.Get()) {
        // One in hand at a time: the last one goes back first.
        if (const vantor::Ptr<ISceneNode> node = previous->GetSceneNode()) {
            node->remove();
        }
        previous->ReturnToPool();
    }
    CGameObject* shot = level->AcquireObject(m_projectileTemplate);
    // For a weapon without preloading, TakeShotObject launches this very object with the next
    // shot, and StopFiring returns it if no shot comes.
    m_readyProjectile = shot != nullptr ? shot->GetHandle() : ObjectHandle{};
    if (shot == nullptr) {
        return;
    }
    shot->SetPosition(vector3df());
    shot->SetRotation(0.0f, 0.0f, 0.0f);
    if (const vantor::Ptr<ISceneNode> node = shot->GetSceneNode()) {
        holder->addChild(node);
    }
    if (auto* states = static_cast<CStatesSetComponent*>(shot->GetComponent(COMPONENT_STATE_SET))) {
        states->SetStateByName(0, "Spawn");
    }
    if (!m_fireSoundIds.empty()) {
        // Steps on from the last index, which Fire may have drawn at random. After Init, three
        // sounds start with index 1.
        m_lastFireSound = (m_lastFireSound + 1) % static_cast<int32_t>(m_fireSoundIds.size());
        PlaySoundAtWeapon(m_fireSoundIds[static_cast<size_t>(m_lastFireSound)]);
    }
}

// --- Accessors -------------------------------------------------------------------------------------------

void CNPCWeaponComponent::SetProjectileTemplate(int32_t templateId) {
    const CComponentNPCWeapon* data = GetWeaponData();
    // Applies to objects taken from the pool from now on; a projectile already in hand or
    // preloaded is still the next one fired.
    if (templateId >= 0) {
        m_projectileTemplate = templateId;
    } else {
        m_projectileTemplate = data != nullptr ? data->projectileTemplate : -1;
    }
}

bool CNPCWeaponComponent::IsProjectileReady() const {
    const CComponentNPCWeapon* data = GetWeaponData();
    return data == nullptr || !data->preloadProjectile || m_preloadedProjectile.Get() != nullptr;
}

void CNPCWeaponComponent::Reload() {
    const CComponentNPCWeapon* data = GetWeaponData();
    // Sets the count to a full clip rather than adding to it, so rounds left over are not carried
    // along.
    m_ammo = data != nullptr ? data->clipSize : 0;
}

bool CNPCWeaponComponent::LacksAmmo(int32_t shots) const {
    const CComponentNPCWeapon* data = GetWeaponData();
    if (data == nullptr || data->clipSize <= 0) {
        return false;
    }
    // A weapon whose shot uses nothing never runs dry.
    if (data->ammoPerShot <= 0) {
        return false;
    }
    // The request is cut to what a full clip can give, so a full clip always suffices. With a clip
    // of 30, 4 a shot and 10 shots asked, 7 shots need 28: 28 rounds are enough, 27 are not. The
    // 64-bit product cannot overflow.
    const int32_t shotsPerClip = data->clipSize / data->ammoPerShot;
    const int64_t needed = static_cast<int64_t>(data->ammoPerShot) * std::min(shotsPerClip, shots);
    return static_cast<int64_t>(m_ammo) - needed < 0;
}
