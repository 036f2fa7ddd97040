// Force fields: their life windows, what each does to a particle, the numbers they draw and their records.
#include "lumet/ForceFields.h"

#include "Data/CDataStream.h"
#include "lumet/EmitterShapes.h"
#include "lumet/IParticleEmitter.h"
#include "lumet/SParticle.h"

#include "vantor/os/Randomizer.h"

#include <gtest/gtest.h>

namespace {

using vantor::core::vector3df;
using vantor::os::Randomizer;

// The tests rely on the velocity, angles and speeds starting at zero, which the empty braces give;
// position and life are then set on top.
lumet::SParticle NewParticle(const vector3df& position = {}) {
    lumet::SParticle particle{};
    particle.position = position;
    particle.life = 1.0f;
    return particle;
}

// Hands back its public fields unchanged, so a test places the emitter, gives it a shape or
// switches its space by plain assignment. The shape is null until a test sets one.
class CFixedEmitter : public lumet::IParticleEmitter {
public:
    const vantor::core::matrix4& GetEmitterTransformation() const override { return transformation; }
    const lumet::IEmitterShape* GetShape() const override { return shape.get(); }
    bool IsWorldSpace() const override { return worldSpace; }

    vantor::core::matrix4 transformation;
    vantor::Ptr<lumet::IEmitterShape> shape;
    bool worldSpace = false;
};

TEST(ForceFieldsTest, ForcesActOnlyInsideTheirInclusiveWindowAndWhileEnabled) {
    // Acceleration (0, 1, 0) from 25 % to 50 % of the life, as its record gives it.
    CDataStream record(32);
    // Three floats and two whole percentages make 5 * 4 = 20 bytes, the position expected after
    // reading. Read turns the percentages into fractions, 25 into 0.25.
    record.WriteVector3(0, 1, 0);
    record.WriteInt(25);
    record.WriteInt(50);
    record.SetPosition(0);
    lumet::CAccelerationForce force;
    force.Read(record);
    EXPECT_EQ(record.GetPosition(), 20);
    EXPECT_FLOAT_EQ(force.GetLifeStart(), 0.25f);
    EXPECT_FLOAT_EQ(force.GetLifeEnd(), 0.5f);
    // Both ends of the window are tried exactly, with one value outside on each side. 0.25 and 0.5
    // have exact float forms, so the comparison at the ends does not hang on rounding.
    const struct {
        float lifeFraction;
        bool acts;
    } cases[] = {{0.2f, false}, {0.25f, true}, {0.4f, true}, {0.5f, true}, {0.6f, false}};
    for (const auto& c : cases) {
        lumet::SParticle particle = NewParticle();
        // Two seconds of acceleration 1 add 2 to the velocity along y.
        force.Apply(2.0f, c.lifeFraction, particle);
        EXPECT_FLOAT_EQ(particle.velocity.Y, c.acts ? 2.0f : 0.0f) << c.lifeFraction;
    }
    force.SetEnabled(false);
    lumet::SParticle particle = NewParticle();
    // 0.4 lies inside the window, so only the disabled flag can keep the velocity at zero.
    force.Apply(2.0f, 0.4f, particle);
    EXPECT_EQ(particle.velocity, vector3df());
}

TEST(ForceFieldsTest, AttractorMovesAlongItsAxesTowardsOrAwayFromThePoint) {
    CFixedEmitter emitter;
    emitter.transformation.setTranslation(vector3df(0, 10, 0));
    lumet::CAttractorForce force;
    force.SetPoint(vector3df(3, -6, 0)); // (3, 4, 0) in the world: 5 away from the origin
    force.SetStrength(2.0f);
    force.SetAxes(false, true, false);
    lumet::SParticle particle = NewParticle();
    // The attractor's point is local to the emitter, and the force reaches the transformation
    // through the particle, so this has to be set before Apply.
    particle.emitter = &emitter;
    force.Apply(0.5f, 0.5f, particle);
    EXPECT_FLOAT_EQ(particle.position.X, 0.0f) << "only the y flag is set";
    // The step is strength 2 * 0.5 s = 1 along the unit direction (3, 4, 0) / 5 = (0.6, 0.8, 0).
    // The direction is normalised before the axis flags drop x; the other way round, y would move
    // by 1.
    EXPECT_FLOAT_EQ(particle.position.Y, 0.8f);
    EXPECT_EQ(particle.velocity, vector3df());

    force.SetAxes(true, true, true);
    force.SetAttract(false);
    particle = NewParticle();
    particle.emitter = &emitter;
    force.Apply(0.5f, 0.5f, particle);
    // With attraction off the same unit step is taken backwards, so both signs turn.
    EXPECT_FLOAT_EQ(particle.position.X, -0.6f);
    EXPECT_FLOAT_EQ(particle.position.Y, -0.8f);

    particle = NewParticle(vector3df(3, 4, 0));
    particle.emitter = &emitter;
    force.Apply(0.5f, 0.5f, particle);
    EXPECT_EQ(particle.position, vector3df(3, 4, 0)) << "at the point the direction stays zero";
}

TEST(ForceFieldsTest, SpinAndOrbitSpeedsDrawNumbersOnlyForARange) {
    lumet::CSpinForce spin;
    spin.SetMinSpeed(90);
    spin.SetMaxSpeed(90);
    lumet::COrbitForce orbit;
    orbit.SetMinSpeeds(vector3df(1, 2, 3));
    orbit.SetMaxSpeeds(vector3df(1, 2.5f, 3));

    // The first number of the seed is noted and the seed set again; if neither force draws, the
    // next number drawn after them is still that first one.
    Randomizer::setSeed(77);
    const int32_t first = Randomizer::rand();
    Randomizer::setSeed(77);
    lumet::SParticle particle = NewParticle();
    spin.InitParticle(particle);
    orbit.InitParticle(particle);
    EXPECT_EQ(Randomizer::rand(), first) << "equal speeds, and a range below one degree, draw nothing";
    // The spin speed is set in degrees and kept in radians: 90 degrees are 1.5708.
    EXPECT_NEAR(particle.spinSpeed, 1.5708f, 1e-4f);
    EXPECT_EQ(particle.spinAngle, 0.0f);
    EXPECT_EQ(particle.orbitSpeed[0], 1.0f);
    EXPECT_EQ(particle.orbitSpeed[1], 2.0f) << "a range narrower than one degree takes the minimum";
    EXPECT_EQ(particle.orbitSpeed[2], 3.0f);

    spin.SetMaxSpeed(100);
    // The maximum of the third axis lies below its minimum. The range then runs downwards from 3,
    // which can be reached, to -7, which cannot.
    orbit.SetMaxSpeeds(vector3df(11, 2, -7));
    for (int i = 0; i < 100; ++i) {
        spin.InitParticle(particle);
        orbit.InitParticle(particle);
        // 0.017453292 is pi / 180. The small tolerance allows for rounding when the minimum itself
        // is drawn.
        EXPECT_GE(particle.spinSpeed, 90 * 0.017453292f - 1e-5f);
        EXPECT_LT(particle.spinSpeed, 100 * 0.017453292f);
        EXPECT_GE(particle.orbitSpeed[0], 1.0f);
        EXPECT_LT(particle.orbitSpeed[0], 11.0f);
        EXPECT_LE(particle.orbitSpeed[2], 3.0f);
        EXPECT_GT(particle.orbitSpeed[2], -7.0f);
    }
    // InitParticle leaves the angle at 0, and this is the first Apply on the particle, so the
    // angle is exactly one step of half a second.
    spin.Apply(0.5f, 0.5f, particle);
    EXPECT_FLOAT_EQ(particle.spinAngle, 0.5f * particle.spinSpeed);
}

TEST(ForceFieldsTest, OrbitTurnsAboutItsCentrePlusTheShapeCentre) {
    CFixedEmitter emitter;
    emitter.shape = new lumet::CPointShape(vector3df(0, 1, 0));
    lumet::COrbitForce orbit(&emitter);
    orbit.SetCentre(vector3df(1, 0, 0));
    // The centre is (1, 0, 0) + (0, 1, 0) = (1, 1, 0), so the particle starts at offset (1, 0) in
    // the xy plane. A quarter turn makes that (0, 1) and the position (1, 2), while z keeps its 5.
    lumet::SParticle particle = NewParticle(vector3df(2, 1, 5));
    particle.orbitSpeed[2] = 90000.0f; // 90 degrees a second about Z
    orbit.Apply(1.0f, 0.5f, particle);
    EXPECT_NEAR(particle.position.X, 1.0f, 1e-5f);
    EXPECT_NEAR(particle.position.Y, 2.0f, 1e-5f);
    EXPECT_EQ(particle.position.Z, 5.0f);

    // For a world-space emitter the centre also goes through the transformation, which moves it
    // from (1, 1, 0) to (1, 1, 10). The particle's offset of 1 along z turns about X into -1 along
    // y, giving (1, 0, 10).
    emitter.worldSpace = true;
    emitter.transformation.setTranslation(vector3df(0, 0, 10));
    particle = NewParticle(vector3df(1, 1, 11));
    particle.orbitSpeed[0] = 90000.0f; // about X, centre (1, 1, 10) in the world
    orbit.Apply(1.0f, 0.5f, particle);
    EXPECT_NEAR(particle.position.Y, 0.0f, 1e-5f);
    EXPECT_NEAR(particle.position.Z, 10.0f, 1e-5f);
}

TEST(ForceFieldsTest, FactoryMakesTheFourKindsWithTheirStartingValues) {
    for (int kind = 1; kind <= 4; ++kind) {
        const vantor::Ptr<lumet::IForceField> force(lumet::CreateForceField(kind, nullptr));
        ASSERT_NE(force, nullptr);
        EXPECT_EQ(force->GetType(), kind);
        EXPECT_TRUE(force->IsEnabled());
        EXPECT_EQ(force->GetLifeStart(), 0.0f);
        EXPECT_EQ(force->GetLifeEnd(), 1.0f);
    }
    EXPECT_EQ(lumet::CreateForceField(0, nullptr), nullptr);
    EXPECT_EQ(lumet::CreateForceField(9, nullptr), nullptr);
    lumet::CAttractorForce attractor;
    // The setters keep start <= end by moving the other bound along. The end goes to 0.5, the
    // start of 0.7 pulls it up to 0.7, and the later end of 0.2 pulls the start down to 0.2.
    attractor.SetLifeEnd(0.5f);
    attractor.SetLifeStart(0.7f);
    EXPECT_EQ(attractor.GetLifeEnd(), 0.7f) << "a start past the end raises the end";
    attractor.SetLifeEnd(0.2f);
    EXPECT_EQ(attractor.GetLifeStart(), 0.2f) << "an end below the start lowers the start";
}

} // namespace
