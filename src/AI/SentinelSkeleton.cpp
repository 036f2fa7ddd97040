/*
 * Animates a body that leans as it moves and tails that trail behind it. BindBones finds the nodes
 * by name and measures the rest pose; after that Update runs per frame, works out the motion since
 * the last call, blends the roll and hands the motion to SimulateTails. That method moves the tail
 * points in world space first and then turns the bones to aim at them. The simulated positions
 * live in m_tails between frames, so ResetPose must read them again from the nodes after a pause.
 */
#include "AI/SentinelSkeleton.h"

#include "Math/GameMath.h"
#include "Math/GeometryHelpers.h"
#include "Objects/CGameObject.h"

#include <algorithm>
#include <cstdio>

namespace {

using vantor::core::matrix4;
using vantor::core::quaternion;
using vantor::core::vector3df;

// Largest lean to either side, in degrees.
constexpr float kMaxRoll = 15.0f;
// The last tail shares nodes: its third and fourth bones turn "Bone045", its second and third end at
// "Point044".
constexpr int kLastTailNodes[SentinelSkeleton::kBonesPerTail][2] = {{43, 43}, {44, 44}, {45, 44}, {45, 45},
                                                                    {46, 46}, {47, 47}, {48, 48}};

// The matrix's inverse, or the matrix itself when it has none.
matrix4 InverseOrSame(const matrix4& m) {
    matrix4 inverse;
    return m.getInverse(inverse) ? inverse : m;
}

} // namespace

void SentinelSkeleton::NodeNumbers(int tail, int bone, int& boneNumber, int& pointNumber) {
    // Tail and bone count from zero. The last tail cannot use a formula because its numbers
    // repeat.
    if (tail == kTailCount - 1) {
        boneNumber = kLastTailNodes[bone][0];
        pointNumber = kLastTailNodes[bone][1];
        return;
    }
    // Tails 1 to 4 count on from 1, the fifth starts at 36.
    const int first = tail < 4 ? 1 + tail * kBonesPerTail : 36;
    // With seven bones a tail, tail 2 starts at 15, so its bone 3 gets number 18 for both nodes.
    boneNumber = first + bone;
    pointNumber = first + bone;
}

// Taking the current position as the last one makes the next Update measure motion from here, not
// from wherever the owner was before.
void SentinelSkeleton::Reset() {
    m_lastPosition = m_owner->GetPosition();
    m_roll = 0.0f;
    m_rollTarget = 0.0f;
    m_previousDistance = 0.0f;
    m_braking = 0.0f;
    m_active = true;
}

void SentinelSkeleton::BindBones() {
    m_tails.resize(kTailCount);
    vantor::Ptr<vantor::scene::ISceneNode> root = m_owner->GetSceneNode();
    for (int tail = 0; tail < kTailCount; ++tail) {
        m_tails[tail].bones.resize(kBonesPerTail);
        for (int bone = 0; bone < kBonesPerTail; ++bone) {
            int boneNumber = 0;
            int pointNumber = 0;
            NodeNumbers(tail, bone, boneNumber, pointNumber);
            char boneName[16];
            char pointName[16];
            std::snprintf(boneName, sizeof boneName, "Bone%03d", boneNumber);
            std::snprintf(pointName, sizeof pointName, "Point%03d", pointNumber);
            TBone& entry = m_tails[tail].bones[bone];
            // Numbers are padded to three digits, so 7 looks up "Bone007". Nodes that are not
            // found stay null, which IsFullyBound later detects.
            entry.bone = root ? root->getSceneNodeFromName(boneName) : nullptr;
            entry.point = root ? root->getSceneNodeFromName(pointName) : nullptr;
        }
    }
    // Has to come after the lookups, as it measures the tails from the point nodes just bound.
    ResetPose(true);
}

// Copies the current node positions into the simulation and clears the drift. The full form also
// measures rest lengths and anchors, so it belongs to a moment when the model is in its rest pose.
void SentinelSkeleton::ResetPose(bool full) {
    vantor::Ptr<vantor::scene::ISceneNode> root = m_owner->GetSceneNode();
    if (!root) {
        return;
    }
    // Absolute positions are read below and must reflect the current transforms.
    root->updateAbsolutePositionTree(true);
    const matrix4 toNode = full ? InverseOrSame(root->getAbsoluteTransformation()) : matrix4();
    for (TTail& tail : m_tails) {
        for (size_t b = 0; b < tail.bones.size(); ++b) {
            TBone& bone = tail.bones[b];
            if (!bone.point) {
                continue;
            }
            bone.position = bone.point->getAbsolutePosition();
            bone.drift = vector3df();
            if (full) {
                bone.restLength = 0.0f;
                if (b > 0) {
                    // A length is stored on the upper bone of each pair: entry b - 1 holds the
                    // distance from point b - 1 to point b, and the last bone keeps 0.
                    tail.bones[b - 1].restLength = bone.position.getDistanceFrom(tail.bones[b - 1].position);
                }
            }
        }
        if (full && tail.bones.size() >= 2) {
            // Kept in the root node's space, so that the first two points can later be placed
            // rigidly on the body wherever it has moved or turned.
            tail.rootAnchor = toNode.transformVect(tail.bones[0].position);
            tail.secondAnchor = toNode.transformVect(tail.bones[1].position);
        }
    }
}

void SentinelSkeleton::SetActive(bool active) {
    // While inactive the simulated points stand still in the world as the owner moves on. Reading
    // them again on the way back keeps the tails from starting at the old place.
    if (!m_active && active) {
        ResetPose(false);
    }
    m_active = active;
}

// The parent is required because SimulateTails inverts its transform. Before BindBones there are
// no tails, so this returns true, and the simulation then has nothing to loop over.
bool SentinelSkeleton::IsFullyBound() const {
    return std::all_of(m_tails.begin(), m_tails.end(), [](const TTail& tail) {
        return std::all_of(tail.bones.begin(), tail.bones.end(),
                           [](const TBone& bone) { return bone.bone && bone.point && bone.bone->getParent(); });
    });
}

void SentinelSkeleton::Update(int elapsedMs) {
    const float t = static_cast<float>(elapsedMs);
    const vector3df motion = m_owner->GetPosition() - m_lastPosition;
    const float dist = motion.getLength();
    // Only slowing down adds to the braking value: going from 0.8 to 0.3 units per call adds 0.5.
    if (m_previousDistance > dist) {
        m_braking += m_previousDistance - dist;
    }
    vector3df v = motion;
    if (dist > 0.001f) {
        // Expresses the motion as right, forward and up parts and adds one unit forward, so slow
        // motion gives a direction close to straight ahead. One unit to the right gives (8, 1, 0),
        // about (0.99, 0.12, 0) once normalized.
        v = vector3df(motion.dotProduct(m_owner->GetRightAxis()), motion.dotProduct(m_owner->GetForwardAxis()),
                      motion.dotProduct(m_owner->GetUpAxis())) *
                8.0f +
            vector3df(0.0f, 1.0f, 0.0f);
        v.normalize();
    }
    // Faster motion and recent braking both quicken the blend. Distance 1 with braking 0.5 gives
    // 17 and a factor of 0.17; above 25 it is held at 0.25.
    const float sum = 2.0f + 10.0f * dist + 10.0f * m_braking;
    m_blendFactor = sum > 25.0f ? 0.25f : 0.01f * sum;
    if (m_active) {
        const vector3df& right = m_owner->GetRightAxis();
        m_rollTarget =
            std::clamp(-7.0f * dist * t * (right.X * v.X + right.Y * v.Y + right.Z * v.Z), -kMaxRoll, kMaxRoll);
    } else {
        // An inactive skeleton still runs the blend below, so the body levels out instead of
        // freezing at a slant.
        m_rollTarget = 0.0f;
    }
    InterpolateAngleDeg(m_roll, m_rollTarget, m_blendFactor);
    const vector3df& rotation = m_owner->GetRotation();
    m_owner->SetRotation(rotation.X, m_roll, rotation.Z);
    // A model without every bone and point node keeps its tails; the body still rolls.
    if (m_active && m_owner->GetSceneNode() && IsFullyBound()) {
        SimulateTails(motion);
    }
    // Braking fades by 0.001 per millisecond, so 0.5 is used up in about half a second.
    m_braking = m_braking > 0.0f ? m_braking - 0.001f * t : 0.0f;
    m_previousDistance = dist;
    // Stored while inactive too, so the first active frame does not see the whole distance covered
    // in between.
    m_lastPosition = m_owner->GetPosition();
}

void SentinelSkeleton::SimulateTails(const vector3df& motion) {
    vantor::Ptr<vantor::scene::ISceneNode> root = m_owner->GetSceneNode();
    root->updateAbsolutePositionTree(false);
    const matrix4 toWorld = root->getAbsoluteTransformation();
    for (TTail& tail : m_tails) {
        std::vector<TBone>& bones = tail.bones;
        if (bones.size() < 2) {
            continue;
        }
        // The first two points follow the body exactly; the rest of the chain hangs from the
        // second.
        bones[0].position = toWorld.transformVect(tail.rootAnchor);
        bones[1].position = toWorld.transformVect(tail.secondAnchor);
        vector3df dir = bones[1].position - bones[0].position;
        dir.normalize();
        for (size_t i = 2; i < bones.size(); ++i) {
            TBone& bone = bones[i];
            const vector3df& previous = bones[i - 1].position;
            // Moves the point against the body's motion, which makes the tail stream out behind.
            bone.position -= motion;
            const float d = previous.getDistanceFrom(bone.position);
            const float rest = bones[i - 1].restLength;
            // A point further away than the rest length is put at 1.1 times that length: with rest
            // 2 and distance 4 the factor is 0.55, giving 2.2. The distance is above zero whenever
            // this branch runs, so the division is defined. The previous point is already
            // corrected, so a pull travels down the chain.
            if (rest * rest < d * d) {
                bone.position = previous + (bone.position - previous) * (1.1f * rest / d);
            }
            bone.drift = dir * 0.1f;
        }
        // Drift is added in a separate pass, so the length checks above do not see this frame's
        // drift.
        for (size_t i = 2; i < bones.size(); ++i) {
            bones[i].position += bones[i].drift;
        }
    }
    root->updateAbsolutePositionTree(true);
    for (TTail& tail : m_tails) {
        std::vector<TBone>& bones = tail.bones;
        if (bones.size() < 3) {
            continue;
        }
        // Each bone aims at the next point, so the last has no target and is skipped. The first is
        // not turned either.
        for (size_t k = 1; k + 1 < bones.size(); ++k) {
            vantor::scene::ISceneNode& node = *bones[k].bone;
            // A node's rotation is relative to its parent, so both points are brought into the
            // parent's space; subtracting them leaves only the direction.
            const matrix4 toParent = InverseOrSame(node.getParent()->getAbsoluteTransformation());
            const vector3df local =
                toParent.transformVect(bones[k + 1].position) - toParent.transformVect(bones[k].position);
            quaternion q;
            // The bones extend along their local X axis, so X is turned onto the direction of the
            // next point.
            QuaternionFromTo(q, vector3df(1.0f, 0.0f, 0.0f), local);
            q.normalize();
            node.setRotation(q);
            // The next bone reads its parent's absolute transform, which must already include this
            // turn. In the last tail two neighbouring entries share "Bone045", and the later
            // rotation replaces the earlier.
            node.updateAbsolutePositionTree(false);
        }
    }
}
