// Blending buffers: records of channel values in a tree cookie's layout, grouped by channel, on the calling
// thread's process-buffer heap and given back in the reverse order of taking.
#include "vantor/collada/detail/CBlendingBuffer.h"

#include "bkf/Globals.h"

#include "vantor/memory/ProcessBufferHeap.h"
#include "vantor/memory/SThreadContext.h"

#include "tests/vantor/collada/AnimationFixture.h"
#include "tests/vantor/collada/SizedTrackSet.h"

#include <gtest/gtest.h>

namespace {

using namespace vantor::collada;
using detail::CBlendingBuffer;
using vantor::Ptr;

// A cookie of two channels: 16 bytes at offset 0 and 12 bytes at offset 16, 28 bytes a record.
class CBlendingBufferTest : public tests::AnimationTest {
protected:
    // The framework makes the thread-local keys when its main thread is initialised; the engine device then
    // gives this thread its arena, as it does the game thread.
    static void SetUpTestSuite() { bkf::GetGlobals()->threadRegistry.InitMainThread(); }
    void SetUp() override {
        AnimationTest::SetUp();
        heap = vantor::core::getProcessBufferHeap();
        ASSERT_NE(heap, nullptr);
        ASSERT_TRUE(heap->hasArena());
        const Ptr<CAnimationSet> set(new tests::CSizedSet({16, 12}));
        set->addAnimationDatabase(
            LoadAnimation(tests::AnimationOf({tests::PositionTrackOf("a"), tests::PositionTrackOf("b")})));
        set->compile();
        cookie = new CAnimationTreeCookie(nullptr, set);
        ASSERT_EQ(cookie->getValueOffset(1), 16u);
        ASSERT_EQ(cookie->getValueSize(1), 12u);
        ASSERT_EQ(cookie->getTotalValueSize(), 28u);
    }
    void TearDown() override {
        cookie = nullptr;
        AnimationTest::TearDown();
    }

    vantor::core::ProcessBufferHeap* heap = nullptr;
    Ptr<CAnimationTreeCookie> cookie;
};

TEST_F(CBlendingBufferTest, ARecordsValueLiesAfterThePreviousRecordsOfItsChannel) {
    const std::size_t used = heap->getUsedBytes();
    {
        const CBlendingBuffer buffer(cookie, 3);
        ASSERT_NE(buffer.getData(), nullptr);
        EXPECT_TRUE(heap->owns(buffer.getData()));
        EXPECT_GE(heap->getUsedBytes() - used, 3u * 28u);
        EXPECT_EQ(buffer.getRecordCount(), 3u);
        EXPECT_EQ(buffer.getValueAddress(1, 2) - buffer.getData(), 3 * 16 + 2 * 12);
        EXPECT_EQ(buffer.getValueAddress(0, 1) - buffer.getData(), 16);
        EXPECT_EQ(buffer.getCookie(), cookie);
        EXPECT_EQ(cookie->getReferenceCount(), 2);
    }
    EXPECT_EQ(heap->getUsedBytes(), used);
    EXPECT_EQ(cookie->getReferenceCount(), 1);
}

TEST_F(CBlendingBufferTest, ABufferWithoutRecordsTouchesNoHeap) {
    const std::size_t used = heap->getUsedBytes();
    {
        const CBlendingBuffer empty(cookie, 0);
        const CBlendingBuffer later(cookie);
        EXPECT_EQ(empty.getData(), nullptr);
        EXPECT_EQ(later.getRecordCount(), 0u);
        EXPECT_EQ(heap->getUsedBytes(), used);
    }
    EXPECT_EQ(heap->getUsedBytes(), used);
}

TEST_F(CBlendingBufferTest, ResizingToTheSameCountKeepsTheStorageAndToAnotherReplacesIt) {
    CBlendingBuffer buffer(cookie, 2);
    uint8_t* storage = buffer.getData();
    buffer.resize(2);
    EXPECT_EQ(buffer.getData(), storage);
    const std::size_t twoRecords = heap->getUsedBytes();
    buffer.resize(4);
    EXPECT_EQ(buffer.getRecordCount(), 4u);
    EXPECT_GT(heap->getUsedBytes(), twoRecords); // the old block went, a larger one came in its place
    EXPECT_EQ(buffer.getValueAddress(1, 3) - buffer.getData(), 4 * 16 + 3 * 12);
    buffer.resize(0);
    EXPECT_EQ(buffer.getData(), nullptr);
}

TEST_F(CBlendingBufferTest, NestedBuffersGoInTheReverseOrderOfTheirMaking) {
    const std::size_t used = heap->getUsedBytes();
    {
        const CBlendingBuffer outer(cookie, 2);
        const CBlendingBuffer inner(cookie, 3);
        EXPECT_TRUE(vantor::core::isLastProcessBuffer(inner.getData()));
        EXPECT_FALSE(vantor::core::isLastProcessBuffer(outer.getData()));
    }
    EXPECT_EQ(heap->getUsedBytes(), used);
}

TEST_F(CBlendingBufferTest, ReleasingAnOlderBufferFirstStopsADebugBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEBUG_DEATH(
        {
            auto* outer = new CBlendingBuffer(cookie, 2);
            const CBlendingBuffer inner(cookie, 2);
            delete outer;
        },
        "reverse order");
}

// A temporary filter of one evaluation takes its mask from the same heap, in the same order.
TEST_F(CBlendingBufferTest, ATemporaryFilterKeepsItsMaskInTheProcessBuffers) {
    const std::size_t used = heap->getUsedBytes();
    {
        const CBlendingBuffer buffer(cookie, 2);
        const Ptr<detail::CProcessBufferAnimationFilter> temporary(
            new detail::CProcessBufferAnimationFilter(cookie.get(), detail::CAnimationFilter::EIS_ALL));
        EXPECT_TRUE(heap->owns(temporary->getMask()));
        EXPECT_TRUE(vantor::core::isLastProcessBuffer(temporary->getMask()));
        EXPECT_EQ(temporary->getMask()[0], 3u);
    }
    EXPECT_EQ(heap->getUsedBytes(), used);
}

} // namespace
