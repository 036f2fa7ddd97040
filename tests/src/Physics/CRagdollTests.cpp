// A character's ragdoll body set on the sample biped: built from the ragdoll settings of the object library,
// pushed by mass and around a body, queried by a capsule, its filters, simulation switch and joints set, and
// torn down in and out of a world.
#include "Physics/CRagdoll.h"

#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Physics/BulletVectors.h"
#include "Physics/CBodyPart.h"
#include "Physics/CJoint.h"
#include "Physics/CPhysicsWorld.h"
#include "tools/bdae/SampleHumanoid.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/objects/SampleRagdollSettings.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

using vantor::core::quaternion;
using vantor::core::vector3df;

// An absolute tolerance, used by ExpectNear on each axis. The checks compare floats that took a
// different route through Bullet than the expected value did, so exact equality would be too
// strict for them.
constexpr float kTolerance = 1e-4f;

// Reads the velocity straight from the Bullet body. An impulse changes it at once by impulse times
// inverse mass, so the tests can check a push without stepping the world.
vector3df Velocity(const CBodyPart& body) {
    return FromBullet(body.GetBulletBody()->getLinearVelocity());
}

// The EXPECT macros don't stop the test, so one call reports each axis that is off, with the given
// text to tell which body of a loop it was.
void ExpectNear(const vector3df& actual, const vector3df& expected, const char* what) {
    EXPECT_NEAR(actual.X, expected.X, kTolerance) << what;
    EXPECT_NEAR(actual.Y, expected.Y, kTolerance) << what;
    EXPECT_NEAR(actual.Z, expected.Z, kTolerance) << what;
}

class RagdollTest : public ::testing::Test {
protected:
    // The order matters: the world and its gravity come before a test builds a ragdoll, since
    // Build hands the world over and the limbs are expected to carry this gravity before they join
    // it. MeasureBiped reads m_settings, so it follows the line that fills them.
    void SetUp() override {
        RegisterComponentRecords();
        m_physics.CreateWorld();
        m_physics.SetGravity({0.0f, 0.0f, -9.8f});
        m_settings = SampleBipedRagdollSettings();
        // A second skeleton without a head.
        CContainerSkeleton headless = m_settings.skeletons[0];
        // Index 2 is body id 3, since ids count from 1. The region test needs this skeleton to
        // answer 0 for body 3 while body 2 still has its region.
        headless.bodyParts.erase(headless.bodyParts.begin() + 2);
        m_settings.skeletons.push_back(headless);
        LoadSettings(true);
        MeasureBiped();
        // Build makes nothing for an owner without a scene node, so an empty one is enough here.
        m_owner.SetSceneNode(vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(0)));
    }

    // The bone tables are static and MeasureBiped appends to them; without the clearing, the next
    // test would add a second set of 13 entries. The library goes before the component
    // registrations are cleared.
    void TearDown() override {
        CRagdoll::ClearBoneTables();
        m_library.reset();
        ClearComponentRegistrations();
    }

    // Writes m_settings into a fresh object library and loads it, so the ragdolls read the loaded
    // records and not m_settings itself. An ASSERT that fails here leaves only this function; the
    // caller goes on to its next line.
    void LoadSettings(bool withRagdolls) {
        CObjectLibraryWriter writer;
        if (withRagdolls) {
            writer.AddTemplate(CGameObjectManager::kRagdollsTemplateId).Add(m_settings, true);
        } else {
            // A library that loads but has no ragdolls template, so GetRagdollsSettings gives
            // null.
            writer.AddTemplate(1);
        }
        // The old manager is destroyed before the new one is built. The assignment alone would
        // build the new one first and have both alive for a while, though the settings are reached
        // through a static call.
        m_library.reset();
        m_library = writer.BuildManager(1);
        ASSERT_TRUE(m_library->IsLoaded());
        ASSERT_EQ(CGameObjectManager::GetRagdollsSettings() != nullptr, withRagdolls);
    }

    // Where a node of the biped stands.
    static vector3df NodePosition(const std::string& name) {
        // A missing node is reported as a failure that doesn't stop the test, so the caller still
        // gets a position back.
        std::array<float, 3> position{};
        if (!tools::SampleBipedNodePosition(name, position)) {
            ADD_FAILURE() << "no node " << name;
        }
        return {position[0], position[1], position[2]};
    }

    // The bone tables of skeleton 0 as the ragdoll behaviour measures them: each body's length between its
    // two nodes less its caps, and its bone's place against its parent's bone.
    void MeasureBiped() {
        // Entries are pushed in the order of bodyParts, so index i in both tables is body id i +
        // 1. Only skeleton 0 is measured.
        const CContainerSkeleton& skeleton = m_settings.skeletons[0];
        for (const CContainerBodyPart& body : skeleton.bodyParts) {
            const vector3df start = NodePosition(body.bone.c_str());
            // The distance between the nodes includes both round caps, the table only the straight
            // part: nodes 0.4 apart with radius 0.08 give 0.24. Nodes 0.1 apart would give -0.06,
            // which the next line raises to 0.01 so that no capsule gets a negative length.
            const float length = (NodePosition(body.endBone.c_str()) - start).getLength() - 2.0f * body.radius;
            CRagdoll::BoneLengths(0)->push_back(std::max(length, 0.01f));
            // The parent is a body id counted from 1, hence the minus one for the index. 0 marks a
            // body without a parent, whose offset is then its bone's own position.
            const vector3df parent =
                body.parent != 0 ? NodePosition(skeleton.bodyParts[static_cast<size_t>(body.parent - 1)].bone.c_str())
                                 : vector3df();
            CRagdoll::BoneOffsets(0)->push_back(start - parent);
        }
    }

    // Returns the ragdoll even if its Build failed, so that a test can look at the empty set. The
    // result goes to m_built, which the next call overwrites.
    std::unique_ptr<CRagdoll> Build(int32_t skeleton = 0) {
        auto ragdoll = std::make_unique<CRagdoll>(skeleton, m_physics.GetDynamicsWorld(), &m_owner);
        m_built = ragdoll->Build();
        return ragdoll;
    }

    // Every limb standing from its bone towards its end node, its y axis along the limb.
    void Pose(CRagdoll& ragdoll) {
        for (int32_t i = 0; i < ragdoll.GetBodyCount(); ++i) {
            const CContainerBodyPart* settings = ragdoll.GetBodySettings(i);
            const vector3df start = NodePosition(settings->bone.c_str());
            const vector3df end = NodePosition(settings->endBone.c_str());
            // A Bullet capsule lies along its y axis, so this is the shortest turn from y to the
            // limb's direction. shortestArcQuat needs unit vectors, hence the normalized(); for a
            // limb pointing straight down, the opposite of y, Bullet picks a perpendicular axis to
            // turn about.
            const btQuaternion turn = shortestArcQuat(btVector3(0, 1, 0), ToBullet(end - start).normalized());
            // The body's origin is the capsule's middle, so it goes halfway between the two nodes.
            ragdoll.GetBody(i)->GetBulletBody()->setWorldTransform(btTransform(turn, ToBullet((start + end) * 0.5f)));
        }
    }

    // Declared first and so destroyed last, after the owner and the library.
    CPhysicsWorld m_physics;
    CComponentRagdollsSettings m_settings;
    std::unique_ptr<CGameObjectManager> m_library;
    CGameObject m_owner{1};
    bool m_built = false;
};

TEST_F(RagdollTest, BuildsALimbPerBodyAndAJointPerJointFromTheSettings) {
    const std::unique_ptr<CRagdoll> ragdoll = Build();
    ASSERT_TRUE(m_built);
    const CContainerSkeleton& skeleton = m_settings.skeletons[0];
    ASSERT_EQ(ragdoll->GetBodyCount(), 13);
    // One joint fewer than bodies: a joint ties a body to its parent, and the root has none.
    ASSERT_EQ(ragdoll->GetJointCount(), 12);
    float totalMass = 0.0f;
    for (int32_t i = 0; i < 13; ++i) {
        const CBodyPart* body = ragdoll->GetBody(i);
        const CContainerBodyPart& settings = skeleton.bodyParts[static_cast<size_t>(i)];
        totalMass += settings.mass;
        EXPECT_EQ(body->GetBodyId(), i + 1);
        EXPECT_EQ(ragdoll->IndexOfBody(i + 1), i);
        EXPECT_EQ(ragdoll->IndexOfBulletBody(body->GetBulletBody()), i);
        // Compares addresses: the ragdoll hands out the library's own records, which are valid
        // only as long as m_library holds that manager.
        EXPECT_EQ(ragdoll->GetBodySettings(i), &CGameObjectManager::GetRagdollsSettings()->skeletons[0].bodyParts[i]);
        const auto* shape = static_cast<const btCapsuleShape*>(body->GetBulletBody()->getCollisionShape());
        EXPECT_FLOAT_EQ(shape->getRadius(), settings.radius);
        // Bullet's half height leaves out the caps, so twice that value is the length in the bone
        // table.
        EXPECT_FLOAT_EQ(2.0f * shape->getHalfHeight(), (*CRagdoll::BoneLengths(0))[static_cast<size_t>(i)]);
        EXPECT_FLOAT_EQ(body->GetMass(), settings.mass);
        EXPECT_EQ(FromBullet(body->GetBulletBody()->getGravity()), vector3df(0.0f, 0.0f, -9.8f));
        EXPECT_FLOAT_EQ(body->GetDamageFactor(), i == 2 ? 4.0f : 1.0f);
        EXPECT_FALSE(body->IsInWorld());
    }
    EXPECT_FLOAT_EQ(ragdoll->GetTotalMass(), totalMass);
    // A joint carries the id of its child body. The root, id 1, has no joint, so joint index 3
    // belongs to body id 5, at body index 4.
    EXPECT_EQ(ragdoll->GetJoint(3)->GetJointId(), 5);
    EXPECT_EQ(ragdoll->GetJoint(3)->GetType(), CJoint::kHingeType);
    EXPECT_EQ(ragdoll->GetJoint(0)->GetType(), CJoint::kConeTwistType);
    // Lookups outside the range give null or -1. Indices run from 0 to 12 and ids from 1 to 13, so
    // id 0 is already outside.
    EXPECT_EQ(ragdoll->GetBody(-1), nullptr);
    EXPECT_EQ(ragdoll->GetBody(13), nullptr);
    EXPECT_EQ(ragdoll->IndexOfBody(0), -1);
    EXPECT_EQ(ragdoll->FindBodyByBone(14), nullptr);
    EXPECT_EQ(ragdoll->GetBodySettings(13), nullptr);
}

TEST_F(RagdollTest, NothingIsBuiltWithoutANodeASkeletonOrTheSettings) {
    struct {
        const char* what;
        // The settings hold two skeletons, 0 and 1, so 2 is the first index beyond them.
        int32_t skeleton;
    } skeletons[] = {{"past the settings", 2}, {"past the table slots", 5}, {"negative", -1}};
    for (const auto& entry : skeletons) {
        const std::unique_ptr<CRagdoll> ragdoll = Build(entry.skeleton);
        EXPECT_FALSE(m_built) << entry.what;
        EXPECT_EQ(ragdoll->GetBodyCount(), 0) << entry.what;
        EXPECT_EQ(ragdoll->GetJointCount(), 0) << entry.what;
    }

    m_owner.SetSceneNode(nullptr);
    EXPECT_EQ(Build()->GetBodyCount(), 0);
    EXPECT_FALSE(m_built);

    // The node is put back so that the missing settings are the only reason left for Build to
    // fail.
    m_owner.SetSceneNode(vantor::Ptr<vantor::scene::ISceneNode>(new vantor::scene::CEmptySceneNode(0)));
    LoadSettings(false);
    EXPECT_EQ(Build()->GetBodyCount(), 0);
    EXPECT_FALSE(m_built);
    // Without settings the static lookups fall back to region 0 and death mode 1. Body 1 and kind
    // 3 are chosen because the loaded settings give them other values, 1 and 2.
    EXPECT_EQ(CRagdoll::GetRegionBody(1, 0), 0);
    EXPECT_EQ(CRagdoll::GetDeathMode(3), 1);
}

TEST_F(RagdollTest, RegionsAndDeathModesFollowTheSettings) {
    const struct {
        int32_t bodyId;
        int32_t skeleton;
        // Region 0 is the answer for whatever can't be found: body ids 0, 14 and -1, body 3 of the
        // headless skeleton, and skeletons 2 and 7, which don't exist.
        int32_t region;
    } regions[] = {{1, 0, 1}, {4, 0, 1},  {9, 0, 1},  {2, 0, 2}, {10, 0, 2}, {13, 0, 2}, {3, 0, 3},
                   {0, 0, 0}, {14, 0, 0}, {-1, 0, 0}, {3, 1, 0}, {2, 1, 2},  {1, 2, 0},  {1, 7, 0}};
    for (const auto& entry : regions) {
        EXPECT_EQ(CRagdoll::GetRegionBody(entry.bodyId, entry.skeleton), entry.region)
            << "body " << entry.bodyId << " skeleton " << entry.skeleton;
    }
    const struct {
        int32_t kind;
        int32_t mode;
    } deaths[] = {{3, 2}, {5, 1}, {99, 1}};
    for (const auto& entry : deaths) {
        EXPECT_EQ(CRagdoll::GetDeathMode(entry.kind), entry.mode) << "kind " << entry.kind;
    }
}

// Each body gets the share mass / total mass of the impulse, and its own mass cancels out in the
// velocity. With a total of 50, a body of mass 5 gets a tenth of (3, -6, 12) and moves at (0.06,
// -0.12, 0.24), as does a body of any other mass; the hit body moves 3.6 times as fast.
TEST_F(RagdollTest, AnImpulseSharedByMassWeighsTheHitBodyMore) {
    const vector3df direction(3.0f, -6.0f, 12.0f);
    const struct {
        int32_t hitId;
        int32_t boostedIndex;
        // Hit id 0 pushes nothing at all, while the unknown id 99 pushes the whole set without a
        // boosted body. Id 3 is the body at index 2.
        bool moves;
    } cases[] = {{0, -1, false}, {99, -1, true}, {3, 2, true}};
    for (const auto& entry : cases) {
        // A new ragdoll for each case, so that no velocity is left from the case before.
        const std::unique_ptr<CRagdoll> ragdoll = Build();
        // Simulation gives the limbs their own masses; switched off, they are kinematic and have
        // kHeavyMass.
        ragdoll->SetSimulating(true, false);
        ragdoll->ApplyImpulseByMass(direction, entry.hitId, {});
        for (int32_t i = 0; i < ragdoll->GetBodyCount(); ++i) {
            // The body's share of the mass over its own mass: every body moves alike but the hit one.
            const float weight = !entry.moves ? 0.0f : (i == entry.boostedIndex ? 3.6f : 1.0f);
            ExpectNear(Velocity(*ragdoll->GetBody(i)), direction * (weight / ragdoll->GetTotalMass()),
                       ("hit " + std::to_string(entry.hitId) + " body " + std::to_string(i)).c_str());
        }
    }
}

TEST_F(RagdollTest, AnImpulseAroundABodyFadesToNothingAtTheRadius) {
    const std::unique_ptr<CRagdoll> ragdoll = Build();
    Pose(*ragdoll);
    const vector3df impulse(2.0f, 4.0f, 6.0f);
    // Centre: the spine (index 1); the radius reaches the head, the hips and the arms but not the legs.
    const btVector3 centre = ragdoll->GetBody(1)->GetBulletBody()->getWorldTransform().getOrigin();
    const float radius = 0.6f;
    // The centre is given as a body index here, whereas ApplyImpulseByMass takes a body id. No
    // SetSimulating comes before: the two flags make this call switch the simulation on and keep
    // the limbs from falling asleep, as the next two checks show.
    ragdoll->ApplyImpulseAround(impulse, radius, 1, true, true);
    EXPECT_TRUE(ragdoll->IsSimulating());
    EXPECT_EQ(ragdoll->GetBody(0)->GetBulletBody()->getActivationState(), DISABLE_DEACTIVATION);
    // X and Y count half and Z in full, so (2, 4, 6) becomes (1, 2, 6). This is the velocity
    // expected of a fully pushed body whatever its mass.
    const vector3df halved(impulse.X * 0.5f, impulse.Y * 0.5f, impulse.Z);
    int32_t pushed = 0;
    int32_t left = 0;
    for (int32_t i = 0; i < ragdoll->GetBodyCount(); ++i) {
        const float distanceSq =
            ragdoll->GetBody(i)->GetBulletBody()->getWorldTransform().getOrigin().distance2(centre);
        // The weight falls with the squared distance: at 0.3 from the centre with radius 0.6 it is
        // 1 - 0.09 / 0.36 = 0.75, and from 0.6 on it is 0. The centre body has a fixed weight of
        // 1, which with a radius of 0 also avoids dividing 0 by 0.
        const float weight = i == 1 ? 1.0f : std::max(0.0f, 1.0f - distanceSq / (radius * radius));
        (weight > 0.0f ? pushed : left) += 1;
        ExpectNear(Velocity(*ragdoll->GetBody(i)), halved * weight, ("body " + std::to_string(i)).c_str());
    }
    // Keeps the loop from passing with an empty case: some bodies must be inside the radius and
    // some outside.
    EXPECT_GE(pushed, 3);
    EXPECT_GE(left, 6);

    // A radius of 0 still pushes the centre body in full.
    const std::unique_ptr<CRagdoll> other = Build();
    other->SetSimulating(true, false);
    // With both flags false the call is not asked to start the simulation, so SetSimulating comes
    // first.
    other->ApplyImpulseAround(impulse, 0.0f, 2, false, false);
    ExpectNear(Velocity(*other->GetBody(2)), halved, "centre");
    ExpectNear(Velocity(*other->GetBody(1)), {}, "beside it");
}

TEST_F(RagdollTest, ASegmentTestTakesTheFirstTouchedBodyOrTheOneClosestInAngle) {
    const std::unique_ptr<CRagdoll> ragdoll = Build();
    Pose(*ragdoll);
    // From above and in front, slanting down through the spine's centre: it grazes the hips, first in order,
    // but the spine lies straight along its direction.
    const vector3df spine = FromBullet(ragdoll->GetBody(1)->GetBulletBody()->getWorldTransform().getOrigin());
    // Start, end and capsule radius. Halfway, at y = 0, the segment is at height (1.9 + 0.7) / 2 =
    // 1.3.
    const SRagdollQuery query{{0.0f, -1.0f, 1.9f}, {0.0f, 1.0f, 0.7f}, 0.1f};
    SRagdollHit first;
    // With false the first touched body in body order wins, here id 1, even though id 2 lies
    // closer to the line. With true the angle to the query's direction decides.
    ASSERT_TRUE(ragdoll->SegmentTest(query, first, false));
    EXPECT_EQ(first.bodyId, 1);
    SRagdollHit angled;
    ASSERT_TRUE(ragdoll->SegmentTest(query, angled, true));
    EXPECT_EQ(angled.bodyId, 2);
    EXPECT_EQ(angled.object, &m_owner);
    EXPECT_EQ(angled.bodyCentre, spine);
    EXPECT_EQ(angled.bodyCentreAgain, spine);
    // The squared distance is measured from the start of the segment to the hit point, not to the
    // body's centre.
    EXPECT_NEAR(angled.distanceSq, (angled.point - query.start).getLengthSQ(), kTolerance);
    const btTransform& transform = ragdoll->GetBody(1)->GetBulletBody()->getWorldTransform();
    // The local point is in the body's own frame: the body's transform must bring it back to the
    // world point.
    ExpectNear(FromBullet(transform(ToBullet(angled.localPoint))), angled.point, "local point");
    EXPECT_FLOAT_EQ(angled.damageFactor, 1.0f);

    // Straight at the head: its damage factor.
    SRagdollHit head;
    // With radius 0 the capsule is a bare line, and it still hits.
    ASSERT_TRUE(ragdoll->SegmentTest({{0.0f, -2.0f, 1.68f}, {0.0f, 2.0f, 1.68f}, 0.0f}, head, true));
    EXPECT_EQ(head.bodyId, 3);
    EXPECT_FLOAT_EQ(head.damageFactor, 4.0f);

    SRagdollHit none;
    // The segment passes 2 units to the side of the biped, so neither mode finds a body. The
    // second query also has equal start and end, and so no direction to measure an angle from.
    EXPECT_FALSE(ragdoll->SegmentTest({{2.0f, -2.0f, 1.2f}, {2.0f, 2.0f, 1.2f}, 0.05f}, none, true));
    EXPECT_FALSE(ragdoll->SegmentTest({{2.0f, -2.0f, 1.2f}, {2.0f, -2.0f, 1.2f}, 0.05f}, none, false));
}

TEST_F(RagdollTest, FiltersAreSavedRestoredAndReachTheLimbsOnlyInTheWorld) {
    const std::unique_ptr<CRagdoll> ragdoll = Build();
    const auto proxyFilter = [&](int32_t index) {
        // A body has a broadphase proxy only while it is in a world, so this lambda may be called
        // only after AddToWorld.
        const btBroadphaseProxy* proxy = ragdoll->GetBody(index)->GetBulletBody()->getBroadphaseHandle();
        return std::pair<int, int>(proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask);
    };
    // Out of the world: the limbs join with their creation-time filter (0, 0).
    ragdoll->SetCollisionFilters(64, 0xF7FF, false);
    ragdoll->AddToWorld(CRagdoll::WORLD_BODIES);
    EXPECT_TRUE(ragdoll->AreBodiesInWorld());
    EXPECT_FALSE(ragdoll->AreJointsInWorld());
    EXPECT_EQ(proxyFilter(4), std::make_pair(0, 0));

    ragdoll->SetCollisionFilters(64, 0x0400, true); // only the mask changes: only it is saved
    EXPECT_EQ(proxyFilter(4), std::make_pair(64, 0x0400));
    // The call before kept group 64, so only the mask had been saved. The restore therefore brings
    // back mask 0xF7FF but sets the group to 0, not 64.
    ragdoll->RestoreCollisionFilters();
    EXPECT_EQ(ragdoll->GetGroup(), 0);
    EXPECT_EQ(ragdoll->GetMask(), 0xF7FF);
    EXPECT_EQ(proxyFilter(12), std::make_pair(0, 0xF7FF));

    // The bodies are already in the world, so this call brings in the joints that were left out
    // before.
    ragdoll->AddToWorld(CRagdoll::WORLD_ALL);
    EXPECT_TRUE(ragdoll->AreJointsInWorld());
    ragdoll->RemoveFromWorld(CRagdoll::WORLD_JOINTS);
    EXPECT_FALSE(ragdoll->AreJointsInWorld());
    EXPECT_TRUE(ragdoll->AreBodiesInWorld());
    ragdoll->RemoveFromWorld(CRagdoll::WORLD_ALL);
    EXPECT_FALSE(ragdoll->AreBodiesInWorld());
}

TEST_F(RagdollTest, SimulatingSwitchesMassMotionAndSleep) {
    const std::unique_ptr<CRagdoll> ragdoll = Build();
    const btRigidBody* head = ragdoll->GetBody(2)->GetBulletBody();
    // The cases run in this order on one ragdoll, so each starts from the state the last one left.
    // With the simulation off, neverSleep has no effect: the first and last case expect the same.
    // The third must leave DISABLE_DEACTIVATION, which Bullet's setActivationState refuses to do
    // and only forceActivationState can.
    const struct {
        bool on;
        bool neverSleep;
        int state;
        bool kinematic;
        float mass;
    } cases[] = {{false, false, ISLAND_SLEEPING, true, CBodyPart::kHeavyMass},
                 {true, true, DISABLE_DEACTIVATION, false, 5.0f},
                 {true, false, ACTIVE_TAG, false, 5.0f},
                 {false, true, ISLAND_SLEEPING, true, CBodyPart::kHeavyMass}};
    for (const auto& entry : cases) {
        ragdoll->SetSimulating(entry.on, entry.neverSleep);
        EXPECT_EQ(ragdoll->IsSimulating(), entry.on);
        EXPECT_EQ(head->getActivationState(), entry.state) << entry.on << entry.neverSleep;
        EXPECT_EQ(head->isKinematicObject(), entry.kinematic) << entry.on << entry.neverSleep;
        // Bullet stores the inverse mass, hence the division; 5 is the head's mass in the
        // settings.
        EXPECT_FLOAT_EQ(1.0f / head->getInvMass(), entry.mass) << entry.on << entry.neverSleep;
    }
}

TEST_F(RagdollTest, MotionCallsReachEveryLimb) {
    const std::unique_ptr<CRagdoll> ragdoll = Build();
    Pose(*ragdoll);
    ragdoll->SetSimulating(true, false);
    const vector3df before = FromBullet(ragdoll->GetBody(5)->GetBulletBody()->getWorldTransform().getOrigin());
    ragdoll->Translate({1.0f, 2.0f, 3.0f});
    EXPECT_EQ(ragdoll->GetBody(5)->GetPosition(), before + vector3df(1.0f, 2.0f, 3.0f));
    ragdoll->SetLinearVelocity({0.0f, 0.0f, 4.0f});
    ExpectNear(Velocity(*ragdoll->GetBody(12)), {0.0f, 0.0f, 4.0f}, "velocity");
    ragdoll->ApplyImpulse(3, {0.0f, 5.0f, 0.0f}, {});
    // An impulse of 5 on the head's mass of 5 adds a speed of 1 along y, and the 4 along z from
    // SetLinearVelocity stays.
    ExpectNear(Velocity(*ragdoll->GetBody(2)), {0.0f, 1.0f, 4.0f}, "head pushed");
    // No body has id 42, so the call must simply do nothing.
    ragdoll->ApplyImpulse(42, {0.0f, 5.0f, 0.0f}, {});
    ragdoll->StopBodies();
    ExpectNear(Velocity(*ragdoll->GetBody(2)), {}, "stopped");
    ragdoll->SetDamping(2.0f, 0.25f);
    // Bullet clamps damping to the range 0 to 1, so the 2.0 set above reads back as 1.
    EXPECT_FLOAT_EQ(ragdoll->GetBody(7)->GetBulletBody()->getLinearDamping(), 1.0f);
    EXPECT_FLOAT_EQ(ragdoll->GetBody(7)->GetBulletBody()->getAngularDamping(), 0.25f);
    ragdoll->SetSleepingThresholds(0.3f, 0.4f);
    EXPECT_FLOAT_EQ(ragdoll->GetBody(7)->GetBulletBody()->getLinearSleepingThreshold(), 0.3f);

    // Moves the Bullet body behind the ragdoll's back, as a simulation step would; after Update,
    // GetPosition must report the new place.
    ragdoll->GetBody(4)->GetBulletBody()->getWorldTransform().setOrigin(btVector3(9.0f, 9.0f, 9.0f));
    ragdoll->Update();
    EXPECT_EQ(ragdoll->GetBody(4)->GetPosition(), vector3df(9.0f, 9.0f, 9.0f));
}

// Compares the rebuilt matrices and not the angles, because different angles can describe the same
// turn. With y at a quarter turn only x - z counts, so (0.5, pi/2, 0.2) and (0.3, pi/2, 0) give
// the same matrix and either is a right answer.
TEST_F(RagdollTest, EulerAnglesComeBackFromTheirMatrix) {
    const vector3df angles[] = {
        {0.3f, -0.4f, 1.2f}, {-2.0f, 1.0f, 0.1f}, {0.0f, 0.0f, 0.0f}, {0.5f, std::numbers::pi_v<float> / 2.0f, 0.2f}};
    for (const vector3df& euler : angles) {
        btMatrix3x3 basis;
        basis.setEulerZYX(euler.X, euler.Y, euler.Z);
        float m[3][3];
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                m[row][column] = basis[row][column];
            }
        }
        const vector3df back = CRagdoll::EulerZYXOf(m);
        btMatrix3x3 again;
        again.setEulerZYX(back.X, back.Y, back.Z);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                EXPECT_NEAR(again[row][column], basis[row][column], 1e-4) << euler.X << " " << euler.Y;
            }
        }
    }
}

TEST_F(RagdollTest, JointsTakeTheirFramesFromThePoseAndTheirLimits) {
    const std::unique_ptr<CRagdoll> ragdoll = Build();
    Pose(*ragdoll);
    // Another count of rotations: the default limits by body id.
    ragdoll->SetupJoints({});
    const auto* thigh = static_cast<const btConeTwistConstraint*>(ragdoll->GetJoint(2)->GetConstraint());
    ASSERT_EQ(ragdoll->GetJoint(2)->GetJointId(), 4);
    EXPECT_FLOAT_EQ(thigh->getSwingSpan1(), 0.4f);
    EXPECT_FLOAT_EQ(thigh->getSwingSpan2(), 0.6f);
    // Frame A: the child's pivot above its centre, turned so that the present pose is the zero pose.
    const CContainerBodyPart& settings = m_settings.skeletons[0].bodyParts[3];
    // Half the straight part plus one cap is the limb's end: a length of 0.24 with radius 0.08
    // gives 0.2, half the distance of 0.4 between its nodes.
    EXPECT_NEAR(thigh->getAFrame().getOrigin().y(), (*CRagdoll::BoneLengths(0))[3] / 2.0f + settings.radius, 1e-5);
    const vector3df offset = (*CRagdoll::BoneOffsets(0))[3];
    // Frame B takes half the bone offset with x and y swapped and negated: (0.1, 0.02, -0.06)
    // becomes (-0.01, -0.05, -0.03).
    ExpectNear(FromBullet(thigh->getBFrame().getOrigin()), {-offset.Y / 2.0f, -offset.X / 2.0f, offset.Z / 2.0f},
               "frame B");
    // The transpose of a rotation is its inverse, so this is the parent's rotation seen from the
    // child. The child's rotation times it gives the parent's rotation.
    const btMatrix3x3 expected = ragdoll->GetBody(3)->GetBulletBody()->getWorldTransform().getBasis().transpose() *
                                 ragdoll->GetBody(0)->GetBulletBody()->getWorldTransform().getBasis();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_NEAR(thigh->getAFrame().getBasis()[row][column], expected[row][column], 1e-4);
        }
    }

    // A rotation per body: joints from the rotations with the settings' limits; a turn about x of the knee
    // is seen about y in the joint's axes.
    std::vector<quaternion> rotations(13);
    const float half = 0.25f;
    // Index 4 is body id 5, the child of joint 3. A quaternion holds the half angle, so this is a
    // turn of 0.5 radians about x.
    rotations[4] = quaternion(std::sin(half), 0.0f, 0.0f, std::cos(half));
    ragdoll->SetupJoints(rotations);
    const auto* knee = static_cast<const btHingeConstraint*>(ragdoll->GetJoint(3)->GetConstraint());
    EXPECT_NEAR(knee->getLowerLimit(), -2.2f, 1e-5);
    const btQuaternion frameA = [&] {
        btQuaternion q;
        knee->getAFrame().getBasis().getRotation(q);
        return q;
    }();
    const btQuaternion turned(0.0f, std::sin(half), 0.0f, std::cos(half));
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1; its
    // absolute value is 1 only if both describe the same turn.
    EXPECT_NEAR(std::fabs(frameA.dot(turned)), 1.0f, 1e-5);
    EXPECT_EQ(knee->getBFrame().getBasis(), btMatrix3x3::getIdentity());
}

TEST_F(RagdollTest, ARagdollGoesWithItsWorldOrBeforeIt) {
    btDiscreteDynamicsWorld* world = m_physics.GetDynamicsWorld();
    // Counted before the ragdoll is built, so that the count after its destruction shows whether a
    // limb stayed behind.
    const int objects = world->getNumCollisionObjects();
    {
        const std::unique_ptr<CRagdoll> ragdoll = Build();
        ragdoll->AddToWorld(CRagdoll::WORLD_ALL);
        ragdoll->SetSimulating(true, false);
        m_physics.StepSimulation(16);
    } // destroyed in the world
    EXPECT_EQ(world->getNumCollisionObjects(), objects);
    EXPECT_EQ(world->getNumConstraints(), 0);

    const std::unique_ptr<CRagdoll> ragdoll = Build();
    ragdoll->AddToWorld(CRagdoll::WORLD_ALL);
    // The world goes first this time, with limbs and joints still in it, so the ragdoll must
    // notice that it is in no world any more. The calls below, and its destructor at the end of
    // the test, then have to manage without one.
    m_physics.DestroyWorld();
    EXPECT_FALSE(ragdoll->AreBodiesInWorld());
    EXPECT_FALSE(ragdoll->AreJointsInWorld());
    ragdoll->RemoveFromWorld(CRagdoll::WORLD_ALL);
    ragdoll->SetCollisionFilters(1, 2, true);
}

} // namespace
