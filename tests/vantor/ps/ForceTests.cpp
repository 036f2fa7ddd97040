#include "tests/vantor/ps/ParticleFixture.h"

#include "vantor/ps/PDeflector.h"
#include "vantor/ps/PGravity.h"
#include "vantor/ps/PVortex.h"
#include "vantor/ps/PWind.h"

#include <cmath>

namespace {

using namespace tests::ps;
using vantor::core::matrix4;

// Forces act on particles of either family placed by hand in a system of the test models, with the update's
// step set by hand.
template <class Particle> class ParticleForces : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        system = make<Particle>();
        system->timeStep = 0.1f;
        system->particles.reserve(16); // references to added particles stay valid
    }
    Particle& add(vector3df position, vector3df velocity) {
        Particle particle;
        particle.position = position;
        particle.velocity = velocity;
        particle.life = 10.0f;
        system->particles.push_back(particle);
        return system->particles.back();
    }
    template <class Algorithm> void apply(const typename Algorithm::Parameters& parameters) {
        PForceProxy<Particle, Algorithm> force(&parameters);
        force.apply(system->particles.data(), system->particles.data() + system->particles.size(), *system);
    }

    // A square deflector of side size at the node, facing +Z, without friction, chaos or variation.
    SDeflectorParameters plate(float bounce, float size) const {
        SDeflectorParameters deflector;
        deflector.matrix = &place;
        deflector.bounce = bounce;
        deflector.width = size;
        deflector.length = size;
        return deflector;
    }

    TestSystem<Particle>* system = nullptr;
    matrix4 place;
};
using Families = ::testing::Types<GNPSParticle, SParticle>;
TYPED_TEST_SUITE(ParticleForces, Families);

TYPED_TEST(ParticleForces, GravityWithoutDecayPullsEveryParticleAlike) {
    SGravityParameters gravity;
    gravity.matrix = &this->place;
    gravity.strength = 0.002f; // 2 units/s² along Z
    for (vector3df where : {vector3df(0, 0, 0), vector3df(50, -3, 8), vector3df(0, 0, -1000)}) {
        this->add(where, vector3df(1, 0, 0));
    }
    this->template apply<PGravity>(gravity);
    for (const TypeParam& particle : this->system->particles) {
        EXPECT_EQ(particle.velocity, vector3df(1.0f, 0.0f, 0.2f));
    }

    // With decay, farther from the plane through the force means weaker.
    this->system->particles.clear();
    gravity.decay = 0.5f;
    const TypeParam& nearParticle = this->add(vector3df(0, 0, 1), vector3df());
    this->template apply<PGravity>(gravity);
    EXPECT_FLOAT_EQ(nearParticle.velocity.Z, 0.2f * std::exp(-0.5f));
}

TYPED_TEST(ParticleForces, PointGravityPullsTowardTheNodeAndLeavesAParticleOnItAlone) {
    this->place.setTranslation(vector3df(0, 5, 0));
    SGravityParameters gravity;
    gravity.matrix = &this->place;
    gravity.strength = 0.001f;
    gravity.type = 1;
    this->add(vector3df(0, 5, 0), vector3df(0.5f, 0, 0));
    this->add(vector3df(0, 0, 0), vector3df());
    this->template apply<PGravity>(gravity);
    EXPECT_EQ(this->system->particles[0].velocity, vector3df(0.5f, 0, 0));
    EXPECT_FLOAT_EQ(this->system->particles[1].velocity.Y, 0.1f);
}

TYPED_TEST(ParticleForces, WindMovesParticlesAtRest) {
    struct Case {
        int32_t type;
        vector3df particle;
        vector3df expected;
    };
    this->place.setTranslation(vector3df(0, 10, 0));
    const Case cases[] = {
        {0, vector3df(3, 0, 0), vector3df(3, 0, 0.1f)}, // along Z
        {1, vector3df(0, 0, 0), vector3df(0, 0.1f, 0)}, // toward the node
    };
    for (const Case& c : cases) {
        this->system->particles.clear();
        SWindParameters wind;
        wind.matrix = &this->place;
        wind.strength = 0.001f;
        wind.type = c.type;
        const TypeParam& particle = this->add(c.particle, vector3df());
        this->template apply<PWind>(wind);
        EXPECT_NEAR(particle.position.X, c.expected.X, 1e-6) << "type " << c.type;
        EXPECT_NEAR(particle.position.Y, c.expected.Y, 1e-6) << "type " << c.type;
        EXPECT_NEAR(particle.position.Z, c.expected.Z, 1e-6) << "type " << c.type;
        EXPECT_EQ(particle.velocity, vector3df()) << "type " << c.type;
    }
}

TYPED_TEST(ParticleForces, ADeflectorMirrorsTheNormalSpeedAndSetsTheParticleInFront) {
    const SDeflectorParameters deflector = this->plate(1.0f, 4.0f);
    const TypeParam& crossing = this->add(vector3df(0.2f, 0.1f, 1.0f), vector3df(1, 0, -20));
    const TypeParam& parallel = this->add(vector3df(0, 0, 1), vector3df(5, 5, 0));
    const TypeParam& outside = this->add(vector3df(3, 0, 1), vector3df(0, 0, -20));
    const TypeParam& receding = this->add(vector3df(0, 0, 1), vector3df(0, 0, 20));
    const int32_t stateBefore = this->system->randomState;
    this->template apply<PDeflector>(deflector);
    EXPECT_NEAR(crossing.position.X, 0.25f, 1e-6);
    EXPECT_NEAR(crossing.position.Y, 0.1f, 1e-6);
    EXPECT_NEAR(crossing.position.Z, 0.3f, 1e-6);
    EXPECT_EQ(crossing.velocity, vector3df(1, 0, 20));
    EXPECT_EQ(parallel.velocity, vector3df(5, 5, 0));
    EXPECT_EQ(outside.velocity, vector3df(0, 0, -20));
    EXPECT_EQ(receding.velocity, vector3df(0, 0, 20));
    EXPECT_EQ(this->system->randomState, stateBefore); // no variation, no chaos: nothing drawn
    EXPECT_TRUE(this->system->areValuesCached());
}

// Friction 1 stops the sliding part; chaos turns the bounce but keeps it in front of the plane, drawing three
// numbers per collision from the system's generator.
TYPED_TEST(ParticleForces, ADeflectorsFrictionAndChaosShapeTheBounce) {
    SDeflectorParameters deflector = this->plate(0.5f, 10.0f);
    deflector.friction = 1.0f;
    const TypeParam& sliding = this->add(vector3df(0, 0, 1), vector3df(4, 0, -20));
    this->template apply<PDeflector>(deflector);
    EXPECT_EQ(sliding.velocity, vector3df(0, 0, 10));

    deflector.friction = 0.0f;
    deflector.chaos = 0.5f;
    this->system->particles.clear();
    const TypeParam& shaken = this->add(vector3df(0, 0, 1), vector3df(0, 0, -20));
    this->template apply<PDeflector>(deflector);
    EXPECT_GE(shaken.velocity.Z, 0.0f);
    EXPECT_NEAR(shaken.velocity.getLength(), 10.0f, 1e-4);
    int32_t expected = kRandomSeed;
    for (int i = 0; i < 3; ++i) {
        expected = nextRandomState(expected);
    }
    EXPECT_EQ(this->system->randomState, expected);
}

// A particle whose speed factor is 0 does not move: it never collides and its velocity stays as it is.
TYPED_TEST(ParticleForces, ADeflectorLeavesAParticleWithoutSpeedAlone) {
    this->system->motion.speedScale = 0.0f;
    const SDeflectorParameters deflector = this->plate(1.0f, 4.0f);
    const TypeParam& stopped = this->add(vector3df(0, 0, 0.5f), vector3df(0, 0, -20));
    this->template apply<PDeflector>(deflector);
    EXPECT_EQ(stopped.velocity, vector3df(0, 0, -20));
    EXPECT_EQ(stopped.position, vector3df(0, 0, 0.5f));
}

TYPED_TEST(ParticleForces, AParticleOnTheVortexAxisStaysFinite) {
    for (int32_t motionType : {0, 1}) {
        this->system->particles.clear();
        SVortexParameters vortex;
        vortex.matrix = &this->place;
        vortex.axialDrop = 1.0f;
        vortex.orbitalSpeed = 2.0f;
        vortex.osRange = 100.0f;
        vortex.orbitalMotionType = motionType;
        vortex.omAngularVelocity = motionType == 0 ? 0.0f : 3.0f;
        vortex.omRange = 100.0f;
        const TypeParam& onAxis = this->add(vector3df(0, 0, 2), vector3df(1, 0, 0));
        const TypeParam& still = this->add(vector3df(0, 0, -1), vector3df());
        const TypeParam& beside = this->add(vector3df(1, 0, 0), vector3df(0, 1, 0));
        this->template apply<PVortex>(vortex);
        for (const TypeParam* particle : {&onAxis, &still, &beside}) {
            EXPECT_TRUE(std::isfinite(particle->velocity.X) && std::isfinite(particle->velocity.Y) &&
                        std::isfinite(particle->velocity.Z))
                << "type " << motionType;
        }
        EXPECT_FLOAT_EQ(still.velocity.Z, 0.1f); // the axial drop alone
    }
}

TYPED_TEST(ParticleForces, TheVortexDropsAndOrbits) {
    SVortexParameters vortex;
    vortex.matrix = &this->place;
    vortex.axialDrop = -2.0f;
    vortex.adDamping = 0.5f;
    vortex.orbitalSpeed = 1.0f;
    vortex.osRange = 5.0f;
    vortex.orbitalMotionType = 1;
    vortex.omRange = 5.0f;
    // At (1, 0, 0) moving along +Y: T = r × Z = (-1, 0, 0) × (0, 0, 1) = (0, 1, 0), N = Z × T = (-1, 0, 0).
    const TypeParam& particle = this->add(vector3df(1, 0, 0), vector3df(0, 1, 0));
    this->template apply<PVortex>(vortex);
    // drop -0.1 along Z; the tangent push 1 × 1 × 0.1; then the pull |v - (v·Z)Z|² / d = 1.21 toward the axis.
    EXPECT_NEAR(particle.velocity.X, -0.121f, 1e-6);
    EXPECT_NEAR(particle.velocity.Y, 1.1f, 1e-6);
    EXPECT_NEAR(particle.velocity.Z, -0.1f, 1e-6);
}

// The list sorts by priority before it applies: gravity added after a deflector still acts first, so the
// particle it pulls through the plane bounces in the same step.
TYPED_TEST(ParticleForces, GravityAddedAfterADeflectorActsFirst) {
    const SDeflectorParameters deflector = this->plate(1.0f, 4.0f);
    SGravityParameters gravity;
    gravity.matrix = &this->place;
    gravity.strength = -0.01f; // 10 units/s² down
    this->system->addForce(new PForceProxy<TypeParam, PDeflector>(&deflector));
    this->system->addForce(new PForceProxy<TypeParam, PGravity>(&gravity));
    EXPECT_EQ(this->system->forces.at(0)->priority, 1);
    const TypeParam& falling = this->add(vector3df(0, 0, 0.05f), vector3df());
    this->system->applyForces(this->system->particles.data(), this->system->particles.data() + 1);
    EXPECT_EQ(this->system->forces.at(0)->priority, 0);
    EXPECT_NEAR(falling.velocity.Z, 1.0f, 1e-6);
    EXPECT_NEAR(falling.position.Z, 0.3f, 1e-6);

    // A force made from the same node matches the stored one; removing deletes it.
    PForceProxy<TypeParam, PGravity> key(&gravity);
    this->system->removeForce(&key);
    ASSERT_EQ(this->system->forces.size(), 1);
    EXPECT_EQ(this->system->forces.at(0)->parameters, &deflector);
    this->system->removeForceAt(3); // out of range: nothing
    this->system->removeForceAt(0);
    EXPECT_EQ(this->system->forces.size(), 0);
}

// Turbulence draws from the wind's own stream: two systems, and one system after a reset, replay the same
// particles, and the system's own random sequence is what it would be without wind.
TYPED_TEST(ParticleForces, AWindySystemReplays) {
    SWindParameters wind;
    wind.matrix = &this->place;
    wind.strength = 0.0005f;
    wind.turbulence = 2.0f;
    wind.frequency = 3.0f;
    auto* calm = this->template make<TypeParam>();
    auto* windy = this->template make<TypeParam>();
    auto* twin = this->template make<TypeParam>();
    for (auto* s : {calm, windy, twin}) {
        s->generation.birthRate = 30.0f;
        s->generation.burst = 5;
        s->lifeSettings.life = 0.6f;
        s->lifeSettings.lifeVariation = 0.4f;
        s->reset();
    }
    windy->addForce(new PForceProxy<TypeParam, PWind>(&wind));
    twin->addForce(new PForceProxy<TypeParam, PWind>(&wind));
    std::vector<std::vector<TypeParam>> firstRun;
    for (int step = 0; step < 12; ++step) {
        calm->update(0.1f, nullptr);
        windy->update(0.1f, nullptr);
        twin->update(0.1f, nullptr);
        ASSERT_TRUE(sameParticles(*windy, *twin)) << "step " << step;
        EXPECT_EQ(windy->randomState, calm->randomState) << "step " << step;
        firstRun.emplace_back(windy->particles.begin(), windy->particles.end());
    }
    EXPECT_FALSE(sameParticles(*windy, *calm));
    windy->reset();
    for (int step = 0; step < 12; ++step) {
        windy->update(0.1f, nullptr);
        ASSERT_EQ(windy->particles.size(), firstRun[step].size());
        ASSERT_EQ(
            std::memcmp(windy->particles.data(), firstRun[step].data(), firstRun[step].size() * sizeof(TypeParam)), 0)
            << "step " << step;
    }
}

} // namespace
