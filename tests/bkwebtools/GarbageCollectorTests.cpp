/*
 * Follows reference-counted arrays from their handles to their deletion by the collector. Each
 * handle that holds an array counts as one reference; when the last is released, the array goes on
 * the collector's pending list, and the next Update deletes it if it is still unreferenced. The
 * element type counts its destructions, which shows when that happens. The collector is a
 * singleton shared by the tests, so the fixture destroys it after each one.
 */
#include "bkwebtools/source/GarbageCollector.h"
#include "bkwebtools/source/ObjectArray.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Counts its destructions, so a test sees when the collector deletes an array.
struct Tracked {
    // Shared by all instances, so SetUp has to reset it before each test.
    static inline std::atomic<int> destroyed{0};
    int value = 0;
    explicit Tracked(int v) : value(v) {}
    Tracked(const Tracked&) = default;
    ~Tracked() { ++destroyed; }
};

class GarbageCollectorTest : public ::testing::Test {
protected:
    void SetUp() override { Tracked::destroyed = 0; }
    void TearDown() override { bkwt::GarbageCollector::DestroyInstance(); }
    // The array comes back with no reference counted: two handles made from it bring the count to
    // 2. It has to be given to a handle, or it would never be listed.
    static bkwt::ObjectArray<Tracked>* MakeArray() {
        bkwt::ObjectArray<Tracked>* array = bkwt::ObjectArray<Tracked>::Create();
        // With room reserved, the element is built in place and no temporary or moved one is
        // destroyed, so each deleted array adds exactly 1 to the count.
        array->GetItems().reserve(1);
        array->GetItems().emplace_back(1);
        return array;
    }
};

TEST_F(GarbageCollectorTest, LastHandleListsTheArrayAndTheNextPassDeletesIt) {
    bkwt::ObjectArray<Tracked>* array = MakeArray();
    // Held by pointer so that the test can end each handle at a moment of its choice.
    auto first = std::make_unique<bkwt::ObjectArrayRef<Tracked>>(array);
    auto second = std::make_unique<bkwt::ObjectArrayRef<Tracked>>(*first);
    EXPECT_EQ(array->GetRefCount(), 2);
    first.reset();
    EXPECT_EQ(array->GetRefCount(), 1);
    EXPECT_EQ(bkwt::GarbageCollector::GetInstance()->GetPendingCount(), 0u) << "still held: unlisted";
    second.reset();
    EXPECT_EQ(bkwt::GarbageCollector::GetInstance()->GetPendingCount(), 1u);
    EXPECT_EQ(Tracked::destroyed.load(), 0) << "listed, still alive until the pass";
    bkwt::GarbageCollector::GetInstance()->Update();
    EXPECT_EQ(bkwt::GarbageCollector::GetInstance()->GetPendingCount(), 0u);
    EXPECT_EQ(Tracked::destroyed.load(), 1);
}

TEST_F(GarbageCollectorTest, PassTakesEveryUnreferencedEntryWhateverItsPlace) {
    bkwt::GarbageCollector* collector = bkwt::GarbageCollector::GetInstance();
    collector->Update();
    EXPECT_EQ(collector->GetPendingCount(), 0u);
    {
        bkwt::ObjectArrayRef<Tracked> none;
        EXPECT_TRUE(none.IsEmpty());
    }
    EXPECT_EQ(collector->GetPendingCount(), 0u) << "an empty handle releases nothing";
    for (int i = 0; i < 3; ++i) {
        // The handle ends with each turn of the loop, so three arrays wait on the list together
        // before the pass.
        bkwt::ObjectArrayRef<Tracked> handle(MakeArray());
    }
    EXPECT_EQ(collector->GetPendingCount(), 3u);
    collector->Update();
    EXPECT_EQ(collector->GetPendingCount(), 0u);
    EXPECT_EQ(Tracked::destroyed.load(), 3);
}

TEST_F(GarbageCollectorTest, TeardownLeavesAStillReferencedObjectToItsHolder) {
    bkwt::ObjectArray<Tracked>* array = MakeArray();
    {
        bkwt::ObjectArrayRef<Tracked> handle(array);
        // A holder that broke the rules: released to 0 (listed), then taken again.
        array->Release();
        // The count is back at 1, but the entry stays on the list. Being listed is therefore not
        // enough for a deletion; the count has to be 0 as well.
        array->AddRef();
        EXPECT_EQ(bkwt::GarbageCollector::GetInstance()->GetPendingCount(), 1u);
        // The entry goes with the collector, while the array lives on and the handle can still
        // read it.
        bkwt::GarbageCollector::DestroyInstance();
        EXPECT_EQ(Tracked::destroyed.load(), 0) << "not deleted under its holder";
        EXPECT_EQ(handle->GetItems().front().value, 1);
    }
    // The last holder's release lists it with a new collector, whose pass deletes it.
    EXPECT_EQ(bkwt::GarbageCollector::GetInstance()->GetPendingCount(), 1u);
    // The handle's end brought the count to 0 again, so this time the pass may delete the array,
    // once and not twice.
    bkwt::GarbageCollector::GetInstance()->Update();
    EXPECT_EQ(Tracked::destroyed.load(), 1);
}

} // namespace
