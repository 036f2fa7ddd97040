// The car's dust, skid bits and wreck: emitters under the wheels that touch the ground, the skid seen in the
// chassis' slip, and the wreck whose wheels roll away as loose bodies and whose owner goes once its corpse plays.
#include "Physics/CVehicleCarComponent.h"

#include "Anim/CStatesSetComponent.h"
#include "Data/CDataStream.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CEffectsComponent.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentEffects.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentStateSet.h"
#include "Objects/Records/CComponentVehicleCar.h"
#include "Physics/CRigidBody.h"
#include "Physics/CVehicleChassis.h"
#include "Player/CHealthComponent.h"
#include "Render/CEffectsManager.h"
#include "Render/CVeskSceneManager.h"

#include "lumet/CEmitterInstance.h"
#include "tests/src/Level/VehicleCarFixture.h"
#include "tools/bdae/SampleJeep.h"
#include "tools/render/EffectLibraryWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace vehicletest;
using vantor::core::vector3df;

namespace {

// One frame lasts 33 ms, so frame counts below convert to time: 10 frames are 330 ms, 30 are 990
// ms and 61 are 2013 ms, just past two seconds.
constexpr int kWreckFrameMs = 33;

// Builds on the shared vehicle fixture. A test makes a jeep with EffectJeep, then moves it on with
// Step, or sets its motion by hand and calls a single method of the car to look at that method
// alone.
class CVehicleCarWreckTest : public CVehicleBaseTest {
protected:
    // The sample jeep with an effect node beside each wheel, and optionally the death and corpse rows.
    CVehicleCarComponent* EffectJeep(bool rows) {
        CComponentVehicleCar data = JeepData();
        CGameObject& object = MakeObject(41);
        object.SetPosition({0.0f, 0.0f, 0.5f});
        // The jeep's nodes get their names and places from the sample scene and hang under the
        // object's own node. They have to be there before the car's Init below.
        for (const tools::SNodeSource& source : tools::SampleJeepScene("paint", "").nodes) {
            vantor::Ptr<vantor::scene::ISceneNode> node(new tests::BoxNode({}));
            node->setName(source.id.c_str());
            node->setPosition({source.position[0], source.position[1], source.position[2]});
            object.GetSceneNode()->addChild(node);
        }
        // The names run from fx_wheel_0 up to the last wheel. The same name goes on the node and
        // into the wheel's record, because the name is the one link between them; if the two
        // differ, the wheel has no emitter node to find.
        for (size_t i = 0; i < data.wheels.size(); ++i) {
            const std::string name = "fx_wheel_" + std::to_string(i);
            vantor::Ptr<vantor::scene::ISceneNode> node(new tests::BoxNode({}));
            node->setName(name.c_str());
            object.GetSceneNode()->addChild(node);
            data.wheels[i].effectNodeName = name.c_str();
        }
        // Without rows the object has no state component and the states member stays null, so a
        // test may use states after EffectJeep(true) but not after EffectJeep(false).
        if (rows) {
            states = AddComponent<CStatesSetComponent>(object, COMPONENT_STATE_SET,
                                                       &Keep(States({"Idle", "Death", "Corpse"})));
            states->Init();
        }
        // The record is handed over last, when the effect node names are already written into it.
        auto* car = AddComponent<CVehicleCarComponent>(object, COMPONENT_VEHICLE_CAR, &Keep(data));
        car->Init();
        return car;
    }
    // The simulation runs after the car's own update, so what the bodies do in a step is seen by
    // the car in the following frame. A test that replaces Step with single calls has to keep this
    // order itself.
    void Step(CVehicleCarComponent* car, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            car->PreUpdate();
            car->Update(kWreckFrameMs);
            physics.StepSimulation(kWreckFrameMs);
        }
    }

    // Set by EffectJeep(true); null otherwise.
    CStatesSetComponent* states = nullptr;
};

TEST_F(CVehicleCarWreckTest, DustRisesUnderTheWheelsOnTheGroundOnceTheStartUpIsOver) {
    CVehicleCarComponent* car = EffectJeep(false);
    // Init alone gives each wheel an emitter, but a silent one. The null check is an assertion
    // that ends the test, since the next line dereferences the pointer.
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(car->GetWheelEmitter(i), nullptr) << i;
        EXPECT_FALSE(car->GetWheelEmitter(i)->IsEmitting());
    }
    car->OnNodesChanged();
    // Ten frames are 330 ms, still inside the start-up second. The 40 frames further down bring
    // the total to 1650 ms, well past it.
    Step(car, 10);
    EXPECT_FALSE(car->GetWheelEmitter(0)->IsEmitting()) << "the start-up second";
    Step(car, 40);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(car->GetChassis()->IsWheelOnGround(i));
        EXPECT_TRUE(car->GetWheelEmitter(i)->IsEmitting()) << i;
    }
    // Lifted into the air, no wheel raises dust.
    SVehicleBodyState lifted;
    // The whole state is read first and written back with a new height, so that rotation and
    // velocity stay as they were.
    car->GetBodyState(lifted);
    lifted.position[2] = 20.0f;
    car->SetBodyState(lifted);
    // Three frames, about 0.1 s, let the wheel contacts be found anew, yet are far too short for
    // the car to fall back from a height of 20.
    Step(car, 3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(car->GetChassis()->IsWheelOnGround(i));
        EXPECT_FALSE(car->GetWheelEmitter(i)->IsEmitting()) << i;
    }
}

TEST_F(CVehicleCarWreckTest, ASlipOfTheChassisSetsTheRearSkidBitsAndHardBrakingAllFour) {
    struct Case {
        const char* what;
        // Y is the car's forward direction and X is sideways, so equal X and Y make a slip of 45
        // degrees.
        vector3df velocity;
        float brake;
        // The upper four bits stand for skids, bit 4 for wheel 0 up to bit 7 for wheel 3. 0xC0 is
        // bits 6 and 7, the rear wheels 2 and 3; 0xF0 is all four.
        uint32_t skidBits;
    };
    const Case cases[] = {
        {"straight ahead", {0.0f, 8.0f, 0.0f}, 0.0f, 0x00},
        {"sliding at 45 degrees", {6.0f, 6.0f, 0.0f}, 0.0f, 0xC0},
        {"braking hard at speed", {0.0f, 8.0f, 0.0f}, kBrakeForce, 0xF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVehicleCarComponent* car = EffectJeep(false);
        // Nearly a second lets the new jeep settle on its wheels before its motion is set.
        Step(car, 30);
        SVehicleBodyState state;
        car->GetBodyState(state);
        state.linearVelocity[0] = c.velocity.X;
        state.linearVelocity[1] = c.velocity.Y;
        state.linearVelocity[2] = 0.0f;
        car->SetBodyState(state);
        // The car's speed is a value apart from the body's velocity, and no update runs before
        // DetectSkid to bring them in line, so both are set. The factor turns units a second into
        // km/h: 8 becomes 28.8 and 6 becomes 21.6.
        car->SetSpeedKmH(c.velocity.Y * 3.6f);
        car->SetBrake(c.brake);
        car->DetectSkid();
        // The mask drops the four dust bits, which this test does not judge.
        EXPECT_EQ(car->GetEffectBits() & 0xF0u, c.skidBits);
    }
}

// A car shown from another device's messages raises dust by the wheel spin it receives, not by a speed of its own.
TEST_F(CVehicleCarWreckTest, ACarDrivenElsewhereRaisesDustWhileItsReceivedWheelsSpin) {
    GameMpManager session;
    // The box is 65535 units wide on each axis, from -100 to 65435, so a 16-bit step across it is
    // exactly one unit.
    session.SetWorldBox(vantor::core::aabbox3df({-100.0f, -100.0f, -100.0f}, {65435.0f, 65435.0f, 65435.0f}));
    struct Case {
        const char* what;
        // A float with its highest byte first: 0x40000000 is 2.0, 0x3FE51EB8 is about 1.79 and
        // 0x3F800000 is 1.0. The first two cases put the limit for dust above 1.79 and no higher
        // than 2.
        uint8_t spin[4];
        uint32_t dustBits;
    };
    const Case cases[] = {
        {"spinning at 2 a second", {0x40, 0x00, 0x00, 0x00}, 0x0F},
        {"spinning at 1.79 a second", {0x3F, 0xE5, 0x1E, 0xB8}, 0x00},
        {"turning slowly", {0x3F, 0x80, 0x00, 0x00}, 0x00},
    };
    // Kept outside the loop because the cases share one session: their messages carry the times
    // 100, 200 and 300, so a later case is never older than the one before.
    int32_t time = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVehicleCarComponent* car = EffectJeep(false);
        session.AddVehicle(car->GetOwner());
        car->SetState(CVehicleComponent::STATE_HOST_DRIVEN, 0);
        // Eighteen bytes: fourteen that are the same for all cases, then the four bytes of the
        // spin at offsets 14 to 17.
        const uint8_t state[18] = {0, 0, 100, 0, 100, 0,         100,       0,         0,
                                   0, 0, 0,   0, 127, c.spin[0], c.spin[1], c.spin[2], c.spin[3]};
        // The cast is there because the stream takes a pointer to non-const bytes. The array has
        // to outlive the stream, which it does within this loop pass.
        CDataStream in(reinterpret_cast<char*>(const_cast<uint8_t*>(state)), sizeof state, false);
        ASSERT_TRUE(car->ReadStateMessage(session, time += 100, in));
        // No speed is set on this car, so after this single frame the dust bits can differ between
        // the cases only through the received spin.
        Step(car);
        EXPECT_EQ(car->GetEffectBits() & 0x0Fu, c.dustBits);
    }
}

// The car's eight wheel effects come from the level's effect pools: dust at wheels 0 to 3, skid at 4 to 7.
class CVehicleCarSkidEffectsTest : public CVehicleCarWreckTest {
protected:
    // The order matters: the base fixture first, then the scene manager, then the library and the
    // particle pool, and the level's effect pools last, when the effects they are to hold are
    // known.
    void SetUp() override {
        CVehicleCarWreckTest::SetUp();
        SetSceneManager(&sceneManager);
        const std::string library = tools::WriteEffectLibraryWithEmitters({"wheel_dust", "wheel_skid"});
        ASSERT_TRUE(effectsManager.LoadLibrary(reinterpret_cast<const uint8_t*>(library.data()), library.size()));
        effectsManager.CreateParticlePool();
        level.InitEffectPools();
    }
    // The scene manager is a member of this fixture, so the global pointer is cleared before the
    // member is destroyed.
    void TearDown() override {
        SetSceneManager(nullptr);
        CVehicleCarWreckTest::TearDown();
    }
    CEffectsComponent* AddWheelEffects(CVehicleCarComponent* car) {
        CComponentEffects& record = Keep(CComponentEffects{});
        // Eight slots, numbered like the car's effect bits: slot i belongs to bit i, so wheel 2
        // has its dust in slot 2 and its skid in slot 6.
        record.effects.resize(8);
        for (int i = 0; i < 8; ++i) {
            record.effects[static_cast<size_t>(i)].effect = i < 4 ? "wheel_dust" : "wheel_skid";
        }
        return AddComponent<CEffectsComponent>(*car->GetOwner(), COMPONENT_EFFECTS, &record);
    }
    // The skid effects that play, as bits 4 to 7.
    static uint32_t PlayingSkids(const CEffectsComponent& effects) {
        uint32_t bits = 0;
        for (int i = 4; i < 8; ++i) {
            // A playing slot sets the bit of its own number. Slots 6 and 7 give 64 + 128 = 0xC0,
            // which can be compared directly with the car's skid bits.
            if (effects.GetEffects()[static_cast<size_t>(i)].state == CEffectsComponent::TEffect::PLAYING) {
                bits |= 1u << i;
            }
        }
        return bits;
    }
    void SetMotion(CVehicleCarComponent* car, const vector3df& velocity, float brake) {
        SVehicleBodyState state;
        car->GetBodyState(state);
        state.linearVelocity[0] = velocity.X;
        state.linearVelocity[1] = velocity.Y;
        state.linearVelocity[2] = velocity.Z;
        car->SetBodyState(state);
        // Only the forward part counts as speed. With a velocity of 6 sideways and 6 ahead the car
        // is told 21.6 km/h.
        car->SetSpeedKmH(velocity.Y * 3.6f);
        car->SetBrake(brake);
    }

    CVeskSceneManager sceneManager{nullptr, nullptr, nullptr};
    CEffectsManager effectsManager;
};

TEST_F(CVehicleCarSkidEffectsTest, TheSkidBitsStartAndStopTheSkidEffectsOfTheGroundedWheels) {
    CVehicleCarComponent* car = EffectJeep(false);
    CEffectsComponent* effects = AddWheelEffects(car);
    Step(car, 30);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(car->GetChassis()->IsWheelOnGround(i)) << i;
    }
    EXPECT_EQ(PlayingSkids(*effects), 0u) << "standing";

    SetMotion(car, {6.0f, 6.0f, 0.0f}, 0.0f);
    // Called directly instead of through Step, so that no simulation or update can change the
    // velocity just set.
    car->UpdateWheelEffects();
    EXPECT_EQ(PlayingSkids(*effects), 0xC0u) << "sliding: the rear wheels";
    EXPECT_EQ(effects->GetEffects()[0].state, CEffectsComponent::TEffect::PLAYING) << "dust at speed";

    // At rest again, the next frame stops them.
    SetMotion(car, {}, 0.0f);
    Step(car);
    EXPECT_EQ(car->GetEffectBits() & 0xF0u, 0u);
    EXPECT_EQ(PlayingSkids(*effects), 0u);
    // Slots 6 and 7 played during the slide, so they must now read as stopped, not merely as not
    // playing.
    for (int i = 6; i < 8; ++i) {
        EXPECT_EQ(effects->GetEffects()[static_cast<size_t>(i)].state, CEffectsComponent::TEffect::STOPPED) << i;
    }

    // The test runs no whole frame here, so it has the car take its wheel contacts by hand after
    // the last simulation step.
    car->NoteWheelContacts();
    SetMotion(car, {0.0f, 8.0f, 0.0f}, kBrakeForce);
    car->UpdateWheelEffects();
    EXPECT_EQ(PlayingSkids(*effects), 0xF0u) << "braking hard: all four";

    // A wheel off the ground shows no skid whatever the bits say.
    SVehicleBodyState lifted;
    car->GetBodyState(lifted);
    lifted.position[2] = 20.0f;
    car->SetBodyState(lifted);
    // The step lets the physics see the raised car, and the call after it passes the lost contacts
    // on. The brake is still on from the motion set above, so the bits stay at 0xF0 while the
    // effects go silent.
    physics.StepSimulation(kWreckFrameMs);
    car->NoteWheelContacts();
    car->SetSpeedKmH(30.0f);
    car->UpdateWheelEffects();
    EXPECT_EQ(car->GetEffectBits() & 0xF0u, 0xF0u);
    EXPECT_EQ(PlayingSkids(*effects), 0u);
}

TEST_F(CVehicleCarWreckTest, TheWrecksWheelsFallLooseAndTheOwnerGoesOnceTheCorpsePlays) {
    CVehicleCarComponent* car = EffectJeep(true);
    car->GetOwner()->SetActive(true);
    CGameObject& gunner = MakeObject(61);
    CComponentHealth& health = Keep(CComponentHealth{});
    // The gunner's 200 points are far below the wreck's 1000, so he cannot survive if the damage
    // reaches him.
    health.maxHealth = 200.0f;
    AddComponent<CHealthComponent>(gunner, COMPONENT_HEALTH, &health)->Init();
    gunner.SetHealth(200.0f);
    car->SetGunner(&gunner);
    Step(car, 30);
    // Capturing starts before the message that wrecks the car, so the log holds whatever the wreck
    // prints from its first moment.
    testing::internal::CaptureStdout();
    car->OnMessage(14, nullptr);
    EXPECT_EQ(car->GetState(), CVehicleComponent::STATE_WRECKED);
    EXPECT_EQ(states->GetCurrentState(0), states->FindState("Death"));
    // 61 frames of 33 ms make 2013 ms, the first whole frame past two seconds; 60 would end at
    // 1980 ms.
    Step(car, 61);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(car->GetSubState(), 1);
    EXPECT_EQ(car->GetChassis()->GetWorldFlags(), CVehicleChassis::WORLD_BODY) << "the chassis stays a rigid body";
    const vector3df chassisAt = car->GetOwner()->GetPosition();
    for (int i = 0; i < 4; ++i) {
        const CRigidBody* body = car->GetWheels().GetBody(i);
        ASSERT_TRUE(body->IsInWorld()) << i;
        EXPECT_FALSE(body->IsKinematic()) << i;
        EXPECT_LT(body->GetPosition().Z, 1.0f) << "on the ground within 2 s, wheel " << i;
        EXPECT_GT(body->GetPosition().getDistanceFrom(chassisAt), 0.5f) << i;
    }
    EXPECT_LE(gunner.GetHealth(), 0.0f) << "the wreck's 1000 points";
    // Without an effects component the wreck completes, with one line.
    size_t lines = 0;
    // Each search starts one character after the last match, and npos ends the loop. The count
    // proves that the line is printed once and not again in each of the 61 frames.
    for (size_t at = log.find("not supported"); at != std::string::npos; at = log.find("not supported", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 1u) << log;
    EXPECT_NE(log.find("wrecks without its wheel effects"), std::string::npos) << log;
    EXPECT_TRUE(car->GetOwner()->IsActive()) << "the death row plays";
    // The state is switched by hand rather than by waiting for the death animation. One frame
    // later the owner must be inactive, though 61 frames in the death state left it active.
    states->SetStateByName(0, "Corpse");
    Step(car);
    EXPECT_FALSE(car->GetOwner()->IsActive());
}

// A host whose top screen is of one kind.
class JeepScreenHost : public ILevelHost {
public:
    void LoadLevelSprites() override {}
    void ApplyDeviceMotionSetting() override {}
    void UnloadTutorialSprites() override {}
    void UnloadLevelResources() override {}
    bool IsTopStateOfKind(int32_t kind) const override { return kind == topKind; }
    void PushMissionCompleteState() override {}
    void PushMissionFailedState() override {}
    bool SaveLevelCheckpoint() override { return false; }
    // A test changes this while the car runs; the host answers yes for exactly this kind. Kind 3
    // is the pause screen below, and 0 stands for a screen that is not a pause.
    int32_t topKind = 0;
};

TEST_F(CVehicleCarWreckTest, APauseScreenOnTopSilencesTheEngineAndLeavingItBringsItBack) {
    CVehicleCarComponent* car = EffectJeep(false);
    JeepScreenHost host;
    SetLevelHost(&host);
    Step(car);
    EXPECT_EQ(car->GetSoundMode(), 0) << "nobody aboard";
    // Mode 2 needs somebody aboard; with the seat empty the mode was 0.
    car->SetDriver(&MakeObject(60));
    Step(car);
    EXPECT_EQ(car->GetSoundMode(), 2);
    host.topKind = 3;
    Step(car);
    EXPECT_EQ(car->GetSoundMode(), 1) << "paused";
    host.topKind = 0;
    Step(car);
    EXPECT_EQ(car->GetSoundMode(), 2);
    // The host is a local variable, so its pointer is taken back before it goes out of scope.
    SetLevelHost(nullptr);
}

TEST_F(CVehicleCarWreckTest, TheLooseWheelsGoWithTheCarObject) {
    CVehicleCarComponent* car = EffectJeep(false);
    Step(car, 10);
    car->Wreck();
    Step(car, 5);
    ASSERT_TRUE(car->GetWheels().GetBody(0)->IsInWorld());
    // The owner is remembered now because the car belongs to it: after the erase below both are
    // gone, and neither pointer may be followed.
    CGameObject* owner = car->GetOwner();
    std::erase_if(objects, [&](const std::unique_ptr<CGameObject>& object) { return object.get() == owner; });
    // There is no expectation here; getting through is the test. A wheel body left in the world
    // after its owner's end would be touched by these steps.
    for (int i = 0; i < 30; ++i) {
        physics.StepSimulation(kWreckFrameMs);
    }
}

} // namespace
