// The animation records that timelines, events managers and animation sets read in place, from a database laid
// out by hand at the format's byte offsets: the whole animation's clip (root byte 24), the clip table (56), the
// animation-set records (64) and the event track (72) with its key times and names.
#include "vantor/collada/CAnimationEventsManager.h"
#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/CTimelineController.h"

#include "tests/vantor/collada/AnimationFixture.h"
#include "tests/vantor/collada/HandLaidFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vantor::collada;
using vantor::Ptr;

// The root block with the whole animation "whole" (100 to 2100 ms), the clips "Idle" (0 to 500) and "Run" (500 to
// 1500), the set "moves" of "walk.bdae", and an event track of 16-bit frames: frame 3 "step", frame 10 "land" and
// "dust". The key times are the block's last bytes; timeCount and timesShift make the track claim another count
// or point its times further on.
std::string AnimationRecordsFile(uint32_t timeCount = 2, uint32_t timesShift = 0) {
    tests::HandLaidFile f;
    const uint32_t root = f.place(200);
    f.pointer(root + 0, f.text("0,0,0,844"));
    f.pointer(root + 24, f.text("whole"));
    f.word(root + 28, 100);
    f.word(root + 32, 2100);

    const uint32_t clips = f.place(24);
    f.word(root + 56, 2);
    f.pointer(root + 60, clips);
    f.pointer(clips + 0, f.text("Idle"));
    f.word(clips + 4, 0);
    f.word(clips + 8, 500);
    f.pointer(clips + 12, f.text("Run"));
    f.word(clips + 16, 500);
    f.word(clips + 20, 1500);

    const uint32_t set = f.place(44);
    f.word(root + 64, 1);
    f.pointer(root + 68, set);
    f.pointer(set + 0, f.text("moves"));
    const uint32_t libraries = f.place(4);
    f.word(set + 4, 1);
    f.pointer(set + 8, libraries);
    f.pointer(libraries, f.text("walk.bdae"));

    const uint32_t track = f.place(24);
    f.pointer(root + 72, track);
    f.word(track + 0, 3);
    f.word(track + 8, timeCount);
    const uint32_t keys = f.place(16);
    f.word(track + 16, 2);
    f.pointer(track + 20, keys);
    const uint32_t first = f.place(4);
    f.word(keys + 0, 1);
    f.pointer(keys + 4, first);
    f.pointer(first, f.text("step"));
    const uint32_t second = f.place(8);
    f.word(keys + 8, 2);
    f.pointer(keys + 12, second);
    f.pointer(second, f.text("land"));
    f.pointer(second + 4, f.text("dust"));
    const uint32_t times = f.place(4);
    f.half(times, 3);
    f.half(times + 2, 10);
    f.pointer(track + 12, times + timesShift);
    return f.write(root);
}

struct SRecordEvents {
    std::vector<std::string> names;
    std::vector<float> delays;
};

void noteRecordEvent(const SAnimationEvent* event, void* userData) {
    static_cast<SRecordEvents*>(userData)->names.emplace_back(event->name);
    static_cast<SRecordEvents*>(userData)->delays.push_back(event->delay);
}

class AnimationRecordBytesTest : public tests::AnimationTest {};

TEST_F(AnimationRecordBytesTest, ClipsTheWholeAnimationAndSetsReadFieldByField) {
    WriteData("records.bdae", AnimationRecordsFile());
    WriteData("walk.bdae", tools::WriteAnimationDatabase(tests::AnimationOf({tests::PositionTrackOf("hero")})));
    const CColladaDatabase database("records.bdae");
    ASSERT_NE(database.getFile(), nullptr);

    const Ptr<CTimelineController> timeline(new CTimelineController);
    timeline->setClips(database.getAnimationClips());
    ASSERT_EQ(timeline->getClipCount(), 2);
    EXPECT_STREQ(timeline->getClipName(0), "Idle");
    EXPECT_EQ(timeline->setCurrentClip("run"), 1);
    EXPECT_EQ(timeline->getStart(), 500.0f);
    EXPECT_EQ(timeline->getEnd(), 1500.0f);

    const Ptr<CAnimationSet> set(new CAnimationSet);
    set->addAnimationDatabase(database);
    set->compile();
    EXPECT_EQ(set->getStartTime(0), 100.0f);
    EXPECT_EQ(set->getEndTime(0), 2100.0f);

    const Ptr<CAnimationSet> moves = database.constructAnimationSet("moves");
    ASSERT_NE(moves, nullptr);
    EXPECT_EQ(moves->getLibraryCount(), 1u);
    EXPECT_EQ(moves->getChannelCount(), 1u);
}

TEST_F(AnimationRecordBytesTest, TheEventTrackReadsFieldByField) {
    WriteData("records.bdae", AnimationRecordsFile());
    const CColladaDatabase database("records.bdae");
    const TResRef<SEventTrack> track = database.getAnimationData().get(SAnimationData::eventTrack);
    ASSERT_TRUE(track);
    SRecordEvents fired;
    const Ptr<CAnimationEventsManager> manager(new CAnimationEventsManager(database, track, noteRecordEvent, &fired));
    ASSERT_EQ(manager->getKeyCount(), 2);
    EXPECT_EQ(manager->findEventTime("dust"), 333);
    manager->onTimeChanged(0, 400, 0, 1000);
    EXPECT_EQ(fired.names, (std::vector<std::string>{"step", "land", "dust"}));
    EXPECT_FLOAT_EQ(fired.delays[0], 400.0f - 3 * CAnimationEventsManager::kMsPerFrame);
}

TEST_F(AnimationRecordBytesTest, CountsThatDisagreeAndTimesPastTheirDataAreLogged) {
    // More key times than keys: the keys there are.
    WriteData("longer.bdae", AnimationRecordsFile(2000));
    const CColladaDatabase longer("longer.bdae");
    EXPECT_EQ(Ptr<CAnimationEventsManager>(
                  new CAnimationEventsManager(longer, longer.getAnimationData().get(SAnimationData::eventTrack),
                                              nullptr, nullptr))
                  ->getKeyCount(),
              2);
    EXPECT_TRUE(Logged("event track of longer.bdae: 2000 key times for 2 keys", 2));

    // Two key times of which the block holds one: no keys at all.
    WriteData("short.bdae", AnimationRecordsFile(2, 2));
    const CColladaDatabase cut("short.bdae");
    SRecordEvents fired;
    const Ptr<CAnimationEventsManager> manager(new CAnimationEventsManager(
        cut, cut.getAnimationData().get(SAnimationData::eventTrack), noteRecordEvent, &fired));
    EXPECT_EQ(manager->getKeyCount(), 0);
    manager->onTimeChanged(0, 100000, 0, 100000);
    EXPECT_TRUE(fired.names.empty());
    EXPECT_EQ(manager->findEventTime("step"), -1);
    EXPECT_TRUE(Logged("event track of short.bdae: key times run past their data", 2));
}

} // namespace
