// Animation streaming: blocks shared per clip and segment, the prefetch links, the stream-data cache and its
// budget, stream records read into blocks of their own and checked, and the manager's lock under several threads.
#include "vantor/collada/CAnimationBlock.h"
#include "vantor/collada/CAnimationBlockHolder.h"
#include "vantor/collada/CAnimationStreamingManager.h"
#include "vantor/collada/CAnimationTrackTable.h"
#include "vantor/collada/CStreamedAnimationSegment.h"
#include "vantor/collada/SAnimationSegmentData.h"
#include "vantor/io/CMemoryReadFile.h"

#include "tests/support/AllocationCounter.h"
#include "tests/vantor/collada/AnimatorFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vantor::collada;
using vantor::Ptr;
using Key = CAnimationStreamingManager::SBlockKey;

// "a" moves along x by 1 per 100 ms over 0 to 1500 ms, its keys streamed in three segments of 500 ms; the clips
// "short" (100 to 400, inside the first segment) and "loop" (the whole animation).
tools::SAnimationDescription StreamedAnimation() {
    std::vector<int32_t> times;
    std::vector<float> xs;
    for (int32_t key = 0; key <= 15; ++key) {
        times.push_back(100 * key);
        xs.push_back(static_cast<float>(key));
    }
    tools::SAnimationDescription animation = tests::AnimationOf({tests::PositionXTrack("a", times, xs)});
    animation.wholeAnimation = {"all", 0, 1500};
    animation.clips = {{"short", 100, 400}, {"loop", 0, 1500}};
    animation.segments = {{0, 500}, {500, 1000}, {1000, 1500}};
    animation.streamedSegments = true;
    return animation;
}

// One stream record: n relocation words, then the data: a key-buffer count, its entries {size, distance from the
// entry's distance field to the buffer}, then the buffers.
std::string Record(std::initializer_list<uint32_t> words) {
    std::string bytes;
    for (const uint32_t word : words) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
        }
    }
    return bytes;
}

class AnimationStreamingTest : public tests::AnimatorTest {
protected:
    void SetUp() override {
        AnimatorTest::SetUp();
        manager = CAnimationStreamingManager::getInstance();
        ASSERT_NE(manager, nullptr);
        library = &AddLibrary("streamed.bdae", StreamedAnimation());
    }
    void TearDown() override {
        library = nullptr;
        AnimatorTest::TearDown();
    }
    Key KeyAt(const char* clip, int32_t timeMs) const {
        const TResTableRef<SAnimationClip> clips = library->getAnimationClips();
        return {library, clips.findByName(SAnimationClip::name, clip), timeMs};
    }
    SAnimationSegmentData& Segment(int32_t index) const {
        return *library->getFile()->getAnimationTracks().getSegmentData(index);
    }

    CAnimationStreamingManager* manager = nullptr;
    const CColladaDatabase* library = nullptr;
};

TEST_F(AnimationStreamingTest, WithoutBudgetStreamDataGoesWithItsLastBlock) {
    EXPECT_EQ(manager->getMaximumCacheSize(), 0u);
    EXPECT_EQ(Segment(0).getReferenceCount(), 0);
    {
        CAnimationBlockHolder holder;
        manager->acquireBlock(KeyAt("loop", 200), holder);
        ASSERT_TRUE(holder);
        EXPECT_EQ(holder.get()->getSegmentIndex(), 0);
        ASSERT_NE(holder.get()->getKeyBuffers(), nullptr);
        // Its first holder prefetched the next segment.
        ASSERT_NE(holder.get()->getNext(), nullptr);
        EXPECT_EQ(holder.get()->getNext()->getSegmentIndex(), 1);
        EXPECT_NE(Segment(1).keyBuffers, nullptr);
        EXPECT_EQ(manager->getCacheEntryCount(), 0u);
    }
    EXPECT_EQ(manager->getBlockCount(), 0u);
    EXPECT_EQ(Segment(0).getReferenceCount(), 0);
    EXPECT_EQ(Segment(0).keyBuffers, nullptr);
    EXPECT_EQ(Segment(1).keyBuffers, nullptr);
}

TEST_F(AnimationStreamingTest, PrefetchLinksFollowTheClip) {
    CAnimationBlockHolder shortClip;
    manager->acquireBlock(KeyAt("short", 200), shortClip);
    ASSERT_TRUE(shortClip);
    // A clip inside one segment is its own next block.
    EXPECT_EQ(shortClip.get()->getNext(), shortClip.get());
    // A time outside the clip keeps the block.
    CAnimationBlock* kept = shortClip.get();
    manager->acquireBlock(KeyAt("short", 900), shortClip);
    EXPECT_EQ(shortClip.get(), kept);

    // Past the last segment of a looping clip, the block at the clip's start is prefetched and then used.
    CAnimationBlockHolder loop;
    manager->acquireBlock(KeyAt("loop", 1200), loop);
    ASSERT_TRUE(loop);
    CAnimationBlock* start = loop.get()->getNext();
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->covers(0));
    manager->acquireBlock(KeyAt("loop", 100), loop);
    EXPECT_EQ(loop.get(), start);
}

TEST_F(AnimationStreamingTest, PlayersAtOneTimeShareABlock) {
    CAnimationBlockHolder first;
    CAnimationBlockHolder second;
    manager->acquireBlock(KeyAt("loop", 600), first);
    manager->acquireBlock(KeyAt("loop", 700), second);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    const uint32_t blocks = manager->getBlockCount();
    first.reset(nullptr);
    EXPECT_EQ(manager->getBlockCount(), blocks);
    EXPECT_NE(second.get()->getKeyBuffers(), nullptr);
    second.reset(nullptr);
    EXPECT_EQ(manager->getBlockCount(), 0u);
}

TEST_F(AnimationStreamingTest, CacheKeepsUnusedDataUntilItsDatabaseGoes) {
    manager->setMaximumCacheSize(1024 * 1024);
    {
        CAnimationBlockHolder holder;
        manager->acquireBlock(KeyAt("short", 200), holder);
    }
    EXPECT_EQ(manager->getBlockCount(), 0u);
    EXPECT_EQ(manager->getCacheEntryCount(), 1u);
    EXPECT_EQ(manager->getCacheUsage(), Segment(0).size);
    EXPECT_NE(Segment(0).keyBuffers, nullptr);
    // A smaller budget evicts what no block uses.
    manager->setMaximumCacheSize(1);
    EXPECT_EQ(manager->getCacheEntryCount(), 0u);
    EXPECT_EQ(Segment(0).keyBuffers, nullptr);

    manager->setMaximumCacheSize(1024 * 1024);
    {
        CAnimationBlockHolder holder;
        manager->acquireBlock(KeyAt("short", 200), holder);
    }
    EXPECT_EQ(manager->getCacheEntryCount(), 1u);
    library = nullptr;
    libraries.clear();
    EXPECT_EQ(manager->getCacheEntryCount(), 0u);
    EXPECT_EQ(manager->getCacheUsage(), 0u);
    manager->setMaximumCacheSize(0);
}

// A player changing clips makes blocks and lets them go; the manager keeps the blocks it destroys and makes the
// next ones from them, so once warm (the streamed data cached) changing clips takes nothing from the heap.
TEST_F(AnimationStreamingTest, ChangingClipsReusesTheBlocksLetGo) {
    if (!tests::SeesOperatorNew()) {
        GTEST_SKIP() << "operator new does not pass through the counted entries in this build";
    }
    manager->setMaximumCacheSize(1024 * 1024);
    const std::vector<Key> steps = {KeyAt("short", 200), KeyAt("loop", 700), KeyAt("loop", 1200),
                                    KeyAt("short", 300), KeyAt("loop", 100)};
    const auto playAndStop = [&] {
        CAnimationBlockHolder player;
        CAnimationBlockHolder other;
        for (const Key& step : steps) {
            manager->acquireBlock(step, player);
            manager->acquireBlock(steps[0], other);
            ASSERT_TRUE(player);
            EXPECT_TRUE(player.get()->covers(step.timeMs));
            other.reset(nullptr);
        }
    };
    playAndStop();
    EXPECT_EQ(manager->getBlockCount(), 0u);
    // Ten rounds make far more blocks than the manager makes ahead: only blocks let go can serve them.
    const uint64_t before = tests::CountedAllocationsOnThisThread();
    for (int round = 0; round < 10; ++round) {
        playAndStop();
    }
    EXPECT_EQ(tests::CountedAllocationsOnThisThread() - before, 0u);
    EXPECT_EQ(manager->getBlockCount(), 0u);
    manager->setMaximumCacheSize(0);
}

TEST_F(AnimationStreamingTest, OverBudgetWithEverythingInUseEvictsNothing) {
    manager->setMaximumCacheSize(1);
    CAnimationBlockHolder holder;
    manager->acquireBlock(KeyAt("short", 200), holder);
    EXPECT_TRUE(Logged(CAnimationStreamingManager::kOverBudgetMessage, vantor::ELL_WARNING));
    EXPECT_EQ(manager->getCacheEntryCount(), 1u);
    EXPECT_GT(manager->getCacheUsage(), manager->getMaximumCacheSize());
    EXPECT_NE(holder.get()->getKeyBuffers(), nullptr);
    holder.reset(nullptr);
    manager->setMaximumCacheSize(0);
}

TEST_F(AnimationStreamingTest, AnimatorSetPlaysStreamedKeysAcrossSegments) {
    const Ptr<CSceneNodeAnimatorSet> animator = SetAnimator(CompileSet(), 0);
    animator->getTimelineController()->setCurrentClip("loop");
    root->addAnimator(animator);
    for (const float time : {250.0f, 750.0f, 1250.0f, 50.0f}) {
        animator->getTimelineController()->setTime(time);
        animator->animateNode(root.get(), 0.0f);
        EXPECT_NEAR(Position("a").X, time / 100.0f, 1e-4f) << time;
    }
    ASSERT_NE(animator->getStreamedBlock(), nullptr);
    EXPECT_EQ(animator->getStreamedBlock()->getSegmentIndex(), 0);
}

TEST_F(AnimationStreamingTest, UnreadableStreamRecordGivesNoBlock) {
    // The same file with the first relocation word of its last stream record pointing far outside the record.
    std::string bytes = tools::WriteAnimationDatabase(StreamedAnimation());
    const TResTableRef<SAnimationSegment> segments =
        library->getRoot().get(SResRoot::segments).get(SAnimationSegmentTable::segments);
    ASSERT_GT(segments[2].get(SAnimationSegment::relocationCount), 0u);
    bytes.replace(segments[2].get(SAnimationSegment::streamOffset), 4, Record({0x40000000}));
    WriteData("cut.bdae", bytes);
    const CColladaDatabase cut("cut.bdae");
    ASSERT_NE(cut.getFile(), nullptr);
    CAnimationBlockHolder holder;
    manager->acquireBlock({&cut, TResRef<SAnimationClip>(), 1200}, holder);
    EXPECT_FALSE(holder);
    EXPECT_EQ(CountLogged("AnimationStreamingManager : cannot read segment 2 of cut.bdae"), 1);
    // The segments whose records are whole still load.
    manager->acquireBlock({&cut, TResRef<SAnimationClip>(), 200}, holder);
    EXPECT_TRUE(holder);
}

TEST(CStreamedAnimationSegment, RecordBytesAreCheckedAgainstTheirBlock) {
    const CAnimationTrackTable noTracks;
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t relocations;
        const char* fault; // null: loads
    };
    // One relocation word naming the distance field at record byte 12 (data byte 8), which names data byte 12.
    const std::vector<Case> cases = {
        {"whole", Record({12, 1, 4, 4, 0x11223344}), 1, nullptr},
        {"relocation outside", Record({40, 1, 4, 4, 0x11223344}), 1,
         "a relocation word names a field outside its data"},
        {"target outside", Record({12, 1, 4, 64, 0x11223344}), 1, "a relocated field points outside its data"},
        {"buffer outside", Record({1, 4, 64, 0x11223344}), 0, "a key buffer runs outside its data"},
        {"too many entries", Record({9, 4, 4, 0x11223344}), 0, "its key-buffer entries run past its data"},
    };
    for (const Case& c : cases) {
        const Ptr<vantor::io::IReadFile> file(
            new vantor::io::CMemoryReadFile(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), c.name, nullptr));
        const char* fault = nullptr;
        const uint32_t size = static_cast<uint32_t>(c.bytes.size()) - 4 * c.relocations;
        const auto segment = CStreamedAnimationSegment::load(*file, 0, c.relocations, size, noTracks, fault);
        if (c.fault == nullptr) {
            ASSERT_NE(segment, nullptr) << c.name << ": " << fault;
            const SKeyBuffer* buffer = segment->getKeyBuffers().find(0);
            ASSERT_NE(buffer, nullptr);
            EXPECT_EQ(buffer->size, 4u);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer->data), 4), std::string("\x44\x33\x22\x11"));
        } else {
            EXPECT_EQ(segment, nullptr) << c.name;
            EXPECT_STREQ(fault, c.fault) << c.name;
        }
    }
    // A record that runs past the file.
    const std::string whole = Record({12, 1, 4, 4, 0x11223344});
    const Ptr<vantor::io::IReadFile> file(
        new vantor::io::CMemoryReadFile(whole.data(), static_cast<int32_t>(whole.size()), "short", nullptr));
    const char* fault = nullptr;
    EXPECT_EQ(CStreamedAnimationSegment::load(*file, 4, 1, 16, noTracks, fault), nullptr);
    EXPECT_STREQ(fault, "its record runs past the end of the stream file");
}

TEST_F(AnimationStreamingTest, PlayersTrimAndPurgeOnSeveralThreads) {
    manager->setMaximumCacheSize(64);
    std::atomic<bool> done{false};
    const auto play = [&](int32_t offset) {
        CAnimationBlockHolder holder;
        for (int32_t i = 0; i < 600; ++i) {
            manager->acquireBlock(KeyAt("loop", (offset + 37 * i) % 1500), holder);
            ASSERT_TRUE(holder);
            ASSERT_NE(holder.get()->getKeyBuffers(), nullptr);
            if (i % 7 == 0) {
                holder.reset(nullptr);
            }
        }
    };
    std::thread first(play, 0);
    std::thread second(play, 700);
    std::thread janitor([&] {
        while (!done.load()) {
            manager->trimCache();
            manager->purgeFile(library->getFile());
            std::this_thread::yield();
        }
    });
    first.join();
    second.join();
    done = true;
    janitor.join();
    EXPECT_EQ(manager->getBlockCount(), 0u);
    manager->setMaximumCacheSize(0);
}

} // namespace
