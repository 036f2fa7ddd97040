/*
 * Builds a jointed set of capsule limbs from a skeleton's settings and steers it through Bullet.
 * Build makes the limbs first and then the joints between them, and SetupJoints later gives the
 * joints their frames and limits from the bone tables and either the present pose or given
 * rotations. The bone tables are shared by all ragdolls and must be filled before Build, since a
 * missing length counts as zero. Limbs are addressed by index, by body id or by Bullet body, and
 * the settings are read by the same index, so limb order must match settings order.
 */
#include "Physics/CRagdoll.h"

#include "Math/CapsuleTests.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/Records/CComponentRagdollsSettings.h"
#include "Physics/BulletVectors.h"
#include "Physics/CBodyPart.h"
#include "Physics/CJoint.h"
#include "Physics/SPhysicsUserData.h"

#include "vantor/os/Printer.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

using vantor::core::quaternion;
using vantor::core::vector3df;

namespace {

// The limb that was hit takes more than its share of the push.
constexpr float kHitBodyWeight = 3.6f;
// Limbs are tested a little fatter than they are.
constexpr float kSegmentTestMargin = 0.02f;
// Game mode of the multiplayer game that uses the single-player damage factors.
constexpr int32_t kSinglePlayerDamageMode = 7;
// The skeletons whose chest turns against the hips rather than the model.
constexpr int32_t kChestAgainstHipsSkeletons = 3;
constexpr int32_t kChestBodyId = 2;

// Joint limits for one body id, used by SetupJoints when it isn't given one rotation per limb.
struct SDefaultLimits {
    int32_t bodyId;
    vector3df limits;
};
// Body ids 6 and 9 (the feet) keep what they have.
constexpr std::array<SDefaultLimits, 11> kDefaultLimits = {{{1, {0.0f, 0.6f, 0.0f}},
                                                            {2, {0.6f, 0.6f, 0.0f}},
                                                            {3, {0.2f, 0.2f, 0.0f}},
                                                            {4, {0.4f, 0.6f, 0.0f}},
                                                            {5, {0.1f, 0.9f, 0.0f}},
                                                            {7, {0.4f, 0.6f, 0.0f}},
                                                            {8, {0.1f, 0.9f, 0.0f}},
                                                            {10, {0.6f, 0.6f, 0.0f}},
                                                            {11, {0.0f, 0.7f, 0.0f}},
                                                            {12, {0.6f, 0.6f, 0.0f}},
                                                            {13, {0.0f, 0.7f, 0.0f}}}};

// The outer index is the skeleton slot, the inner one the limb index. The vectors stay empty until
// someone fills them through BoneLengths and BoneOffsets.
struct SBoneTables {
    std::array<std::vector<float>, CRagdoll::kSkeletonSlots> lengths;
    std::array<std::vector<vector3df>, CRagdoll::kSkeletonSlots> offsets;
};

// A local static is built on first use, so the tables exist whichever caller comes first.
SBoneTables& BoneTables() {
    static SBoneTables tables;
    return tables;
}

bool IsSlot(int32_t skeletonIndex) {
    return skeletonIndex >= 0 && skeletonIndex < CRagdoll::kSkeletonSlots;
}

// The pointer leads into the settings' own vector and the ragdoll keeps it for life, so that
// vector must not be resized or replaced while a ragdoll exists. An index past the bone table
// slots is refused even when the settings have an entry for it.
const CContainerSkeleton* SkeletonSettings(int32_t skeletonIndex) {
    const CComponentRagdollsSettings* settings = CGameObjectManager::GetRagdollsSettings();
    if (settings == nullptr || !IsSlot(skeletonIndex) ||
        static_cast<size_t>(skeletonIndex) >= settings->skeletons.size()) {
        return nullptr;
    }
    return &settings->skeletons[static_cast<size_t>(skeletonIndex)];
}

// Indexing a Bullet matrix gives a row, so the copy is row-major as EulerZYXOf expects.
vector3df EulerOf(const btMatrix3x3& basis) {
    float m[3][3];
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            m[row][column] = basis[row][column];
        }
    }
    return CRagdoll::EulerZYXOf(m);
}

} // namespace

std::vector<float>* CRagdoll::BoneLengths(int32_t skeletonIndex) {
    return IsSlot(skeletonIndex) ? &BoneTables().lengths[static_cast<size_t>(skeletonIndex)] : nullptr;
}

std::vector<vector3df>* CRagdoll::BoneOffsets(int32_t skeletonIndex) {
    return IsSlot(skeletonIndex) ? &BoneTables().offsets[static_cast<size_t>(skeletonIndex)] : nullptr;
}

// The vectors are emptied in place: pointers from BoneLengths and BoneOffsets stay valid, but
// pointers to their elements do not.
void CRagdoll::ClearBoneTables() {
    BoneTables() = SBoneTables();
}

// Reserves room but creates no limb. Without settings m_skeleton stays null, which Build and
// GetBodySettings test for.
CRagdoll::CRagdoll(int32_t skeletonIndex, btDiscreteDynamicsWorld* world, CGameObject* owner)
    : m_skeletonIndex(skeletonIndex), m_skeleton(SkeletonSettings(skeletonIndex)), m_world(world), m_owner(owner) {
    if (m_skeleton == nullptr) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "CRagdoll: no ragdoll settings for skeleton %d\n",
                                  static_cast<int>(skeletonIndex));
        return;
    }
    m_bodies.reserve(m_skeleton->bodyParts.size());
    m_joints.reserve(m_skeleton->joints.size());
}

CRagdoll::~CRagdoll() {
    // Joints go first: they hold the limbs' bodies.
    m_joints.clear();
    m_bodies.clear();
}

// A negative index turns into a huge size_t in the cast, so it fails the same range test as one
// past the end and gives 0.
float CRagdoll::BoneLength(int32_t index) const {
    const std::vector<float>* lengths = BoneLengths(m_skeletonIndex);
    return lengths != nullptr && static_cast<size_t>(index) < lengths->size() ? (*lengths)[static_cast<size_t>(index)]
                                                                              : 0.0f;
}

// Call it once per ragdoll: limbs and joints are appended, so a second call would add a second set
// with the same ids.
bool CRagdoll::Build() {
    if (m_skeleton == nullptr || m_owner == nullptr || !m_owner->GetSceneNode()) {
        return false;
    }
    for (size_t i = 0; i < m_skeleton->bodyParts.size(); ++i) {
        const CContainerBodyPart& body = m_skeleton->bodyParts[i];
        // The extension counts at both ends: a bone of 0.4 with an extension of 0.05 gives a
        // height of 0.5.
        const float height = BoneLength(static_cast<int32_t>(i)) + 2.0f * body.extension;
        AddBody(body.id, body.mass, body.radius, height, body.damageFactor, body.mpDamageFactor);
    }
    // AddJoint looks both bodies up by id, so every limb has to exist by now or its joints would
    // be skipped.
    for (const CContainerJoint& joint : m_skeleton->joints) {
        AddJoint(joint.id, joint.kind, joint.firstBody, joint.secondBody,
                 {joint.limits[0], joint.limits[1], joint.limits[2]});
    }
    if (m_world != nullptr) {
        for (const std::unique_ptr<CBodyPart>& body : m_bodies) {
            // Bullet stores gravity as a force worked out from the body's mass, so this has to
            // follow the creation of the limb.
            body->GetBulletBody()->setGravity(m_world->getGravity());
        }
    }
    return true;
}

// Limbs are only ever appended, so the index noted in m_bodyMap stays right for the ragdoll's
// life. The total mass grows along with the list because ApplyImpulseByMass divides by it.
int32_t CRagdoll::AddBody(int32_t id, float mass, float radius, float height, float damageFactor,
                          float mpDamageFactor) {
    auto body = std::make_unique<CBodyPart>(id, m_owner);
    body->Create(mass, radius, height, {}, quaternion(), m_group, m_mask);
    body->SetDamageFactor(damageFactor);
    body->SetMpDamageFactor(mpDamageFactor);
    const auto index = static_cast<int32_t>(m_bodies.size());
    m_bodyMap[body->GetBulletBody()] = index;
    m_totalMass += mass;
    m_bodies.push_back(std::move(body));
    return index;
}

void CRagdoll::AddJoint(int32_t jointId, int32_t kind, int32_t firstBodyId, int32_t secondBodyId,
                        const vector3df& limits) {
    CBodyPart* first = FindBodyByBone(firstBodyId);
    CBodyPart* second = FindBodyByBone(secondBodyId);
    if (first == nullptr || second == nullptr) {
        return;
    }
    auto joint = std::make_unique<CJoint>(jointId);
    // Zero means success. A joint that fails is dropped, so m_joints can be shorter than the
    // settings' list and its indices need not match; ChildJoint therefore searches by joint id.
    // The frames get their working values later, in SetupJoints.
    if (joint->Create(kind, *first->GetBulletBody(), *second->GetBulletBody(), {}, {}, {}, {}, limits) == 0) {
        m_joints.push_back(std::move(joint));
    }
}

// --- World membership ------------------------------------------------------------------------------

void CRagdoll::AddToWorld(int32_t flags) {
    // WORLD_ALL is -1, which has every bit set and so passes both tests. Bodies enter before the
    // joints that refer to them, the reverse of RemoveFromWorld.
    if ((flags & WORLD_BODIES) != 0) {
        for (const std::unique_ptr<CBodyPart>& body : m_bodies) {
            body->AddToWorld();
        }
    }
    if ((flags & WORLD_JOINTS) != 0) {
        for (const std::unique_ptr<CJoint>& joint : m_joints) {
            joint->AddToWorld();
        }
    }
}

void CRagdoll::RemoveFromWorld(int32_t flags) {
    // Joints leave before the bodies they hold.
    if ((flags & WORLD_JOINTS) != 0) {
        for (const std::unique_ptr<CJoint>& joint : m_joints) {
            joint->RemoveFromWorld();
        }
    }
    if ((flags & WORLD_BODIES) != 0) {
        for (const std::unique_ptr<CBodyPart>& body : m_bodies) {
            body->RemoveFromWorld();
        }
    }
}

// One limb in the world is enough for true; a ragdoll without limbs gives false.
bool CRagdoll::AreBodiesInWorld() const {
    return std::any_of(m_bodies.begin(), m_bodies.end(), [](const auto& body) { return body->IsInWorld(); });
}

bool CRagdoll::AreJointsInWorld() const {
    return std::any_of(m_joints.begin(), m_joints.end(), [](const auto& joint) { return joint->IsInWorld(); });
}

// Group and mask are saved separately, and each only when it changes. With group 1, a saving call
// with group 4 stores 1; repeating it finds nothing changed and keeps the stored 1 instead of
// overwriting it with 4.
void CRagdoll::SetCollisionFilters(uint16_t group, uint16_t mask, bool save) {
    if (group != m_group) {
        if (save) {
            m_savedGroup = m_group;
        }
        m_group = group;
    }
    if (mask != m_mask) {
        if (save) {
            m_savedMask = m_mask;
        }
        m_mask = mask;
    }
    for (const std::unique_ptr<CBodyPart>& body : m_bodies) {
        body->SetCollisionFilter(m_group, m_mask);
    }
}

void CRagdoll::RestoreCollisionFilters() {
    m_group = m_savedGroup;
    m_mask = m_savedMask;
    for (const std::unique_ptr<CBodyPart>& body : m_bodies) {
        body->SetCollisionFilter(m_group, m_mask);
    }
}

void CRagdoll::SetSimulating(bool on, bool neverSleep) {
    m_simulating = on;
    for (const std::unique_ptr<CBodyPart>& body : m_bodies) {
        btRigidBody* bullet = body->GetBulletBody();
        // The plain setActivationState won't take a body out of DISABLE_DEACTIVATION, so the state
        // is forced. When switching off, neverSleep has no effect.
        bullet->forceActivationState(!on ? ISLAND_SLEEPING : (neverSleep ? DISABLE_DEACTIVATION : ACTIVE_TAG));
        const int flags = bullet->getCollisionFlags();
        // Only the kinematic bit changes; the body's other collision flags are kept.
        bullet->setCollisionFlags(on ? flags & ~btCollisionObject::CF_KINEMATIC_OBJECT
                                     : flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->SetSimulating(on);
    }
}

// --- Queries ---------------------------------------------------------------------------------------

CBodyPart* CRagdoll::GetBody(int32_t index) const {
    return index >= 0 && index < GetBodyCount() ? m_bodies[static_cast<size_t>(index)].get() : nullptr;
}

// The first limb with the id wins if an id occurs twice.
int32_t CRagdoll::IndexOfBody(int32_t id) const {
    for (size_t i = 0; i < m_bodies.size(); ++i) {
        if (m_bodies[i]->GetBodyId() == id) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// An unknown id gives index -1, which GetBody's range check turns into null.
CBodyPart* CRagdoll::FindBodyByBone(int32_t id) const {
    return GetBody(IndexOfBody(id));
}

int32_t CRagdoll::IndexOfBulletBody(const btRigidBody* body) const {
    const auto found = m_bodyMap.find(body);
    return found != m_bodyMap.end() ? found->second : -1;
}

// Works for a limb index because Build adds limbs in settings order. A limb added beyond the
// settings' list has no entry and gives null.
const CContainerBodyPart* CRagdoll::GetBodySettings(int32_t index) const {
    if (m_skeleton == nullptr || index < 0 || static_cast<size_t>(index) >= m_skeleton->bodyParts.size()) {
        return nullptr;
    }
    return &m_skeleton->bodyParts[static_cast<size_t>(index)];
}

CJoint* CRagdoll::GetJoint(int32_t index) const {
    return index >= 0 && index < GetJointCount() ? m_joints[static_cast<size_t>(index)].get() : nullptr;
}

int32_t CRagdoll::GetRegionBody(int32_t bodyId, int32_t skeletonIndex) {
    int32_t region = 0;
    switch (bodyId) {
    case 1:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        region = 1;
        break;
    case 2:
    case 10:
    case 11:
    case 12:
    case 13:
        region = 2;
        break;
    case 3:
        region = 3;
        break;
    default:
        return 0;
    }
    const CContainerSkeleton* skeleton = SkeletonSettings(skeletonIndex);
    if (skeleton == nullptr) {
        return 0;
    }
    const bool has = std::any_of(skeleton->bodyParts.begin(), skeleton->bodyParts.end(),
                                 [bodyId](const CContainerBodyPart& body) { return body.id == bodyId; });
    return has ? region : 0;
}

int32_t CRagdoll::GetDeathMode(int32_t damageKind) {
    const CComponentRagdollsSettings* settings = CGameObjectManager::GetRagdollsSettings();
    return settings != nullptr ? settings->GetDeathValue(damageKind) : 1;
}

// Rebuilds each limb as a capsule from its Bullet transform and tests it against the query.
// Without pickByAngle the first touched limb in limb order is taken, which need not be the
// nearest.
bool CRagdoll::SegmentTest(const SRagdollQuery& query, SRagdollHit& hit, bool pickByAngle) const {
    vector3df direction = query.end - query.start;
    // A query of zero length keeps a zero direction. Every dot product below is then 0 and every
    // angle a quarter turn, so the first touched limb wins.
    if (direction.getLengthSQ() > 0.0f) {
        direction.normalize();
    }
    const SCapsule queryCapsule{query.start, query.end, query.radius};
    const CBodyPart* picked = nullptr;
    vector3df pickedPoint;
    float pickedAngle = 0.0f;
    for (const std::unique_ptr<CBodyPart>& body : m_bodies) {
        const btTransform& transform = body->GetBulletBody()->getWorldTransform();
        const vector3df centre = FromBullet(transform.getOrigin());
        // Bullet's btCapsuleShape lies along its local y axis, and column 1 of the basis is that
        // axis in world space.
        const vector3df axis = FromBullet(transform.getBasis().getColumn(1));
        const auto* shape = static_cast<const btCapsuleShape*>(body->GetBulletBody()->getCollisionShape());
        // Bullet's half height leaves out the round caps, so the segment runs between the cap
        // centres. With the margin, a limb of radius 0.08 is tested as 0.10.
        const float halfHeight = shape->getHalfHeight();
        const SCapsule limb{centre - axis * halfHeight, centre + axis * halfHeight,
                            shape->getRadius() + kSegmentTestMargin};
        vector3df point;
        if (!TestCapsuleCapsuleContact(limb, queryCapsule, point)) {
            continue;
        }
        if (!pickByAngle) {
            picked = body.get();
            pickedPoint = point;
            break;
        }
        vector3df toCentre = centre - query.start;
        if (toCentre.getLengthSQ() > 0.0f) {
            toCentre.normalize();
        }
        // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN
        // and the comparison below would fail, hence the clamp.
        const float angle = std::acos(std::clamp(toCentre.dotProduct(direction), -1.0f, 1.0f));
        // A limb at 0.1 radians replaces one at 0.3; on a tie the earlier limb stays.
        if (picked == nullptr || std::fabs(angle) < std::fabs(pickedAngle)) {
            picked = body.get();
            pickedPoint = point;
            pickedAngle = angle;
        }
    }
    // The caller's hit has not been written to up to here, so a miss leaves it as it was.
    if (picked == nullptr) {
        return false;
    }
    const btRigidBody* bullet = picked->GetBulletBody();
    const btTransform& transform = bullet->getWorldTransform();
    hit.object = GetGameObjectOfCollider(static_cast<const SPhysicsUserData*>(bullet->getUserPointer()));
    hit.distanceSq = (pickedPoint - query.start).getLengthSQ();
    hit.point = pickedPoint;
    // The inverse transform takes the world point into the limb's frame, where it keeps its place
    // on the limb as the limb moves.
    hit.localPoint = FromBullet(transform.inverse()(ToBullet(pickedPoint)));
    hit.bodyCentre = FromBullet(transform.getOrigin());
    hit.bodyCentreAgain = hit.bodyCentre;
    const GameMpManager* multiplayer = GameMpManager::GetMultiplayerGame();
    // Without a multiplayer game, or in its mode 7, the ordinary damage factor applies.
    const bool multiplayerFactor = multiplayer != nullptr && !multiplayer->IsGameMode7();
    hit.damageFactor = multiplayerFactor ? picked->GetMpDamageFactor() : picked->GetDamageFactor();
    hit.bodyId = picked->GetBodyId();
    return true;
}

// --- Motion ----------------------------------------------------------------------------------------

void CRagdoll::ApplyImpulse(int32_t id, const vector3df& impulse, const vector3df& relative) {
    if (CBodyPart* body = FindBodyByBone(id)) {
        // Bullet takes the second argument as an offset from the centre of mass in world axes, not
        // as a world position. An impulse changes the velocity at once.
        body->GetBulletBody()->applyImpulse(ToBullet(impulse), ToBullet(relative));
    }
}

void CRagdoll::ApplyForce(int32_t id, const vector3df& force, const vector3df& relative) {
    if (CBodyPart* body = FindBodyByBone(id)) {
        // Unlike an impulse, a force is gathered up and acts during the next simulation step.
        body->GetBulletBody()->applyForce(ToBullet(force), ToBullet(relative));
    }
}

// With a total mass of 80, a limb of 8 gets 0.1 of the direction, or 0.36 if it was hit. The
// shares then add up to 1.26, so the hit limb's extra is not taken from the others. The offset is
// measured from each limb's own centre.
void CRagdoll::ApplyImpulseByMass(const vector3df& direction, int32_t hitBodyId, const vector3df& relative) {
    if (hitBodyId == 0 || m_totalMass <= 0.0f) {
        return;
    }
    for (size_t j = 0; j < m_bodies.size(); ++j) {
        const CContainerBodyPart* settings = GetBodySettings(static_cast<int32_t>(j));
        // The settings' mass comes first; the limb's own mass serves when it has no settings
        // entry.
        const float mass = settings != nullptr ? settings->mass : m_bodies[j]->GetMass();
        const float weight = m_bodies[j]->GetBodyId() == hitBodyId ? kHitBodyWeight : 1.0f;
        const vector3df impulse = direction * (mass / m_totalMass * weight);
        m_bodies[j]->GetBulletBody()->applyImpulse(ToBullet(impulse), ToBullet(relative));
    }
}

// The weight falls with the squared distance: with a radius of 2, a limb 1 away gets 1 - 1/4 =
// 0.75 of the push. The centre limb always has weight 1.
void CRagdoll::ApplyImpulseAround(const vector3df& impulse, float radius, int32_t centreIndex, bool activate,
                                  bool neverSleep) {
    const CBodyPart* centreBody = GetBody(centreIndex);
    if (centreBody == nullptr) {
        return;
    }
    // Has to come before the loop, which reads the inverse masses: a limb that isn't simulating
    // doesn't carry its own mass.
    if (activate) {
        SetSimulating(true, neverSleep);
    }
    const btVector3 centre = centreBody->GetBulletBody()->getWorldTransform().getOrigin();
    const float radiusSq = radius * radius;
    for (const std::unique_ptr<CBodyPart>& body : m_bodies) {
        btRigidBody* bullet = body->GetBulletBody();
        float weight = 1.0f;
        if (body.get() != centreBody) {
            const float distanceSq = bullet->getWorldTransform().getOrigin().distance2(centre);
            // This also covers a radius of 0: every other limb is skipped here, so the division
            // below never sees a zero.
            if (distanceSq >= radiusSq) {
                continue;
            }
            weight = 1.0f - distanceSq / radiusSq;
        }
        // An inverse mass of 0 means an immovable body in Bullet; it gets mass 0 and thus no push,
        // and nothing is divided by zero.
        const float inverseMass = bullet->getInvMass();
        const float mass = inverseMass > 0.0f ? 1.0f / inverseMass : 0.0f;
        // Scaling by mass gives light and heavy limbs the same change of speed. An impulse of (2,
        // 0, 4) on a mass of 10 becomes (10, 0, 40), a change of (1, 0, 4) at full weight.
        const btVector3 push(impulse.X * mass * 0.5f, impulse.Y * mass * 0.5f, impulse.Z * mass);
        bullet->applyImpulse(push * weight, btVector3(0.0f, 0.0f, 0.0f));
    }
}

void CRagdoll::SetLinearVelocity(const vector3df& velocity) {
    for (const std::unique_ptr<CBodyPart>& body : m_bodies) {
        body->GetBulletBody()->setLinearVelocity(ToBullet(velocity));
    }
}

// Clears the velocities but not the activation state, so a limb that is awake stays awake.
void CRagdoll::StopBodies() {
    for (const std::unique_ptr<CBodyPart>& body : m_bodies) {
        body->GetBulletBody()->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
        body->GetBulletBody()->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    }
}

// The empty test is needed because all_of is true for an empty list. Limbs set never to sleep
// don't reach this state, while SetSimulating(false) forces it at once.
bool CRagdoll::IsAtRest() const {
    return !m_bodies.empty() && std::all_of(m_bodies.begin(), m_bodies.end(), [](const std::unique_ptr<CBodyPart>& body) {
        return body->GetBulletBody()->getActivationState() == ISLAND_SLEEPING;
    });
}

void CRagdoll::SetDamping(float linear, float angular) {
    for (const std::unique_ptr<CBodyPart>& body : m_bodies) {
        // Bullet clamps both values to the range 0 to 1.
        body->GetBulletBody()->setDamping(linear, angular);
    }
}

void CRagdoll::SetDeactivationTime(float seconds) {
    for (const std::unique_ptr<CBodyPart>& body : m_bodies) {
        // Sets the time the body already counts as having been slow, not the time it must wait, so
        // a larger value lets it sleep sooner.
        body->GetBulletBody()->setDeactivationTime(seconds);
    }
}

void CRagdoll::SetSleepingThresholds(float linear, float angular) {
    for (const std::unique_ptr<CBodyPart>& body : m_bodies) {
        // Bullet counts a body towards sleep while both its linear and its angular speed are below
        // these.
        body->GetBulletBody()->setSleepingThresholds(linear, angular);
    }
}

// Every limb moves by the same offset, so their poses relative to each other, and with them the
// joints, are undisturbed. The stored position is refreshed at once rather than at the next
// Update.
void CRagdoll::Translate(const vector3df& offset) {
    for (const std::unique_ptr<CBodyPart>& body : m_bodies) {
        btRigidBody* bullet = body->GetBulletBody();
        btTransform transform = bullet->getWorldTransform();
        transform.setOrigin(transform.getOrigin() + ToBullet(offset));
        bullet->setCenterOfMassTransform(transform);
        body->UpdatePosition();
    }
}

void CRagdoll::RefreshBroadphaseBoxes() {
    for (const std::unique_ptr<CBodyPart>& body : m_bodies) {
        body->RefreshBroadphaseBox();
    }
}

void CRagdoll::Update() {
    for (const std::unique_ptr<CBodyPart>& body : m_bodies) {
        body->UpdatePosition();
    }
}

// --- Joint set-up ----------------------------------------------------------------------------------

vector3df CRagdoll::EulerZYXOf(const float m[3][3]) {
    constexpr float kPi = std::numbers::pi_v<float>;
    // For a matrix built as Rz * Ry * Rx, the first column holds z and y, and the bottom row holds
    // y and x. A quarter turn about z has m[1][0] = 1 and m[0][0] = 0, which gives z = pi/2 with x
    // and y 0.
    float z = std::atan2(m[1][0], m[0][0]);
    // Rounding may leave the entry slightly outside -1 to 1, where asin would give NaN.
    const float y = std::asin(std::clamp(-m[2][0], -1.0f, 1.0f));
    float x = std::atan2(m[2][1], m[2][2]);
    // With y at a quarter turn, x and z turn about the same line. Both are moved by half a turn
    // towards the other sign, which keeps them within -pi to pi: 0.5 becomes about -2.64, and 0
    // becomes pi.
    if (std::fabs(y) == kPi / 2.0f) {
        x += x > 0.0f ? -kPi : kPi;
        z += z > 0.0f ? -kPi : kPi;
    }
    return {x, y, z};
}

// Success guarantees that the limb, its settings entry and its parent limb all exist, so the
// callers use them without further checks. The settings pointer is written only in that case.
CJoint* CRagdoll::ChildJoint(int32_t bodyId, const CContainerBodyPart** settings) const {
    const int32_t index = IndexOfBody(bodyId);
    const CContainerBodyPart* entry = GetBodySettings(index);
    if (entry == nullptr || entry->parent == 0 || FindBodyByBone(entry->parent) == nullptr) {
        return nullptr;
    }
    for (const std::unique_ptr<CJoint>& joint : m_joints) {
        if (joint->GetJointId() == entry->joint) {
            *settings = entry;
            return joint.get();
        }
    }
    return nullptr;
}

// Places both pivots from the bone tables, then turns frame A to suit the limbs' present
// transforms, so the limbs must already stand in the wanted pose.
void CRagdoll::SetJointFromPose(int32_t bodyId, const vector3df& limits) {
    const CContainerBodyPart* entry = nullptr;
    CJoint* joint = ChildJoint(bodyId, &entry);
    if (joint == nullptr) {
        return;
    }
    const int32_t index = IndexOfBody(bodyId);
    const float extension = entry->pivotAtExtension ? entry->extension : 0.0f;
    // The pivot lies on the limb's y axis beyond half the bone: a length of 0.4, a radius of 0.05
    // and an extension of 0.02 put it at 0.27.
    joint->SetFrameAOrigin({0.0f, BoneLength(index) / 2.0f + entry->radius + extension, 0.0f});
    const std::vector<vector3df>* offsets = BoneOffsets(m_skeletonIndex);
    // Without a measured offset the zero vector puts the pivot at the parent's centre.
    const vector3df offset = offsets != nullptr && static_cast<size_t>(index) < offsets->size()
                                 ? (*offsets)[static_cast<size_t>(index)]
                                 : vector3df();
    // The offset's x and y trade places and change sign, and everything is halved: (0.2, 0.4, 0.6)
    // gives (-0.2, -0.1, 0.3).
    joint->SetFrameBOrigin({-offset.Y / 2.0f, -offset.X / 2.0f, offset.Z / 2.0f});
    joint->SetFrameBRotation({});
    const btMatrix3x3& child = FindBodyByBone(bodyId)->GetBulletBody()->getWorldTransform().getBasis();
    const btMatrix3x3& parent = FindBodyByBone(entry->parent)->GetBulletBody()->getWorldTransform().getBasis();
    // The transpose of a rotation is its inverse, so this is the parent's orientation seen from
    // the child. Applied on top of the child's own orientation it gives the parent's, which lines
    // frame A up with the unturned frame B.
    joint->SetFrameARotation(EulerOf(child.transpose() * parent));
    joint->SetLimits(limits);
}

// Sets rotations and limits but leaves both pivots alone, so SetJointFromPose has to have placed
// them before.
void CRagdoll::SetJointFromRotation(int32_t bodyId, const quaternion& rotation, const vector3df& limits) {
    const CContainerBodyPart* entry = nullptr;
    CJoint* joint = ChildJoint(bodyId, &entry);
    if (joint == nullptr) {
        return;
    }
    // The rotation seen in axes turned a quarter turn back about z.
    const btQuaternion turned(rotation.Y, -rotation.X, rotation.Z, rotation.W);
    // A turn about x ends up as the same turn about y: (s, 0, 0, w) becomes (0, -s, 0, w), and the
    // inverse makes it (0, s, 0, w).
    joint->SetFrameARotation(EulerOf(btMatrix3x3(turned.inverse())));
    joint->SetFrameBRotation({});
    joint->SetLimits(limits);
}

void CRagdoll::SetupJoints(const std::vector<quaternion>& rotations) {
    // An empty list is the usual way to ask for the defaults. Default entries for bodies this
    // skeleton lacks fall through, as ChildJoint finds nothing for them.
    if (rotations.size() != m_bodies.size()) {
        for (const SDefaultLimits& entry : kDefaultLimits) {
            SetJointFromPose(entry.bodyId, entry.limits);
        }
        return;
    }
    for (size_t j = 0; j < m_bodies.size(); ++j) {
        const int32_t id = m_bodies[j]->GetBodyId();
        // Done first for its pivots; the frame rotation and the zero limits are replaced below. A
        // limb that leaves the loop early keeps its pose frame and zero limits.
        SetJointFromPose(id, {});
        const CContainerBodyPart* entry = GetBodySettings(static_cast<int32_t>(j));
        if (entry == nullptr || entry->joint == 0) {
            continue;
        }
        // An entry came from m_skeleton, so m_skeleton can't be null here.
        const auto joint =
            std::find_if(m_skeleton->joints.begin(), m_skeleton->joints.end(),
                         [entry](const CContainerJoint& settings) { return settings.id == entry->joint; });
        if (joint == m_skeleton->joints.end()) {
            continue;
        }
        btQuaternion q = ToBullet(rotations[j]);
        // Removes the first limb's rotation from the chest's, leaving the chest's turn relative to
        // that limb: two equal rotations give no turn at all. Applies to skeletons 0 to 2.
        if (m_skeletonIndex < kChestAgainstHipsSkeletons && id == kChestBodyId) {
            q = ToBullet(rotations[0]).inverse() * q;
        }
        SetJointFromRotation(id, FromBullet(q), {joint->limits[0], joint->limits[1], joint->limits[2]});
    }
}
