// The GNPS models in a composed system: births and the particle budget, lifetimes and ordered removal, motion
// with its speed factor and wander, tiles, flips and colours, spin angles and pivots, and sizes.
#include "tests/vantor/ps/GNPSTestSystem.h"
#include "tests/vantor/ps/ParticleFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace tests::ps {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Each test gets a fresh system that the base fixture makes, so no delete appears here. The tests
// either run whole updates or call a single model's init or update over a pointer range of the
// particle vector. For the single calls the helpers set the clock and the records by hand, because
// no update has done it.
class GNPSModelTest : public ParticleTest {
protected:
    void SetUp() override {
        // The base class comes first because makeSystem is inherited from it and needs its setup
        // done.
        ParticleTest::SetUp();
        system = makeSystem<GNPSTestSystem>();
    }
    // One generation step of dt seconds from time 0, as an update would ask it.
    int generate(float dt, GNPSParticle** first = nullptr) {
        // The clock is put back to 0 on each call, so the step is dt however often this is called.
        // Whatever carries over between calls is held in the generation model and the particle
        // vector, not in the clock.
        system->previousTime = 0.0f;
        system->time = dt;
        // A count no real step gives: if generateParticles left it unwritten, the comparison with
        // an expected number of births would fail.
        int count = -1;
        GNPSParticle* born = system->generateParticles(&count);
        if (first != nullptr) {
            *first = born;
        }
        return count;
    }
    // n default records, as newborns of a step of dt.
    GNPSParticle* newborns(int n, float dt = 0.0f) {
        // With room for 64 reserved first, the assign moves no storage for up to 64 records. The
        // assign replaces whatever the vector held, so the range from the returned pointer to
        // end() holds default records and nothing older.
        system->particles.reserve(64);
        system->particles.assign(static_cast<std::size_t>(n), GNPSParticle());
        system->previousTime = 0.0f;
        system->time = dt;
        system->timeStep = dt;
        return system->particles.data();
    }
    // Worked out from the present size, so it has to be asked again after births or removals; a
    // value taken earlier would point past the living.
    GNPSParticle* end() { return system->particles.data() + system->particles.size(); }

    GNPSTestSystem* system = nullptr;
};

TEST_F(GNPSModelTest, ANewSystemHasTheDefaultSettingsAndAnswersThemByName) {
    EXPECT_EQ(system->generation.BirthRate, 1.0f);
    EXPECT_EQ(system->generation.MaxParticles, 1);
    ASSERT_NE(system->getDomain(), nullptr);
    EXPECT_EQ(system->getDomain()->getType(), PEmitterDomain::EDT_BOX);
    EXPECT_EQ(system->motion.MotionRandomScale, 1.0f);
    EXPECT_EQ(system->color.TintColor, 0xFFFFFFFFu);
    EXPECT_TRUE(system->spin.ViewRotMatrix.isIdentity());
    struct SCase {
        const char* name;
        const void* storage;
        EParameterType type;
    };
    // The rows pair a name with the address and type expected for it. The last two must find
    // nothing: birthAccumulator is a real field of the generation model but is not offered by
    // name, and flipu differs from FlipU in case alone.
    const SCase cases[] = {
        {"BirthRateVariation", &system->generation.BirthRateVariation, EParameterType::F32},
        {"EmitterType", &system->emitter.EmitterType, EParameterType::I32},
        {"LifeVariation", &system->life.LifeVariation, EParameterType::F32},
        {"SpeedScaleTrack", &system->motion.SpeedScaleTrack, EParameterType::POINTER},
        {"MotionRandomScaleOverLife", &system->motion.MotionRandomScaleOverLife, EParameterType::I32},
        {"SizeVariationUniform", &system->size.SizeVariationUniform, EParameterType::I32},
        {"ViewRotMatrix", &system->spin.ViewRotMatrix, EParameterType::MATRIX4},
        {"TintColor", &system->color.TintColor, EParameterType::COLOR},
        {"TextureTranformAnimLength", &system->color.TextureTranformAnimLength, EParameterType::F32},
        {"AnimationDatabase", &system->animationDatabase, EParameterType::POINTER},
        {"forces", &system->forces, EParameterType::FORCE_LIST},
        {"birthAccumulator", nullptr, EParameterType::F32},
        {"flipu", nullptr, EParameterType::F32},
    };
    for (const SCase& c : cases) {
        const SParameterRef found = system->findParameter(c.name);
        EXPECT_EQ(found.address, c.storage) << c.name;
        // Without an address there is no type to compare, so the type in the null rows is a
        // filler.
        if (c.storage != nullptr) {
            EXPECT_EQ(found.type, c.type) << c.name;
        }
    }
    // Every model but the forces answers the shared database.
    EXPECT_EQ(system->GNPSSpinModel<GNPSParticle>::findModelParameter("AnimationDatabase").address,
              &system->animationDatabase);
    EXPECT_FALSE(system->PForcesModel<GNPSParticle>::findModelParameter("AnimationDatabase"));
}

// At 10 births per second a step of 0.05 s is worth half a particle. The accumulator therefore
// goes 0.5, then 1.0, which gives one birth and leaves 0, and then the same again. Nothing ages
// here because generateParticles is called alone, so both births are still in the vector at the
// end.
TEST_F(GNPSModelTest, BirthsCarryTheirFractionFromUpdateToUpdate) {
    system->generation.BirthRate = 10.0f;
    system->generation.MaxParticles = 8;
    system->reset();
    const float accumulators[] = {0.5f, 0.0f, 0.5f, 0.0f};
    const int births[] = {0, 1, 0, 1};
    for (int step = 0; step < 4; ++step) {
        EXPECT_EQ(generate(0.05f), births[step]) << step;
        EXPECT_FLOAT_EQ(system->generation.birthAccumulator, accumulators[step]) << step;
    }
    EXPECT_EQ(system->particles.size(), 2u);
}

// Rates from data beyond the integer range: the births of an update are held to it and the budget caps them.
TEST_F(GNPSModelTest, BirthRatesBeyondTheIntegerRangeAreHeldToIt) {
    // All rows start with one live particle and a budget of 2, so one birth at most can fit. A
    // rate of 3e9 over one second passes the int32_t limit of about 2.1e9 and must still give 1,
    // not a negative count from an overflowing conversion. Infinity gives 1 as well, while a
    // negative rate and NaN give 0.
    const struct {
        float rate;
        float variation;
        int births; // -1: either 0 or 1, by the draw
    } cases[] = {{3e9f, 0.0f, 1}, {INFINITY, 0.0f, 1}, {3e9f, 3e9f, -1}, {-3e9f, 0.0f, 0}, {NAN, 0.0f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        system->generation.BirthRate = c.rate;
        system->generation.BirthRateVariation = c.variation;
        // Cleared so that a huge or NaN amount from the row before cannot decide this one.
        system->generation.birthAccumulator = 0.0f;
        system->generation.MaxParticles = 2;
        system->reset();
        // Comes after the reset so that one live particle is in place when the births are counted.
        system->particles.resize(1);
        const int births = generate(1.0f);
        if (c.births >= 0) {
            EXPECT_EQ(births, c.births);
        }
        // The vector must agree with the reported count even where the draw decides it: 1 live
        // particle plus 0 or 1 births.
        EXPECT_EQ(system->particles.size(), births == 0 ? 1u : 2u);
    }
}

TEST_F(GNPSModelTest, TheBudgetCapsBirthsAndAZeroBudgetNeverHoldsAParticle) {
    system->generation.MaxParticles = 5;
    system->generation.BirthRate = 3.0f;
    system->reset();
    // The reset reserves the whole budget at once, both in the vector and in the manager's count,
    // so births up to the budget do not move the records.
    EXPECT_EQ(system->particles.capacity(), 5u);
    EXPECT_EQ(manager().particleCapacity(), 5);
    // With 4 live of a budget of 5, the 3 births due in one second are cut to the 1 that fits. The
    // returned pointer is that newborn, at index 4.
    system->particles.resize(4);
    GNPSParticle* first = nullptr;
    EXPECT_EQ(generate(1.0f, &first), 1);
    EXPECT_EQ(system->particles.size(), 5u);
    EXPECT_EQ(first, system->particles.data() + 4);

    // A negative budget is clamped at the reset; none reserves nothing and never emits.
    GNPSTestSystem* empty = makeSystem<GNPSTestSystem>([](GNPSTestSystem& made) {
        made.generation.MaxParticles = -3;
        made.generation.BirthRate = 100.0f;
        // At 100 births per second, 10 would be due in each update of 0.1 s. The long life means
        // that a particle born by mistake would still be there to be seen after the four updates.
        made.life.Life = 10.0f;
    });
    // The test calls no reset for this system itself: makeSystem resets it after the lambda has
    // set the values, which is when -3 becomes 0.
    EXPECT_EQ(empty->generation.MaxParticles, 0);
    for (int step = 0; step < 4; ++step) {
        empty->update(0.1f, nullptr);
    }
    EXPECT_TRUE(empty->particles.empty());
    EXPECT_EQ(empty->particles.capacity(), 0u);
}

TEST_F(GNPSModelTest, NewbornsAreStaggeredOverTheStepAndLiveTheirDrawnLifetimes) {
    // Newborn i of n starts at age i * dt / n. For 3 newborns in 0.03 s the ages are 0, 0.01 and
    // 0.02, as if they had been born evenly through the step and not all at one moment.
    GNPSParticle* first = newborns(3, 0.03f);
    system->initLife(first, end());
    const float ages[] = {0.0f, 0.01f, 0.02f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(system->particles[static_cast<std::size_t>(i)].age, ages[i], 1e-7f) << i;
    }

    // LifeVariation is the full width of the spread, centred on Life: 3 with a variation of 2
    // gives 2 to 4, one second to either side.
    system->life.Life = 3.0f;
    system->life.LifeVariation = 2.0f;
    first = newborns(64, 0.1f);
    system->initLife(first, end());
    // Both starting values lie outside the range of 2 to 4, so the first particle replaces them.
    float shortest = 10.0f;
    float longest = 0.0f;
    for (const GNPSParticle& particle : system->particles) {
        shortest = std::min(shortest, particle.life);
        longest = std::max(longest, particle.life);
    }
    EXPECT_GE(shortest, 2.0f);
    EXPECT_LE(longest, 4.0f);
    EXPECT_LT(shortest, 2.5f); // the draws cover the spread
    EXPECT_GT(longest, 3.5f);
}

// The step is 0.25 s. Particles 1 and 3 reach age 0.25, equal to their life, and are removed.
// Particle 4 goes from -1 to -0.75 and is removed although its life is 1. Position X holds the
// original index, so the survivors can be told apart: 0 and then 2 shows that the gaps were closed
// in order and not filled from the back.
TEST_F(GNPSModelTest, AgeingRemovesTheDeadAndKeepsTheOrderOfTheLiving) {
    GNPSParticle* first = newborns(5, 0.25f);
    const float lives[] = {1.0f, 0.25f, 1.0f, 0.25f, 1.0f};
    for (int i = 0; i < 5; ++i) {
        first[i].life = lives[i];
        first[i].position.X = static_cast<float>(i);
    }
    first[4].age = -1.0f; // below 0 after the step: dead
    system->updateLife(first, end());
    ASSERT_EQ(system->particles.size(), 2u); // age reaching life exactly is death
    EXPECT_EQ(system->particles[0].position.X, 0.0f);
    EXPECT_EQ(system->particles[1].position.X, 2.0f);
}

TEST_F(GNPSModelTest, ParticlesLeaveAlongTheDirectionAndMoveByTheSpeedScale) {
    system->motion.Direction.set(0.0f, 1.0f, 0.0f);
    system->motion.Speed = 2.0f;
    // 4 births per second over 0.25 s make exactly one particle in the first update.
    system->generation.BirthRate = 4.0f;
    system->generation.MaxParticles = 4;
    system->life.Life = 10.0f;
    system->reset();
    system->update(0.25f, nullptr);
    ASSERT_EQ(system->particles.size(), 1u);
    const GNPSParticle& particle = system->particles[0];
    EXPECT_EQ(particle.direction, vector3df(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(particle.velocity, vector3df(0.0f, 2.0f, 0.0f));

    // The default SpeedScale of 0 keeps it still; 0.5 raises it 1 unit per second.
    const vector3df start = system->particles[0].position;
    // Births stop here, so index 0 stays the same particle through the updates that follow.
    system->generation.BirthRate = 0.0f;
    system->update(0.25f, nullptr);
    EXPECT_EQ(system->particles[0].position, start);
    system->motion.SpeedScale = 0.5f;
    system->update(0.25f, nullptr);
    // The velocity of 2 times the scale of 0.5 over 0.25 s is 0.25 units. The scale acts on the
    // movement at update time, which is why a particle born before the change follows it too.
    EXPECT_NEAR(system->particles[0].position.Y - start.Y, 0.25f, 1e-6f);
    EXPECT_EQ(system->particles[0].position.X, start.X);
}

TEST_F(GNPSModelTest, TheWanderDirectionChangesWhenTheAgeCrossesAChangeTime) {
    struct SCase {
        float age;
        float dt;
        float changeTime;
        bool changes;
    };
    // The call is given the age after the step. 0.55 less 0.1 is 0.45, so 0.5 was crossed; 0.65
    // less 0.1 is 0.55, already past it. Change times of 0, below 0 or NaN never count as crossed.
    // In the last row the age divided by the change time would be 1e50, beyond the range of a
    // float, and the answer must still be a plain no.
    const SCase cases[] = {
        {0.55f, 0.1f, 0.5f, true},   {0.65f, 0.1f, 0.5f, false}, {0.55f, 0.1f, 0.0f, false},
        {0.55f, 0.1f, -1.0f, false}, {0.55f, 0.1f, NAN, false},  {1e30f, 0.1f, 1e-20f, false},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(GNPSMotionModel<GNPSParticle>::crossedChange(c.age, c.dt, c.changeTime), c.changes)
            << c.age << " " << c.changeTime;
    }

    // A change time of 0 keeps the wander direction; the particle still wanders along it.
    system->motion.MotionRandom = 1.0f;
    system->motion.MotionRandomRandomness = 1.0f;
    system->motion.MotionRandomChangeTime = 0.0f;
    system->generation.BirthRate = 4.0f;
    // A budget of 1 blocks further births while the particle lives, so index 0 is the same one
    // throughout. SpeedScale stays at its default of 0, which leaves the wander as the one source
    // of movement.
    system->generation.MaxParticles = 1;
    system->life.Life = 10.0f;
    system->reset();
    system->update(0.25f, nullptr);
    ASSERT_EQ(system->particles.size(), 1u);
    const vector3df wander = system->particles[0].randomDirection;
    const vector3df start = system->particles[0].position;
    for (int step = 0; step < 8; ++step) {
        system->update(0.25f, nullptr);
    }
    const GNPSParticle& particle = system->particles[0];
    EXPECT_EQ(particle.randomDirection, wander);
    EXPECT_TRUE(std::isfinite(particle.position.X) && std::isfinite(particle.position.Y) &&
                std::isfinite(particle.position.Z));
    // Eight updates of 0.25 s are 2 seconds, so with MotionRandom at 1 the particle travels twice
    // the wander vector. The length of that vector is read from the particle because the direction
    // drawn at birth need not be of unit length.
    EXPECT_NEAR((particle.position - start).getLength(), 2.0f * wander.getLength(), 1e-5f);

    // With 0.5 s it changes (and is made unit length) once the age passes 0.5.
    system->motion.MotionRandomChangeTime = 0.5f;
    // The particle is already about 2 s old, so the change time works as a repeating interval:
    // crossing a later multiple of 0.5 s changes the direction just as the first one would.
    system->update(0.25f, nullptr);
    EXPECT_NE(system->particles[0].randomDirection, wander);
    EXPECT_NEAR(system->particles[0].randomDirection.getLength(), 1.0f, 1e-6f);
}

TEST_F(GNPSModelTest, RemovingAForceOutsideTheListChangesNothing) {
    SGravityParameters gravity;
    // The system takes over the proxies it is given, so the test deletes none of them.
    system->addForce(new PForceProxy<GNPSParticle, PGravity>(&gravity));
    system->addForce(new PForceProxy<GNPSParticle, PGravity>(&gravity));
    // With two forces the valid indices are 0 and 1. These two are the nearest wrong ones, one
    // past the end and one below the start.
    for (const int index : {2, -1}) {
        system->removeForceAt(index);
        EXPECT_EQ(system->forces.size(), 2) << index;
    }
    system->removeForceAt(1);
    EXPECT_EQ(system->forces.size(), 1);
}

// The texture rectangle (left, top, right, bottom) of a newborn.
std::vector<float> rectOf(const GNPSParticle& particle) {
    // Copied into a vector so that one EXPECT_EQ compares the four bounds together and prints them
    // when they differ.
    return {particle.texRect[0], particle.texRect[1], particle.texRect[2], particle.texRect[3]};
}

TEST_F(GNPSModelTest, NewbornsTakeTilesInTurnAndFlipThem) {
    system->color.TextureSubDiviseH = 4;
    system->color.TextureSubDiviseV = 2;
    GNPSParticle* first = newborns(9);
    system->initColor(first, end());
    // Four columns and two rows make tiles of 0.25 by 0.5, counted along the rows. Newborn 5 takes
    // column 5 % 4 = 1 and row 5 / 4 = 1, hence left 0.25 and top 0.5. Newborn 8 is past the
    // eighth tile and is back at tile 0.
    EXPECT_EQ(rectOf(system->particles[5]), (std::vector<float>{0.25f, 0.5f, 0.5f, 1.0f}));
    EXPECT_EQ(rectOf(system->particles[8]), rectOf(system->particles[0]));
    EXPECT_EQ(rectOf(system->particles[0]), (std::vector<float>{0.0f, 0.0f, 0.25f, 0.5f}));
    // The counter keeps the running number of tiles handed out, 9 and not 9 % 8; the wrap to a
    // tile is made when it is read.
    EXPECT_EQ(system->color.TextureSubDiviseRandomPick, 9);
    // The tile counter at the top of its range takes its tile and starts again from 0.
    system->color.TextureSubDiviseRandomPick = INT32_MAX;
    first = newborns(2);
    system->initColor(first, end());
    // 2147483647 % 8 is 7, which is column 3 of row 1. One more step would overflow the int32_t,
    // so the counter goes to 0, the second newborn takes tile 0 and the counter ends at 1.
    EXPECT_EQ(rectOf(system->particles[0]), (std::vector<float>{0.75f, 0.5f, 1.0f, 1.0f})); // tile 7
    EXPECT_EQ(rectOf(system->particles[1]), (std::vector<float>{0.0f, 0.0f, 0.25f, 0.5f}));
    EXPECT_EQ(system->color.TextureSubDiviseRandomPick, 1);

    struct SCase {
        int32_t columns;
        int32_t rows;
        int32_t flipU;
        int32_t flipV;
        std::vector<float> rect;
    };
    // A flip swaps two opposite bounds and leaves the tile where it is: FlipU exchanges left and
    // right, FlipV top and bottom. A column or row count of 0 is treated as 1, which avoids a
    // division by zero.
    const SCase cases[] = {
        {1, 1, 1, 0, {1.0f, 0.0f, 0.0f, 1.0f}},
        {1, 1, 0, 1, {0.0f, 1.0f, 1.0f, 0.0f}},
        {0, 2, 0, 0, {0.0f, 0.0f, 1.0f, 0.5f}}, // no columns count as one
        {2, 0, 0, 0, {0.0f, 0.0f, 0.5f, 1.0f}},
    };
    for (const SCase& c : cases) {
        system->color.TextureSubDiviseH = c.columns;
        system->color.TextureSubDiviseV = c.rows;
        system->color.TextureSubDiviseRandomPick = 0;
        system->color.FlipU = c.flipU;
        system->color.FlipV = c.flipV;
        first = newborns(1);
        system->initColor(first, end());
        EXPECT_EQ(rectOf(system->particles[0]), c.rect) << c.columns << "x" << c.rows;
    }

    // Random tiles and flips stay within the texture.
    system->color.TextureSubDiviseH = 3;
    system->color.TextureSubDiviseV = 3;
    // For both the tile counter and the flip, -1 asks for a draw per newborn in place of a fixed
    // choice.
    system->color.TextureSubDiviseRandomPick = -1;
    system->color.FlipU = -1;
    first = newborns(32);
    system->initColor(first, end());
    int flipped = 0;
    for (const GNPSParticle& particle : system->particles) {
        for (const float bound : particle.texRect) {
            EXPECT_TRUE(bound >= 0.0f && bound <= 1.0f);
        }
        // A flipped rectangle has its left bound greater than its right. Among 32 newborns there
        // must be some of both kinds.
        flipped += particle.texRect[0] > particle.texRect[2] ? 1 : 0;
    }
    EXPECT_GT(flipped, 0);
    EXPECT_LT(flipped, 32);
}

TEST_F(GNPSModelTest, NewbornsTakeTheTintWithTheVisibilityAsAlpha) {
    // Set and read back as bytes in memory order, so the expectations do not depend on the byte
    // order of the machine.
    const uint8_t tint[4] = {0xFF, 0x80, 0x40, 0xFF};
    std::memcpy(&system->color.TintColor, tint, sizeof tint);
    system->color.Visibility = 0.5f;
    GNPSParticle* first = newborns(1);
    system->initColor(first, end());
    uint8_t bytes[4];
    std::memcpy(bytes, &system->particles[0].color, sizeof bytes);
    // The visibility replaces the alpha of the tint: 0.5 * 255 is 127.5, cut to 127, which is
    // 0x7F.
    EXPECT_EQ(std::vector<int>(bytes, bytes + 4), (std::vector<int>{0xFF, 0x80, 0x40, 0x7F}));

    system->color.RandomColor = 1;
    first = newborns(1);
    system->initColor(first, end());
    std::memcpy(bytes, &system->particles[0].color, sizeof bytes);
    // A random colour is opaque: the visibility is still 0.5 but is not applied. The other three
    // bytes come from draws, so they are not checked.
    EXPECT_EQ(bytes[3], 0xFF);
}

// The spin settings are in degrees and the particle's angle in radians. A phase of 540 is wrapped
// to 180 degrees, or pi, at birth. SpinTime acts as a rate here, so 90 times a scale of 1 adds a
// quarter turn in the step of one second.
TEST_F(GNPSModelTest, SpinStartsFromThePhaseAndTurnsAtItsRate) {
    system->spin.StartAngleType = 1;
    system->spin.SpinPhase = 540.0f;
    system->spin.SpinTime = 90.0f;
    system->spin.SpinScale = 1.0f;
    GNPSParticle* first = newborns(1, 1.0f);
    system->initSpin(first, end());
    EXPECT_NEAR(system->particles[0].spinAngle, kPi, 1e-5f);
    system->updateSpin(system->particles.data(), end());
    EXPECT_NEAR(system->particles[0].spinAngle, kPi + kPi / 2.0f, 1e-5f);
}

TEST_F(GNPSModelTest, TheAngleOfMotionOnScreenIsDefinedForEveryVelocity) {
    const vantor::core::matrix4 view;
    struct SCase {
        vector3df velocity;
        float angle;
    };
    // The angle is measured from screen up, positive towards the right, and the default view
    // matrix is the identity, so X and Y are the screen axes. Straight down must come out as -pi
    // and not pi. A velocity along the view axis, or none at all, has no direction on screen and
    // gives 0.
    const SCase cases[] = {
        {{0, 1, 0}, 0.0f},  {{1, 0, 0}, kPi / 2.0f}, {{-1, 0, 0}, -kPi / 2.0f},
        {{0, -3, 0}, -kPi}, {{0, 0, 5}, 0.0f},       {{0, 0, 0}, 0.0f},
    };
    for (const SCase& c : cases) {
        EXPECT_NEAR(motionAngleOnScreen(view, c.velocity), c.angle, 1e-6f) << c.velocity.X << c.velocity.Y;
    }

    // Aligned with the motion: the start angle and the pivot, 0 on an axis of base size 0.
    system->spin.StartAngleType = 2;
    system->spin.SpinPhase = 90.0f;
    system->spin.SpinPivotPoint.set(1.0f, 1.0f, 1.0f);
    GNPSParticle* first = newborns(1, 0.1f);
    first->velocity.set(1.0f, 0.0f, 0.0f);
    first->size.set(2.0f, 0.0f, 3.0f);
    first->baseSize.set(1.0f, 0.0f, 1.5f);
    system->initSpin(first, end());
    // Motion to the right is 90 degrees from up, and the phase adds 90 more, which makes pi.
    EXPECT_NEAR(system->particles[0].spinAngle, kPi, 1e-6f);
    // The pivot is scaled by size over base size on each axis: 2 / 1 and 3 / 1.5 both give 2. On Y
    // that would be 0 / 0, so the axis takes 0 and no NaN reaches the particle.
    EXPECT_EQ(system->particles[0].spinPivot, vector3df(2.0f, 0.0f, 2.0f));
}

TEST_F(GNPSModelTest, SizesVaryWithinTheirSpreadAndTheUniformSpreadIsOneAmount) {
    system->size.SizeVariationUniform = 1;
    // With the uniform switch on, the X spread serves all three axes. The 9s on Y and Z would push
    // sizes far outside 0.5 to 1.5 if they were used.
    system->size.SizeVariation.set(0.5f, 9.0f, 9.0f);
    system->size.SizeScale.set(2.0f, 1.0f, 1.0f);
    GNPSParticle* first = newborns(16);
    system->initSize(first, end());
    for (const GNPSParticle& particle : system->particles) {
        EXPECT_EQ(particle.baseSize.X, particle.baseSize.Y);
        EXPECT_EQ(particle.baseSize.Y, particle.baseSize.Z);
        EXPECT_TRUE(particle.baseSize.X >= 0.5f && particle.baseSize.X <= 1.5f) << particle.baseSize.X;
        // SizeScale goes into size and leaves baseSize as it was drawn, so the two differ by
        // exactly the scale, here 2 on X.
        EXPECT_EQ(particle.size, vector3df(2.0f * particle.baseSize.X, particle.baseSize.Y, particle.baseSize.Z));
    }
}

} // namespace
} // namespace tests::ps
