// The P models in a composed system: births and the particle cap, lifetimes, motion, spin, size and colour,
// with the random draws each takes.
#include "tests/vantor/ps/ParticleFixture.h"

#include "vantor/ps/PColorModel.h"
#include "vantor/ps/PEmitterModel.h"
#include "vantor/ps/PForcesModel.h"
#include "vantor/ps/PGenerationModel.h"
#include "vantor/ps/PLifeModel.h"
#include "vantor/ps/PMotionModel.h"
#include "vantor/ps/PSizeModel.h"
#include "vantor/ps/PSpinModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tests::ps {
namespace {

using vantor::core::vector3df;

using PTestSystem =
    PSManager::Mixin<SParticle, PGenerationModel<SParticle>, PSizeModel<SParticle>, PColorModel<SParticle>,
                     PEmitterModel<SParticle>, PMotionModel<SParticle>, PForcesModel<SParticle>, PSpinModel<SParticle>,
                     PLifeModel<SParticle>, TestRenderDataModel<SParticle>>;

// Each test gets a fresh system. births() runs whole updates, while newborns() and end() give the
// range for calling one model's init or update alone. drawsOf() wraps such a call to count its
// random numbers, since a changed number of draws would shift the values of the draws after it.
class PModelTest : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        system = makeSystem<PTestSystem>();
    }
    // Updates of dt seconds; answers the births of each.
    std::vector<int> births(int updates, float dt) {
        std::vector<int> out;
        for (int i = 0; i < updates; ++i) {
            // Births are read from the growth of the vector, so a particle that died in the same
            // update would lower the number. The caller sets a life of 100 s to rule that out.
            const std::size_t before = system->particles.size();
            system->update(dt, &kWhite);
            out.push_back(static_cast<int>(system->particles.size() - before));
        }
        return out;
    }
    // n default records, as newborns of an update of dt.
    SParticle* newborns(int n, float dt = 0.02f) {
        system->particles.reserve(64);
        system->particles.assign(static_cast<std::size_t>(n), SParticle());
        // The time step is set but not the clock, which is enough for the init and update calls
        // made on these records; generateParticles needs time and previousTime set as well.
        system->timeStep = dt;
        return system->particles.data();
    }
    SParticle* end() { return system->particles.data() + system->particles.size(); }
    // How many draws the call takes from the system's generator.
    template <class Call> int drawsOf(Call&& call) {
        // Finds the count by replaying: starting from the state before the call, the generator is
        // stepped until it meets the state the call left behind. An untouched state gives 0. The
        // limit of 100 ends the loop if the states never meet, so a result of 100 means that no
        // match was found.
        const int32_t before = system->randomState;
        call();
        int draws = 0;
        for (int32_t state = before; state != system->randomState && draws < 100; ++draws) {
            state = vantor::ps::nextRandomState(state);
        }
        return draws;
    }

    static constexpr uint32_t kWhite = 0xFFFFFFFFu;
    PTestSystem* system = nullptr;
};

TEST_F(PModelTest, BirthsFollowTheRateAndCarryTheirFraction) {
    const struct {
        float rate;
        // With updates of 0.25 s, a rate of 2 is worth half a particle each time and gives a birth
        // in every second update. A rate of 4 gives exactly one per update.
        std::vector<int> expected;
    } cases[] = {
        {2.0f, {0, 1, 0, 1}},
        {4.0f, {1, 1, 1, 1}},
        {0.0f, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        system->generation.BirthRate = c.rate;
        system->generation.MaxParticles = 10;
        system->life.Life = 100.0f;
        system->reset();
        EXPECT_EQ(births(4, 0.25f), c.expected);
        EXPECT_EQ(system->generation.lastTimeStep, 0.25f);
    }
    // Without births, particles still age and die.
    system->particles.resize(1);
    system->particles[0].life = 0.3f;
    system->update(0.25f, &kWhite);
    EXPECT_EQ(system->particles.size(), 1u);
    system->update(0.25f, &kWhite);
    EXPECT_TRUE(system->particles.empty());
}

TEST_F(PModelTest, TheCapLimitsBirthsAndALoweredCapNeverGivesNegativeBirths) {
    // A rate of 4 over one second asks for 4 births, but with 3 live of a cap of 5 only 2 fit. The
    // returned pointer is the first of them, at index 3.
    system->generation.MaxParticles = 5;
    system->generation.BirthRate = 4.0f;
    system->particles.reserve(5);
    system->particles.resize(3);
    system->previousTime = 0.0f;
    system->time = 1.0f;
    int count = -1;
    SParticle* first = system->generateParticles(&count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(first, system->particles.data() + 3);
    EXPECT_EQ(system->particles.size(), 5u);

    // 40 live of a cap of 50, then the cap lowered to 10: no births, and the count falls as they die.
    system->generation.MaxParticles = 50;
    system->generation.BirthRate = 400.0f;
    system->life.Life = 1.0f;
    system->reset();
    // 400 births per second over 0.1 s give the 40 particles, below the cap of 50.
    system->update(0.1f, &kWhite);
    ASSERT_EQ(system->particles.size(), 40u);
    system->generation.MaxParticles = 10;
    system->time = 0.0f;
    system->previousTime = 0.0f;
    system->time = 0.1f;
    // 10 less 40 would be -30, so the count has to stop at 0. Without births the returned pointer
    // is the end of the vector, an empty range for the init calls that follow.
    EXPECT_EQ(system->generateParticles(&count), end());
    EXPECT_EQ(count, 0);
    EXPECT_EQ(system->particles.size(), 40u);
    // The particles are 0.1 s old from the update that bore them, so this takes them to 0.6 and
    // the next to 1.1, past their life of 1.
    system->update(0.5f, &kWhite);
    EXPECT_EQ(system->particles.size(), 40u);
    system->update(0.5f, &kWhite);
    // Births are counted before the dead are removed: this update still saw 40 live against a cap
    // of 10 and bore none, so the vector ends empty. The next update finds it empty and fills it
    // to the cap.
    EXPECT_EQ(system->particles.size(), 0u);
    system->update(0.1f, &kWhite);
    EXPECT_EQ(system->particles.size(), 10u);
}

TEST_F(PModelTest, AShortLifeIsRaisedToAFrameAndAHalfUnlessWithinAQuarterFrame) {
    // With a frame of 0.02 s the raised life is 0.03 and the quarter frame 0.005. A life of 0.01
    // would end within the update that bore the particle, so it becomes 0.03. 0.004 lies below the
    // quarter frame, is kept, and the particle is gone after its first update. 0.5 is long enough
    // to stay as it is.
    const struct {
        float life;
        float expectedLife;
        std::size_t aliveAfterUpdate;
    } cases[] = {
        {0.01f, 0.03f, 1},
        {0.004f, 0.004f, 0},
        {0.5f, 0.5f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.life);
        system->life.Life = c.life;
        // 50 births per second over 0.02 s make exactly one particle.
        system->generation.BirthRate = 50.0f;
        system->reset();
        system->update(0.02f, &kWhite);
        ASSERT_EQ(system->particles.size(), c.aliveAfterUpdate);
        if (c.aliveAfterUpdate == 1) {
            EXPECT_FLOAT_EQ(system->particles[0].life, c.expectedLife);
            // A newborn is aged in the update that bears it, so it ends that update one step old
            // and not at 0.
            EXPECT_FLOAT_EQ(system->particles[0].age, 0.02f);
        }
    }
    // One draw per newborn, with or without a variation: later draws do not shift.
    for (const float variation : {0.0f, 0.5f}) {
        system->life.LifeVariation = variation;
        newborns(3);
        EXPECT_EQ(drawsOf([&] { system->initLife(system->particles.data(), end()); }), 3) << variation;
    }
}

TEST_F(PModelTest, SettingsAreAnsweredByExactNameInTheModelsOrder) {
    // Names must match in full and in case: Life is found and life is not. birthRemainder has to
    // give null as well.
    const struct {
        const char* name;
        const void* storage;
    } cases[] = {
        {"Life", &system->life.Life},
        {"BirthRate", &system->generation.BirthRate},
        {"forces", &system->forces},
        {"AnimationDatabase", &system->animationDatabase},
        {"SpinAxisType", &system->spin.SpinAxisType},
        {"DiffuseColorAnimScaleMultiplierVariation", &system->color.DiffuseColorAnimScaleMultiplierVariation},
        {"RadiusLength", &system->emitter.RadiusLength},
        {"life", nullptr},
        {"birthRemainder", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(system->getParameter(c.name), c.storage) << c.name;
    }
    EXPECT_EQ(system->size.TargetSize, 1.0f);
    EXPECT_EQ(system->generation.MaxParticles, 1);
}

TEST_F(PModelTest, MotionDrawsOnlyWhatItsSettingsAsk) {
    // A quarter turn about Z: (x, y) becomes (-y, x).
    vantor::core::matrix4 quarterTurnZ;
    quarterTurnZ[0] = 0.0f;
    quarterTurnZ[1] = 1.0f;
    quarterTurnZ[4] = -1.0f;
    quarterTurnZ[5] = 0.0f;
    // A given direction costs no draws and is made unit length first: (0, 2, 0) at speed 5 gives 5
    // and not 10, turned by the world matrix to (-5, 0, 0). A zero direction asks for a random
    // one, which takes 3 draws, and a speed variation adds 1.
    const struct {
        vector3df direction;
        float speedVariation;
        const vantor::core::matrix4* world;
        int draws;
        vector3df velocity; // checked when the direction is given
    } cases[] = {
        {{0, 1, 0}, 0.0f, nullptr, 0, {0, 5, 0}},
        {{0, 2, 0}, 0.0f, &quarterTurnZ, 0, {-5, 0, 0}},
        {{0, 0, 0}, 0.0f, &quarterTurnZ, 3, {}},
        {{0, 0, 0}, 0.2f, nullptr, 4, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.draws);
        system->motion.Direction = c.direction;
        system->motion.Speed = 5.0f;
        system->motion.SpeedVariation = c.speedVariation;
        system->worldMatrix = c.world;
        newborns(1);
        EXPECT_EQ(drawsOf([&] { system->initMotion(system->particles.data(), end()); }), c.draws);
        const vector3df v = system->particles[0].velocity;
        if (c.direction != vector3df()) {
            EXPECT_NEAR(v.X, c.velocity.X, 1e-5f);
            EXPECT_NEAR(v.Y, c.velocity.Y, 1e-5f);
            EXPECT_NEAR(v.Z, c.velocity.Z, 1e-5f);
        } else if (c.speedVariation == 0.0f) {
            EXPECT_NEAR(v.getLength(), 5.0f, 1e-4f);
        }
    }
    // worldMatrix may point to the matrix local to this test. It is cleared so that the checks
    // below do not depend on which row came last.
    system->worldMatrix = nullptr;
    // A spread turns the direction but keeps its length; three draws.
    system->motion.Direction = {0, 1, 0};
    system->motion.SpeedVariation = 0.0f;
    system->motion.DirectionVariation = 0.3f;
    newborns(1);
    EXPECT_EQ(drawsOf([&] { system->initMotion(system->particles.data(), end()); }), 3);
    EXPECT_NEAR(system->particles[0].velocity.getLength(), 5.0f, 1e-4f);
    // Turned away from straight up at the same length, the velocity must have lost some of its Y
    // part.
    EXPECT_LT(system->particles[0].velocity.Y, 5.0f);
    system->timeStep = 0.5f;
    system->updateMotion(system->particles.data(), end());
    // The particle started at the origin, so after half a second its position is half its
    // velocity.
    EXPECT_NEAR((system->particles[0].position - system->particles[0].velocity * 0.5f).getLength(), 0.0f, 1e-6f);
}

TEST_F(PModelTest, SpinWrapsItsPhaseAtBirthAndPicksItsAxisByType) {
    // The phase is in radians here: 7 less one turn of 6.2831855 leaves about 0.7168.
    system->spin.SpinPhase = 7.0f;
    system->spin.SpinAxisType = 2;
    SParticle* particle = newborns(1);
    particle->velocity = {0, 3, 4};
    EXPECT_EQ(drawsOf([&] { system->initSpin(particle, end()); }), 0);
    EXPECT_NEAR(particle->spinAngle, 0.7168f, 1e-4f);
    EXPECT_EQ(particle->spinAngle, std::fmod(7.0f, 6.2831855f));
    // Axis type 2 takes the direction of the velocity: (0, 3, 4) has length 5, which gives (0,
    // 0.6, 0.8).
    EXPECT_NEAR(particle->spinAxis.Y, 0.6f, 1e-6f);
    EXPECT_NEAR(particle->spinAxis.Z, 0.8f, 1e-6f);
    EXPECT_EQ(particle->spinTime, 0.0f);

    // A random axis takes three draws; a period with a spread one more; the angle then advances, unwrapped.
    system->spin.SpinAxisType = 0;
    system->spin.SpinTime = 2.0f;
    system->spin.SpinVariation = 0.5f;
    EXPECT_EQ(drawsOf([&] { system->initSpin(particle, end()); }), 4);
    EXPECT_NEAR(particle->spinAxis.getLength(), 1.0f, 1e-5f);
    const float angle = particle->spinAngle;
    system->timeStep = 10.0f;
    system->updateSpin(particle, end());
    // spinTime is the time of one full turn, so the angle grows by 2 pi / spinTime per second.
    // With a time of exactly 2 s, 10 seconds would add five turns, about 31.4, and the sum is kept
    // as it is.
    EXPECT_FLOAT_EQ(particle->spinAngle, angle + 6.2831855f / particle->spinTime * 10.0f);
}

TEST_F(PModelTest, SizeGrowsAndFadesOverTheLife) {
    system->size.TargetSize = 2.0f;
    system->size.SizeGrowthTime = 1.0f;
    system->size.SizeFadeTime = 1.0f;
    // Growth and fade overlap here, since 1 s of each does not fit in a life of 1.5 s. The size
    // follows the smaller of the two fractions and not their product: at age 0.75 both are 0.75
    // and the result is 0.75. At 0.25 growth gives 0.25; at 1.0 growth is complete and the 0.5 s
    // left gives 0.5.
    const struct {
        float age;
        float fraction;
    } cases[] = {{0.75f, 0.75f}, {0.25f, 0.25f}, {1.0f, 0.5f}};
    for (const auto& c : cases) {
        SParticle* particle = newborns(1);
        EXPECT_EQ(drawsOf([&] { system->initSize(particle, end()); }), 1);
        EXPECT_EQ(particle->size, 0.0f); // growing from 0
        particle->life = 1.5f;
        particle->age = c.age;
        system->updateSize(particle, end());
        EXPECT_FLOAT_EQ(particle->size, 2.0f * c.fraction) << c.age;
    }
}

TEST_F(PModelTest, ColoursTakeTheBaseColourOrTheirTracksKeyTime) {
    // No track: the base colour every update, and no draws at birth.
    SParticle* particle = newborns(2);
    particle->color = 0x12345678u;
    system->color.AnimOffsetVariation = 0.5f;
    system->color.AnimOffset = 1.0f;
    // Without a track the animation settings are passed over at birth: the offset stays 0 although
    // AnimOffset is 1 and has a spread.
    EXPECT_EQ(drawsOf([&] { system->initColor(particle, end()); }), 0);
    EXPECT_EQ(particle->colorAnimOffset, 0.0f);
    const uint32_t base = 0xFF2040A0u;
    system->updateColor(particle, end(), &base);
    EXPECT_EQ(particle->color, base);
    EXPECT_EQ(particle[1].color, base);

    // With a track, spreads draw only when set.
    static const int kTrack = 0;
    system->color.DiffuseColorTrack = &kTrack;
    // Both draws hang on AnimOffsetVariation: setting that one spread back to 0 below brings the
    // count down to 0.
    EXPECT_EQ(drawsOf([&] { system->initColor(particle, end()); }), 2);
    system->color.AnimOffsetVariation = 0.0f;
    system->color.AnimOffset = 0.5f;
    EXPECT_EQ(drawsOf([&] { system->initColor(particle, end()); }), 0);
    EXPECT_EQ(particle->colorAnimOffset, 0.5f);

    // Mapping 0 adds offset and age in seconds: 0.5 + 0.25 is 750 ms, whatever the length and
    // multiplier. Mapping 1 scales the share of life spent by length and multiplier: 1 / 4 * 2 * 1
    // is 500 ms, and a multiplier of 2 doubles it. The hint counts 30 keys per second and drops
    // the fraction, so 750 ms is 22.5 and gives 22.
    const struct {
        int32_t mapping;
        float offset, length, multiplier, age, life;
        float ms;
        int32_t hint;
    } cases[] = {
        {0, 0.5f, 0.0f, 0.0f, 0.25f, 1.0f, 750.0f, 22},
        {1, 0.0f, 2.0f, 1.0f, 1.0f, 4.0f, 500.0f, 15},
        {1, 0.0f, 2.0f, 2.0f, 1.0f, 4.0f, 1000.0f, 30},
    };
    for (const auto& c : cases) {
        system->color.DiffuseColorAnimKeyMappingType = c.mapping;
        system->color.DiffuseColorAnimScaleMultiplier = c.multiplier;
        particle->colorAnimOffset = c.offset;
        particle->colorAnimLength = c.length;
        particle->age = c.age;
        particle->life = c.life;
        // keyTime answers in seconds and keyHintAt takes milliseconds, hence the factor.
        const float ms = system->keyTime(*particle) * 1000.0f;
        EXPECT_FLOAT_EQ(ms, c.ms);
        EXPECT_EQ(PColorModel<SParticle>::keyHintAt(ms), c.hint);
    }

    // The texture sample (tu, tv, angle, su, sv) as the texture matrix.
    const float sample[5] = {0.25f, 0.5f, 0.0f, 2.0f, 2.0f};
    PColorModel<SParticle>::setTextureMatrix(*particle, sample);
    // Two rows of three: scale and rotation in the first two places, the offset in the third. At
    // angle 0 the scales of 2 stand on the diagonal and the sine terms vanish, one of them as a
    // negative zero.
    const float expected[6] = {2.0f, -0.0f, 0.25f, 0.0f, 2.0f, 0.5f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(particle->texMatrix[i], expected[i]) << i;
    }
    // EXPECT_EQ holds 0.0 and -0.0 to be equal, so the sign of the negated sine term needs a check
    // of its own.
    EXPECT_TRUE(std::signbit(particle->texMatrix[1]));
}

} // namespace
} // namespace tests::ps
