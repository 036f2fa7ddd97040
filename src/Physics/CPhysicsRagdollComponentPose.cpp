// The ragdoll's pose transfer: building the body set from the character's skeleton, keeping the limbs on the
// bones (with a short history of their motion), the ways of starting the simulation, driving the skeleton from
// the limbs and standing the character back up.
#include "Physics/CPhysicsRagdollComponent.h"

#include "Anim/CAnimationComponent.h"
#include "bkf/DebugOutput.h"
#include "Level/CLevel.h"
#include "Math/GameMath.h"
#include "Math/GameRandom.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentPhysicsRagdoll.h"
#include "Objects/Records/CComponentRagdollsSettings.h"
#include "Physics/BulletVectors.h"
#include "Physics/CBodyPart.h"
#include "Physics/CJoint.h"
#include "Player/TDamageInfo.h"
#include "Scene/TGameData.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

using vantor::core::quaternion;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;

namespace {

// The skeleton's root node in every character's scene.
constexpr const char* kSkeletonRootName = "Bip01";
// The animation's rotation track kind (a quaternion).
constexpr uint32_t kRotationTrack = 5;
// Rotations that moved less than this (radians, about 0.005 degrees) keep the last value given, and positions
// within this of the last one: a resting ragdoll does not stir its skeleton.
constexpr float kRotationDeadBand = 8.72665e-05f;
constexpr float kPositionDeadBand = 0.001f;
// A motion vector within this of zero counts as standing still.
constexpr float kStillMotion = 1e-6f;
// Fractions of the stored impulse that the preset pushes give the bodies, by body id.
struct SPresetPush {
    int32_t bodyId;
    float fraction;
};
// The fractions add up to 1, so the whole stored impulse is handed out. Bodies 6 and 9 get no push
// of their own.
constexpr SPresetPush kPresetPushes[] = {{1, 0.2f},  {2, 0.1f},  {3, 0.1f},   {5, 0.05f}, {4, 0.1f},  {8, 0.05f},
                                         {7, 0.1f},  {10, 0.1f}, {11, 0.05f}, {12, 0.1f}, {13, 0.05f}};
// How a shot on the trunk spreads over the bodies.
constexpr SPresetPush kTorsoShotShares[] = {{1, 0.3f}, {2, 0.2f}, {4, 0.15f}, {7, 0.15f}, {5, 0.1f}, {8, 0.1f}};
// The get-up ray meets the level's static geometry only.
constexpr uint16_t kPoseGroundRayGroup = 1;
constexpr uint16_t kPoseGroundRayMask = 2;

bool IsFinite(const vector3df& v) {
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

// A node's world rotation and position, the scale taken out of its matrix.
btTransform WorldTransformOf(const ISceneNode& node) {
    btTransform transform = ToBullet(node.getAbsoluteTransformation());
    btMatrix3x3& basis = transform.getBasis();
    for (int column = 0; column < 3; ++column) {
        // Each column is one axis, and its length is the scale along that axis. Left in, the scale
        // would spoil the rotation read from the matrix. An axis scaled by 2 has a squared length
        // of 4 and is divided by 2; a zero axis is left alone rather than divided by 0.
        const btScalar lengthSq = basis.getColumn(column).length2();
        // Unscaled skeletons, the usual case, are left as they are.
        if (std::fabs(lengthSq - 1.0f) < 1e-5f) {
            continue;
        }
        const btScalar length = btSqrt(lengthSq);
        if (length > 0.0f) {
            for (int row = 0; row < 3; ++row) {
                basis[row][column] /= length;
            }
        }
    }
    return transform;
}

float AngleBetween(const btQuaternion& a, const btQuaternion& b) {
    // The dot product of two unit quaternions is the cosine of half the turn between them, so a
    // turn of 0.02 radians gives 0.01. The absolute value is needed because q and -q are the same
    // rotation.
    return std::acos(std::clamp(std::fabs(a.dot(b)), 0.0f, 1.0f));
}

// The mode is checked before the downcast, since a node may carry another kind of record or none;
// both cases give null.
const TGameDataBone* BoneRecordOf(const ISceneNode& node) {
    const TGameData* data = GetNodeGameData(node);
    return data != nullptr && data->mode == TGameDataBone::kMode ? static_cast<const TGameDataBone*>(data) : nullptr;
}

} // namespace

// --- Building ------------------------------------------------------------------------------------------------

void CPhysicsRagdollComponent::SetBoneNodes(bool collect, bool mark) {
    // Collecting and marking are separate steps: the first finds the nodes by name, the second
    // makes their records point at this ragdoll. Marking works on whatever was collected last.
    const vantor::Ptr<ISceneNode> root = m_owner->GetSceneNode();
    if (collect) {
        m_boneNodes.clear();
        // The loop ends at the first body without settings or without a node. It never skips one,
        // so entry i always belongs to body i. A list cut short this way is caught by the size
        // checks in the methods that use it.
        for (int32_t i = 0; m_ragdoll && root; ++i) {
            const CContainerBodyPart* settings = m_ragdoll->GetBodySettings(i);
            if (settings == nullptr) {
                break;
            }
            vantor::Ptr<ISceneNode> node = root->getSceneNodeFromName(settings->bone.c_str());
            if (!node) {
                break;
            }
            m_boneNodes.push_back(std::move(node));
        }
    }
    CLevel* level = GetLevel();
    if (!mark || level == nullptr) {
        return;
    }
    for (const vantor::Ptr<ISceneNode>& node : m_boneNodes) {
        // A node that already has a bone record keeps it and only changes its ragdoll.
        // UpdateSubtreeSkippingBones reads this mark to tell limb bones from ordinary nodes.
        TGameData* data = GetNodeGameData(*node);
        if (data != nullptr && data->mode == TGameDataBone::kMode) {
            static_cast<TGameDataBone*>(data)->ragdoll = m_ragdoll.get();
            continue;
        }
        // The level's arena keeps the old record's slot; the node now points at its bone record.
        auto* bone = new (level->GetGameDataBuffer(sizeof(TGameDataBone))) TGameDataBone();
        bone->ragdoll = m_ragdoll.get();
        node->setGameData(bone);
    }
}

// Goes from body id to body index to node. An unknown id or a list that is too short gives an
// empty pointer.
vantor::Ptr<ISceneNode> CPhysicsRagdollComponent::GetBodyNode(int32_t bodyId) const {
    const int32_t index = m_ragdoll ? m_ragdoll->IndexOfBody(bodyId) : -1;
    return index >= 0 && static_cast<size_t>(index) < m_boneNodes.size() ? m_boneNodes[static_cast<size_t>(index)]
                                                                        : vantor::Ptr<ISceneNode>();
}

// Fills out in both cases; the result only tells whether the rotation came from the clip. A clip
// of -1, as PoseClip returns it, leads straight to the fallback.
bool CPhysicsRagdollComponent::PoseClipRotation(int clip, ISceneNode* node, quaternion& out) const {
    CAnimationComponent* animation = GetAnimation();
    if (clip >= 0 && animation != nullptr && node->getName() != nullptr &&
        animation->SampleClipStart(clip, node->getName(), kRotationTrack, &out)) {
        return true;
    }
    // Without the clip the pose at hand stands in for it.
    out = node->getRotation();
    return false;
}

int CPhysicsRagdollComponent::PoseClip() const {
    const CComponentPhysicsRagdoll* data = GetRagdollData();
    CAnimationComponent* animation = GetAnimation();
    return data != nullptr && animation != nullptr && !data->poseClip.empty()
               ? animation->FindClip(data->poseClip.c_str())
               : -1;
}

// The tables are looked up by skeleton index and filled only while empty, so the first character
// measured supplies the values for later ones with the same skeleton. The absolute positions must
// be up to date before the call, which Build sees to.
void CPhysicsRagdollComponent::MeasureBoneTables() {
    const int32_t skeleton = m_ragdoll->GetSkeletonIndex();
    std::vector<float>* lengths = CRagdoll::BoneLengths(skeleton);
    std::vector<vector3df>* offsets = CRagdoll::BoneOffsets(skeleton);
    if (lengths == nullptr || offsets == nullptr || m_boneNodes.size() != m_boneHistory.size()) {
        return;
    }
    const vantor::Ptr<ISceneNode> root = m_owner->GetSceneNode();
    if (lengths->empty()) {
        for (size_t i = 0; i < m_boneNodes.size(); ++i) {
            const CContainerBodyPart* settings = m_ragdoll->GetBodySettings(static_cast<int32_t>(i));
            const vantor::Ptr<ISceneNode> end = root->getSceneNodeFromName(settings->endBone.c_str());
            const vector3df start = m_boneNodes[i]->getAbsolutePosition();
            const float span = end ? (end->getAbsolutePosition() - start).getLength() : 0.0f;
            // The limb's length without its two round ends, never below 0.01. A span of 0.40 with
            // a radius of 0.06 gives 0.28; a span of 0.10 would give -0.02 and becomes 0.01, as
            // does a bone whose end node is not found.
            lengths->push_back(std::max(span - 2.0f * settings->radius, 0.01f));
        }
    }
    if (offsets->empty()) {
        const int clip = PoseClip();
        for (size_t i = 0; i < m_boneNodes.size(); ++i) {
            const CContainerBodyPart* settings = m_ragdoll->GetBodySettings(static_cast<int32_t>(i));
            ISceneNode* bone = m_boneNodes[i].get();
            // A parent id of 0 marks a body without a parent, which keeps the bone's own place.
            const vantor::Ptr<ISceneNode> parentBone = settings->parent != 0 ? GetBodyNode(settings->parent) : nullptr;
            if (!parentBone) {
                offsets->push_back(bone->getPosition());
                continue;
            }
            // Each node's place against its parent, turned by its rotation at the pose clip's start, summed up
            // the chain to the parent body's bone. A chain that never meets that bone keeps the bone's own place.
            vector3df offset;
            ISceneNode* node = bone;
            while (node != nullptr && node != parentBone.get()) {
                quaternion rotation;
                PoseClipRotation(clip, node, rotation);
                offset += FromBullet(quatRotate(ToBullet(rotation), ToBullet(node->getPosition())));
                node = node->getParent();
            }
            // A null node means the walk ran off the top of the scene without meeting the parent's
            // bone.
            offsets->push_back(node != nullptr ? offset : bone->getPosition());
        }
    }
}

// Until everything succeeds the world state stays WORLD_NOT_BUILT, so UpdateWorld tries again on
// its next pass. Only the last line lets the other steps begin.
void CPhysicsRagdollComponent::Build() {
    const vantor::Ptr<ISceneNode> root = m_owner->GetSceneNode();
    if (!m_ragdoll || !root) {
        return;
    }
    SetBoneNodes(true, false);
    SetBoneNodes(false, true);
    m_skeletonRoot = root->getSceneNodeFromName(kSkeletonRootName);
    SetBoneNodes(true, false);
    // The histories are indexed by body like the nodes, so the two sizes must agree before any
    // frame is recorded.
    if (!m_skeletonRoot || m_boneNodes.empty() || m_boneNodes.size() != m_boneHistory.size()) {
        return;
    }
    // The transforms and bone lengths read below come from absolute positions, which are stale
    // until the tree is updated.
    root->updateAbsolutePositionTree(true);
    // The skeleton root's place against the first bone, which the first limb carries.
    const btTransform firstBone = WorldTransformOf(*m_boneNodes.front());
    const btTransform skeletonRoot = WorldTransformOf(*m_skeletonRoot);
    // Chosen so that firstBone * m_rootFromFirstBone gives the skeleton root again. DriveSkeleton
    // uses this product to place the root from the first limb.
    m_rootFromFirstBone = firstBone.inverse() * skeletonRoot;
    m_rootOffset = FromBullet(m_rootFromFirstBone.getRotation());
    // Keeps the first DriveSkeleton from comparing its result with a root matrix of an earlier
    // build.
    m_rootMatrixSet = false;
    m_boneRotations.assign(m_boneNodes.size(), quaternion());
    m_poseRotations.reserve(m_boneNodes.size());
    MeasureBoneTables();
    if (!m_ragdoll->Build()) {
        return;
    }
    // While the limbs are set onto the bones each frame, no joint may pull at them.
    // ZoneHoldAndJoints puts the joints back when a fall starts.
    m_ragdoll->RemoveFromWorld(CRagdoll::WORLD_JOINTS);
    m_worldState = WORLD_FOLLOWING;
}

// --- Per frame -----------------------------------------------------------------------------------------------

void CPhysicsRagdollComponent::UpdateWorld(int elapsedMs) {
    // Either the animation leads the limbs or the limbs lead the skeleton, never both in one pass.
    // A successful build goes on to follow at once, and a requested knock-down takes the place of
    // that frame's following.
    switch (m_worldState) {
    case WORLD_NOT_BUILT:
        Build();
        if (m_worldState == WORLD_FOLLOWING) {
            // The limbs stand on the bones from the first frame on.
            FollowAnimation(elapsedMs);
        }
        break;
    case WORLD_FOLLOWING:
        if (m_knockDownRequested) {
            StartKnockDown();
        } else {
            FollowAnimation(elapsedMs);
        }
        break;
    case WORLD_SIMULATING:
        DriveSkeleton();
        NoticeRest();
        break;
    default:
        break;
    }
}

// Sets each limb onto its bone and records where it stood. It needs exactly one node per body,
// since both are reached by the same index.
void CPhysicsRagdollComponent::FollowAnimation(int elapsedMs) {
    const vantor::Ptr<ISceneNode> root = m_owner->GetSceneNode();
    if (!m_ragdoll || !root || static_cast<int32_t>(m_boneNodes.size()) != m_ragdoll->GetBodyCount()) {
        return;
    }
    root->updateAbsolutePositionTree(true);
    const std::vector<float>* lengths = CRagdoll::BoneLengths(m_ragdoll->GetSkeletonIndex());
    // The constant turn between a bone's axes and its limb's axes. The bone runs along its x axis,
    // the capsule along its y axis. DriveSkeleton multiplies by the inverse on the same side to
    // undo it.
    const btQuaternion q90 = ToBullet(kQ90);
    for (int32_t i = 0; i < m_ragdoll->GetBodyCount(); ++i) {
        CBodyPart* body = m_ragdoll->GetBody(i);
        const CContainerBodyPart* settings = m_ragdoll->GetBodySettings(i);
        const btTransform bone = WorldTransformOf(*m_boneNodes[static_cast<size_t>(i)]);
        float along = 0.0f;
        // Body 1 sits on the bone's origin. The others are moved along the bone so that the
        // capsule covers it.
        if (body->GetBodyId() != 1 && settings != nullptr) {
            const float length =
                lengths != nullptr && static_cast<size_t>(i) < lengths->size() ? (*lengths)[static_cast<size_t>(i)] : 0.0f;
            // For a radius of 0.06, a length of 0.28 and no extension this is 0.06 + 0.14 = 0.20,
            // the middle of a bone 0.40 long.
            along = settings->radius + length / 2.0f - settings->extension;
        }
        const vector3df position = FromBullet(bone.getOrigin() + quatRotate(bone.getRotation(), btVector3(along, 0, 0)));
        body->SetPosition(position);
        body->SetRotation(FromBullet(bone.getRotation() * q90));
        SBoneHistory& history = m_boneHistory[static_cast<size_t>(i)];
        // A ring buffer: the index names the slot to write next, so after the step below the
        // newest entry is the one before it. Times are kept in seconds.
        history.values[static_cast<size_t>(history.index)] = {static_cast<float>(elapsedMs) * 0.001f, position};
        history.index = (history.index + 1) % history.size;
    }
}

// Places the skeleton root from the first limb, then turns each bone after its own limb. Positions
// come from the skeleton, so small gaps between the simulated limbs do not stretch the character.
void CPhysicsRagdollComponent::DriveSkeleton() {
    if (!m_ragdoll || !m_skeletonRoot || static_cast<int32_t>(m_boneNodes.size()) != m_ragdoll->GetBodyCount()) {
        return;
    }
    const btQuaternion q90Inverse = ToBullet(kQ90).inverse();
    const CBodyPart* first = m_ragdoll->GetBody(0);
    const btTransform& firstBody = first->GetBulletBody()->getWorldTransform();
    // The body's origin serves as the bone's origin, which matches FollowAnimation giving body 1
    // no shift along the bone.
    const btTransform firstBone(firstBody.getRotation() * q90Inverse, firstBody.getOrigin());
    btTransform root = firstBone * m_rootFromFirstBone;
    if (m_rootMatrixSet) {
        const btTransform last = ToBullet(m_rootMatrix);
        // The comparison is with the last value given to the skeleton, not with the last simulated
        // one. A slow drift therefore adds up until it leaves the dead band and is then applied.
        if (AngleBetween(root.getRotation(), last.getRotation()) <= kRotationDeadBand) {
            root.setBasis(last.getBasis());
        }
        const btVector3 move = root.getOrigin() - last.getOrigin();
        if (std::fabs(move.x()) <= kPositionDeadBand && std::fabs(move.y()) <= kPositionDeadBand &&
            std::fabs(move.z()) <= kPositionDeadBand) {
            root.setOrigin(last.getOrigin());
        }
    }
    m_rootMatrix = FromBullet(root);
    m_rootMatrixSet = true;
    m_skeletonRoot->setAbsoluteTransformation(m_rootMatrix);
    // Nodes that belong to limbs are left out because the loop below sets them itself.
    UpdateSubtreeSkippingBones(m_skeletonRoot.get());

    // A bone's place is worked out from its parent's world transform, so the bodies must be
    // ordered with parents before children. Otherwise a child would be placed from a parent that
    // has not moved yet.
    for (int32_t i = 0; i < m_ragdoll->GetBodyCount(); ++i) {
        ISceneNode* bone = m_boneNodes[static_cast<size_t>(i)].get();
        btQuaternion rotation = m_ragdoll->GetBody(i)->GetBulletBody()->getWorldTransform().getRotation() * q90Inverse;
        quaternion& last = m_boneRotations[static_cast<size_t>(i)];
        if (AngleBetween(rotation, ToBullet(last)) <= kRotationDeadBand) {
            rotation = ToBullet(last);
        }
        last = FromBullet(rotation);
        // The bone keeps its place on its parent; only its turn follows the limb.
        const ISceneNode* parent = bone->getParent();
        const btTransform parentWorld = parent != nullptr ? WorldTransformOf(*parent) : btTransform::getIdentity();
        const btVector3 place = parentWorld(ToBullet(bone->getPosition()));
        bone->setAbsoluteTransformation(FromBullet(btTransform(rotation, place)));
        // Carries the new transform to the plain nodes below this bone, so that a child bone
        // hanging from one of them finds its parent in place.
        UpdateSubtreeSkippingBones(bone);
    }
}

// Reports once per fall. ZoneHoldAndJoints clears the flag at the next start.
void CPhysicsRagdollComponent::NoticeRest() {
    if (m_restTold || !m_ragdoll || !m_ragdoll->IsAtRest()) {
        return;
    }
    m_restTold = true;
    bkf::Printf("[physics] ragdoll %d at rest", static_cast<int>(m_owner->GetId()));
}

void CPhysicsRagdollComponent::UpdateSubtreeSkippingBones(ISceneNode* node) {
    if (node == nullptr) {
        return;
    }
    node->walkSubtree([node](ISceneNode& visited) {
        // The starting node is exempt from the check. It is usually a marked bone itself, and the
        // walk would otherwise stop before updating anything. A record whose ragdoll is null
        // counts as an ordinary node.
        const TGameDataBone* bone = &visited != node ? BoneRecordOf(visited) : nullptr;
        if (bone != nullptr && bone->ragdoll != nullptr) {
            // Another limb's bone: it follows its own limb.
            return vantor::scene::EWalk::SkipChildren;
        }
        visited.updateAbsolutePosition();
        return vantor::scene::EWalk::Continue;
    });
}

// --- Starts --------------------------------------------------------------------------------------------------

void CPhysicsRagdollComponent::SetupJointsFromClip() {
    // Gathers one rotation per body against its parent body, in body order, and gives the joints
    // their frames from them.
    if (!m_ragdoll || static_cast<int32_t>(m_boneNodes.size()) != m_ragdoll->GetBodyCount()) {
        return;
    }
    const int clip = PoseClip();
    std::vector<quaternion>& rotations = m_poseRotations;
    rotations.clear();
    for (size_t i = 0; i < m_boneNodes.size(); ++i) {
        ISceneNode* bone = m_boneNodes[i].get();
        quaternion q;
        PoseClipRotation(clip, bone, q);
        const CContainerBodyPart* settings = m_ragdoll->GetBodySettings(static_cast<int32_t>(i));
        if (settings->id != 1 && settings->id != 2) {
            // Nodes between the bone and its parent body's bone turn it too.
            const vantor::Ptr<ISceneNode> parentBone = GetBodyNode(settings->parent);
            // With a single node T between bone B and the parent's bone, the result is T's
            // rotation times B's. Each step up multiplies from the left, because the outer turn
            // applies to everything below it.
            for (ISceneNode* node = bone->getParent(); node != nullptr && node != parentBone.get();
                 node = node->getParent()) {
                quaternion step;
                PoseClipRotation(clip, node, step);
                q = FromBullet(ToBullet(step) * ToBullet(q));
            }
        }
        rotations.push_back(q);
    }
    m_ragdoll->SetupJoints(rotations);
    // Pinning comes last so that the joint origins taken from this character's bones are the ones
    // that remain.
    PinJointsAtBones();
}

void CPhysicsRagdollComponent::PinJointsAtBones() {
    // Each joint turns about its child's bone, where the two limbs meet on this character's skeleton.
    for (int32_t j = 0; j < m_ragdoll->GetJointCount(); ++j) {
        CJoint* joint = m_ragdoll->GetJoint(j);
        const btTypedConstraint* constraint = joint->GetConstraint();
        if (constraint == nullptr) {
            continue;
        }
        const btRigidBody& a = constraint->getRigidBodyA();
        const btRigidBody& b = constraint->getRigidBodyB();
        // Bodies are ordered with parents first, so the higher index of the two is the child. A
        // body that is not in the ragdoll has a negative index and cannot win against a known one.
        const int32_t child = std::max(m_ragdoll->IndexOfBulletBody(&a), m_ragdoll->IndexOfBulletBody(&b));
        if (child < 0 || static_cast<size_t>(child) >= m_boneNodes.size()) {
            continue;
        }
        // The same world point is written into the frames of both bodies, so the joint starts with
        // no gap to close. This holds only while limbs and bones are in the same pose, hence
        // before the simulation moves them.
        const btVector3 pivot = ToBullet(m_boneNodes[static_cast<size_t>(child)]->getAbsolutePosition());
        joint->SetFrameAOrigin(FromBullet(a.getWorldTransform().inverse()(pivot)));
        joint->SetFrameBOrigin(FromBullet(b.getWorldTransform().inverse()(pivot)));
    }
}

void CPhysicsRagdollComponent::ZoneHoldAndJoints() {
    if (!m_ragdoll) {
        return;
    }
    // Every start begins a fall whose rest is told again.
    m_restTold = false;
    // Outside multiplayer the owner's zone is kept active for a set time, with the hold time
    // started afresh at every fall.
    if (!GameMpManager::IsMultiplayerGame()) {
        m_zoneHoldMs = kZoneHoldMs;
        m_owner->SetKeepsZoneActive(true);
    }
    m_ragdoll->AddToWorld(CRagdoll::WORLD_JOINTS);
}

// From here on the limbs lead the skeleton. StopSimulation hands it back by clearing the same
// flag.
void CPhysicsRagdollComponent::HandSkeletonOver() {
    if (CAnimationComponent* animation = GetAnimation()) {
        animation->SetRagdollAttached(true);
    }
}

// The joints enter the world and get their frames before the limbs are set simulating. Starts
// built on this one add their impulses afterwards.
void CPhysicsRagdollComponent::CommonStart() {
    HandSkeletonOver();
    Tell(kMessageStarted);
    ZoneHoldAndJoints();
    m_worldState = WORLD_SIMULATING;
    SetupJointsFromClip();
    if (m_ragdoll) {
        m_ragdoll->SetSimulating(true, false);
    }
}

// Uses the first body alone as the speed of the whole character, from its two newest places.
vector3df CPhysicsRagdollComponent::HistoryVelocity() const {
    if (m_boneHistory.empty()) {
        return {};
    }
    const SBoneHistory& history = m_boneHistory.front();
    const int32_t size = history.size;
    // The index points at the next slot to write. With a size of 4 and an index of 0 the newest
    // entry is slot 3 and the one before it slot 2; adding the size keeps the remainder from going
    // negative.
    const auto& newest = history.values[static_cast<size_t>((history.index + size - 1) % size)];
    const auto& previous = history.values[static_cast<size_t>((history.index + size - 2) % size)];
    // A frame of no time (the first placement, or a slot never filled) gives no speed rather than a division by 0.
    if (!(newest.frameTime > 0.0f)) {
        return {};
    }
    // Half the measured speed is passed on: 0.1 covered in 0.02 seconds is a speed of 5 and gives
    // 2.5.
    const vector3df velocity = (newest.position - previous.position) / newest.frameTime * 0.5f;
    return IsFinite(velocity) ? velocity : vector3df();
}

// Starts the fall with the speed the animation had. Without the flag, an owner that reports a
// motion of its own keeps the limbs from getting the history speed.
void CPhysicsRagdollComponent::StartFromHistory(bool always) {
    CommonStart();
    if (!m_ragdoll) {
        return;
    }
    const vector3df velocity = HistoryVelocity();
    assert(IsFinite(velocity));
    vector3df motion;
    m_owner->GetVelocity(motion);
    const bool still = std::fabs(motion.X) <= kStillMotion && std::fabs(motion.Y) <= kStillMotion &&
                       std::fabs(motion.Z) <= kStillMotion;
    if (always || still) {
        m_ragdoll->SetLinearVelocity(velocity);
    }
    m_ragdoll->SetDamping(0.25f, 0.85f);
    m_ragdoll->SetDeactivationTime(0.1f);
    // Bullet lets a body fall asleep once its speeds stay below these thresholds for the
    // deactivation time, so the 9.0 settles far sooner than the 1.4.
    const float threshold = always ? 9.0f : 1.4f;
    m_ragdoll->SetSleepingThresholds(threshold, threshold);
}

void CPhysicsRagdollComponent::StartFromHistory() {
    StartFromHistory(false);
}

void CPhysicsRagdollComponent::StartFromHistoryAlways() {
    StartFromHistory(true);
}

// Spends the impulse held in m_impulse, so that must be set first, either by Repel or by
// StartWithImpulse.
void CPhysicsRagdollComponent::ApplyPresetImpulses() {
    if (!m_ragdoll) {
        return;
    }
    SetupJointsFromClip();
    m_ragdoll->SetSimulating(true, false);
    for (const SPresetPush& push : kPresetPushes) {
        m_ragdoll->ApplyImpulse(push.bodyId, m_impulse * push.fraction, {});
    }
}

void CPhysicsRagdollComponent::StartWithPresetImpulses() {
    // The skeleton is handed over here too, so that the animation does not pose it while the limbs fall.
    HandSkeletonOver();
    ZoneHoldAndJoints();
    m_worldState = WORLD_SIMULATING;
    ApplyPresetImpulses();
    Tell(kMessageStarted);
    m_state = STATE_KNOCKED_DOWN;
    m_timer = NominalLieTime();
}

// Replaces any impulse still stored from a repel.
void CPhysicsRagdollComponent::StartWithImpulse(const vector3df& impulse) {
    m_impulse = impulse;
    StartWithPresetImpulses();
}

void CPhysicsRagdollComponent::StartKnockDown() {
    HandSkeletonOver();
    ZoneHoldAndJoints();
    m_worldState = WORLD_SIMULATING;
    SetupJointsFromClip();
    if (m_ragdoll) {
        m_ragdoll->SetSimulating(true, false);
        const float mass = m_ragdoll->GetTotalMass();
        // Body 1 takes half and body 2 three tenths of the impulse times the total mass. A mass of
        // 80 and an impulse of length 2 give 80 and 48.
        m_ragdoll->ApplyImpulse(1, m_knockDownImpulse * mass * 0.5f, {});
        m_ragdoll->ApplyImpulse(2, m_knockDownImpulse * mass * 0.3f, {});
    }
    Tell(kMessageStarted);
    m_state = STATE_KNOCKED_DOWN;
    m_timer = NominalLieTime();
    // The request has to be cleared, or UpdateWorld would start another knock-down as soon as the
    // limbs follow the animation again.
    m_knockDownRequested = false;
}

// The blast comes on top of the speed from the history. Without settings the character still falls
// and the lie timer still runs, only without the push.
void CPhysicsRagdollComponent::StartExplosion(const vector3df& direction) {
    StartFromHistory();
    const CComponentPhysicsRagdoll* data = GetRagdollData();
    if (m_ragdoll && data != nullptr) {
        m_ragdoll->ApplyImpulseAround(direction * data->explosionImpulseScale, data->explosionRadius, 2, true, false);
    }
    StartLieTimer();
}

void CPhysicsRagdollComponent::StartHeadOrBodyHit(const TDamageInfo& damage, float scale) {
    StartFromHistory();
    const CComponentPhysicsRagdoll* data = GetRagdollData();
    if (!m_ragdoll || data == nullptr) {
        return;
    }
    const int32_t region = CRagdoll::GetRegionBody(damage.hit.bodyIndex, m_ragdoll->GetSkeletonIndex());
    if (region == 3) {
        // The push leads from the source of the damage to the owner. With no source known, the
        // head is thrown backwards.
        const vector3df d = damage.source != nullptr ? m_owner->GetPosition() - damage.source->GetPosition()
                                                     : -m_owner->GetForwardAxis();
        const CBodyPart* head = m_ragdoll->FindBodyByBone(3);
        const float l = d.getLength();
        if (head != nullptr && l > 0.0f) {
            const float m = head->GetMass();
            // The sideways part uses the direction's full length, while the lift is fixed. With a
            // mass of 5 and d = (3, 4, 0) the impulse is (60, 80, 30). Neither the damage amount
            // nor the scale plays a part here.
            m_ragdoll->ApplyImpulse(3, {d.X / l * m * 20.0f, d.Y / l * m * 20.0f, m * 0.3f * 20.0f}, {});
        }
    } else {
        const float raw = data->hitImpulsePerMass * m_ragdoll->GetTotalMass() * damage.amount;
        // The limit applies before the scale: a raw value of 250 with a maximum of 100 and a scale
        // of 0.5 gives 50. A negative value counts as 0.
        const float magnitude = (raw > data->hitImpulseMax ? data->hitImpulseMax : std::max(0.0f, raw)) * scale;
        const float a = static_cast<float>(RandomInt(360)) * std::numbers::pi_v<float> / 180.0f;
        // The two constants are the cosine and sine of 20 degrees, so this is a unit vector with a
        // random heading, raised 20 degrees above the horizontal.
        const vector3df direction(0.9397f * std::sin(a), 0.9397f * std::cos(a), 0.342f);
        const float share = static_cast<float>(RandomInt(100)) * 0.01f;
        m_ragdoll->ApplyImpulseByMass(direction * magnitude * share, region, {});
    }
    StartLieTimer();
}

void CPhysicsRagdollComponent::StartShotHit(const TDamageInfo& damage, float scale, bool spin, bool tilt,
                                            float angleDegrees) {
    vector3df d = ShotDirection(damage);
    StartFromHistory();
    if (!m_ragdoll) {
        return;
    }
    // A level axis across the shot. It is zero for a vertical shot, which then gets neither a tilt
    // nor an offset. A positive angle about it raises the direction.
    const vector3df a = NormalisedOrZero(d.crossProduct({0.0f, 0.0f, 1.0f}));
    if ((spin || tilt) && a.getLengthSQ() > 0.0f) {
        const float angle = angleDegrees * std::numbers::pi_v<float> / 180.0f;
        d = FromBullet(quatRotate(btQuaternion(ToBullet(a), angle), ToBullet(d)));
    }
    const vector3df impulse = d * (ClampedHitImpulse(damage.amount) * scale);
    vector3df offset;
    if (spin) {
        const float s = (NextRandom() & 1) == 0 ? 1.0f : -1.0f;
        // Moves the point of the push to a random side, so that the limb turns as well as flies. A
        // random value of 50 gives an offset of 0.05.
        offset = a * s * (static_cast<float>(RandomInt(100)) * 0.001f);
    }
    // Region 0 pushes the struck body itself with half the impulse. Region 1 spreads the impulse
    // over the trunk, with shares that add up to 1. Any other value is itself the id of the body
    // that takes it all.
    switch (CRagdoll::GetRegionBody(damage.hit.bodyIndex, m_ragdoll->GetSkeletonIndex())) {
    case 0:
        m_ragdoll->ApplyImpulseByMass(impulse * 0.5f, damage.hit.bodyIndex, offset);
        break;
    case 1:
        for (const SPresetPush& share : kTorsoShotShares) {
            m_ragdoll->ApplyImpulseByMass(impulse * share.fraction, share.bodyId, offset);
        }
        break;
    default: {
        const int32_t region = CRagdoll::GetRegionBody(damage.hit.bodyIndex, m_ragdoll->GetSkeletonIndex());
        m_ragdoll->ApplyImpulseByMass(impulse, region, offset);
        break;
    }
    }
    StartLieTimer();
}

// Undoes what a start set up: the joints leave the world, the limbs are carried again and the
// animation gets the skeleton back. The next UpdateWorld then puts the limbs onto the bones.
void CPhysicsRagdollComponent::StopSimulation() {
    m_state = STATE_ALIVE;
    if (m_ragdoll) {
        m_ragdoll->RemoveFromWorld(CRagdoll::WORLD_JOINTS);
        // Limbs that follow the animation again are carried, not simulated.
        m_ragdoll->SetSimulating(false, false);
    }
    m_worldState = WORLD_FOLLOWING;
    if (CAnimationComponent* animation = GetAnimation()) {
        animation->SetRagdollAttached(false);
    }
}

// --- Getting up ----------------------------------------------------------------------------------------------

void CPhysicsRagdollComponent::UpdateGettingUp() {
    // Meant to be called again until the state becomes STATE_GOT_UP. Without hips there is nothing
    // to wait for, so that state is set at once.
    const CBodyPart* hips = m_ragdoll ? m_ragdoll->FindBodyByBone(1) : nullptr;
    if (hips == nullptr) {
        m_state = STATE_GOT_UP;
        return;
    }
    const vector3df p = hips->GetPosition();
    vector3df ground = p;
    const CLevel* level = GetLevel();
    vector3df normal;
    vector3df point;
    // The ray starts 1 above the hips and runs 3 down, so it reaches 2 below them. Starting higher
    // finds the floor even when the hips have sunk into it. If nothing is hit, ground stays at the
    // hips and the wait below ends immediately.
    if (level != nullptr && level->RayCast(p + vector3df(0.0f, 0.0f, 1.0f), {0.0f, 0.0f, -3.0f}, point, normal,
                                           kPoseGroundRayGroup, kPoseGroundRayMask)) {
        ground = point;
    }
    // Squared, so the hips must be within about 0.45 of the ground. Once the timer has run out the
    // character gets up wherever it lies.
    if ((p - ground).getLengthSQ() >= 0.2f && m_timer > 0.0f) {
        return;
    }
    m_owner->SetPosition(ground);
    quaternion twist;
    quaternion swing;
    // Keeps only the turn about the vertical axis, so the owner stands upright but faces the way
    // the hips were turned.
    DecomposeSwingTwist(hips->GetRotation(), {0.0f, 0.0f, 1.0f}, twist, swing);
    m_owner->SetRotationQuat(twist);
    if (const vantor::Ptr<ISceneNode> node = m_owner->GetSceneNode()) {
        node->updateAbsolutePositionTree(true);
    }
    m_state = STATE_GOT_UP;
}
