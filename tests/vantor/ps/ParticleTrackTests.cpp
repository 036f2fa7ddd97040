// Particle settings over life are sampled through the animation engine: a track of a database written at test
// time gives the same value as the engine's own evaluation at the particle's age in milliseconds.
#include "tests/vantor/ps/GNPSTestSystem.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/ps/PTrackSampler.h"

#include "tests/vantor/collada/AnimationFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace tests::ps {
namespace {

// A speed-scale track (type 73) over 0, 2 and 1 at 0, 0.5 and 1 s, in a time encoding (frame numbers for 1 and 3).
tools::SAnimationDescription SpeedScaleAnimation(int32_t timeEncoding) {
    const std::vector<int32_t> times =
        timeEncoding == 4 ? std::vector<int32_t>{0, 500, 1000} : std::vector<int32_t>{0, 15, 30};
    return AnimationOf(
        {TrackOf("emitter", SamplerKeys(73, times, {0.0f, 2.0f, 1.0f}, 1, tools::EKeyStorage::Float, timeEncoding))});
}

class ParticleTrackTest : public AnimationTest {};

TEST_F(ParticleTrackTest, ATrackOverLifeGivesTheEnginesValueAtTheAgeInMilliseconds) {
    struct SCase {
        int32_t timeEncoding;
        float spanMs; // last key less first key, in whole milliseconds
    };
    for (const SCase c : {SCase{4, 1000.0f}, SCase{3, 999.0f}, SCase{1, 999.0f}}) {
        const vantor::collada::CColladaDatabase database = LoadAnimation(SpeedScaleAnimation(c.timeEncoding));
        const vantor::collada::STrackRecord* track = database.getTrackRecord(0);
        ASSERT_TRUE(track != nullptr && track->trackClass != nullptr);
        ASSERT_EQ(track->trackClass->getValueSize(), 4);

        PTrackSampler sampler(&database);
        int32_t hint = 0;
        for (const float t : {0.1f, 0.3f, 0.6f, 0.9f, 1.0f}) {
            float sampled = -1.0f;
            ASSERT_TRUE(sampler.sampleOverLife(track, t, sampled, &hint));
            EXPECT_EQ(sampled, ValueAt<float>(database, 0, t * c.spanMs)) << c.timeEncoding << " t " << t;
        }
        EXPECT_EQ(hint, 2) << "the hint follows the keys to the last";

        // Through the motion model: a particle at 0.3 of its life moves by the track's value.
        auto system = std::make_unique<GNPSTestSystem>();
        system->animationDatabase = &database;
        system->motion.SpeedScale = 7.0f;
        system->motion.SpeedScaleTrack = track;
        GNPSParticle particle;
        particle.age = 0.3f;
        particle.life = 1.0f;
        EXPECT_EQ(system->getSpeedScale(particle, 0), ValueAt<float>(database, 0, 0.3f * c.spanMs));
        system->motion.SpeedScaleOverLife = 0; // the switch off: the plain factor
        EXPECT_EQ(system->getSpeedScale(particle, 0), 7.0f);
    }
}

TEST_F(ParticleTrackTest, ATrackOfAnotherValueSizeOrNoDatabaseLeavesTheValue) {
    const vantor::collada::CColladaDatabase database = LoadAnimation(AnimationOf({PositionTrackOf("node")}));
    float value = 5.0f;
    PTrackSampler sampler(&database);
    EXPECT_FALSE(sampler.sampleOverLife(database.getTrackRecord(0), 0.5f, value)); // three floats
    EXPECT_EQ(value, 5.0f);
    PTrackSampler without(nullptr);
    EXPECT_FALSE(without.sampleOverLife(database.getTrackRecord(0), 0.5f, value));
    EXPECT_EQ(value, 5.0f);
}

} // namespace
} // namespace tests::ps
