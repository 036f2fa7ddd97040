#include "vantor/memory/SThreadContext.h"

#include "bkf/Globals.h"
#include "bkf/Thread.h"
#include "vantor/core/startup.h"
#include "vantor/memory/ProcessBufferHeap.h"

#include <gtest/gtest.h>

namespace {

using namespace vantor::core;

class ThreadContext : public ::testing::Test {
protected:
    static void SetUpTestSuite() { bkf::GetGlobals()->threadRegistry.InitMainThread(); }
};

// Runs a body on a framework thread, which the framework attaches (and so gives a record) when it starts.
template <class Work> void runOnFrameworkThread(Work work) {
    struct Worker : bkf::Thread {
        explicit Worker(Work& job) : job(job) {}
        void Run() override { job(); }
        ~Worker() override { Join(); }
        Work& job;
    };
    Worker worker(work);
    ASSERT_TRUE(worker.Start());
    worker.Join();
}

TEST_F(ThreadContext, ANewThreadsRecordHasNoCreationStateAndNoExistingId) {
    ASSERT_TRUE(startup());
    bool checked = false;
    runOnFrameworkThread([&] {
        const SThreadContext* context = getThreadContext();
        ASSERT_NE(context, nullptr);
        EXPECT_NE(context->processBufferHeap, nullptr); // the engine's start hook ran at the attach
        EXPECT_EQ(context->creationState, nullptr);
        EXPECT_EQ(context->existingId, 0xFFFF);
        checked = true;
    });
    EXPECT_TRUE(checked);
    EXPECT_TRUE(shutdown());
}

TEST_F(ThreadContext, SetUpKeepsAnExistingHeapAndTearDownDestroysItOnce) {
    bool checked = false;
    runOnFrameworkThread([&] {
        SThreadContext* context = getThreadContext();
        ASSERT_NE(context, nullptr);
        tearDownThreadContext();
        EXPECT_EQ(context->processBufferHeap, nullptr);
        tearDownThreadContext(); // nothing left to destroy
        EXPECT_EQ(context->processBufferHeap, nullptr);

        setUpThreadContext();
        ProcessBufferHeap* heap = context->processBufferHeap;
        ASSERT_NE(heap, nullptr);
        EXPECT_FALSE(heap->hasArena());
        EXPECT_TRUE(heap->getFallback());
        setUpThreadContext(); // as at a second attach of the same thread
        EXPECT_EQ(context->processBufferHeap, heap);
        // The engine is not started here, so no end hook runs when the thread leaves: tear down by hand.
        tearDownThreadContext();
        checked = true;
    });
    EXPECT_TRUE(checked);
}

} // namespace
