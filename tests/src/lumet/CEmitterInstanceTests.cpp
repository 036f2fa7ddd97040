// Emitter nodes: the emission cycle, births, the particle records, motion and curves, copies and the
// program-wide switches.
#include "lumet/CEmitterInstance.h"

#include "Render/CParticlePool.h"
#include "lumet/EmitterFrameHooks.h"
#include "lumet/FloatToInt.h"
#include "lumet/ForceFields.h"
#include "lumet/IForceField.h"

#include "tests/src/lumet/EmitterTestScene.h"
#include "vantor/collada/particle_system/CGNPSParticleSystemSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace {

using lumet::CEmitterInstance;
using vantor::Ptr;
using vantor::core::vector3df;

constexpr float kFrame = 1.0f / 30.0f;

class EmitterTest : public ::testing::Test {
protected:
    // Steps the node frame by frame, answering the births of each frame.
    std::vector<int32_t> Births(CEmitterInstance& node, int frames, float step = kFrame) {
        std::vector<int32_t> births;
        for (int i = 0; i < frames; ++i) {
            const int32_t before = node.GetParticleCount();
            node.Update(step);
            births.push_back(node.GetParticleCount() - before);
        }
        return births;
    }

    vesk::test::EmitterScene world;
};

TEST_F(EmitterTest, ANodeWithoutADefinitionEmitsItsDefaultsForever) {
    const Ptr<CEmitterInstance> node = world.Add({1.0f, 2.0f, 3.0f});
    EXPECT_FALSE(node->IsOneShot());
    node->Update(kFrame);
    ASSERT_EQ(node->GetParticleCount(), 1);
    const lumet::SParticle& p = node->GetParticles()[0];
    EXPECT_EQ(p.colour[0], 255);
    EXPECT_EQ(p.colour[2], 0);
    EXPECT_EQ(p.colour[3], 255);
    EXPECT_FLOAT_EQ(p.size[0], 1.0f);
    EXPECT_GE(p.life, 2.0f);
    EXPECT_LT(p.life, 2.5f);
    // A zero-size box at the node, moved on at 0.2 units per millisecond along z in the first frame.
    EXPECT_NEAR(p.position.X, 1.0f, 1e-5f);
    EXPECT_NEAR(p.position.Z, 3.0f + 0.2f * 33.333f, 1e-2f);
    for (int i = 0; i < 600; ++i) {
        node->Update(kFrame);
    }
    EXPECT_FALSE(node->IsFinished());
    EXPECT_GT(node->GetParticleCount(), 15);
}

TEST_F(EmitterTest, TheEmissionCycleEndsRepeatsOrGoesOnAsItsBoundsSay) {
    // One-shot: particles in every frame that starts with at most 500 ms emitted, finished once they died.
    const Ptr<CEmitterInstance> once = world.Add();
    once->SetDurationMin(500);
    once->SetDurationMax(500);
    once->SetLifeMin(100);
    once->SetLifeMax(100);
    once->Restart(true);
    EXPECT_TRUE(once->IsOneShot());
    int frames = 0;
    while (!once->IsFinished() && frames < 100) {
        once->Update(0.1f);
        ++frames;
    }
    EXPECT_EQ(once->GetEmittedTime(), 600u);
    EXPECT_EQ(frames, 7); // births at 0 to 500 ms emitted, the last particle gone the frame after

    // Endless: never finished while shown; a hidden node is finished at once.
    const Ptr<CEmitterInstance> endless = world.Add();
    endless->SetDurationMin(-1);
    endless->SetDurationMax(2000);
    endless->Restart(true);
    for (int i = 0; i < 100; ++i) {
        endless->Update(0.1f);
    }
    EXPECT_FALSE(endless->IsFinished());
    EXPECT_FALSE(endless->IsOneShot());
    endless->setVisible(false);
    EXPECT_TRUE(endless->IsFinished());

    // Repeating: about 500 ms of births, a pause of about 1000 ms, then a new cycle; never finished.
    const Ptr<CEmitterInstance> repeating = world.Add();
    repeating->SetDurationMin(500);
    repeating->SetDurationMax(500);
    repeating->SetRepeatDelayMin(1000);
    repeating->SetRepeatDelayMax(1000);
    repeating->SetRateMin(20);
    repeating->SetRateMax(20);
    repeating->SetLifeMin(10000);
    repeating->SetLifeMax(10000);
    repeating->Restart(true);
    const std::vector<int32_t> births = Births(*repeating, 25, 0.1f);
    // The frame whose wait passes 1000 ms restarts the cycle; births begin again in the next one.
    const std::vector<int32_t> expected = {1, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 2, 0, 0};
    EXPECT_EQ(births, expected);
    EXPECT_FALSE(repeating->IsOneShot());
    EXPECT_FALSE(repeating->IsFinished());
}

TEST_F(EmitterTest, BirthsFollowTheRateWithoutCatchingUp) {
    const Ptr<CEmitterInstance> node = world.Add();
    node->SetRateMin(10);
    node->SetRateMax(10);
    // The first step gives exactly one; its time counts towards the next, then one every third frame at 30
    // frames a second as the clock passes 0.1 s.
    const std::vector<int32_t> births = Births(*node, 10);
    const std::vector<int32_t> expected = {1, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    EXPECT_EQ(births, expected);

    // A long frame gives no more than RateMax; a rate of 1000 still starts with one.
    node->SetRateMin(1000);
    node->SetRateMax(3);
    node->Restart(true);
    EXPECT_EQ(Births(*node, 2, 0.5f), (std::vector<int32_t>{1, 3}));

    // A step of a millionth of a second, or a paused node, changes nothing, not even ages.
    const float age = node->GetParticles()[0].age;
    node->Update(0.000001f);
    node->SetPaused(true);
    node->Update(0.5f);
    EXPECT_EQ(node->GetParticles()[0].age, age);
    EXPECT_EQ(node->GetParticleCount(), 4);
    node->SetPaused(false);
    node->Update(0.1f);
    EXPECT_FLOAT_EQ(node->GetParticles()[0].age, age + 0.1f);
}

// Counts the births of the emitter it is added to: each birth runs every force's birth hook once.
class BirthCounter : public lumet::IForceField {
public:
    int GetType() const override { return 0; }
    void InitParticle(lumet::SParticle& /*particle*/) override { ++births; }
    void Apply(float /*elapsed*/, float /*lifeFraction*/, lumet::SParticle& /*particle*/) override {}
    void Read(CDataStream& /*stream*/) override {}
    lumet::IForceField* Clone(const lumet::IParticleEmitter* /*owner*/) const override { return new BirthCounter; }

    int births = 0;
};

// After the first step of a cycle (one particle), the births over a second of frames of any length are the
// rate times the time those frames cover, within one particle.
TEST_F(EmitterTest, EveryFrameLengthGivesTheRateInBirthsASecond) {
    for (const int32_t rate : {1, 10, 20, 60, 300}) {
        for (const float frameMs : {1.0f, 16.0f, 1000.0f / 60.0f, 17.0f, 33.0f, 50.0f, 100.0f, 150.0f}) {
            const Ptr<CEmitterInstance> node = world.Add();
            node->SetRateMin(rate);
            node->SetRateMax(rate);
            // Particles die within a frame or two, so the records never run out.
            node->SetLifeMin(1);
            node->SetLifeMax(1);
            node->GetParticles().SetRequest(256);
            const Ptr<BirthCounter> counter(new BirthCounter);
            node->AddForceField(counter);
            const float step = frameMs * 0.001f;
            node->Update(step);
            ASSERT_EQ(counter->births, 1) << rate << " at " << frameMs << " ms";
            const int frames = static_cast<int>(std::ceil(1000.0f / frameMs));
            for (int i = 0; i < frames; ++i) {
                node->Update(step);
            }
            const double expected = rate * static_cast<double>(frames) * frameMs * 0.001;
            EXPECT_NEAR(counter->births - 1, expected, 1.0) << rate << " at " << frameMs << " ms";
            node->remove();
        }
    }
}

// Whether a value lies between two bounds of the data, either way round, both included and widened by a
// float's rounding: values near 2^31 are kept in floats.
bool BetweenBounds(double value, int32_t first, int32_t second) {
    const auto low = static_cast<double>(std::min(first, second));
    const auto high = static_cast<double>(std::max(first, second));
    return value >= low - std::fabs(low) * 1e-6 && value <= high + std::fabs(high) * 1e-6;
}

// Range fields at the ends of the 32-bit range and at 2^30, every pairing of them: births and cycles draw
// between the bounds (either way round) without an overflow or a remainder by zero.
TEST_F(EmitterTest, RangesAtTheEndsOfTheIntegerRangeDrawBetweenTheirBounds) {
    const int32_t values[] = {INT32_MIN, INT32_MAX, 0x40000000};
    for (const int32_t first : values) {
        for (const int32_t second : values) {
            const Ptr<CEmitterInstance> node = world.Add();
            node->SetRateMin(first);
            node->SetRateMax(second);
            node->SetDurationMin(first);
            node->SetDurationMax(second);
            node->SetRepeatDelayMin(first);
            node->SetRepeatDelayMax(second);
            node->SetLifeMin(first);
            node->SetLifeMax(second);
            node->SetRotationMin(first);
            node->SetRotationMax(second);
            node->SetSizeVariation(first);
            node->SetSpeedVariation(second);
            node->SetSpreadX(first);
            node->SetSpreadY(second);
            node->SetSpreadZ(first);
            node->Restart(true);
            const auto duration = static_cast<int32_t>(node->GetChosenDuration());
            EXPECT_TRUE(BetweenBounds(duration, first, second)) << first << " " << second << ": " << duration;
            const Ptr<BirthCounter> counter(new BirthCounter);
            node->AddForceField(counter);
            for (const float step : {0.001f, 0.016f, 0.15f}) {
                const int32_t before = node->GetParticleCount();
                node->Update(step);
                for (int32_t i = before; i < node->GetParticleCount(); ++i) {
                    const lumet::SParticle& p = node->GetParticles()[i];
                    EXPECT_TRUE(BetweenBounds(p.startAngle, first, second)) << first << " " << second;
                    EXPECT_TRUE(BetweenBounds(static_cast<double>(p.life) * 1000.0, first, second))
                        << first << " " << second << ": " << p.life;
                    // Both sizes scaled by 1 + r / 100 with r within the variation either side of 0.
                    const double r = (static_cast<double>(p.size[0]) / node->GetSizeX() - 1.0) * 100.0;
                    EXPECT_LE(std::fabs(r), std::fabs(static_cast<double>(first)) * 1.0001) << first;
                }
            }
            node->remove();
        }
    }
}

TEST_F(EmitterTest, ParticlesMoveAtTheirVelocityAndStayBehindAWorldSpaceNode) {
    const Ptr<CEmitterInstance> node = world.Add();
    node->SetVelocity({0.0f, 0.0f, 0.2f});
    node->SetRateMin(1);
    node->SetRateMax(1);
    node->Update(0.5f);
    node->setPosition({5.0f, 0.0f, 0.0f});
    node->updateAbsolutePositionTree(false);
    node->Update(0.4f); // the second particle is due at 1 s
    ASSERT_EQ(node->GetParticleCount(), 1);
    EXPECT_NEAR(node->GetParticles()[0].position.Z, 180.0f, 1e-3f);
    EXPECT_NEAR(node->GetParticles()[0].position.X, 0.0f, 1e-6f);
}

TEST_F(EmitterTest, InterpolatedBirthsLieAlongTheJumpOfTheFrame) {
    const Ptr<CEmitterInstance> node = world.Add();
    node->SetVelocity({});
    node->SetRateMin(50);
    node->SetRateMax(50);
    node->SetInterpolateEmission(true);
    node->Update(0.001f); // the first birth; the node's place is noted
    node->ClearParticles();
    node->setPosition({10.0f, 0.0f, 0.0f});
    node->updateAbsolutePositionTree(false);
    node->Update(0.1f);
    ASSERT_EQ(node->GetParticleCount(), 5);
    for (int32_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(node->GetParticles()[i].position.X, 10.0f - 2.0f * static_cast<float>(i), 1e-5f) << i;
    }
}

TEST_F(EmitterTest, ColourCurvesStartAtEachParticlesOwnColour) {
    using Keys = lumet::SLifeCurveKeys<4>;
    Keys twoKeys{true, {0.0f, 1.0f}, {{9, 9, 9, 9}, {1, 1, 1, 1}}};
    Keys fade{true, {0.0f, 0.5f, 1.0f}, {{9, 9, 9, 9}, {9, 9, 9, 9}, {0, 0, 0, 0}}};
    const float start[4] = {200, 100, 50, 255};
    const struct {
        Keys keys;
        float t;
        float expected[4];
    } cases[] = {
        {twoKeys, 0.9f, {200, 100, 50, 255}}, // two keys hold the start value all life
        {fade, 0.25f, {200, 100, 50, 255}},   // the start value until mid-life
        {fade, 0.75f, {100, 50, 25, 127.5f}}, // then down to transparent black
        {fade, 1.5f, {0, 0, 0, 0}},           {Keys{true, {}, {}}, 0.5f, {200, 100, 50, 255}},
    };
    for (const auto& c : cases) {
        const lumet::CColorCurve curve(c.keys);
        float out[4];
        curve.Evaluate(c.t, out, start);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << c.t;
        }
        // The shared keys keep their own values.
        if (curve.GetKeyCount() > 0) {
            EXPECT_EQ(curve.GetValue(0)[0], c.keys.values[0][0]);
        }
    }
}

TEST_F(EmitterTest, TheArrayRefusesRecordsPastWhatThePoolGranted) {
    const Ptr<CEmitterInstance> node = world.Add();
    lumet::CParticleArray& array = node->GetParticles();
    array.SetRequest(20);
    array.Reserve();
    ASSERT_EQ(array.GetCapacity(), 32);
    for (int i = 0; i < 32; ++i) {
        ASSERT_NE(array.Add(), nullptr);
    }
    EXPECT_EQ(array.Add(), nullptr);
    EXPECT_EQ(array.GetFree(), 0u);

    // Dead records: the last one moves into the hole and is looked at in the same pass.
    for (int32_t i = 0; i < 32; ++i) {
        array[i].alive = i == 1 ? 1 : 0;
        array[i].life = 5.0f;
        array[i].age = static_cast<float>(i);
    }
    node->SetEmitting(false);
    node->Update(0.001f);
    ASSERT_EQ(array.GetCount(), 1);
    EXPECT_NEAR(array[0].age, 1.001f, 1e-5f);
    array.Remove(0);
    EXPECT_FALSE(array.HasBlock()); // the last record gave the block back
}

TEST_F(EmitterTest, ZeroFramesLivesAndGridsAreGuarded) {
    const Ptr<CEmitterInstance> node = world.Add();
    node->SetFrameCount(0);
    EXPECT_EQ(node->GetFrameCount(), 1);
    node->SetAtlas(true, 0, 0, -1);
    node->SetLifeMin(0);
    node->SetLifeMax(0);
    node->Update(kFrame);
    // Born and at the end of its life in the same step, removed at once.
    EXPECT_EQ(node->GetParticleCount(), 0);
    EXPECT_EQ(lumet::ClampToInt(3.0e10f), INT32_MAX);
    EXPECT_EQ(lumet::ClampToInt(-3.0e10f), INT32_MIN);
    EXPECT_EQ(lumet::ClampToInt(std::nanf("")), 0);
    node->Update(3.0e7f); // a step beyond the integer range of milliseconds
    EXPECT_GE(node->GetEmittedTime(), 0u);
}

TEST_F(EmitterTest, ACopyKeepsTheDefinitionAndItsOrbitForcesTurnAboutTheCopy) {
    const Ptr<CEmitterInstance> source = world.Add({1.0f, 2.0f, 3.0f});
    source->SetRateMin(33);
    source->SetLifeMax(4000);
    source->SetOcclusionTest(true);
    source->SetInterpolateEmission(true);
    source->AddForceField(source->CreateOrbitForce());
    source->Update(kFrame);
    Ptr<CEmitterInstance> copy = source->Clone();
    EXPECT_EQ(copy->GetRateMin(), 33);
    EXPECT_EQ(copy->GetLifeMax(), 4000);
    EXPECT_EQ(copy->GetParticleCount(), 0);
    EXPECT_FALSE(copy->GetOcclusionTest());
    EXPECT_FALSE(copy->GetInterpolateEmission());
    EXPECT_EQ(copy->getPosition(), source->getPosition());
    ASSERT_EQ(copy->GetForceFields().size(), 1u);
    EXPECT_NE(copy->GetForceFields()[0], source->GetForceFields()[0]);
    // The source goes; the copy's orbit force still works on the copy (freed memory would be read under ASan).
    source->remove();
    copy->updateAbsolutePositionTree(false);
    for (int i = 0; i < 5; ++i) {
        copy->Update(kFrame);
    }
    EXPECT_GT(copy->GetParticleCount(), 0);
    copy->remove();
}

TEST_F(EmitterTest, WhileTheGameFastForwardsOnlyTheTimersRun) {
    const Ptr<CEmitterInstance> node = world.Add();
    node->SetStartDelay(100);
    lumet::SetFastForward(true);
    node->onAnimate(60.0f);
    node->onAnimate(60.0f);
    node->onAnimate(60.0f);
    lumet::SetFastForward(false);
    EXPECT_EQ(node->GetParticleCount(), 0);
    EXPECT_EQ(node->GetEmittedTime(), 60u);
    node->onAnimate(33.0f);
    EXPECT_EQ(node->GetParticleCount(), 1);
}

TEST_F(EmitterTest, TheOcclusionTestHidesOnlyEmittersThatAskForIt) {
    const Ptr<CEmitterInstance> asks = world.Add({0.0f, 0.0f, 4.0f});
    const Ptr<CEmitterInstance> other = world.Add();
    asks->SetOcclusionTest(true);
    std::vector<vector3df> asked;
    lumet::SetOcclusionTest([&asked](const vector3df& at) {
        asked.push_back(at);
        return true;
    });
    asks->onAnimate(33.0f);
    other->onAnimate(33.0f);
    lumet::SetOcclusionTest({});
    EXPECT_TRUE(asks->IsOccluded());
    EXPECT_FALSE(other->IsOccluded());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], vector3df(0.0f, 0.0f, 4.0f));
    EXPECT_FALSE(asks->onRegisterSceneNodeInternal(nullptr)); // occluded: not drawn
    asks->onAnimate(33.0f);
    EXPECT_FALSE(asks->IsOccluded()); // no test installed: no effect
}

TEST_F(EmitterTest, AnEmitterOutlivingThePoolForgetsItsParticles) {
    Ptr<CEmitterInstance> node = world.Add();
    {
        CParticlePool* pool = world.effects.GetParticlePool();
        ASSERT_NE(pool, nullptr);
        node->Update(kFrame);
        ASSERT_EQ(node->GetParticleCount(), 1);
    }
    world.effects.CreateParticlePool(); // the old pool goes, with the block the node holds
    node->ClearParticles();
    EXPECT_EQ(node->GetParticleCount(), 0);
    node->Restart(false);
    node->Update(kFrame); // a block of the new pool
    EXPECT_EQ(node->GetParticleCount(), 1);
}

// A hit area counts the emitters hanging under a node: the engine's GNPS nodes answer the same type code and
// are left out.
TEST_F(EmitterTest, OnlyTheGamesEmittersCountAmongANodesChildren) {
    const Ptr<vantor::scene::CEmptySceneNode> holder(new vantor::scene::CEmptySceneNode(-1));
    const Ptr<CEmitterInstance> emitter(new CEmitterInstance());
    const Ptr<vantor::collada::particle_system::CGNPSParticleSystemSceneNode> gnps(
        new vantor::collada::particle_system::CGNPSParticleSystemSceneNode(vantor::collada::CColladaDatabase(nullptr),
                                                                           {}, {}, nullptr));
    ASSERT_EQ(gnps->getType(), CEmitterInstance::kTypeCode);
    EXPECT_EQ(CEmitterInstance::CountChildEmitters(*holder), 0);
    holder->addChild(gnps);
    EXPECT_EQ(CEmitterInstance::CountChildEmitters(*holder), 0);
    holder->addChild(emitter);
    EXPECT_EQ(CEmitterInstance::CountChildEmitters(*holder), 1);
}

} // namespace
