// The sorted static set of the zone's batch objects: its quicksort against std::sort over inputs that trouble
// quicksorts (sorted, reversed, equal keys, many duplicates), and the halving search.
#include "Render/CStaticSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Lends keyed records to the set and the multimap, sorts them in place and looks keys up. Keyed
// gives each record its starting index as payload, so a test can check the order of the keys and,
// separately, that the sort neither lost nor doubled a record. The lookups come after Sort, since
// a halving search needs ordered keys. The other tests check who owns the array and which
// positions bound a run of equal keys.
struct SKeyed {
    int32_t key;
    int32_t payload;
    int32_t GetKey() const { return key; }
};

std::vector<SKeyed> Keyed(const std::vector<int32_t>& keys) {
    std::vector<SKeyed> values;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        values.push_back({keys[i], static_cast<int32_t>(i)});
    }
    return values;
}

TEST(StaticSet, QuickSortOrdersEveryInputAndFindLocatesEachKey) {
    std::mt19937 random(7);
    std::vector<int32_t> shuffled(1000);
    std::vector<int32_t> duplicates(1000);
    for (std::size_t i = 0; i < shuffled.size(); ++i) {
        // These are 1000 distinct keys from -700 (i = 0) to 2297 (i = 999), while duplicates holds
        // only 0 to 7. The probes at 100000 and -100000 therefore lie outside every input.
        shuffled[i] = static_cast<int32_t>(i) * 3 - 700;
        duplicates[i] = static_cast<int32_t>(random() % 8);
    }
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    std::vector<int32_t> sorted(257);
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        sorted[i] = static_cast<int32_t>(i);
    }
    std::vector<int32_t> reversed(sorted.rbegin(), sorted.rend());
    const std::vector<std::vector<int32_t>> inputs = {
        {}, {5}, {2, 1}, {1, 2}, {3, 3, 3, 3}, {5, -1, 5, -1, 0}, sorted, reversed, shuffled, duplicates};
    for (const std::vector<int32_t>& keys : inputs) {
        SCOPED_TRACE(keys.size());
        std::vector<SKeyed> values = Keyed(keys);
        CStaticSet<int32_t, SKeyed> set;
        // The set sorts the vector's own storage, which is why the results are read from values
        // afterwards. The vector is declared first and so outlives the set that points into it.
        set.Borrow(values.data(), static_cast<uint32_t>(values.size()));
        set.Sort();
        std::vector<int32_t> expected = keys;
        std::sort(expected.begin(), expected.end());
        std::vector<int32_t> got;
        std::vector<int32_t> payloads;
        for (const SKeyed& value : values) {
            got.push_back(value.key);
            payloads.push_back(value.payload);
        }
        EXPECT_EQ(got, expected);
        // Every element is still there once.
        std::sort(payloads.begin(), payloads.end());
        // Comparing keys alone would miss a record overwritten by another with the same key; the
        // sorted payloads must be exactly 0, 1, 2 and so on.
        for (std::size_t i = 0; i < payloads.size(); ++i) {
            ASSERT_EQ(payloads[i], static_cast<int32_t>(i));
        }
        for (const int32_t key : keys) {
            const SKeyed* found = set.Find(key);
            ASSERT_NE(found, nullptr);
            // Only the key is compared, because with duplicates the search may stop at any record
            // of the run.
            EXPECT_EQ(found->key, key);
        }
        EXPECT_EQ(set.Find(100000), nullptr);
        EXPECT_EQ(set.Find(-100000), nullptr);
        EXPECT_FALSE(set.IsOwning());
    }
}

TEST(StaticSet, AnAdoptedArrayIsFreedAndABorrowedOneIsNot) {
    CStaticSet<int32_t, SKeyed> set;
    set.Adopt(new SKeyed[3]{{3, 0}, {1, 1}, {2, 2}}, 3);
    EXPECT_TRUE(set.IsOwning());
    set.Sort();
    EXPECT_EQ(set.Find(2)->payload, 2);
    std::vector<SKeyed> kept = Keyed({1});
    set.Borrow(kept.data(), 1);
    EXPECT_FALSE(set.IsOwning());
    set.Reset();
    EXPECT_EQ(set.GetCount(), 0u);
    EXPECT_EQ(kept[0].key, 1);
}

// A multimap's runs of equal keys: the last element not above a key and the first not below it.
TEST(StaticSet, TheBoundsOfARunOfEqualKeysAreFound) {
    std::vector<SKeyed> values = Keyed({4, 2, 4, 9, 4, 2});
    CStaticMultiMap<int32_t, SKeyed> map;
    map.Borrow(values.data(), static_cast<uint32_t>(values.size()));
    map.Sort();
    // Sorted: 2 2 4 4 4 9.
    const struct {
        int32_t key;
        int32_t lastNotGreater;
        int32_t firstNotLess;
    } cases[] = {{1, -1, 0}, {2, 1, 0}, {3, 1, 2}, {4, 4, 2}, {9, 5, 5}, {10, 5, 6}};
    // For a key that is present, last - first + 1 is the length of its run: 4 gives 4 - 2 + 1 = 3.
    // For the absent 3 it gives 1 - 2 + 1 = 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(map.FindLastNotGreater(c.key), c.lastNotGreater);
        EXPECT_EQ(map.FindFirstNotLess(c.key), c.firstNotLess);
    }
    EXPECT_EQ(map[5].key, 9);
    CStaticMultiMap<int32_t, SKeyed> empty;
    EXPECT_EQ(empty.FindLastNotGreater(3), -1);
    EXPECT_EQ(empty.FindFirstNotLess(3), 0);
}

} // namespace
