// An object a boss lifts, carries and hurls: its record from fixed bytes, the lift, carry and throw
// motions, and the explosion with its events, effect and sound.
#include "Objects/CThrowMotionComponent.h"
#include "AI/CAIController.h"

#include "Data/CDataStream.h"
#include "Events/GameEvents.h"
#include "Objects/CCollisionComponent.h"
#include "Objects/Records/CComponentCollision.h"
#include "Objects/Records/CComponentPhysicsObject.h"
#include "Objects/Records/CComponentThrowMotion.h"
#include "Physics/CPhysicsObjectComponent.h"
#include "Physics/CRigidBody.h"
#include "Player/CGameCamera.h"
#include "Player/CHealthComponent.h"
#include "Player/CTargetableComponent.h"
#include "Render/CEffectsManager.h"
#include "Scene/NodeSearch.h"
#include "Sound/CSoundManager.h"

#include "ComponentWorldFixture.h"
#include "tools/objects/CollisionMeshWriter.h"
#include "tools/render/EffectLibraryWriter.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

// Each int becomes exactly one byte, so character literals and values above 127 can stand in the
// same list. Zero bytes are kept as well, which is why callers must use size() and not treat the
// result as a C string.
std::string ThrowMotionBytes(std::initializer_list<int> values) {
    std::string bytes;
    for (const int value : values) {
        bytes += static_cast<char>(value);
    }
    return bytes;
}

// The numbers are big-endian, unlike the characters: 0x40 0x00 0 0 is the float 2. A string's
// count is in bytes, not characters, so "r" has the count 4 and "fx" the count 8. Registrations
// outlive a test, so they are cleared before and after.
TEST(CComponentThrowMotionTest, ReadsEveryFieldInStreamOrder) {
    ClearComponentRegistrations();
    RegisterComponentRecords();
    // Strings inline: a byte count, then one 32-bit little-endian word per character.
    const std::string bytes = ThrowMotionBytes({
        0x40, 0x00, 0, 0,                         // ThrowSpeed 2
        0, 0, 0, 30,                              // ExplosionDamage 30
        0x40, 0xA0, 0, 0,                         // ExplosionRadius 5
        0, 0, 0, 0, 0xBF, 0x80, 0, 0, 0x40, 0, 0, 0, // LiftDirection (0, -1, 2)
        0x40, 0x40, 0, 0,                         // LiftDistance 3
        0x3F, 0x00, 0, 0,                         // LiftSpeed 0.5
        0, 0, 0, 4, 'r', 0, 0, 0,                 // RestNode "r"
        0, 0, 0, 4, 'l', 0, 0, 0,                 // LiftedNode "l"
        0, 0, 0, 8, 'f', 0, 0, 0, 'x', 0, 0, 0,   // ExplosionEffect "fx"
        0, 0, 0, 2,                               // two sounds:
        0, 0, 0, 4, 'a', 0, 0, 0,                 //   "a"
        0, 0, 0, 4, 'b', 0, 0, 0,                 //   "b"
    });
    // The stream wants a non-const pointer, hence the cast; the test only reads from it.
    CDataStream stream(const_cast<char*>(bytes.data()), static_cast<int>(bytes.size()), false);
    const std::unique_ptr<IComponentData> data(CreateComponentData(CThrowMotionComponent::kTypeId, stream));
    const auto* record = ComponentDataCast<CComponentThrowMotion>(data.get());
    ASSERT_NE(record, nullptr);
    // The whole list is 80 bytes. Ending exactly there shows that no field was skipped or read
    // with the wrong width, which the value checks alone could miss for the last field.
    EXPECT_EQ(stream.GetPosition(), static_cast<int>(bytes.size()));
    EXPECT_EQ(record->ThrowSpeed, 2.0f);
    EXPECT_EQ(record->ExplosionDamage, 30);
    EXPECT_EQ(record->ExplosionRadius, 5.0f);
    EXPECT_EQ(record->LiftDirection, vector3df(0.0f, -1.0f, 2.0f));
    EXPECT_EQ(record->LiftDistance, 3.0f);
    EXPECT_EQ(record->LiftSpeed, 0.5f);
    EXPECT_STREQ(record->RestNode.c_str(), "r");
    EXPECT_STREQ(record->LiftedNode.c_str(), "l");
    EXPECT_STREQ(record->ExplosionEffect.c_str(), "fx");
    ASSERT_EQ(record->ExplosionSounds.size(), 2u);
    EXPECT_STREQ(record->ExplosionSounds[1].File.c_str(), "b");
    ClearComponentRegistrations();
}

// Takes the place of the sound manager and keeps the file names in order instead of playing them,
// so a test can count the sounds and see which one was picked.
class ExplosionSoundLog : public CSoundManager {
public:
    void PlaySound3DByName(const std::string& fileName, const vector3df& /*position*/, int /*loop*/, int /*fadeInMs*/) override {
        played.push_back(fileName);
    }
    std::vector<std::string> played;
};

class CThrowMotionComponentTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        global.AddReceiver(EVENT_GRENADE_EXPLODE, &explosions);
        global.AddReceiver(EVENT_THROWABLE_DIED, &deaths);
        global.Update();
        // The library holds "boom" and nothing else, so a record naming another effect is the case
        // of an effect that cannot be found.
        const std::string library = tools::WriteEffectLibraryWithEmitters({"boom"});
        ASSERT_TRUE(effects.LoadLibrary(reinterpret_cast<const uint8_t*>(library.data()), library.size()));
    }
    void TearDown() override {
        // MakeThrowable fills the effect pools, so they are emptied while the world they belong to
        // still exists.
        level.DestroyPools();
        ComponentWorldTest::TearDown();
    }

    // The values are chosen for easy sums: a lift of 3 units at 2 units a second takes 1.5
    // seconds, and a throw of speed 4 gives a body the velocity 4 along the ground. Tests copy the
    // record and change the one field they are about.
    static CComponentThrowMotion Record() {
        CComponentThrowMotion record;
        record.ThrowSpeed = 4.0f;
        record.ExplosionDamage = 30;
        record.ExplosionRadius = 5.0f;
        record.LiftDirection = {0.0f, 0.0f, 2.0f}; // normalised by the component
        record.LiftDistance = 3.0f;
        record.LiftSpeed = 2.0f;
        record.RestNode = "rest";
        record.LiftedNode = "lifted";
        record.ExplosionEffect = "boom";
        record.ExplosionSounds = {{"crash1.wav"}, {"crash2.wav"}};
        return record;
    }

    // A throwable at the origin with its rest and lifted nodes and, when asked, a physics body of mass 2.
    CThrowMotionComponent* MakeThrowable(const CComponentThrowMotion& record, bool withBody = true) {
        CGameObject& object = MakeObject(59);
        for (const char* name : {"rest", "lifted"}) {
            vantor::Ptr<vantor::scene::ISceneNode> child(new vantor::scene::CEmptySceneNode(0));
            child->setName(name);
            object.GetSceneNode()->addChild(child);
        }
        if (withBody) {
            CComponentPhysicsObject& physicsRecord = Keep(CComponentPhysicsObject{});
            physicsRecord.enabled = true;
            physicsRecord.startsAwake = true;
            physicsRecord.mass = 2.0f;
            physicsRecord.friction = 0.5f;
            AddComponent(object, CPhysicsObjectComponent::kTypeId, &physicsRecord);
        }
        auto* throwable = AddComponent<CThrowMotionComponent>(object, CThrowMotionComponent::kTypeId, &Keep(record));
        level.InitEffectPools();
        // Every throwable gets an id of its own, so a test can make several and the death event
        // still names the right one.
        object.SetId(CGameObject::NewUniqueId());
        object.Init(nullptr);
        object.SetActive(true);
        return throwable;
    }
    static vantor::Ptr<vantor::scene::ISceneNode> Child(const CThrowMotionComponent& throwable, const char* name) {
        return FindNodeByName(name, throwable.GetOwner()->GetSceneNode().get());
    }
    // Gives null for a throwable made without a body; the tests that use the result directly all
    // ask for one.
    static CRigidBody* Body(const CThrowMotionComponent& throwable) {
        const auto* physics = static_cast<const CPhysicsObjectComponent*>(
            throwable.GetOwner()->GetComponent(CPhysicsObjectComponent::kTypeId));
        return physics != nullptr ? physics->GetRigidBody() : nullptr;
    }

    CEffectsManager effects;
    ExplosionSoundLog sounds;
    tests::EventLog explosions;
    tests::EventLog deaths;
};

TEST_F(CThrowMotionComponentTest, TheLiftStopsExactlyAtItsDistanceAndSwapsTheNodes) {
    CThrowMotionComponent* throwable = MakeThrowable(Record());
    CGameObject& boss = MakeObject(2);
    EXPECT_TRUE(Child(*throwable, "rest")->isVisible());
    EXPECT_FALSE(Child(*throwable, "lifted")->isVisible());

    throwable->Lift(&boss);
    EXPECT_EQ(throwable->GetState(), CThrowMotionComponent::STATE_LIFTED);
    EXPECT_FALSE(Child(*throwable, "rest")->isVisible());
    EXPECT_TRUE(Child(*throwable, "lifted")->isVisible());
    // Comparing the masked value with the whole mask demands that every flag in it is set; a plain
    // non-zero test would accept just one.
    EXPECT_EQ(throwable->GetOwner()->GetRenderFlags() & CThrowMotionComponent::kLiftedRenderFlags,
              CThrowMotionComponent::kLiftedRenderFlags);
    // While lifted, the component moves the object itself, so the body must be kinematic;
    // otherwise gravity and contacts would work against the lift.
    EXPECT_TRUE(Body(*throwable)->IsKinematic());

    // 2 units a second along +z: 1000 ms lift 2 units, the next 1000 ms only the 1 left.
    throwable->Step(1000);
    EXPECT_FALSE(throwable->IsLiftDone());
    EXPECT_NEAR(throwable->GetOwner()->GetPosition().Z, 2.0f, 1e-5f);
    throwable->Step(1000);
    EXPECT_TRUE(throwable->IsLiftDone());
    // An exact comparison is right here because the last step is cut to what is left: 2 units,
    // then the smaller of 2 and 1, gives 3 and not 4.
    EXPECT_EQ(throwable->GetLiftedDistance(), 3.0f);
    EXPECT_NEAR(throwable->GetOwner()->GetPosition().Z, 3.0f, 1e-5f);
}

// The fraction is dropped, not rounded: 3.75 gives 3, where rounding would give 4. The height
// comes from the record alone, so no lift is needed before asking for it.
TEST_F(CThrowMotionComponentTest, TheThrowHeightIsTheLiftDistanceInWholeUnits) {
    CComponentThrowMotion record = Record();
    record.LiftDistance = 3.75f;
    EXPECT_EQ(MakeThrowable(record, false)->GetThrowHeight(), 3);
}

// A zero vector has no direction to normalise, so it must stay zero and not turn into invalid
// numbers; the exact comparison with the origin would fail on those. Lift also accepts a null
// lifter, as several tests here rely on.
TEST_F(CThrowMotionComponentTest, AZeroLiftDirectionLiftsNothing) {
    CComponentThrowMotion record = Record();
    record.LiftDirection = {};
    CThrowMotionComponent* throwable = MakeThrowable(record);
    throwable->Lift(nullptr);
    throwable->Step(1000);
    EXPECT_EQ(throwable->GetOwner()->GetPosition(), vector3df());
    EXPECT_FALSE(throwable->IsLiftDone());
}

TEST_F(CThrowMotionComponentTest, ACarryPastItsPointCountsAsCarried) {
    CThrowMotionComponent* throwable = MakeThrowable(Record());
    throwable->Lift(nullptr);
    // The distance is fixed when the carry starts, here 5 for the 3-4-5 triangle. At 10 units a
    // second the first 300 ms cover 3 units and the second bring the total to 6.
    throwable->CarryTo({3.0f, 4.0f, 0.0f}, 10.0f);
    EXPECT_EQ(throwable->GetCarryDistance(), 5.0f);
    throwable->Step(300);
    EXPECT_FALSE(throwable->IsCarried());
    throwable->Step(300); // 6 units of 5: the object overshoots, the count stops at the distance
    EXPECT_TRUE(throwable->IsCarried());
    EXPECT_EQ(throwable->GetCarriedDistance(), 5.0f);
    // The position is not cut back to the target as a lift would be: 6 units along (0.6, 0.8, 0)
    // put X at 3.6, past the wanted 3, while the carried distance reads 5.
    EXPECT_NEAR(throwable->GetOwner()->GetPosition().X, 3.6f, 1e-5f);

    // A carry to the object's own place is done at once and moves nothing.
    throwable->CarryTo(throwable->GetOwner()->GetPosition(), 10.0f);
    EXPECT_TRUE(throwable->IsCarried());
}

TEST_F(CThrowMotionComponentTest, TheThrowPushesTheBodyTowardTheTargetWithALift) {
    CThrowMotionComponent* throwable = MakeThrowable(Record());
    CGameObject& target = MakeObject(2);
    target.SetPosition({10.0f, 0.0f, 0.0f});
    throwable->Lift(nullptr);
    throwable->ThrowAt(target);
    EXPECT_EQ(throwable->GetState(), CThrowMotionComponent::STATE_THROWN);
    EXPECT_EQ(throwable->GetDirection(), vector3df(1.0f, 0.0f, 0.0f));
    CRigidBody* body = Body(*throwable);
    // The throw has to hand the body back to the simulation, since an impulse does not move a
    // kinematic body. With mass 2 the impulse is (8, 0, 4), which gives the velocity (4, 0, 2).
    EXPECT_FALSE(body->IsKinematic());
    // impulse = mass × speed × (1, 0, 0.5): the velocity is speed × (1, 0, 0.5).
    EXPECT_NEAR(body->GetLinearVelocity().X, 4.0f, 1e-5f);
    EXPECT_NEAR(body->GetLinearVelocity().Z, 2.0f, 1e-5f);

    // A target at the object's own place throws straight up.
    CThrowMotionComponent* other = MakeThrowable(Record());
    // Taking its own owner as the target makes the distance zero, and the direction falls back to
    // +z. This object was never lifted, so a throw also works straight from rest.
    other->ThrowAt(*other->GetOwner());
    EXPECT_EQ(other->GetDirection(), vector3df(0.0f, 0.0f, 1.0f));
}

TEST_F(CThrowMotionComponentTest, AThrowExplodesAfterThirtySecondsInTheAir) {
    CThrowMotionComponent* throwable = MakeThrowable(Record(), false);
    CGameObject& target = MakeObject(2);
    target.SetPosition({10.0f, 0.0f, 0.0f});
    throwable->ThrowAt(target);
    // Thirty frames of 1000 ms bring the flight time to exactly 30000, the last value at which the
    // object must still be flying.
    for (int frame = 0; frame < 30; ++frame) {
        throwable->Update(1000);
    }
    EXPECT_EQ(throwable->GetFlightMs(), 30000);
    throwable->Update(1); // not above 30 000 yet: counts on
    EXPECT_EQ(throwable->GetState(), CThrowMotionComponent::STATE_THROWN);
    // The limit is tested before the frame is added: the previous Update saw 30000 and counted on
    // to 30001, and only this one finds a value above the limit.
    throwable->Update(1);
    EXPECT_EQ(throwable->GetState(), CThrowMotionComponent::STATE_DEAD);

    // EvThrowableDied is sent at once, the explosion posted.
    ASSERT_EQ(deaths.ids.size(), 1u);
    EXPECT_EQ(deaths.As<EvThrowableDied>(0).objectId, throwable->GetOwner()->GetId());
    // The two events travel differently, so whoever hears of the death does so before the
    // explosion is delivered; the posted one arrives with the next update of the global events.
    EXPECT_TRUE(explosions.ids.empty());
    global.Update();
    ASSERT_EQ(explosions.ids.size(), 1u);
    const auto& explosion = explosions.As<EvGrenadeExplode>(0);
    EXPECT_EQ(explosion.damage, 30.0f);
    EXPECT_EQ(explosion.radius, 5.0f);
    EXPECT_EQ(explosion.flag, 0);
    EXPECT_EQ(explosion.playerIndex, 255);
    EXPECT_EQ(explosion.exploding, 0u);
    EXPECT_EQ(explosion.source, throwable->GetOwner()->GetHandle().ToNumber());
    EXPECT_EQ(explosion.reportId, -1);
    EXPECT_EQ(explosion.value, 1);
    EXPECT_FALSE(throwable->GetOwner()->IsVisible());
    // The effect came from its pool and one of the two sounds played.
    ASSERT_EQ(sounds.played.size(), 1u);
    EXPECT_TRUE(sounds.played[0] == "crash1.wav" || sounds.played[0] == "crash2.wav");

    // A dead object ignores a second death.
    throwable->Die();
    global.Update();
    EXPECT_EQ(explosions.ids.size(), 1u);
    EXPECT_EQ(deaths.ids.size(), 1u);
}

TEST_F(CThrowMotionComponentTest, ASecondDeathNeitherShakesNorExplodesAgainAndTheAIForgetsTheObject) {
    CThrowMotionComponent* throwable = MakeThrowable(Record(), false);
    CAIController ai;
    ai.RegisterObject(throwable->GetOwner());
    // The level's camera on a rig (rig -> arm -> camera node) at the explosion.
    auto* camera = new CGameCamera();
    level.SetCamera(std::unique_ptr<CGameCamera>(camera));
    const vantor::Ptr<vantor::scene::ISceneNode> rig(new vantor::scene::CEmptySceneNode(1));
    const vantor::Ptr<vantor::scene::ISceneNode> arm(new vantor::scene::CEmptySceneNode(2));
    const vantor::Ptr<vantor::scene::ISceneNode> node(
        new vantor::scene::CCameraSceneNode(3, {}, {0.0f, 1.0f, 0.0f}));
    rig->addChild(arm);
    arm->addChild(node);
    camera->FollowNode(node, false, false);

    throwable->Die();
    // The object leaves the controller's list of throwables as part of dying, so a boss looking
    // for something to lift is not offered a dead one.
    EXPECT_EQ(ai.GetThrowableCount(), 0);
    // The shake of scale 2 at the camera: the full explosion strength doubled.
    EXPECT_FLOAT_EQ(camera->GetShakeStrength(), 1.4f);
    EXPECT_GT(camera->GetShakeRemaining(), 0);
    // Stops the first shake, so the zero read after the second Die proves that no new one was
    // started.
    camera->ResetView();
    throwable->Die();
    EXPECT_EQ(camera->GetShakeRemaining(), 0);
    global.Update();
    EXPECT_EQ(explosions.ids.size(), 1u);
    EXPECT_EQ(deaths.ids.size(), 1u);
    EXPECT_EQ(sounds.played.size(), 1u);
}

TEST_F(CThrowMotionComponentTest, WithoutAnEffectOrSoundsTheExplosionIsSilent) {
    const struct {
        const char* effect;
        bool withSounds;
    } cases[] = {{"boom", false}, {"none", true}};
    for (const auto& c : cases) {
        CComponentThrowMotion record = Record();
        record.ExplosionEffect = c.effect;
        if (!c.withSounds) {
            record.ExplosionSounds.clear();
        }
        CThrowMotionComponent* throwable = MakeThrowable(record, false);
        throwable->Die();
        EXPECT_EQ(throwable->GetState(), CThrowMotionComponent::STATE_DEAD) << c.effect;
    }
    global.Update();
    EXPECT_EQ(explosions.ids.size(), 2u);
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(CThrowMotionComponentTest, TheLiftersDeathOrDisappearanceSetsItOff) {
    CThrowMotionComponent* throwable = MakeThrowable(Record(), false);
    CGameObject& boss = MakeObject(2);
    auto* health = new CHealthComponent(&boss);
    boss.AddComponent(health);
    health->SetHealth(100.0f);
    // Lift remembers who holds the object, and Update looks at that lifter's health. A living boss
    // changes nothing; after Kill the next Update sets the object off, without any call from the
    // boss.
    throwable->Lift(&boss);
    throwable->Update(16);
    EXPECT_EQ(throwable->GetState(), CThrowMotionComponent::STATE_LIFTED);
    health->Kill();
    throwable->Update(16);
    EXPECT_EQ(throwable->GetState(), CThrowMotionComponent::STATE_DEAD);

    // A lifter destroyed meanwhile reads as gone, never as a dangling address.
    CThrowMotionComponent* second = MakeThrowable(Record(), false);
    CGameObject& other = MakeObject(3);
    second->Lift(&other);
    second->CarryTo({1.0f, 0.0f, 0.0f}, 1.0f);
    // The object made last is at the end of the list, so this destroys the lifter and nothing
    // else. It happens during a carry, which shows that the lifter is watched then as well as
    // during the lift.
    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(objects.size()) - 1);
    second->Update(16);
    EXPECT_EQ(second->GetState(), CThrowMotionComponent::STATE_DEAD);

    // At rest nothing is watched.
    CThrowMotionComponent* resting = MakeThrowable(Record(), false);
    resting->Update(16);
    EXPECT_EQ(resting->GetState(), CThrowMotionComponent::STATE_REST);
}

TEST_F(CThrowMotionComponentTest, AThrownObjectTouchingSomethingDamageableExplodes) {
    CThrowMotionComponent* throwable = MakeThrowable(Record());
    CGameObject& crate = MakeObject(3);
    CGameObject& soldier = MakeObject(4);
    auto* targetable = new CTargetableComponent(&soldier);
    soldier.AddComponent(targetable);
    // An active targetable component is what makes the soldier count as damageable; the crate has
    // none.
    targetable->SetActive(true);

    // Lifted, a touch does nothing; thrown, only the damageable counts.
    throwable->Lift(nullptr);
    // The collision callback is called by hand, so no simulation step is needed and the state is
    // the only thing that decides the outcome.
    throwable->GetOwner()->OnCollisionBegin(&soldier);
    EXPECT_EQ(throwable->GetState(), CThrowMotionComponent::STATE_LIFTED);
    // The crate is the very target of the throw, yet touching it does not set the object off: what
    // counts is whether the touched object can be damaged, not whether it was aimed at.
    throwable->ThrowAt(crate);
    throwable->GetOwner()->OnCollisionBegin(&crate);
    EXPECT_EQ(throwable->GetState(), CThrowMotionComponent::STATE_THROWN);
    throwable->GetOwner()->OnCollisionBegin(&soldier);
    EXPECT_EQ(throwable->GetState(), CThrowMotionComponent::STATE_DEAD);
}

TEST_F(CThrowMotionComponentTest, AThrownBodyThatComesToRestCanBeLiftedAgain) {
    // A floor at z = 0 for the body to fall back onto.
    WriteData("floor.col", WriteCollisionMesh({MakeFloorGroup("", 20.0f, 0.0f, 3)}));
    CComponentCollision& floorRecord = Keep(CComponentCollision{});
    floorRecord.modelFile = "floor.bdae";
    floorRecord.isStatic = true;
    CGameObject& floor = MakeObject(3);
    AddComponent(floor, COMPONENT_COLLISION, &floorRecord);
    floor.Init(nullptr);
    floor.LoadSceneNode();

    CThrowMotionComponent* throwable = MakeThrowable(Record());
    throwable->GetOwner()->SetPosition({0.0f, 0.0f, 1.5f});
    throwable->ThrowAt(*throwable->GetOwner()); // straight up, then down onto the floor
    int frames = 0;
    // The limit of 600 frames of 33 ms is 19.8 seconds, below the 30 seconds after which a throw
    // explodes, so the loop cannot end through the timer. The simulation steps first so that
    // Update sees where the body is now.
    for (; frames < 600 && throwable->GetState() == CThrowMotionComponent::STATE_THROWN; ++frames) {
        physics.StepSimulation(33);
        throwable->GetOwner()->Update(33);
    }
    EXPECT_EQ(throwable->GetState(), CThrowMotionComponent::STATE_REST);
    // More than 30 frames is about a second of flight, which rules out a body taken for resting
    // right at the start or at the top of its path, where it is slow for a moment.
    EXPECT_GT(frames, 30); // it flew before it settled
    // The resting height is that of the object's centre above the floor at zero, with some room
    // for how the body settles.
    EXPECT_NEAR(throwable->GetOwner()->GetPosition().Z, 1.0f, 0.2f);
    // Coming to rest is not a death: the object returns to its first state and goes through the
    // lift again, whereas an exploded one stays dead.
    throwable->Lift(nullptr);
    EXPECT_EQ(throwable->GetState(), CThrowMotionComponent::STATE_LIFTED);
}

} // namespace
