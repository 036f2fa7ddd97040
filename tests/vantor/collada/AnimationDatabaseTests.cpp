// The animation records the writer lays out read back through the engine's record views: the animation
// data (built-in clip, shared-key flag, difference flag, clips, event track), segments and their key
// buffers, and animation-set records.
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/SKeyBufferTable.h"

#include "tests/vantor/collada/AnimationFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantor::collada;

// Builds one animation description, writes it to a database file, loads that file and checks the
// fields through the record views. The description sets the parts the checks need: a track with
// two keys, two clips, two segments, shared keys, two timed events and one animation set. Where
// the test reaches a record by two routes, through the animation data and straight from the
// database or its root, it expects both to give the same one.
class AnimationDatabaseTest : public tests::AnimationTest {};

TEST_F(AnimationDatabaseTest, AnimationDataEventsSegmentsAndSetsReadBack) {
    tools::SAnimationDescription animation = tests::AnimationOf(
        {tests::TrackOf("hero", tests::SamplerKeys(40, {0, 3}, {1, 2}, 1, tools::EKeyStorage::Float, kFrameTimes8))});
    animation.wholeAnimation = {"whole", 100, 900};
    animation.clips = {{"walk", 100, 500}, {"run", 500, 900}};
    animation.segments = {{0, 500}, {500, 1000}};
    animation.sharedKeys = true;
    animation.storedAsDifference = true;
    // Time 300 does not fit in one byte, so the event times need the 16-bit encoding, while the
    // track's key times 0 and 3 fit the 8-bit one.
    animation.events = tools::SEventTrackDescription{kFrameTimes16, {{3, {"step"}}, {300, {"land", "dust"}}}};
    animation.sets = {{"moves", {"walk.bdae", "run.bdae"}}};
    const CColladaDatabase database = LoadAnimation(animation);

    const TResRef<SAnimationData> data = database.getAnimationData();
    EXPECT_EQ(data.get(SAnimationData::sharedKeys), 1);
    EXPECT_EQ(data.get(SAnimationData::flags) & SAnimationData::kStoredAsDifference, 1u);
    const TResRef<SAnimationClip> whole = data.get(SAnimationData::builtInClip);
    EXPECT_STREQ(whole.get(SAnimationClip::name), "whole");
    EXPECT_EQ(whole.get(SAnimationClip::start), 100);
    EXPECT_EQ(whole.get(SAnimationClip::end), 900);
    ASSERT_EQ(data.get(SAnimationData::clips).size(), 2);
    EXPECT_EQ(data.get(SAnimationData::clips)[1], database.getAnimationClip(1));
    EXPECT_STREQ(database.getAnimationClip(1).get(SAnimationClip::name), "run");

    const TResRef<SEventTrack> events = data.get(SAnimationData::eventTrack);
    EXPECT_EQ(events, database.getRoot().get(SResRoot::eventTrack));
    EXPECT_EQ(events.get(SEventTrack::timeEncoding), kFrameTimes16);
    ASSERT_EQ(events.get(SEventTrack::timeCount), 2);
    const CResRef times = events.get(SEventTrack::times);
    // Stops the test before the four bytes below are read if fewer than that remain in the data.
    ASSERT_GE(times.bytesLeft(), 4u);
    // Two bytes per time, low byte first: 3 is 03 00, and 300, which is 0x012C, is 2C 01.
    EXPECT_EQ(std::vector<uint8_t>(times.bytes(), times.bytes() + 4), (std::vector<uint8_t>{3, 0, 0x2C, 0x01}));
    const TResTableRef<SEventKey> keys = events.get(SEventTrack::keys);
    ASSERT_EQ(keys.size(), 2);
    const TResTableRef<SStringEntry> names = keys[1].get(SEventKey::names);
    ASSERT_EQ(names.size(), 2);
    EXPECT_STREQ(names[0].get(SStringEntry::text), "land");
    EXPECT_STREQ(names[1].get(SStringEntry::text), "dust");

    // Both segments hold the keys, in the shared form: one time buffer and one value buffer.
    for (const int32_t time : {0, 700}) {
        // Time 0 falls in the segment from 0 to 500 and time 700 in the one from 500 to 1000, so
        // the loop visits both.
        const TResRef<SAnimationSegment> segment = database.findAnimationSegment(time);
        EXPECT_EQ(segment.get(SAnimationSegment::streamOffset), 0u);
        EXPECT_EQ(segment.get(SAnimationSegment::streamSize), 0u);
        const SKeyBufferTable* keyBuffers = database.getKeyBuffers(segment);
        ASSERT_NE(keyBuffers, nullptr);
        ASSERT_EQ(keyBuffers->count, 2u);
        EXPECT_EQ(std::vector<uint8_t>(keyBuffers->buffers[0].data, keyBuffers->buffers[0].data + 2),
                  (std::vector<uint8_t>{0, 3}));
    }
    // The two segments hold equal key bytes, so the loop alone cannot tell which one was found;
    // the start of 500 does.
    EXPECT_EQ(database.findAnimationSegment(700).get(SAnimationSegment::start), 500);

    const TResTableRef<SAnimationSetRecord> sets = database.getRoot().get(SResRoot::animationSets);
    ASSERT_EQ(sets.size(), 1);
    EXPECT_STREQ(sets[0].get(SAnimationSetRecord::name), "moves");
    EXPECT_STREQ(sets[0].get(SAnimationSetRecord::libraries)[1].get(SStringEntry::text), "run.bdae");
}

} // namespace
