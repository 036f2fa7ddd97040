/*
 * Moves the player's view by placing the camera object's scene node, not the camera node itself.
 * Update picks one step by m_mode: follow and blend build a world matrix for PlaceSceneNode, look
 * turns the node directly, and hold leaves it alone; the sound listener is placed afterwards.
 * FollowNode and the end of a blend choose the camera node and then go through ResetView, which
 * also puts the mode back to follow, so another mode has to be set after it. Shake and wobble move
 * the rig node instead, whose rest pose FollowNode saves and RestoreRig writes back.
 */
#include "Player/CGameCamera.h"

#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"
#include "Math/GameMath.h"
#include "Math/GameRandom.h"
#include "Physics/CPhysicsWorld.h"
#include "Render/CCustomColladaCameraSceneNode.h"
#include "Scene/NodeSearch.h"
#include "Scene/NodeTransform.h"
#include "Sound/CSoundManager.h"

#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/core/QuaternionFromMatrix.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

using vantor::Ptr;
using vantor::core::matrix4;
using vantor::core::quaternion;
using vantor::core::vector3df;
using vantor::scene::ICameraSceneNode;
using vantor::scene::ISceneNode;

namespace {

constexpr float kCameraPi = std::numbers::pi_v<float>;
constexpr float kCameraDegToRad = kCameraPi / 180.0f;
// Below 1, so UpdateShake treats a refused shake as one that has ended.
constexpr int32_t kRefusedShake = -1;
// This and the falloff add up to kShakeReach (4 + 46 = 50). Change them together: with a longer
// reach the factor in ShakeFromExplosion would drop below zero.
constexpr float kExplosionFullRange = 4.0f;
constexpr float kExplosionFalloff = 46.0f;
constexpr float kExplosionDurationMs = 800.0f;
constexpr float kExplosionStrength = 0.7f;
constexpr float kViewFieldDegrees = 70.0f;
constexpr float kForegroundFieldDegrees = 20.0f;
constexpr float kNearValue = 0.1f;

vantor::scene::CSceneManager* Scene() { return GetSceneManager(); }

// Null without a scene manager or an active camera, so callers check it. The raw pointer holds no
// reference and is meant for use within the call.
ISceneNode* ActiveCamera() {
    vantor::scene::CSceneManager* scene = Scene();
    return scene != nullptr ? scene->getActiveCamera().get() : nullptr;
}

// A null camera is ignored, so the camera that is active now stays active.
void ActivateCamera(const Ptr<ICameraSceneNode>& camera) {
    if (vantor::scene::CSceneManager* scene = Scene(); scene != nullptr && camera) {
        scene->setActiveCamera(camera);
    }
}

// Brings the node's own absolute transform up to date before its tree's, because callers read
// absolute positions right after this.
void UpdateSubtree(ISceneNode* node) {
    UpdateNodeAbsoluteTransform(node);
    node->updateAbsolutePositionTree(true);
}

// The game's model cameras may be steered by the game, which then writes their target itself.
bool KeepsItsTarget(const vantor::collada::CColladaCameraSceneNode& camera) {
    // A camera of another class makes the cast null and counts as not keeping its target.
    const auto* custom = dynamic_cast<const CCustomColladaCameraSceneNode*>(&camera);
    return custom != nullptr && custom->GetKeepTarget();
}

// Scales an angle by screen height over width and returns radians. At 1920 x 1080, 70 degrees
// become 70 * 1080 / 1920 = 39.375 degrees, about 0.687. A screen width of 0 is taken as 1 to
// avoid dividing by zero.
float ScreenAspect(float degrees) {
    const float width = ScreenWidth > 0 ? static_cast<float>(ScreenWidth) : 1.0f;
    return static_cast<float>(ScreenHeight) * degrees / width * kCameraDegToRad;
}

} // namespace

// Stays within 0 to 2 pi; UpdateWobble turns the direction round at either end.
float CGameCamera::s_wobblePhase = 0.0f;
int CGameCamera::s_wobbleDirection = 1;
// Read only when a view is reset, so a new value reaches a camera node at its next ResetView.
float CGameCamera::s_farValue = CGameCamera::kDefaultFarValue;

CGameCamera::CGameCamera() : CGameObject(kTemplateId) {}

// Defined here, where the node types the header forward-declares are complete, because the counted
// pointers release their nodes in it.
CGameCamera::~CGameCamera() = default;

float CGameCamera::ForegroundFieldOfView() { return ScreenAspect(kForegroundFieldDegrees); }

CGameObject* CGameCamera::GetTarget() const { return m_target.Get(); }

void CGameCamera::SetRotationElements(matrix4& m, const vector3df& degrees) {
    const matrix4 rotation = RotationMatrixFromDegrees(degrees);
    // Only the 3x3 rotation part is written. The translation in elements 12 to 14 stays, which
    // UpdateBlendTarget relies on to keep the end position.
    for (const int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) {
        m[i] = rotation[i];
    }
}

matrix4 CGameCamera::LookAtRotation(const vector3df& direction) {
    vector3df d = direction;
    // A zero direction has no length to divide by and is used as it is.
    if (d.getLengthSQ() != 0.0f) {
        d.normalize();
    }
    matrix4 m;
    // With d = (0, 1, 0) the rows come out as the identity, which is the camera's rest pose
    // looking along +Y.
    m[0] = d.Y;
    m[1] = -d.X;
    m[2] = 0.0f;
    m[4] = d.X;
    m[5] = d.Y;
    m[6] = d.Z;
    m[8] = -d.X * d.Z;
    m[9] = -d.Y * d.Z;
    m[10] = d.X * d.X + d.Y * d.Y;
    // The x row has the length of the horizontal part: normalised so that the rotation stays a rotation.
    const float horizontal = std::sqrt(d.X * d.X + d.Y * d.Y);
    // Both the x and the z row carry the horizontal length as a factor. For d = (0.6, 0, 0.8) it
    // is 0.6: x goes from (0, -0.6, 0) to (0, -1, 0) and z from (-0.48, 0, 0.36) to (-0.8, 0,
    // 0.6), each of length 1. The test avoids a division by zero when d points straight up or
    // down.
    if (horizontal > 0.0f) {
        m[0] /= horizontal;
        m[1] /= horizontal;
        m[8] /= horizontal;
        m[9] /= horizontal;
        m[10] /= horizontal;
    }
    return m;
}

// --- Per frame -----------------------------------------------------------------------------------

void CGameCamera::Update(int elapsedMs) {
    // The camera object's own core update (its components) runs first, as for any object of the zone pass.
    CGameObject::Update(elapsedMs);
    switch (m_mode) {
    case kModeFollow:
        FollowStep();
        break;
    case kModeLookTo:
        LookStep(elapsedMs);
        break;
    case kModeBlend:
        BlendStep(elapsedMs);
        break;
    // Hold has no step of its own: the node keeps the pose it had when the mode was entered.
    default:
        break;
    }
    UpdateListener();
}

void CGameCamera::PlaceSceneNode(const matrix4& world) {
    ISceneNode* node = GetSceneNode().get();
    if (node == nullptr) {
        return;
    }
    matrix4 local = world;
    if (ISceneNode* parent = node->getParent()) {
        // The parent may have moved since its last update, and an old absolute transform would put
        // the node in the wrong place. Without a parent the world matrix already is the local one.
        UpdateNodeAbsoluteTransform(parent);
        matrix4 inverse;
        if (parent->getAbsoluteTransformation().getInverse(inverse)) {
            local = inverse * world;
        } else {
            local = parent->getAbsoluteTransformation() * world;
        }
    }
    node->setTransformFromMatrix(local);
}

void CGameCamera::FollowStep() {
    CGameObject* target = m_target.Get();
    // Without a target there is nothing to follow.
    if (target == nullptr) {
        return;
    }
    // The player's death handling comes with the player's death; until then a dead target keeps the view
    // out of walls.
    if (target->IsDead()) {
        DeadTargetStep();
        return;
    }
    // Halved once per call whatever the elapsed time, and before its first use: an offset of 8
    // units shows as 4, 2, 1 in the first three follow steps. The 0 ms update of MakeActive halves
    // it too.
    m_followOffset *= 0.5f;
    const vector3df eye = target->GetPosition() + vector3df(0.0f, 0.0f, m_eyeHeight) + m_followOffset;
    matrix4 world;
    // The offset is added to the target's Euler angles in degrees, before the matrix is built.
    SetRotationElements(world, target->GetRotation() + m_rotationOffset);
    world.setTranslation(eye);
    PlaceSceneNode(world);
    if (ISceneNode* camera = ActiveCamera(); camera != nullptr && camera->getParent() != nullptr) {
        ISceneNode* parent = camera->getParent();
        UpdateSubtree(parent);
        // Remembered as the start of the sweep that DeadTargetStep makes once the target is dead,
        // so it has to be refreshed in every living frame.
        m_lastCameraPosition = parent->getAbsolutePosition();
    }
}

// Sweeps a sphere of the target's collision radius from the last camera position to the present
// one, stops the camera's parent node at a wall, and moves the target by the same correction so
// that body and view stay together.
void CGameCamera::DeadTargetStep() {
    ISceneNode* camera = ActiveCamera();
    ISceneNode* node = camera != nullptr ? camera->getParent() : nullptr;
    CGameObject* target = m_target.Get();
    if (node == nullptr || target == nullptr) {
        return;
    }
    UpdateSubtree(node);
    const vector3df p0 = node->getAbsolutePosition();
    const float radius = target->GetCollisionRadius();
    vector3df point;
    vector3df normal;
    float fraction = 0.0f;
    CGameObject* hitObject = nullptr;
    CPhysicsWorld* physics = CPhysicsWorld::Get();
    if (physics != nullptr &&
        physics->SphereSweepTest(radius, m_lastCameraPosition, p0, point, normal, fraction, hitObject, 1, 0xFFFF)) {
        matrix4 absolute = node->getAbsoluteTransformation();
        // The centre goes one radius off the surface along its normal. With radius 0.5, a hit at x
        // = 10 and the normal facing -X, the node ends at x = 9.5.
        absolute.setTranslation(point + normal * radius);
        node->setAbsoluteTransformation(absolute);
    }
    m_lastCameraPosition = node->getAbsolutePosition();
    UpdateSubtree(node);
    const vector3df p1 = node->getAbsolutePosition();
    // p1 - p0 is the shift the wall caused: if the node was at x = 10.2 and is now at 9.5, the
    // target moves by -0.7 in x.
    target->SetPosition(target->GetPosition() + (p1 - p0));
}

void CGameCamera::LookStep(int elapsedMs) {
    // After the last step the mode is still look-to, and this return keeps the final rotation
    // until another mode is set.
    if (m_lookRemaining < 1) {
        return;
    }
    // Counted down before the node is checked, so the time runs on even while there is no node to
    // turn.
    m_lookRemaining -= elapsedMs;
    ISceneNode* node = GetSceneNode().get();
    if (node == nullptr) {
        return;
    }
    if (m_lookRemaining > 0) {
        quaternion rotation;
        // The weight falls from 1 at the start rotation to 0 at the end rotation. With 250 of 1000
        // ms left it is 0.25, three quarters of the way there.
        rotation.slerp(m_lookEnd, m_lookStart,
                       static_cast<float>(m_lookRemaining) / static_cast<float>(std::max(1, m_lookDuration)));
        node->setRotation(rotation);
    } else {
        // A frame may step past the end of the time, so the end rotation is written exactly
        // instead of being interpolated.
        node->setRotation(m_lookEnd);
    }
}

// Recomputes where the blend has to arrive: the position of the new camera's grandparent, turned
// toward what that camera looks at. BlendStep calls it each frame because the target camera may be
// moving, for example on a vehicle.
void CGameCamera::UpdateBlendTarget() {
    ISceneNode* blend = m_blendNode.get();
    ISceneNode* parent = blend != nullptr ? blend->getParent() : nullptr;
    ISceneNode* grandparent = parent != nullptr ? parent->getParent() : nullptr;
    // The blend node needs two levels above it; without them m_blendEnd keeps its former value.
    if (grandparent == nullptr) {
        return;
    }
    // Also refreshes the blend camera further down, whose absolute transform is read below.
    UpdateSubtree(grandparent);
    m_blendEnd = grandparent->getAbsoluteTransformation();
    vector3df direction;
    if (const auto* camera = dynamic_cast<const ICameraSceneNode*>(blend)) {
        // A target node has priority over the camera's record, and the stored target point is the
        // last choice.
        if (Ptr<ISceneNode> targetNode = camera->getTargetNode()) {
            direction = targetNode->getAbsolutePosition() - blend->getAbsolutePosition();
        } else if (const auto* model = dynamic_cast<const vantor::collada::CColladaCameraSceneNode*>(blend);
                   model != nullptr && model->getCameraRecord() && !KeepsItsTarget(*model)) {
            // A model's camera keeps its stored target up to date only while it is the active camera, so before
            // the hand-over it is stale: it will look along its record's look vector, turned as it stands.
            const std::array<float, 3> look = model->getCameraRecord().get(vantor::collada::SCamera::look);
            direction = blend->getAbsoluteTransformation().rotateVect(vector3df(look[0], look[1], look[2]));
        } else {
            direction = camera->getTarget() - blend->getAbsolutePosition();
        }
    }
    // Replaces only the rotation, so the grandparent's position stays as the end point.
    SetRotationElements(m_blendEnd, LookAtRotation(direction).getRotationDegrees());
}

void CGameCamera::BlendStep(int elapsedMs) {
    if (m_blendRemaining >= 1) {
        // Clamped at 0 so that t ends at exactly 1. A 500 ms blend with 200 ms frames gives t =
        // 0.4, 0.8 and 1, and the fourth call makes the hand-over below.
        m_blendRemaining = std::max(0, m_blendRemaining - elapsedMs);
        UpdateBlendTarget();
        const float t = static_cast<float>(m_blendDuration - m_blendRemaining) /
                        static_cast<float>(std::max(1, m_blendDuration));
        // The position is interpolated linearly and the rotation spherically, so the view stays a rotation
        // all the way (a plain element blend shrinks and shears it half way).
        quaternion from;
        quaternion to;
        QuaternionFromMatrix(from, m_blendStart);
        QuaternionFromMatrix(to, m_blendEnd);
        quaternion rotation;
        rotation.slerp(from, to, t);
        matrix4 world;
        world.setRotationFromQuaternion(rotation.normalize());
        const vector3df a = m_blendStart.getTranslation();
        const vector3df b = m_blendEnd.getTranslation();
        world.setTranslation(a + (b - a) * t);
        PlaceSceneNode(world);
        return;
    }
    // Hand-over: the blend's camera becomes the view, and its grandparent, the node the blend was
    // heading for, becomes the camera object's scene node.
    Ptr<ISceneNode> blend = m_blendNode;
    m_cameraNode = boost::dynamic_pointer_cast<ICameraSceneNode>(blend);
    if (blend && blend->getParent() != nullptr && blend->getParent()->getParent() != nullptr) {
        SetSceneNode(Ptr<ISceneNode>(blend->getParent()->getParent()));
    }
    ResetView();
    ActivateCamera(m_cameraNode);
    // Must come after ResetView, which sets the mode to follow and clears the hold flag.
    m_mode = m_modeAfterBlend;
    SetHeld(m_mode == kModeHold);
}

// --- Operations ----------------------------------------------------------------------------------

void CGameCamera::SetTarget(CGameObject* target) {
    Init(nullptr);
    // Kept as a handle and resolved at each use, which is why the follow steps test the result for
    // null.
    m_target = target != nullptr ? target->GetHandle() : ObjectHandle();
    m_eyeHeight = target != nullptr ? target->GetCollisionHeight() : 0.0f;
    if (m_cameraNode) {
        ActivateCamera(m_cameraNode);
        ResetView();
    }
}

// Takes shake and wobble off the rig by writing the pose saved in FollowNode. UpdateShake then
// sees that the pose is no longer its own and does not subtract its old jitter again.
void CGameCamera::RestoreRig() {
    if (m_rigNode) {
        m_rigNode->setPosition(m_rigSavedPosition);
        m_rigNode->setRotation(m_rigSavedRotation);
    }
}

// The flag can only become true while there is a camera node.
void CGameCamera::SetHeld(bool held) { m_held = held && m_cameraNode; }

void CGameCamera::FollowNode(const Ptr<ISceneNode>& node, bool findRoot, bool blend) {
    m_followOffset = vector3df();
    if (blend && node) {
        if (ISceneNode* active = ActiveCamera()) {
            // Measured while the old camera is still active. FollowStep adds the offset to the eye
            // point and halves it away, so the view starts near the old place instead of jumping.
            m_followOffset = active->getAbsolutePosition() - node->getAbsolutePosition();
        }
    }
    // Has to run before m_rigNode changes, or the old rig would be left in its shaken or wobbling
    // pose.
    RestoreRig();
    if (node) {
        m_cameraNode = boost::dynamic_pointer_cast<ICameraSceneNode>(node);
        // A node without a parent and grandparent has no rig to shake.
        ISceneNode* parent = node->getParent();
        ISceneNode* rig = parent != nullptr ? parent->getParent() : nullptr;
        if (rig == nullptr || rig->getType() == vantor::collada::ESNT_COLLADA_ROOT) {
            // Without a rig, Shake and ShakeFromExplosion refuse their requests, so the scene root
            // itself is not shaken.
            m_rigNode.reset();
        } else {
            m_rigNode = Ptr<ISceneNode>(rig);
            m_rigSavedPosition = rig->getPosition();
            m_rigSavedRotation = rig->getRotation();
        }
        if (findRoot) {
            // The search starts at the node itself. If no root is found on the way up, the camera
            // object's scene node becomes null and PlaceSceneNode does nothing.
            ISceneNode* root = node.get();
            while (root != nullptr && root->getType() != vantor::collada::ESNT_COLLADA_ROOT) {
                root = root->getParent();
            }
            SetSceneNode(Ptr<ISceneNode>(root));
        }
    } else {
        m_cameraNode = boost::dynamic_pointer_cast<ICameraSceneNode>(FindCameraNode(GetSceneNode().get(), nullptr));
    }
    ResetView();
    ActivateCamera(m_cameraNode);
}

void CGameCamera::ResetView() {
    // Only the view settings and the rig need a camera node; the shake, wobble and mode state
    // below is cleared in either case.
    if (m_cameraNode) {
        m_cameraNode->setUpVector(vector3df(0.0f, 0.0f, 1.0f));
        m_cameraNode->setFovy(ScreenAspect(kViewFieldDegrees));
        m_cameraNode->setZFar(s_farValue);
        m_cameraNode->setZNear(kNearValue);
        RestoreRig();
    }
    m_shakeRemaining = 0;
    m_shakeStrength = 0.0f;
    m_rotationOffset = vector3df();
    m_wobbling = false;
    SetHeld(false);
    m_mode = kModeFollow;
}

void CGameCamera::LookTo(const vector3df& point, int durationMs) {
    m_lookRemaining = m_lookDuration = durationMs;
    if (ISceneNode* node = GetSceneNode().get()) {
        UpdateNodeAbsoluteTransform(node);
        m_lookStart = node->getRotation();
        // The end rotation is fixed here from the node's present position; LookStep does not aim
        // again if the node moves later.
        QuaternionFromMatrix(m_lookEnd, LookAtRotation(point - node->getAbsolutePosition()));
    }
    SetHeld(false);
    m_mode = kModeLookTo;
}

void CGameCamera::BlendToCameraNode(const Ptr<ISceneNode>& node, int modeAfterBlend, int durationMs) {
    m_mode = kModeBlend;
    m_modeAfterBlend = modeAfterBlend;
    m_blendNode = node;
    if (ISceneNode* own = GetSceneNode().get()) {
        UpdateNodeAbsoluteTransform(own);
        // The start pose is taken once and stays fixed, while the end pose is renewed on each
        // step.
        m_blendStart = own->getAbsoluteTransformation();
    }
    UpdateBlendTarget();
    // With a duration of 0 the next BlendStep goes straight to the hand-over without
    // interpolating.
    m_blendRemaining = m_blendDuration = durationMs;
}

void CGameCamera::Hold() {
    if (m_mode != kModeHold) {
        SetHeld(true);
        m_mode = kModeHold;
    }
}

// Changes the mode and the hold flag only. If it interrupts a blend, the hand-over does not take
// place and the former camera node stays in use.
void CGameCamera::SwitchToPlayer() {
    if (m_mode != kModeFollow) {
        SetHeld(false);
        m_mode = kModeFollow;
    }
}

void CGameCamera::MakeActive() {
    ActivateCamera(m_cameraNode);
    // The 0 ms step places the node for the current mode at once, so the view does not wait for
    // the next frame.
    Update(0);
}

void CGameCamera::CopyClipPlanes(ICameraSceneNode* other) const {
    if (other != nullptr && m_cameraNode) {
        other->setZFar(m_cameraNode->getZFar());
        other->setZNear(m_cameraNode->getZNear());
    }
}

void CGameCamera::CopyProjectionTo(ICameraSceneNode* other) const {
    if (other != nullptr && m_cameraNode) {
        other->setFovy(m_cameraNode->getFovy());
        other->setAspect(m_cameraNode->getAspect());
        CopyClipPlanes(other);
    }
}

// --- Shake and wobble ----------------------------------------------------------------------------

ISceneNode* CGameCamera::ActiveRig() const {
    // Looked up from the scene on each call, not taken from m_rigNode, so shake and wobble notice
    // when another camera has become active.
    ISceneNode* camera = ActiveCamera();
    ISceneNode* parent = camera != nullptr ? camera->getParent() : nullptr;
    return parent != nullptr ? parent->getParent() : nullptr;
}

void CGameCamera::StartWobble(float amplitudeX, float amplitudeZ, float speed) {
    m_wobbling = true;
    m_wobbleAmplitudeX = amplitudeX;
    m_wobbleAmplitudeZ = amplitudeZ;
    m_wobbleSpeed = speed;
    // With no rig this is null, and the next UpdateWobble switches the wobble off.
    m_shakenNode = m_rigNode;
}

void CGameCamera::StopWobble() {
    // Wobble writes absolute x and z values, so the saved pose is needed to bring the rig back to
    // rest.
    RestoreRig();
    m_wobbling = false;
}

void CGameCamera::Shake(int durationMs, float strength) {
    if (!m_rigNode) {
        m_shakeRemaining = kRefusedShake;
        return;
    }
    m_shakeDuration = m_shakeRemaining = durationMs;
    m_shakeStrength = strength;
    m_shakenNode = m_rigNode;
}

void CGameCamera::ShakeFromExplosion(const vector3df& point, float scale) {
    ISceneNode* camera = ActiveCamera();
    const vector3df from = camera != nullptr ? camera->getAbsolutePosition() : GetPosition();
    const float distance = point.getDistanceFrom(from);
    if (distance > kShakeReach) {
        return;
    }
    // At 27 units k is 1 - 23 / 46 = 0.5, which gives 400 ms at strength 0.35 for scale 1. Within
    // 4 units the max keeps k at 1.
    const float k = 1.0f - std::max(0.0f, distance - kExplosionFullRange) / kExplosionFalloff;
    if (!m_rigNode) {
        m_shakeRemaining = kRefusedShake;
        return;
    }
    m_shakeDuration = m_shakeRemaining = static_cast<int32_t>(kExplosionDurationMs * k);
    m_shakeStrength = kExplosionStrength * k * scale;
    m_shakenNode = m_rigNode;
}

void CGameCamera::UpdateShake(int elapsedMs) {
    if (m_shakeRemaining < 1) {
        return;
    }
    ISceneNode* node = ActiveRig();
    // The null test is needed on its own, since two null pointers would compare equal. A shake
    // does not carry over to another camera's rig.
    if (node == nullptr || node != m_shakenNode.get()) {
        m_shakenNode.reset();
        m_shakeRemaining = 0;
        return;
    }
    vector3df p = node->getPosition();
    quaternion r = node->getRotation();
    m_shakeRemaining = std::max(0, m_shakeRemaining - elapsedMs);
    float s = m_shakeStrength;
    const float quarter = static_cast<float>(m_shakeDuration) * 0.25f;
    // Fades out over the last quarter: for an 800 ms shake with 100 ms left, s is halved (100 /
    // 200).
    if (static_cast<float>(m_shakeRemaining) < quarter) {
        s *= static_cast<float>(m_shakeRemaining) / quarter;
    }
    // Last frame's jitter comes off only where the node still holds what the shake wrote: a move by
    // someone else in between is kept.
    if (p == m_lastRigPosition) {
        p -= m_shakeOffset;
    }
    if (r == m_lastRigRotation) {
        // The jitter was multiplied on the left, so its conjugate has to go on the left as well to
        // cancel it.
        r = m_shakeRotation.getConjugate() * r;
    }
    // On the last step no new jitter is added, which leaves the rig in the pose found under the
    // old one.
    if (m_shakeRemaining < 1) {
        m_shakeOffset = vector3df();
        m_shakeRotation = quaternion();
    } else {
        // A strength of 0.7 moves each axis by at most 0.007 units.
        const float h = s * 0.01f;
        // Each axis draws in [-h, +h]: an inclusive range, so the jitter reaches both sides.
        const float ox = h * static_cast<float>(RandomRangeInclusive(-1, 1));
        const float oy = h * static_cast<float>(RandomRangeInclusive(-1, 1));
        const float oz = h * static_cast<float>(RandomRangeInclusive(-1, 1));
        m_shakeOffset = vector3df(ox, oy, oz);
        p += m_shakeOffset;
        const float ax = 0.01f * static_cast<float>(RandomRange(-100, 100));
        const float ay = 0.01f * static_cast<float>(RandomRange(-100, 100));
        const float az = 0.01f * static_cast<float>(RandomRange(-100, 100));
        vector3df axis(ax, ay, az);
        // All three draws can be 0, and such an axis cannot be normalised.
        if (axis.getLengthSQ() != 0.0f) {
            axis.normalize();
        }
        // A quaternion takes half the angle, in radians. The full turn is up to 2 degrees times s:
        // at strength 0.7 up to 1.4 degrees, so half is at most 0.7.
        const float half = s * static_cast<float>(RandomRange(-200, 200)) * 0.01f * kCameraDegToRad * 0.5f;
        const float sine = std::sin(half);
        m_shakeRotation = quaternion(axis.X * sine, axis.Y * sine, axis.Z * sine, std::cos(half));
        r = m_shakeRotation * r;
    }
    node->setPosition(p);
    node->setRotation(r);
    // The next step compares the rig with these values to tell its own jitter from a move made
    // elsewhere.
    m_lastRigPosition = p;
    m_lastRigRotation = r;
}

void CGameCamera::UpdateWobble(int elapsedMs) {
    if (!m_wobbling) {
        return;
    }
    ISceneNode* node = ActiveRig();
    if (node == nullptr || node != m_shakenNode.get()) {
        m_wobbling = false;
        m_shakenNode.reset();
        return;
    }
    // At speed 1 the phase advances by pi per second, so one sweep from 0 to 2 pi takes two
    // seconds.
    s_wobblePhase += m_wobbleSpeed * static_cast<float>(s_wobbleDirection) * static_cast<float>(elapsedMs) * kCameraPi *
                     0.001f;
    if (s_wobblePhase > 2.0f * kCameraPi) {
        s_wobblePhase = 2.0f * kCameraPi;
        s_wobbleDirection = -s_wobbleDirection;
    } else if (s_wobblePhase < 0.0f) {
        s_wobblePhase = 0.0f;
        s_wobbleDirection = -s_wobbleDirection;
    }
    const vector3df current = node->getPosition();
    // x runs from 0 to 2 pi times its amplitude and back. z follows a sine whose sign flips with
    // the direction, so the way back mirrors the way out and the path is a figure of eight. Both
    // replace the old values, and only y is kept.
    node->setPosition(vector3df(m_wobbleAmplitudeX * s_wobblePhase, current.Y,
                                m_wobbleAmplitudeZ * std::sin(s_wobblePhase) * static_cast<float>(s_wobbleDirection)));
}

void CGameCamera::UpdateListener() {
    ISceneNode* camera = ActiveCamera();
    CSoundManager* sound = CSoundManager::Get();
    if (camera == nullptr || sound == nullptr) {
        return;
    }
    // The mode step may have just moved the nodes above the camera, so its transform is refreshed
    // before it is read.
    UpdateSubtree(camera);
    const matrix4& absolute = camera->getAbsoluteTransformation();
    // The camera's local +Y and +Z axes are only rotated, not translated, because the listener
    // needs them as forward and up directions.
    sound->SetListener(camera->getAbsolutePosition(), absolute.rotateVect(vector3df(0.0f, 1.0f, 0.0f)),
                       absolute.rotateVect(vector3df(0.0f, 0.0f, 1.0f)));
}
