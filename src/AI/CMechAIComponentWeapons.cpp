// The mech's aim and fire: the torso turning on the legs toward the target within its limits, the guns' pitch
// with a sweep over the target during a burst, the convergence of both weapons on it, the rotations written over
// the animated nodes, and the machine-gun shots and missiles of the fire requests.
#include "AI/CMechAIComponent.h"

#include "AI/CAwarenessComponent.h"
#include "AI/PooledShot.h"
#include "Math/GameMath.h"
#include "Math/GameRandom.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentMechAI.h"
#include "Sound/CSoundManager.h"

#include <algorithm>
#include <cmath>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

constexpr double kMechHeadingRadToDeg = 57.29577951308232;
constexpr float kMechAimRadToDeg = 57.2957763671875f;
constexpr float kMechAimDegToRad = 0.017453292f;
constexpr float kMechPitchLimit = 30.0f;
constexpr float kMechMaxConvergence = 15.0f;
// Degrees a second the convergence changes.
constexpr float kMechConvergenceRate = 10.0f;
// Past the sweep the guns aim at this share of the target's height above its base.
constexpr float kMechSweepEnd = 0.8f;
// The torso moves when its yaw or the pitch changed by more than this in a frame.
constexpr float kMechMovingDegrees = 0.5f;
// Missiles aim at this share of the target's height.
constexpr float kMechAimHeightShare = 0.85f;
// The launch sound plays again while it still plays only after this long.
constexpr int32_t kMechLaunchSoundGapMs = 199;
// The shots' damage kind.
constexpr int32_t kMechShotKind = 2;

// The heading of a horizontal direction in [0, 360): 0 along +x, 90 along +y.
float MechHeading(float x, float y) {
    return WrapDegrees360(static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)) *
                                          kMechHeadingRadToDeg));
}

quaternion AxisTurn(const vector3df& axis, float degrees) {
    const float half = degrees * kMechAimDegToRad * 0.5f;
    const float s = std::sin(half);
    return {axis.X * s, axis.Y * s, axis.Z * s, std::cos(half)};
}

vector3df Horizontal(vector3df v) {
    v.Z = 0.0f;
    if (v.getLengthSQ() > 0.0f) {
        v.normalize();
    }
    return v;
}

} // namespace

void CMechAIComponent::RefreshOwnerTree() const {
    if (const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode()) {
        node->updateAbsolutePositionTree(true);
    }
}

// --- Aiming --------------------------------------------------------------------------------------------------

void CMechAIComponent::UpdateTorsoYaw(int elapsedMs) {
    const CGameObject* target = GetTarget();
    if (target == nullptr) {
        return;
    }
    const vector3df toTarget = target->GetPosition() - m_owner->GetPosition();
    const float goal = WrapDegrees360(MechHeading(toTarget.X, toTarget.Y) - 90.0f);
    float yaw = m_torsoYaw;
    if (yaw == goal) {
        return;
    }
    const float step = static_cast<float>(elapsedMs) * m_mechData->torsoTurnSpeed * 0.001f;
    const float gap = std::fabs(yaw - goal);
    if (gap > step) {
        float direction = goal > yaw ? 1.0f : -1.0f;
        if (gap > 180.0f) {
            direction = -direction;
        }
        yaw = WrapDegrees360(yaw + direction * step);
    } else {
        yaw = goal;
    }
    // Within the limits on either side of the body, the yaw unwrapped to lie within half a turn of it.
    const float body = WrapDegrees360(m_owner->GetRotation().Z);
    yaw = body + std::remainder(yaw - body, 360.0f);
    if (body - yaw < -m_mechData->torsoLimitLeft) {
        yaw = body + m_mechData->torsoLimitLeft;
    } else if (body - yaw > m_mechData->torsoLimitRight) {
        yaw = body - m_mechData->torsoLimitRight;
    }
    m_torsoYaw = WrapDegrees360(yaw);
}

void CMechAIComponent::UpdateGunPitch(int elapsedMs) {
    const CGameObject* target = GetTarget();
    if (target == nullptr) {
        return;
    }
    RefreshOwnerTree();
    m_prevGunPitch = m_gunPitch;
    // A burst sweeps from below the target's base up over it; past the sweep the guns stay high on it.
    const float sweep = m_mechData->gunSweepTime;
    const float half = sweep * 0.5f;
    const float t = static_cast<float>(m_fireTimer);
    const float share = t < sweep ? (t - half) / half : kMechSweepEnd;
    const float aimHeight = target->GetPosition().Z + share * target->GetCollisionHeight();
    const vector3df gun = m_gunReference ? m_gunReference->getAbsolutePosition() : m_owner->GetPosition();
    const vector3df launcher = m_launcherReference ? m_launcherReference->getAbsolutePosition() : m_owner->GetPosition();
    const float dz = aimHeight - gun.Z;
    if (dz == 0.0f) {
        m_gunPitch = 0.0f;
    } else {
        const float dx = target->GetPosition().X - gun.X;
        const float dy = target->GetPosition().Y - gun.Y;
        float pitch = std::atan2(std::fabs(dz), std::sqrt(dx * dx + dy * dy)) * kMechAimRadToDeg;
        if (dz > 0.0f) {
            pitch = -pitch;
        }
        m_gunPitch = std::clamp(pitch, -kMechPitchLimit, kMechPitchLimit);
    }
    UpdateConvergence(gun, m_gunConvergence, elapsedMs);
    UpdateConvergence(launcher, m_missileConvergence, elapsedMs);
}

void CMechAIComponent::UpdateConvergence(const vector3df& gunPosition, float& angle, int elapsedMs) const {
    const CGameObject* target = GetTarget();
    if (target == nullptr) {
        return;
    }
    const vector3df fromOwner = Horizontal(target->GetPosition() - m_owner->GetPosition());
    const vector3df fromGun = Horizontal(target->GetPosition() - gunPosition);
    const float cosine = std::clamp(fromOwner.dotProduct(fromGun), -1.0f, 1.0f);
    const float wanted = std::min(std::fabs(std::acos(cosine)) * kMechAimRadToDeg, kMechMaxConvergence);
    const float step = static_cast<float>(elapsedMs) * kMechConvergenceRate * 0.001f;
    if (std::fabs(wanted - angle) <= step) {
        angle = wanted;
    } else {
        angle += wanted > angle ? step : -step;
    }
}

void CMechAIComponent::ApplyOffset(const vantor::Ptr<vantor::scene::ISceneNode>& node, EAimNode which,
                                   const quaternion& offset) {
    if (!node) {
        return;
    }
    SNodeOffset& record = m_nodeOffsets[which];
    const quaternion current = node->getRotation();
    if (!record.hasWritten || !(current == record.written)) {
        record.animated = current;
    }
    quaternion turned = record.animated * offset;
    turned.normalize();
    node->setRotation(turned);
    record.written = turned;
    record.hasWritten = true;
}

void CMechAIComponent::ApplyTorsoNode() {
    const float body = WrapDegrees360(m_owner->GetRotation().Z);
    ApplyOffset(m_torso, AIM_TORSO, AxisTurn(vector3df(1.0f, 0.0f, 0.0f), m_torsoYaw - body));
}

void CMechAIComponent::ApplyGunNodes() {
    const quaternion pitch = AxisTurn(vector3df(0.0f, 0.0f, 1.0f), m_gunPitch);
    const quaternion guns = AxisTurn(vector3df(0.0f, 1.0f, 0.0f), m_gunConvergence) * pitch;
    const quaternion launchers = AxisTurn(vector3df(0.0f, 1.0f, 0.0f), m_missileConvergence) * pitch;
    ApplyOffset(m_gunArm, AIM_GUN_ARM, guns);
    ApplyOffset(m_gunReference, AIM_GUN_REFERENCE, guns);
    ApplyOffset(m_launcher, AIM_LAUNCHER, launchers);
    ApplyOffset(m_launcherReference, AIM_LAUNCHER_REFERENCE, launchers);
}

// --- Firing --------------------------------------------------------------------------------------------------

void CMechAIComponent::FireRequests() {
    for (const int side : {kSide1, kSide0}) {
        if (m_gunRequest[static_cast<size_t>(side)]) {
            m_gunRequest[static_cast<size_t>(side)] = false;
            FireMachineGun(side);
        }
    }
    for (const int side : {kSide1, kSide0}) {
        if (m_missileRequest[static_cast<size_t>(side)]) {
            m_missileRequest[static_cast<size_t>(side)] = false;
            FireMissile(side);
        }
    }
}

bool CMechAIComponent::IsTorsoMoving() const {
    return std::fabs(m_torsoYaw - m_prevTorsoYaw) > kMechMovingDegrees ||
           std::fabs(m_gunPitch - m_prevGunPitch) > kMechMovingDegrees;
}

vector3df CMechAIComponent::ShotDirection(const vector3df& from, float convergence, int side) const {
    const float heading = side == kSide1 ? m_torsoYaw - convergence : m_torsoYaw + convergence;
    if (IsTorsoMoving()) {
        // The gun's own line: yaw 0 looks along +y; a negative pitch points up.
        const float yaw = heading * kMechAimDegToRad;
        const float pitch = m_gunPitch * kMechAimDegToRad;
        return {-std::sin(yaw) * std::cos(pitch), std::cos(yaw) * std::cos(pitch), -std::sin(pitch)};
    }
    const CGameObject* target = GetTarget();
    const vector3df aim = target->GetPosition() + target->GetUpAxis() * (kMechAimHeightShare * target->GetCollisionHeight());
    vector3df direction = aim - from;
    if (direction.getLengthSQ() > 0.0f) {
        direction.normalize();
    }
    // A small scatter up or down, about the horizontal axis across the shot.
    const float scatter = static_cast<float>(RandomInt(100)) * 0.01f;
    vector3df across = direction.crossProduct(vector3df(0.0f, 0.0f, 1.0f));
    if (across.getLengthSQ() > 0.0f) {
        across.normalize();
        direction = TurnAboutAxis(direction, across, scatter);
    }
    return direction;
}

void CMechAIComponent::FireMachineGun(int side) {
    const auto index = static_cast<size_t>(side & 1);
    const std::vector<vantor::Ptr<vantor::scene::ISceneNode>>& nodes = m_gunNodes[index];
    if (GetTarget() == nullptr || nodes.empty()) {
        return;
    }
    RefreshOwnerTree();
    const auto next = static_cast<size_t>(m_nextGun[index]) % nodes.size();
    const vantor::Ptr<vantor::scene::ISceneNode>& node = nodes[next];
    // A muzzle the model lacks fires from the mech itself.
    const vector3df from = node ? node->getAbsolutePosition() : m_owner->GetPosition();
    if (CGameObject* flash = next < m_gunObjects[index].size() ? m_gunObjects[index][next].get() : nullptr) {
        if (const vantor::Ptr<vantor::scene::ISceneNode> flashNode = flash->GetSceneNode(); flashNode && node) {
            node->addChild(flashNode);
        }
        flash->SetNodeVisible(true);
    }
    m_nextGun[index] = static_cast<int32_t>((next + 1) % nodes.size());
    const vector3df direction = ShotDirection(from, m_gunConvergence, side);
    LaunchPooledShot(m_mechData->machineGunTemplateId, from, from + direction * m_mechData->shotLength,
                     SShotParams{kMechShotKind, m_owner, kTypeId, m_mechData->shotLength});
}

void CMechAIComponent::FireMissile(int side) {
    const auto index = static_cast<size_t>(side & 1);
    const std::vector<vantor::Ptr<vantor::scene::ISceneNode>>& nodes = m_missileNodes[index];
    if (GetTarget() == nullptr || nodes.empty()) {
        return;
    }
    RefreshOwnerTree();
    const auto next = static_cast<size_t>(m_nextMissile[index]) % nodes.size();
    const vantor::Ptr<vantor::scene::ISceneNode>& node = nodes[next];
    const vector3df from = node ? node->getAbsolutePosition() : m_owner->GetPosition();
    m_nextMissile[index] = static_cast<int32_t>((next + 1) % nodes.size());
    const vector3df direction = ShotDirection(from, m_missileConvergence, side);
    LaunchPooledShot(m_mechData->missileTemplateId, from, from + direction * m_mechData->shotLength,
                     SShotParams{kMechShotKind, m_owner, kTypeId, m_mechData->shotLength});
    CSoundManager* sound = CSoundManager::Get();
    if (sound != nullptr && (!sound->IsSoundIdPlaying(m_missileSound) || m_missileSoundTimer > kMechLaunchSoundGapMs)) {
        m_missileSoundTimer = 0;
        sound->PlaySound3D(m_missileSound, from, 0, 0);
    }
}
