// A character's ragdoll on the sample biped's rig: its limbs follow the bones, deaths start it by the settings'
// modes, it lies for its time and ends the death once, knock-downs stand it up again, and shots find its bodies.
#include "Physics/CPhysicsRagdollComponent.h"

#include "Events/GameEvents.h"
#include "bkf/DebugOutput.h"
#include "Multiplayer/MpPlayer.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/CLinkObjectComponent.h"
#include "Objects/Records/CComponentLinkObject.h"
#include "Objects/Records/CComponentPhysicsObject.h"
#include "Objects/Records/CComponentPhysicsRagdoll.h"
#include "Objects/Records/CComponentRagdollsSettings.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Physics/BulletVectors.h"
#include "Physics/CBodyPart.h"
#include "Physics/CPhysicsObjectComponent.h"
#include "Physics/CRigidBody.h"
#include "Physics/SPhysicsUserData.h"
#include "Player/CServerShotRewind.h"
#include "Player/CTargetableComponent.h"
#include "Player/THitRecord.h"
#include "tests/src/Physics/MarkerNode.h"
#include "tests/src/Multiplayer/HostedSession.h"
#include "tests/src/Player/HealthTestWorld.h"
#include "tests/support/AllocationCounter.h"
#include "tools/bdae/SampleHumanoid.h"
#include "tools/objects/CObjectLibraryWriter.h"
#include "tools/objects/SampleRagdollSettings.h"

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tests {
namespace {

using vantor::core::quaternion;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;

constexpr int kFrameMs = 16;

class CPhysicsRagdollComponentTest : public HealthWorldTest {
protected:
    void SetUp() override {
        HealthWorldTest::SetUp();
        // Bone tables another suite measured on another figure would size these limbs.
        CRagdoll::ClearBoneTables();
        m_settings = SampleBipedRagdollSettings();
        CObjectLibraryWriter writer;
        writer.AddTemplate(CGameObjectManager::kRagdollsTemplateId).Add(m_settings, true);
        m_library = writer.BuildManager(1);
        ASSERT_NE(CGameObjectManager::GetRagdollsSettings(), nullptr);
        SetRandomSeed(7u);
    }
    void TearDown() override {
        HealthWorldTest::TearDown();
        m_library.reset();
        CRagdoll::ClearBoneTables();
    }

    static CComponentPhysicsRagdoll RagdollData() {
        CComponentPhysicsRagdoll data;
        data.enabled = true;
        data.skeletonIndex = 0;
        data.lieTimeMin = 1.0f;
        data.lieTimeMax = 3.0f;
        data.lieTime = 2.0f;
        data.hitImpulsePerMass = 0.2f;
        data.hitImpulseFactor = 1.0f;
        data.hitImpulseMax = 40.0f;
        data.explosionImpulseScale = 5.0f;
        data.explosionRadius = 1.0f;
        data.endsDeath = true;
        return data;
    }

    // Repelled from 1 to 10 away within a 30 degree cone.
    static CComponentPhysicsRagdoll RepellableData() {
        CComponentPhysicsRagdoll data = RagdollData();
        data.repellable = true;
        data.repelMinDistance = 1.0f;
        data.repelMaxDistance = 10.0f;
        data.repelCone = 30.0f;
        data.repelAngleFactorMin = 0.5f;
        data.repelAngleFactorMax = 1.0f;
        data.repelDistanceFactorMin = 0.2f;
        data.repelDistanceFactorMax = 1.0f;
        data.repelImpulseScale = 0.5f;
        return data;
    }

    // The biped's skeleton as a character package rigs it (tools::SampleBipedRig): every bone's x axis runs along
    // its body towards the body's end node, which hangs under it.
    static void Rig(ISceneNode& model) {
        const std::vector<tools::SRigNode>& rig = tools::SampleBipedRig();
        std::vector<vantor::Ptr<ISceneNode>> nodes;
        std::vector<btTransform> world;
        for (const tools::SRigNode& bind : rig) {
            vantor::Ptr<ISceneNode> node(new vantor::scene::CEmptySceneNode(0));
            node->setName(bind.name.c_str());
            const auto& [x, y, z, w] = bind.rotation;
            world.emplace_back(btQuaternion(x, y, z, w), btVector3(bind.position[0], bind.position[1], bind.position[2]));
            const auto parent = static_cast<size_t>(bind.parent);
            node->setTransformFromMatrix(FromBullet(bind.parent < 0 ? world.back() : world[parent].inverse() * world.back()));
            (bind.parent < 0 ? model : *nodes[parent]).addChild(node);
            nodes.push_back(node);
        }
    }

    // A standing character at the origin with health, hit shapes and a ragdoll, its scene loaded; a riding one
    // also has a link-object component.
    CPhysicsRagdollComponent& Character(const CComponentPhysicsRagdoll& data = RagdollData(), bool riding = false) {
        CGameObject& object = MakeObject(80);
        Rig(*object.GetSceneNode());
        animation = &AddAnimation(object, {{"idle", 1000}});
        auto* ragdoll = AddComponent<CPhysicsRagdollComponent>(object, CPhysicsRagdollComponent::kTypeId, &Keep(data));
        CComponentTargetable& targetable = Keep(CComponentTargetable{});
        targetable.activeAtStart = true;
        AddComponent<CTargetableComponent>(object, COMPONENT_TARGETABLE, &targetable);
        if (riding) {
            AddComponent<CLinkObjectComponent>(object, CLinkObjectComponent::kTypeId, &Keep(CComponentLinkObject{}));
        }
        health = &MakeHealthy(HealthData(100.0f), &object);
        listener = &Listen(*health, 51, false, true);
        ragdoll->AddListener(listener);
        object.LoadSceneNode();
        ragdoll->OnSceneNodeLoaded();
        return *ragdoll;
    }

    // A small crate in front of the character at chest height, flying at it at 10 units a second.
    CPhysicsObjectComponent* ThrownCrate() {
        CComponentPhysicsObject record;
        record.enabled = true;
        record.mass = 5.0f;
        record.friction = 0.5f;
        CGameObject& crate = MakeObject(143);
        crate.GetSceneNode()->addChild(
            vantor::Ptr<ISceneNode>(new CMarkerNode("crate_PhysicsShape_Box_", "X=0.4;Y=0.4;Z=0.4")));
        crate.SetPosition({0.0f, -1.5f, 1.1f});
        auto* flying = AddComponent<CPhysicsObjectComponent>(crate, CPhysicsObjectComponent::kTypeId, &Keep(record));
        crate.Init(nullptr);
        crate.SetActive(true);
        flying->GetRigidBody()->SetLinearVelocity({0.0f, 10.0f, 0.0f});
        return flying;
    }

    static vector3df Velocity(const CBodyPart& body) {
        return FromBullet(body.GetBulletBody()->getLinearVelocity());
    }

    // Game frames with the world stepped in between.
    void Run(CPhysicsRagdollComponent& ragdoll, int frames) {
        for (int i = 0; i < frames; ++i) {
            physics.StepSimulation(kFrameMs);
            ragdoll.GetOwner()->Update(kFrameMs);
        }
    }

    static TDamageInfo Shot(float amount, int32_t bodyId, const vector3df& direction = {0.0f, 1.0f, 0.0f}) {
        TDamageInfo damage = Hit(amount);
        damage.hit.bodyIndex = bodyId;
        damage.shotDirection = direction;
        return damage;
    }

    std::vector<int> Heard(int message) const {
        std::vector<int> messages;
        for (const auto& [heard, value] : listener->heard) {
            if (message < 0 || heard == message) {
                messages.push_back(heard);
            }
        }
        return messages;
    }

    CComponentRagdollsSettings m_settings;
    std::unique_ptr<CGameObjectManager> m_library;
    CHealthComponent* health = nullptr;
    CAnimationComponent* animation = nullptr;
    HealthListener* listener = nullptr;
};

TEST_F(CPhysicsRagdollComponentTest, TheLimbsFollowTheBonesTurnedAQuarterAboutZ) {
    CPhysicsRagdollComponent& ragdoll = Character();
    ASSERT_EQ(ragdoll.GetWorldState(), CPhysicsRagdollComponent::WORLD_FOLLOWING);
    CRagdoll& bodies = *ragdoll.GetRagdoll();
    ASSERT_EQ(bodies.GetBodyCount(), 13);
    EXPECT_TRUE(bodies.AreBodiesInWorld());
    EXPECT_FALSE(bodies.AreJointsInWorld());
    ASSERT_EQ(CRagdoll::BoneLengths(0)->size(), 13u);

    // Turn the character and walk it: the limbs stay on their bones.
    CGameObject& owner = *ragdoll.GetOwner();
    owner.GetSceneNode()->setPosition({1.0f, 2.0f, 0.0f});
    owner.GetSceneNode()->setRotation(quaternion::fromEulerRadians(0.0, 0.0, 0.7));
    ragdoll.Update(kFrameMs);
    const btQuaternion q90 = ToBullet(CPhysicsRagdollComponent::kQ90);
    for (int32_t i = 0; i < bodies.GetBodyCount(); ++i) {
        const CBodyPart& body = *bodies.GetBody(i);
        const CContainerBodyPart& settings = m_settings.skeletons[0].bodyParts[static_cast<size_t>(i)];
        const btTransform bone = ToBullet(ragdoll.GetBodyNode(body.GetBodyId())->getAbsoluteTransformation());
        const float along =
            body.GetBodyId() == 1 ? 0.0f : settings.radius + (*CRagdoll::BoneLengths(0))[static_cast<size_t>(i)] / 2.0f;
        const btVector3 expected = bone.getOrigin() + quatRotate(bone.getRotation(), btVector3(along, 0, 0));
        const btTransform& actual = body.GetBulletBody()->getWorldTransform();
        EXPECT_LT(actual.getOrigin().distance(expected), 0.001f) << settings.bone.c_str();
        EXPECT_GT(std::fabs(actual.getRotation().dot(bone.getRotation() * q90)), 0.9999f) << settings.bone.c_str();
        // The capsule stands along its limb.
        const btVector3 end =
            ToBullet(owner.GetSceneNode()->getSceneNodeFromName(settings.endBone.c_str())->getAbsolutePosition());
        if (body.GetBodyId() != 1) {
            const btVector3 limb = (end - bone.getOrigin()).normalized();
            EXPECT_GT(std::fabs(actual.getBasis().getColumn(1).dot(limb)), 0.999f) << settings.bone.c_str();
        }
    }
}

TEST_F(CPhysicsRagdollComponentTest, TheStartTakesHalfTheLastStepsSpeed) {
    const struct {
        const char* what;
        vector3df step;
        int stepMs;
        vector3df velocity;
    } cases[] = {
        {"still", {}, kFrameMs, {}},
        {"walking along x at 2 per second", {0.032f, 0.0f, 0.0f}, kFrameMs, {1.0f, 0.0f, 0.0f}},
        {"a frame of no time", {0.5f, 0.0f, 0.0f}, 0, {}},
    };
    for (const auto& c : cases) {
        CPhysicsRagdollComponent& ragdoll = Character();
        ISceneNode& node = *ragdoll.GetOwner()->GetSceneNode();
        ragdoll.Update(kFrameMs);
        node.setPosition(node.getPosition() + c.step);
        ragdoll.Update(c.stepMs);
        ragdoll.StartFromHistory();
        EXPECT_EQ(ragdoll.GetWorldState(), CPhysicsRagdollComponent::WORLD_SIMULATING) << c.what;
        for (int32_t i = 0; i < ragdoll.GetRagdoll()->GetBodyCount(); ++i) {
            const vector3df v = Velocity(*ragdoll.GetRagdoll()->GetBody(i));
            EXPECT_TRUE(std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z)) << c.what;
            EXPECT_NEAR(v.X, c.velocity.X, 1e-3f) << c.what;
            EXPECT_NEAR(v.Y, c.velocity.Y, 1e-3f) << c.what;
        }
    }
}

TEST_F(CPhysicsRagdollComponentTest, DeathsStartTheRagdollByTheSettingsModes) {
    // What a death of each kind leaves: the state, and whether the limbs were pushed.
    const auto die = [this](int32_t forcedMode, bool withRecord, uint32_t seed) {
        CPhysicsRagdollComponent& ragdoll = Character();
        ragdoll.SetForcedDeathMode(forcedMode);
        SetRandomSeed(seed);
        TDamageInfo damage = Shot(50.0f, 2);
        ragdoll.OnMessage(CHealthComponent::kMessageDied, withRecord ? &damage : nullptr);
        std::vector<vector3df> velocities;
        for (int32_t i = 0; i < ragdoll.GetRagdoll()->GetBodyCount(); ++i) {
            velocities.push_back(Velocity(*ragdoll.GetRagdoll()->GetBody(i)));
        }
        return std::make_pair(&ragdoll, velocities);
    };
    const auto [noRecord, untouched] = die(1, false, 1);
    EXPECT_EQ(noRecord->GetState(), CPhysicsRagdollComponent::STATE_ALIVE);
    EXPECT_EQ(noRecord->GetWorldState(), CPhysicsRagdollComponent::WORLD_FOLLOWING);
    const auto [modeZero, stillThere] = die(0, true, 1);
    EXPECT_EQ(modeZero->GetWorldState(), CPhysicsRagdollComponent::WORLD_FOLLOWING);

    const auto [shot, shotVelocities] = die(2, true, 5);
    EXPECT_EQ(shot->GetState(), CPhysicsRagdollComponent::STATE_LYING);
    EXPECT_EQ(shot->GetWorldState(), CPhysicsRagdollComponent::WORLD_SIMULATING);
    EXPECT_TRUE(shot->GetRagdoll()->AreJointsInWorld());
    EXPECT_GT(shotVelocities[1].Y, 0.0f) << "pushed along the shot";
    for (const int32_t alike : {4, 5, 6}) {
        EXPECT_EQ(die(alike, true, 5).second, shotVelocities) << "mode " << alike;
    }
    // A mode with no meaning of its own falls as mode 1: from the history, without a push.
    const auto [fromHistory, historyVelocities] = die(1, true, 5);
    EXPECT_EQ(die(77, true, 5).second, historyVelocities);
    EXPECT_EQ(fromHistory->GetState(), CPhysicsRagdollComponent::STATE_LYING);
    EXPECT_EQ(historyVelocities[1], vector3df());

    // The settings map damage kind 3 to mode 2 and kind 5 to a negative mode, which counts as 1.
    EXPECT_EQ(CRagdoll::GetDeathMode(3), 2);
    EXPECT_EQ(CRagdoll::GetDeathMode(5), 1);
}

TEST_F(CPhysicsRagdollComponentTest, HeadAndTorsoShotsPushTheirBodies) {
    // A head shot (region 3) pushes the head alone.
    CPhysicsRagdollComponent& headShot = Character();
    headShot.StartHeadOrBodyHit(Shot(50.0f, 3), 0.2f);
    const CRagdoll& head = *headShot.GetRagdoll();
    for (int32_t i = 0; i < head.GetBodyCount(); ++i) {
        const bool isHead = head.GetBody(i)->GetBodyId() == 3;
        EXPECT_EQ(Velocity(*head.GetBody(i)).getLengthSQ() > 0.0f, isHead) << i;
    }
    EXPECT_EQ(headShot.GetState(), CPhysicsRagdollComponent::STATE_LYING);

    // A torso shot (region 1) spreads over six bodies: each share over the whole set by mass, its own body
    // 3.6 times its share, so the momentum is the impulse times the sum of f (1 + 2.6 m / M).
    CPhysicsRagdollComponent& torsoShot = Character();
    SetRandomSeed(3u);
    torsoShot.StartShotHit(Shot(50.0f, 1), 1.0f, false, false, 0.0f);
    const CRagdoll& torso = *torsoShot.GetRagdoll();
    const float total = torso.GetTotalMass();
    const float magnitude = std::min(0.2f * total * 50.0f, 40.0f);
    const struct {
        int32_t id;
        float fraction;
    } shares[] = {{1, 0.3f}, {2, 0.2f}, {4, 0.15f}, {7, 0.15f}, {5, 0.1f}, {8, 0.1f}};
    float expected = 0.0f;
    for (const auto& share : shares) {
        expected += share.fraction * (1.0f + 2.6f * torso.FindBodyByBone(share.id)->GetMass() / total);
    }
    btVector3 momentum(0, 0, 0);
    for (int32_t i = 0; i < torso.GetBodyCount(); ++i) {
        momentum += torso.GetBody(i)->GetBulletBody()->getLinearVelocity() * torso.GetBody(i)->GetMass();
    }
    EXPECT_NEAR(momentum.y(), magnitude * expected, 1e-2f);
    EXPECT_NEAR(momentum.x(), 0.0f, 1e-3f);
}

TEST_F(CPhysicsRagdollComponentTest, LieTimesShrinkWithoutTheFullSimulation) {
    for (const bool full : {true, false}) {
        options.ragdollSimulationFull = full;
        const float f = full ? 1.0f : 0.3f;
        CPhysicsRagdollComponent& ragdoll = Character();
        for (uint32_t seed = 1; seed < 40; ++seed) {
            SetRandomSeed(seed);
            const float drawn = ragdoll.DrawLieTime();
            EXPECT_GE(drawn, 1.0f * f - 1e-6f);
            EXPECT_LE(drawn, 3.0f * f + 1e-6f);
        }
        ragdoll.RequestKnockDown({}, {0.0f, 2.0f, 0.0f});
        ragdoll.Update(kFrameMs);
        EXPECT_NEAR(ragdoll.GetTimer(), 2.0f * f, 1e-5f) << full;
    }
}

TEST_F(CPhysicsRagdollComponentTest, AKnockDownIsToldAndTheCharacterGetsUp) {
    const struct {
        const char* what;
        vector3df impulse;
        bool taken;
    } pushes[] = {{"|i|^2 1.9", {0.0f, std::sqrt(1.9f), 0.0f}, false}, {"|i|^2 2.0", {1.0f, 1.0f, 0.0f}, true}};
    for (const auto& push : pushes) {
        CPhysicsRagdollComponent& ragdoll = Character();
        ragdoll.RequestKnockDown({}, push.impulse);
        EXPECT_EQ(ragdoll.IsKnockDownRequested(), push.taken) << push.what;
    }

    MakeFloor(0.0f);
    CPhysicsRagdollComponent& ragdoll = Character();
    ragdoll.RequestKnockDown({}, {0.0f, 3.0f, 0.0f});
    Run(ragdoll, 1);
    EXPECT_EQ(ragdoll.GetWorldState(), CPhysicsRagdollComponent::WORLD_SIMULATING);
    // A second request while down is refused.
    ragdoll.RequestKnockDown({}, {0.0f, 3.0f, 0.0f});
    EXPECT_FALSE(ragdoll.IsKnockDownRequested());
    Run(ragdoll, 400);
    EXPECT_EQ(Heard(-1), (std::vector<int>{31, 33, 32}));
    EXPECT_EQ(ragdoll.GetWorldState(), CPhysicsRagdollComponent::WORLD_FOLLOWING);
    EXPECT_FALSE(ragdoll.GetRagdoll()->IsSimulating());
    EXPECT_FALSE(health->IsDead());
    // Back to the living states, and knocked down again by the next push.
    Run(ragdoll, 3);
    EXPECT_EQ(ragdoll.GetState(), CPhysicsRagdollComponent::STATE_ALIVE);
    ragdoll.RequestKnockDown({}, {0.0f, 3.0f, 0.0f});
    EXPECT_TRUE(ragdoll.IsKnockDownRequested());

    // Holding anything keeps flying objects from knocking the character down, even once the object is gone.
    CPhysicsRagdollComponent& holder = Character();
    EXPECT_TRUE(holder.HoldsNoObject());
    CGameObject& crate = MakeObject(5);
    holder.AddHeldObject(&crate);
    holder.AddHeldObject(&crate);
    EXPECT_FALSE(holder.HoldsNoObject());
    holder.RemoveHeldObject(&crate);
    EXPECT_TRUE(holder.HoldsNoObject());
}

TEST_F(CPhysicsRagdollComponentTest, ACrateThrownIntoTheCharacterKnocksItDown) {
    CPhysicsRagdollComponent& ragdoll = Character();
    ragdoll.Update(kFrameMs);
    CPhysicsObjectComponent* flying = ThrownCrate();
    ASSERT_NE(flying, nullptr);
    for (int i = 0; i < 20 && ragdoll.GetWorldState() == CPhysicsRagdollComponent::WORLD_FOLLOWING; ++i) {
        Run(ragdoll, 1);
    }
    EXPECT_EQ(ragdoll.GetWorldState(), CPhysicsRagdollComponent::WORLD_SIMULATING);
    EXPECT_EQ(Heard(-1), (std::vector<int>{31}));
}

TEST_F(CPhysicsRagdollComponentTest, AHeldOrThrownObjectPassesThroughItsHoldersLimbs) {
    CPhysicsRagdollComponent& holder = Character();
    holder.Update(kFrameMs);
    CPhysicsRagdollComponent& bystander = Character();
    bystander.Update(kFrameMs);
    CPhysicsObjectComponent* flying = ThrownCrate();
    ASSERT_NE(flying, nullptr);
    CGameObject& crate = *flying->GetOwner();
    btDispatcher* dispatcher = physics.GetDynamicsWorld()->getDispatcher();
    const btCollisionObject* body = flying->GetRigidBody()->GetBulletBody();
    // Whether the crate meets every limb of the character, asked both ways round.
    const auto meetsEveryLimb = [&](const CPhysicsRagdollComponent& character) {
        bool every = true;
        for (int32_t i = 0; i < character.GetRagdoll()->GetBodyCount(); ++i) {
            const btCollisionObject* limb = character.GetRagdoll()->GetBody(i)->GetBulletBody();
            every = every && dispatcher->needsCollision(body, limb) && dispatcher->needsCollision(limb, body);
        }
        return every;
    };
    ASSERT_GT(holder.GetRagdoll()->GetBodyCount(), 0);
    EXPECT_TRUE(meetsEveryLimb(holder));

    holder.AddHeldObject(&crate);
    for (int32_t i = 0; i < holder.GetRagdoll()->GetBodyCount(); ++i) {
        const btCollisionObject* limb = holder.GetRagdoll()->GetBody(i)->GetBulletBody();
        EXPECT_FALSE(dispatcher->needsCollision(body, limb)) << "limb " << i;
        EXPECT_FALSE(dispatcher->needsCollision(limb, body)) << "limb " << i;
    }
    EXPECT_TRUE(meetsEveryLimb(bystander)) << "only the holder's own limbs let it through";

    // Thrown at the holder alone, it flies on through and knocks nothing down.
    bystander.GetOwner()->UnloadSceneNode();
    bystander.OnSceneNodeUnloaded();
    for (int i = 0; i < 20; ++i) {
        Run(holder, 1);
    }
    EXPECT_EQ(holder.GetWorldState(), CPhysicsRagdollComponent::WORLD_FOLLOWING);
    EXPECT_GT(body->getWorldTransform().getOrigin().y(), 1.0f) << "the crate passed the character";
    EXPECT_NEAR(flying->GetRigidBody()->GetBulletBody()->getLinearVelocity().y(), 10.0f, 0.5f);

    holder.RemoveHeldObject(&crate);
    EXPECT_TRUE(meetsEveryLimb(holder));
}

TEST_F(CPhysicsRagdollComponentTest, TheRepelPowerThrowsCharactersInItsConeAndReach) {
    CGameObject& player = MakeObject(42);
    MakePlayer(player);
    const CComponentPhysicsRagdoll data = RepellableData();
    const struct {
        const char* what;
        vector3df player;
        vector3df facing;
        bool repelled;
    } cases[] = {
        {"in front, facing it", {0.0f, -5.0f, 0.95f}, {0.0f, 1.0f, 0.0f}, true},
        {"facing away", {0.0f, -5.0f, 0.95f}, {0.0f, -1.0f, 0.0f}, false},
        {"beyond the reach", {0.0f, -12.0f, 0.95f}, {0.0f, 1.0f, 0.0f}, false},
        {"7 above", {0.0f, -3.0f, 7.95f}, {0.0f, 1.0f, 0.0f}, false},
    };
    for (const auto& c : cases) {
        CPhysicsRagdollComponent& ragdoll = Character(data);
        player.SetPosition(c.player);
        player.SetDirection(c.facing, {0.0f, 0.0f, 1.0f});
        Subscribe(*ragdoll.GetOwner());
        ragdoll.GetOwner()->SendEvent(EvRepel());
        EXPECT_EQ(ragdoll.GetState() == CPhysicsRagdollComponent::STATE_REPELLED, c.repelled) << c.what;
        if (!c.repelled) {
            continue;
        }
        // Away from the player and a little up, after the delay.
        EXPECT_GT(ragdoll.GetImpulse().Y, 0.0f);
        EXPECT_GT(ragdoll.GetImpulse().Z, 0.0f);
        ragdoll.Update(100);
        EXPECT_EQ(ragdoll.GetWorldState(), CPhysicsRagdollComponent::WORLD_FOLLOWING) << "still waiting";
        ragdoll.Update(100);
        ragdoll.Update(16);
        EXPECT_EQ(ragdoll.GetWorldState(), CPhysicsRagdollComponent::WORLD_SIMULATING);
        EXPECT_GT(Velocity(*ragdoll.GetRagdoll()->FindBodyByBone(1)).Y, 0.0f);
    }
}

// In a multiplayer game the participant the event names repels, not this device's player.
TEST_F(CPhysicsRagdollComponentTest, InASessionTheNamedParticipantRepels) {
    CGameObject& local = MakeObject(42);
    MakePlayer(local);
    local.SetPosition({0.0f, -5.0f, 0.95f});
    local.SetDirection({0.0f, -1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    CGameObject& other = MakeObject(42);
    other.SetPosition({0.0f, -5.0f, 0.95f});
    other.SetDirection({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f});
    const CComponentPhysicsRagdoll data = RepellableData();
    for (const bool hosting : {true, false}) {
        HostedSession session(hosting);
        session.GetPlayer(2).gameObject = &other;
        const struct {
            const char* what;
            int32_t index;
            bool repelled;
        } cases[] = {
            {"the participant facing it", 2, true},
            {"a slot without an object", 1, false},
            {"no such slot", 40, false},
        };
        for (const auto& c : cases) {
            CPhysicsRagdollComponent& ragdoll = Character(data);
            Subscribe(*ragdoll.GetOwner());
            EvRepel repel;
            repel.playerIndex = c.index;
            ragdoll.GetOwner()->SendEvent(repel);
            EXPECT_EQ(ragdoll.GetState() == CPhysicsRagdollComponent::STATE_REPELLED, c.repelled)
                << c.what << (hosting ? " on the host" : " on a client");
        }
    }
}

// A server moves every character's limbs, seen or not: none of the character's nodes skips its updates while
// hidden; elsewhere they keep skipping.
TEST_F(CPhysicsRagdollComponentTest, OnAServerNoNodeOfTheCharacterSkipsUpdatesWhileHidden) {
    const auto skipping = [](const CPhysicsRagdollComponent& ragdoll) {
        int count = 0;
        ragdoll.GetOwner()->GetSceneNode()->walkSubtree([&count](ISceneNode& node) {
            count += (node.getFlags() & vantor::scene::ESNF_SKIP_WHILE_HIDDEN) != 0 ? 1 : 0;
            return vantor::scene::EWalk::Continue;
        });
        return count;
    };
    EXPECT_GT(skipping(Character()), 0) << "outside a session";
    {
        HostedSession client(false);
        EXPECT_GT(skipping(Character()), 0) << "on a client";
    }
    HostedSession host(true);
    EXPECT_EQ(skipping(Character()), 0) << "on the server";
}

TEST_F(CPhysicsRagdollComponentTest, TheDeathEndsOnceWhenTheRagdollRests) {
    MakeFloor(0.0f);
    for (const bool endsDeath : {true, false}) {
        CComponentPhysicsRagdoll data = RagdollData();
        data.endsDeath = endsDeath;
        CPhysicsRagdollComponent& ragdoll = Character(data);
        CGameObject& owner = *ragdoll.GetOwner();
        TDamageInfo damage = Shot(200.0f, 2);
        owner.ApplyDamage(&damage, false, false);
        ASSERT_EQ(ragdoll.GetState(), CPhysicsRagdollComponent::STATE_LYING);
        EXPECT_TRUE(Heard(CHealthComponent::kMessageDead).empty());
        EXPECT_TRUE(animation->IsRagdollAttached()) << "the limbs pose the skeleton";
        // At rest on the floor within 3 s of game time.
        Run(ragdoll, 190);
        for (int32_t i = 0; i < ragdoll.GetRagdoll()->GetBodyCount(); ++i) {
            EXPECT_LT(Velocity(*ragdoll.GetRagdoll()->GetBody(i)).getLength(), 0.3f) << i;
        }
        Run(ragdoll, 110);
        // Every body lies on the floor, the thin hands and forearms too.
        for (int32_t i = 0; i < ragdoll.GetRagdoll()->GetBodyCount(); ++i) {
            EXPECT_GT(ragdoll.GetRagdoll()->GetBody(i)->GetPosition().Z, -0.01f) << i;
        }
        if (endsDeath) {
            EXPECT_EQ(Heard(CHealthComponent::kMessageDead).size(), 1u);
            EXPECT_EQ(health->GetState(), CHealthComponent::STATE_DEAD);
        } else {
            EXPECT_EQ(ragdoll.GetState(), CPhysicsRagdollComponent::STATE_LYING);
            EXPECT_TRUE(Heard(CHealthComponent::kMessageDead).empty());
        }
    }
}

// Once every limb of a fallen ragdoll sleeps, the log says so, once for that fall: "[physics] ragdoll <id> at rest".
TEST_F(CPhysicsRagdollComponentTest, AFallenRagdollWhoseLimbsAllSleepSaysSoOnce) {
    MakeFloor(0.0f);
    CComponentPhysicsRagdoll data = RagdollData();
    data.endsDeath = false;
    CPhysicsRagdollComponent& ragdoll = Character(data);
    CGameObject& owner = *ragdoll.GetOwner();
    TDamageInfo damage = Shot(200.0f, 2);
    owner.ApplyDamage(&damage, false, false);
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    Run(ragdoll, 10);
    EXPECT_FALSE(ragdoll.GetRagdoll()->IsAtRest()) << "still falling";
    // Bullet's islands put to sleep: every limb at once.
    for (int32_t i = 0; i < ragdoll.GetRagdoll()->GetBodyCount(); ++i) {
        ragdoll.GetRagdoll()->GetBody(i)->GetBulletBody()->setActivationState(ISLAND_SLEEPING);
    }
    ASSERT_TRUE(ragdoll.GetRagdoll()->IsAtRest());
    for (int frame = 0; frame < 3; ++frame) {
        owner.Update(kFrameMs);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    const std::string line = "[physics] ragdoll " + std::to_string(owner.GetId()) + " at rest";
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
}

// A character shot dead on the floor comes to rest by itself well within its shortest lie time: every limb sleeps
// (the feet, held by their ankles on the floor, once chattered there without end) and the log says so once.
TEST_F(CPhysicsRagdollComponentTest, AFallenRagdollComesToRestByItselfWithinTwoSeconds) {
    MakeFloor(0.0f);
    CComponentPhysicsRagdoll data = RagdollData();
    data.endsDeath = false;
    CPhysicsRagdollComponent& ragdoll = Character(data);
    CGameObject& owner = *ragdoll.GetOwner();
    TDamageInfo damage = Shot(200.0f, 2);
    owner.ApplyDamage(&damage, false, false);
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    int restFrame = -1;
    for (int frame = 0; frame < 2000 / kFrameMs && restFrame < 0; ++frame) {
        Run(ragdoll, 1);
        restFrame = ragdoll.GetRagdoll()->IsAtRest() ? frame : -1;
    }
    Run(ragdoll, 30);
    const std::string log = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    ASSERT_GE(restFrame, 0) << "asleep within 2 s";
    EXPECT_GT(restFrame, 10) << "after its fall";
    EXPECT_TRUE(ragdoll.GetRagdoll()->IsAtRest()) << "and stays asleep";
    for (int32_t i = 0; i < ragdoll.GetRagdoll()->GetBodyCount(); ++i) {
        EXPECT_GT(ragdoll.GetRagdoll()->GetBody(i)->GetPosition().Z, -0.01f) << "on the floor: " << i;
    }
    const std::string line = "[physics] ragdoll " + std::to_string(owner.GetId()) + " at rest";
    const size_t at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
}

// A character killed by a 200-damage shot falls the same whether the world steps on the game thread or on the
// physics worker (scheduled by the update, begun when the frame draws, waited for at the next frame's start):
// after 3 s of game time each of its 13 bodies rests on the floor, within a millimetre of the other run's.
TEST_F(CPhysicsRagdollComponentTest, AKilledCharacterRestsOnTheFloorTheSameOnThePhysicsThread) {
    MakeFloor(0.0f);
    const auto fall = [&](bool threaded) {
        physics.SetThreaded(threaded);
        CPhysicsRagdollComponent& ragdoll = Character();
        CGameObject& owner = *ragdoll.GetOwner();
        TDamageInfo damage = Shot(200.0f, 2);
        owner.ApplyDamage(&damage, false, false);
        constexpr int kFrames = 3000 / kFrameMs + 1;
        for (int frame = 0; frame < kFrames; ++frame) {
            physics.WaitStep();
            owner.Update(kFrameMs);
            if (threaded) {
                physics.ScheduleStep(kFrameMs);
                physics.BeginStep();
            } else {
                physics.StepSimulation(kFrameMs);
            }
        }
        physics.WaitStep();
        std::vector<vector3df> pose;
        for (int32_t i = 0; i < ragdoll.GetRagdoll()->GetBodyCount(); ++i) {
            pose.push_back(ragdoll.GetRagdoll()->GetBody(i)->GetPosition());
        }
        physics.SetThreaded(false);
        return pose;
    };
    const std::vector<vector3df> unthreaded = fall(false);
    // The second fall starts in a fresh world: a world's clock carries the part of a fixed step left over from
    // the frames before, which would shift the second fall's steps.
    TearDown();
    SetUp();
    MakeFloor(0.0f);
    const std::vector<vector3df> threaded = fall(true);
    ASSERT_EQ(unthreaded.size(), 13u);
    ASSERT_EQ(threaded.size(), unthreaded.size());
    for (size_t i = 0; i < unthreaded.size(); ++i) {
        EXPECT_GT(unthreaded[i].Z, -0.01f) << "body " << i << " at " << unthreaded[i].X << ", " << unthreaded[i].Y;
        EXPECT_GT(threaded[i].Z, -0.01f) << "body " << i << " on the physics thread";
        EXPECT_LT(threaded[i].getDistanceFrom(unthreaded[i]), 0.001f) << "body " << i;
    }
}

TEST_F(CPhysicsRagdollComponentTest, ScoredShotsPreferThePickedBody) {
    CPhysicsRagdollComponent& ragdoll = Character();
    ragdoll.Update(kFrameMs);
    // A shot along the body from above, through the head and down the chest.
    const vector3df head = ragdoll.GetRagdoll()->FindBodyByBone(3)->GetPosition();
    const SRagdollQuery down{head + vector3df(0.0f, 0.0f, 1.0f), head - vector3df(0.0f, 0.0f, 1.0f), 0.01f};
    SRagdollHit hit;
    ASSERT_TRUE(ragdoll.HitTest(down, hit, true));
    // Every body on the line scores alike: the first in body order wins.
    const int32_t first = hit.bodyId;
    ASSERT_NE(first, 2);
    EXPECT_EQ(hit.object, ragdoll.GetOwner());
    // A shot that meets only the chest picks it; the shot from above then stays with it.
    const vector3df chest = ragdoll.GetRagdoll()->FindBodyByBone(2)->GetPosition();
    const SRagdollQuery across{chest + vector3df(0.0f, -1.0f, 0.0f), chest + vector3df(0.0f, 1.0f, 0.0f), 0.01f};
    ASSERT_TRUE(ragdoll.HitTest(across, hit, true));
    EXPECT_EQ(hit.bodyId, 2);
    // A scored shot takes nothing from the heap.
    const std::uint64_t before = CountedAllocations();
    ASSERT_TRUE(ragdoll.HitTest(down, hit, true));
    EXPECT_EQ(CountedAllocations(), before);
    EXPECT_EQ(hit.bodyId, 2) << "the picked chest wins";
    // Moving the stick forgets the pick.
    Subscribe(*ragdoll.GetOwner());
    global.SendEvent(EvStickMove(EVENT_STICK_MOVE_2));
    EXPECT_EQ(ragdoll.GetPickedBody(), -1);
    ASSERT_TRUE(ragdoll.HitTest(down, hit, true));
    EXPECT_EQ(hit.bodyId, first);
}

TEST_F(CPhysicsRagdollComponentTest, ALyingRagdollIsHitOnItsBodies) {
    MakeFloor(0.0f);
    CComponentPhysicsRagdoll data = RagdollData();
    data.endsDeath = false;
    CPhysicsRagdollComponent& ragdoll = Character(data);
    TDamageInfo damage = Shot(200.0f, 2);
    ragdoll.GetOwner()->ApplyDamage(&damage, false, false);
    Run(ragdoll, 120);
    const CBodyPart& chest = *ragdoll.GetRagdoll()->FindBodyByBone(2);
    const vector3df at = chest.GetPosition();
    SRagdollHit hit;
    ASSERT_TRUE(ragdoll.HitTest({at + vector3df(0.0f, 0.0f, 2.0f), at - vector3df(0.0f, 0.0f, 0.5f), 0.01f}, hit, false));
    EXPECT_EQ(hit.object, ragdoll.GetOwner());
    const auto* targetable =
        static_cast<const CTargetableComponent*>(ragdoll.GetOwner()->GetComponent(COMPONENT_TARGETABLE));
    const vantor::Ptr<ISceneNode> node = targetable->GetRagdollBodyNode(hit.bodyId);
    ASSERT_TRUE(node);
    EXPECT_EQ(node, ragdoll.GetBodyNode(hit.bodyId));
    // The skeleton lies with its limbs: the hit bone is where its limb is.
    const btTransform bone = ToBullet(node->getAbsoluteTransformation());
    const CBodyPart* limb = ragdoll.GetRagdoll()->FindBodyByBone(hit.bodyId);
    EXPECT_LT(bone.getOrigin().distance(limb->GetBulletBody()->getWorldTransform().getOrigin()), 1.0f);
    EXPECT_LT(node->getAbsolutePosition().Z, 0.6f) << "the bone lies down with its limb";
}

// A host's rewind for a shot steps the ragdoll at the past place and moves the limbs' broadphase boxes with
// them, so the shot's ray tests meet the limbs there before the next physics step.
TEST_F(CPhysicsRagdollComponentTest, AShotsRewindTakesTheLimbsBroadphaseBoxesAlong) {
    CPhysicsRagdollComponent& ragdoll = Character();
    CGameObject& character = *ragdoll.GetOwner();
    Run(ragdoll, 1);
    character.SetActive(true);
    HostedSession session(true);
    MpPlayer& player = session.GetPlayer(3);
    player.playerIndex = 3;
    player.gameObject = &character;
    // It stood 10 along x whatever the shot's time.
    player.positionHistory.Record({10.0f, 0.0f, 0.0f}, 0);
    player.positionHistory.Record({10.0f, 0.0f, 0.0f}, 1);
    const vector3df chest = ragdoll.GetRagdoll()->FindBodyByBone(2)->GetPosition();
    const auto rayHitsTheCharacterAt = [&](float x) {
        const btVector3 from(x, chest.Y - 5.0f, chest.Z);
        const btVector3 to(x, chest.Y + 5.0f, chest.Z);
        btCollisionWorld::ClosestRayResultCallback found(from, to);
        physics.GetDynamicsWorld()->rayTest(from, to, found);
        return found.hasHit() && ragdoll.GetRagdoll()->IndexOfBulletBody(btRigidBody::upcast(found.m_collisionObject)) >= 0;
    };
    ASSERT_TRUE(rayHitsTheCharacterAt(chest.X));
    const CServerShotRewind rewind(nullptr, 0);
    ASSERT_EQ(rewind.GetRewoundCount(), 1);
    EXPECT_NEAR(ragdoll.GetRagdoll()->FindBodyByBone(2)->GetPosition().X, chest.X + 10.0f, 1e-3f);
    EXPECT_TRUE(rayHitsTheCharacterAt(chest.X + 10.0f));
    EXPECT_FALSE(rayHitsTheCharacterAt(chest.X));
}

TEST_F(CPhysicsRagdollComponentTest, ARidingCharactersLimbsMoveWithWhatItRides) {
    CPhysicsRagdollComponent& ragdoll = Character(RagdollData(), true);
    CGameObject& character = *ragdoll.GetOwner();
    character.SetActive(true);
    Run(ragdoll, 1);
    auto* link = static_cast<CLinkObjectComponent*>(character.GetComponent(CLinkObjectComponent::kTypeId));
    ASSERT_NE(link, nullptr);
    CGameObject& platform = MakeObject(7);
    link->LinkTo(&platform);
    const vector3df chest = ragdoll.GetRagdoll()->FindBodyByBone(2)->GetPosition();
    platform.SetPosition({2.0f, 0.0f, 0.0f});
    global.Update();
    const SPhysicsUserData user{SPhysicsUserData::KIND_GAME_OBJECT, &platform};
    EvDynamicObjectMoved moved;
    moved.userData = &user;
    global.SendEvent(moved);
    ASSERT_NEAR(character.GetPosition().X, 2.0f, 1e-4f);
    const vector3df after = ragdoll.GetRagdoll()->FindBodyByBone(2)->GetPosition();
    EXPECT_NEAR(after.X, chest.X + 2.0f, 1e-3f);
    EXPECT_NEAR(after.Z, chest.Z, 1e-3f);
}

TEST_F(CPhysicsRagdollComponentTest, TheSceneMayGoMidFall) {
    MakeFloor(0.0f);
    CPhysicsRagdollComponent& ragdoll = Character();
    TDamageInfo damage = Shot(200.0f, 2);
    ragdoll.GetOwner()->ApplyDamage(&damage, false, false);
    Run(ragdoll, 10);
    ragdoll.GetOwner()->UnloadSceneNode();
    ragdoll.OnSceneNodeUnloaded();
    EXPECT_FALSE(ragdoll.GetRagdoll()->AreBodiesInWorld());
    Run(ragdoll, 10);
    // And the character may go while it falls.
    CPhysicsRagdollComponent& second = Character();
    second.GetOwner()->ApplyDamage(&damage, false, false);
    Run(second, 10);
    objects.clear();
    physics.StepSimulation(kFrameMs);
}

} // namespace
} // namespace tests
