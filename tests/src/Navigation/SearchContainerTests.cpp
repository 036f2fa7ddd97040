// The containers the path searches are built on: the indexed pool and the list over it, the min-heap with its
// tie rules, the AA-tree map, and the object pool of queries. A caller's mistakes (popping an empty queue, an
// index outside the pool) assert in checked builds and stay harmless in others.
#include "Navigation/CDynamicMap.h"
#include "Navigation/CIndexedPool.h"
#include "Navigation/CList.h"
#include "Navigation/CPool.h"
#include "Navigation/CPrioQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct SQueued {
    int32_t node = -1;
    float key = 0.0f;
};

std::vector<int> ListValues(const CList<int>& list) {
    std::vector<int> values;
    for (int32_t at = list.GetHead(); at >= 0; at = list.GetNext(at)) {
        values.push_back(list.Get(at));
    }
    return values;
}

TEST(CIndexedPool, ReusesReleasedIndicesLastFirstAndKeepsIndicesWhenItGrows) {
    CIndexedPool<int> pool(2, 3);
    const uint32_t a = pool.ReserveElement();
    const uint32_t b = pool.ReserveElement();
    pool[a] = 10;
    pool[b] = 11;
    // The third slot grows the array by the increment; the values stay under their indices.
    const uint32_t c = pool.ReserveElement();
    EXPECT_EQ(c, 2u);
    EXPECT_EQ(pool.GetCapacity(), 5u);
    EXPECT_EQ(pool[a], 10);
    EXPECT_EQ(pool[b], 11);
    pool.ReleaseElement(a);
    pool.ReleaseElement(c);
    EXPECT_EQ(pool.ReserveElement(), c);
    EXPECT_EQ(pool.ReserveElement(), a);
    // Room assured for more than one increment grows by what was asked.
    pool.AssureIncrSize(7);
    EXPECT_EQ(pool.GetCapacity(), 12u);
    // Emptying keeps the memory.
    pool.Clear();
    EXPECT_EQ(pool.GetCount(), 0u);
    EXPECT_EQ(pool.GetCapacity(), 12u);
    EXPECT_EQ(pool.ReserveElement(), 0u);
}

TEST(CIndexedPool, AnIndexOutsideThePoolAssertsAndReachesNothingOfIt) {
    CIndexedPool<int> pool(4, 4);
    pool[pool.ReserveElement()] = 5;
    EXPECT_DEBUG_DEATH(pool[3] = 9, "outside the pool");
    EXPECT_DEBUG_DEATH(pool.ReleaseElement(7), "outside the pool");
    EXPECT_EQ(pool[0], 5);
    EXPECT_EQ(pool.GetCount(), 1u);
}

TEST(CList, PushesAndInsertionsKeepTheLinksAndTheEnds) {
    CList<int> list(2, 2);
    EXPECT_TRUE(list.IsEmpty());
    const int32_t two = list.PushBack(2);
    list.PushFront(1);
    const int32_t four = list.PushBack(4);
    list.InsertAfter(two, 3);
    EXPECT_EQ(ListValues(list), (std::vector<int>{1, 2, 3, 4}));
    // Inserting after the tail moves the tail; after -1 is a push at the front.
    const int32_t five = list.InsertAfter(four, 5);
    EXPECT_EQ(list.GetTail(), five);
    list.InsertAfter(-1, 0);
    EXPECT_EQ(ListValues(list), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Inserting again after the same index puts the newer value first: steps inserted walking backwards after
    // one index come out in travel order.
    list.InsertAfter(two, 22);
    list.InsertAfter(two, 21);
    EXPECT_EQ(ListValues(list), (std::vector<int>{0, 1, 2, 21, 22, 3, 4, 5}));
    // Removing the ends and a middle element relinks its neighbours; the index goes back to the pool.
    list.Remove(list.GetHead());
    list.Remove(five);
    list.Remove(two);
    EXPECT_EQ(ListValues(list), (std::vector<int>{1, 21, 22, 3, 4}));
    EXPECT_EQ(list.GetPrev(list.GetHead()), -1);
    EXPECT_EQ(list.GetNext(list.GetTail()), -1);
    EXPECT_EQ(list.PushBack(6), two);
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetTail(), -1);
}

TEST(CPrioQueue, PopsInKeyOrderWithTheHeapsTieRules) {
    CPrioQueue<SQueued> queue(2, 2);
    const float keys[] = {5, 3, 8, 1, 9, 2, 7, 3, 6, 4};
    for (int32_t i = 0; i < 10; ++i) {
        queue.Push({i, keys[i]});
    }
    std::vector<float> popped;
    while (!queue.IsEmpty()) {
        popped.push_back(queue.Pop().key);
    }
    EXPECT_EQ(popped, (std::vector<float>{1, 2, 3, 3, 4, 5, 6, 7, 8, 9}));

    // Equal keys: an entry never rises above an equal parent, so the first pushed stays on top.
    queue.Push({0, 1.0f});
    queue.Push({1, 1.0f});
    EXPECT_EQ(queue.Pop().node, 0);
    queue.Clear();
    // Pop with two equal children promotes the right one.
    queue.Push({0, 0.0f});
    queue.Push({1, 2.0f});
    queue.Push({2, 2.0f});
    queue.Push({3, 5.0f});
    EXPECT_EQ(queue.Pop().node, 0);
    EXPECT_EQ(queue.GetEntry(1).node, 2);
}

TEST(CPrioQueue, PopOfAnEmptyQueueAssertsAndAnswersADefaultReference) {
    CPrioQueue<SQueued> queue(10, 10);
    EXPECT_DEBUG_DEATH(
        {
            const SQueued none = queue.Pop();
            EXPECT_EQ(none.node, -1);
        },
        "empty queue");
    EXPECT_EQ(queue.GetCount(), 0);
}

TEST(CDynamicMap, InsertFindsOrMakesAndStaysBalanced) {
    CDynamicMap<int32_t, float> map(20);
    uint32_t index = 0;
    EXPECT_TRUE(map.Insert(7, index));
    map.GetValue(index) = 0.5f;
    const uint32_t seven = index;
    // An existing key answers its node unchanged and makes nothing.
    const uint32_t root = map.GetRoot();
    EXPECT_FALSE(map.Insert(7, index));
    EXPECT_EQ(index, seven);
    EXPECT_EQ(map.GetValue(index), 0.5f);
    EXPECT_EQ(map.GetRoot(), root);

    // Keys in ascending order keep the levels logarithmic; the pool grows by half its first size.
    for (int32_t key = 100; key < 1123; ++key) {
        EXPECT_TRUE(map.Insert(key, index));
        map.GetValue(index) = static_cast<float>(key);
    }
    EXPECT_EQ(map.GetCount(), 1024u);
    EXPECT_LE(map.GetNode(map.GetRoot()).level, 11);
    for (int32_t key = 100; key < 1123; key += 97) {
        EXPECT_FALSE(map.Insert(key, index));
        EXPECT_EQ(map.GetValue(index), static_cast<float>(key));
    }
    // A search clears the map at its start: the nodes go, the sentinel is made again.
    map.Clear();
    EXPECT_EQ(map.GetCount(), 0u);
    EXPECT_TRUE(map.Insert(7, index));
}

TEST(CPool, TenInBlocksOfFiveGrowsByABlockAndHandsOutTheLastReleasedFirst) {
    CPool<int> pool(10, 5);
    EXPECT_EQ(pool.GetBlockCount(), 2u);
    std::vector<int*> taken;
    for (int i = 0; i < 10; ++i) {
        taken.push_back(pool.ReserveElement());
    }
    int* eleventh = pool.ReserveElement();
    EXPECT_EQ(pool.GetBlockCount(), 3u);
    int* twelfth = pool.ReserveElement();
    EXPECT_EQ(twelfth, eleventh + 1);
    pool.ReleaseElement(taken[3]);
    EXPECT_EQ(pool.ReserveElement(), taken[3]);
}

} // namespace
