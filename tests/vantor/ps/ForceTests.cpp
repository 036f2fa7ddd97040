#include "tests/vantor/ps/ParticleFixture.h"

#include "vantor/ps/PDeflector.h"
#include "vantor/ps/PGravity.h"
#include "vantor/ps/PVortex.h"
#include "vantor/ps/PWind.h"

#include <cmath>

namespace {

using namespace tests::ps;
using vantor::core::matrix4;

// Forces act on particles placed by hand in a system of the test models, with the update's step set by hand.
class ParticleForces : public ParticleTest {
protected:
    void SetUp() override {
        ParticleTest::SetUp();
        system = make<GNPSParticle>();
        system->timeStep = 0.1f;
        system->particles.reserve(16); // references to added particles stay valid
    }
    GNPSParticle& add(vector3df position, vector3df velocity) {
        GNPSParticle particle;
        particle.position = position;
        particle.velocity = velocity;
        particle.life = 10.0f;
        system->particles.push_back(particle);
        return system->particles.back();
    }
    template <class Algorithm> void apply(const typename Algorithm::Parameters& parameters) {
        PForceProxy<GNPSParticle, Algorithm> force(&parameters);
        force.apply(system->particles.data(), system->particles.data() + system->particles.size(), *system);
    }

    TestSystem<GNPSParticle>* system = nullptr;
    matrix4 place;
};

TEST_F(ParticleForces, GravityWithoutDecayPullsEveryParticleAlike) {
    SGravityParameters gravity;
    gravity.matrix = &place;
    gravity.strength = 0.002f; // 2 units/s² along Z
    for (vector3df where : {vector3df(0, 0, 0), vector3df(50, -3, 8), vector3df(0, 0, -1000)}) {
        add(where, vector3df(1, 0, 0));
    }
    apply<PGravity>(gravity);
    for (const GNPSParticle& particle : system->particles) {
        EXPECT_EQ(particle.velocity, vector3df(1.0f, 0.0f, 0.2f));
    }

    // With decay, farther from the plane through the force means weaker.
    system->particles.clear();
    gravity.decay = 0.5f;
    const GNPSParticle& nearParticle = add(vector3df(0, 0, 1), vector3df());
    apply<PGravity>(gravity);
    EXPECT_FLOAT_EQ(nearParticle.velocity.Z, 0.2f * std::exp(-0.5f));
}

TEST_F(ParticleForces, PointGravityPullsTowardTheNodeAndLeavesAParticleOnItAlone) {
    place.setTranslation(vector3df(0, 5, 0));
    SGravityParameters gravity;
    gravity.matrix = &place;
    gravity.strength = 0.001f;
    gravity.type = 1;
    add(vector3df(0, 5, 0), vector3df(0.5f, 0, 0));
    add(vector3df(0, 0, 0), vector3df());
    apply<PGravity>(gravity);
    EXPECT_EQ(system->particles[0].velocity, vector3df(0.5f, 0, 0));
    EXPECT_FLOAT_EQ(system->particles[1].velocity.Y, 0.1f);
}

TEST_F(ParticleForces, WindMovesParticlesAtRest) {
    struct Case {
        int32_t type;
        vector3df particle;
        vector3df expected;
    };
    place.setTranslation(vector3df(0, 10, 0));
    const Case cases[] = {
        {0, vector3df(3, 0, 0), vector3df(3, 0, 0.1f)}, // along Z
        {1, vector3df(0, 0, 0), vector3df(0, 0.1f, 0)}, // toward the node
    };
    for (const Case& c : cases) {
        system->particles.clear();
        SWindParameters wind;
        wind.matrix = &place;
        wind.strength = 0.001f;
        wind.type = c.type;
        const GNPSParticle& particle = add(c.particle, vector3df());
        apply<PWind>(wind);
        EXPECT_NEAR(particle.position.X, c.expected.X, 1e-6) << "type " << c.type;
        EXPECT_NEAR(particle.position.Y, c.expected.Y, 1e-6) << "type " << c.type;
        EXPECT_NEAR(particle.position.Z, c.expected.Z, 1e-6) << "type " << c.type;
        EXPECT_EQ(particle.velocity, vector3df()) << "type " << c.type;
    }
}

TEST_F(ParticleForces, ADeflectorMirrorsTheNormalSpeedAndSetsTheParticleInFront) {
    SDeflectorParameters deflector;
    deflector.matrix = &place;
    deflector.bounce = 1.0f;
    deflector.width = 4.0f;
    deflector.length = 4.0f;
    const GNPSParticle& crossing = add(vector3df(0.2f, 0.1f, 1.0f), vector3df(1, 0, -20));
    const GNPSParticle& parallel = add(vector3df(0, 0, 1), vector3df(5, 5, 0));
    const GNPSParticle& outside = add(vector3df(3, 0, 1), vector3df(0, 0, -20));
    const GNPSParticle& receding = add(vector3df(0, 0, 1), vector3df(0, 0, 20));
    const int32_t stateBefore = system->randomState;
    apply<PDeflector>(deflector);
    EXPECT_NEAR(crossing.position.X, 0.25f, 1e-6);
    EXPECT_NEAR(crossing.position.Y, 0.1f, 1e-6);
    EXPECT_NEAR(crossing.position.Z, 0.3f, 1e-6);
    EXPECT_EQ(crossing.velocity, vector3df(1, 0, 20));
    EXPECT_EQ(parallel.velocity, vector3df(5, 5, 0));
    EXPECT_EQ(outside.velocity, vector3df(0, 0, -20));
    EXPECT_EQ(receding.velocity, vector3df(0, 0, 20));
    EXPECT_EQ(system->randomState, stateBefore); // no variation, no chaos: nothing drawn
    EXPECT_TRUE(system->areValuesCached());
}

// Friction 1 stops the sliding part; chaos turns the bounce but keeps it in front of the plane, drawing three
// numbers per collision from the system's generator.
TEST_F(ParticleForces, ADeflectorsFrictionAndChaosShapeTheBounce) {
    SDeflectorParameters deflector;
    deflector.matrix = &place;
    deflector.bounce = 0.5f;
    deflector.friction = 1.0f;
    deflector.width = 10.0f;
    deflector.length = 10.0f;
    const GNPSParticle& sliding = add(vector3df(0, 0, 1), vector3df(4, 0, -20));
    apply<PDeflector>(deflector);
    EXPECT_EQ(sliding.velocity, vector3df(0, 0, 10));

    deflector.friction = 0.0f;
    deflector.chaos = 0.5f;
    system->particles.clear();
    const GNPSParticle& shaken = add(vector3df(0, 0, 1), vector3df(0, 0, -20));
    apply<PDeflector>(deflector);
    EXPECT_GE(shaken.velocity.Z, 0.0f);
    EXPECT_NEAR(shaken.velocity.getLength(), 10.0f, 1e-4);
    int32_t expected = kRandomSeed;
    for (int i = 0; i < 3; ++i) {
        expected = nextRandomState(expected);
    }
    EXPECT_EQ(system->randomState, expected);
}

// A particle whose speed factor is 0 does not move: it never collides and its velocity stays as it is.
TEST_F(ParticleForces, ADeflectorLeavesAParticleWithoutSpeedAlone) {
    system->motion.speedScale = 0.0f;
    SDeflectorParameters deflector;
    deflector.matrix = &place;
    deflector.bounce = 1.0f;
    deflector.width = 4.0f;
    deflector.length = 4.0f;
    const GNPSParticle& stopped = add(vector3df(0, 0, 0.5f), vector3df(0, 0, -20));
    apply<PDeflector>(deflector);
    EXPECT_EQ(stopped.velocity, vector3df(0, 0, -20));
    EXPECT_EQ(stopped.position, vector3df(0, 0, 0.5f));
}

TEST_F(ParticleForces, AParticleOnTheVortexAxisStaysFinite) {
    for (int32_t motionType : {0, 1}) {
        system->particles.clear();
        SVortexParameters vortex;
        vortex.matrix = &place;
        vortex.axialDrop = 1.0f;
        vortex.orbitalSpeed = 2.0f;
        vortex.osRange = 100.0f;
        vortex.orbitalMotionType = motionType;
        vortex.omAngularVelocity = motionType == 0 ? 0.0f : 3.0f;
        vortex.omRange = 100.0f;
        const GNPSParticle& onAxis = add(vector3df(0, 0, 2), vector3df(1, 0, 0));
        const GNPSParticle& still = add(vector3df(0, 0, -1), vector3df());
        const GNPSParticle& beside = add(vector3df(1, 0, 0), vector3df(0, 1, 0));
        apply<PVortex>(vortex);
        for (const GNPSParticle* particle : {&onAxis, &still, &beside}) {
            EXPECT_TRUE(std::isfinite(particle->velocity.X) && std::isfinite(particle->velocity.Y) &&
                        std::isfinite(particle->velocity.Z))
                << "type " << motionType;
        }
        EXPECT_FLOAT_EQ(still.velocity.Z, 0.1f); // the axial drop alone
    }
}

TEST_F(ParticleForces, TheVortexDropsAndOrbits) {
    SVortexParameters vortex;
    vortex.matrix = &place;
    vortex.axialDrop = -2.0f;
    vortex.adDamping = 0.5f;
    vortex.orbitalSpeed = 1.0f;
    vortex.osRange = 5.0f;
    vortex.orbitalMotionType = 1;
    vortex.omRange = 5.0f;
    // At (1, 0, 0) moving along +Y: T = r × Z = (-1, 0, 0) × (0, 0, 1) = (0, 1, 0), N = Z × T = (-1, 0, 0).
    const GNPSParticle& particle = add(vector3df(1, 0, 0), vector3df(0, 1, 0));
    apply<PVortex>(vortex);
    // drop -0.1 along Z; the tangent push 1 × 1 × 0.1; then the pull |v - (v·Z)Z|² / d = 1.21 toward the axis.
    EXPECT_NEAR(particle.velocity.X, -0.121f, 1e-6);
    EXPECT_NEAR(particle.velocity.Y, 1.1f, 1e-6);
    EXPECT_NEAR(particle.velocity.Z, -0.1f, 1e-6);
}

// The list sorts by priority before it applies: gravity added after a deflector still acts first, so the
// particle it pulls through the plane bounces in the same step.
TEST_F(ParticleForces, GravityAddedAfterADeflectorActsFirst) {
    SDeflectorParameters deflector;
    deflector.matrix = &place;
    deflector.bounce = 1.0f;
    deflector.width = 4.0f;
    deflector.length = 4.0f;
    SGravityParameters gravity;
    gravity.matrix = &place;
    gravity.strength = -0.01f; // 10 units/s² down
    system->addForce(new PForceProxy<GNPSParticle, PDeflector>(&deflector));
    system->addForce(new PForceProxy<GNPSParticle, PGravity>(&gravity));
    EXPECT_EQ(system->forces.at(0)->priority, 1);
    const GNPSParticle& falling = add(vector3df(0, 0, 0.05f), vector3df());
    system->applyForces(system->particles.data(), system->particles.data() + 1);
    EXPECT_EQ(system->forces.at(0)->priority, 0);
    EXPECT_NEAR(falling.velocity.Z, 1.0f, 1e-6);
    EXPECT_NEAR(falling.position.Z, 0.3f, 1e-6);

    // A force made from the same node matches the stored one; removing deletes it.
    PForceProxy<GNPSParticle, PGravity> key(&gravity);
    system->removeForce(&key);
    ASSERT_EQ(system->forces.size(), 1);
    EXPECT_EQ(system->forces.at(0)->parameters, &deflector);
    system->removeForceAt(3); // out of range: nothing
    system->removeForceAt(0);
    EXPECT_EQ(system->forces.size(), 0);
}

// Turbulence draws from the wind's own stream: two systems, and one system after a reset, replay the same
// particles, and the system's own random sequence is what it would be without wind.
TEST_F(ParticleForces, AWindySystemReplays) {
    SWindParameters wind;
    wind.matrix = &place;
    wind.strength = 0.0005f;
    wind.turbulence = 2.0f;
    wind.frequency = 3.0f;
    auto* calm = make<GNPSParticle>();
    auto* windy = make<GNPSParticle>();
    auto* twin = make<GNPSParticle>();
    for (auto* s : {calm, windy, twin}) {
        s->generation.birthRate = 30.0f;
        s->generation.burst = 5;
        s->lifeSettings.life = 0.6f;
        s->lifeSettings.lifeVariation = 0.4f;
        s->reset();
    }
    windy->addForce(new PForceProxy<GNPSParticle, PWind>(&wind));
    twin->addForce(new PForceProxy<GNPSParticle, PWind>(&wind));
    std::vector<std::vector<GNPSParticle>> firstRun;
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
            std::memcmp(windy->particles.data(), firstRun[step].data(), firstRun[step].size() * sizeof(GNPSParticle)),
            0)
            << "step " << step;
    }
}

} // namespace
