/*
 * Checks a heap sort against the standard sort, and a binary search over a sorted vector, down to
 * the empty one.
 */
#include "vantor/core/heapsort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using vantor::core::binary_search;
using vantor::core::heapsort;

TEST(heapsort, SortsLikeTheStandardSortForEverySmallSizeAndForDuplicates) {
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937 generator(7);
    for (int size = 0; size < 40; ++size) {
        // Values from 0 to 2 force duplicates as soon as there are more than three elements.
        for (const int range : {3, 1000}) {
            std::vector<int> values(static_cast<std::size_t>(size));
            for (int& value : values) {
                value = static_cast<int>(generator() % static_cast<unsigned>(range));
            }
            std::vector<int> expected = values;
            std::sort(expected.begin(), expected.end());
            heapsort(values);
            EXPECT_EQ(values, expected) << "size " << size << ", range " << range;
        }
    }
}

TEST(binary_search, FindsAnEqualElementOrAnswersMinusOne) {
    // Must be in ascending order for the search. "b" stands at 4 and 5, and the lower index is
    // expected.
    const std::vector<std::string> names = {"", "a", "ab", "abc", "b", "b", "z"};
    const struct {
        const char* key;
        int32_t index;
    } cases[] = {{"", 0}, {"a", 1}, {"abc", 3}, {"b", 4}, {"z", 6}, {"aa", -1}, {"abcd", -1}, {"zz", -1}, {"0", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(binary_search(names, std::string(c.key)), c.index) << c.key;
    }
    EXPECT_EQ(binary_search(std::vector<int>{}, 1), -1);
}

} // namespace
