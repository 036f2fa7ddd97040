#include "bkf/DataTextFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(DataTextFormat, FillsOnlyWholeNumberFieldsAndPrintsEverythingElseAsItStands) {
    const struct {
        const char* text;
        std::initializer_list<int64_t> values;
        const char* expected;
    } cases[] = {
        {"Shield %d%%", {25}, "Shield 25%"},
        {"%i and %u", {-3, 7}, "-3 and 7"},
        {"[%5d|%-4d|%03d|%+d|%.3d]", {42, 7, 5, 9, 1}, "[   42|7   |005|+9|001]"},
        {"%ld %lld %hd", {1, 2, 3}, "1 2 3"},
        {"%s%n", {}, "%s%n"},
        {"%s%n", {5}, "%s%n"},
        {"%d %s %d", {1, 2}, "1 %s 2"},
        {"%p %x %f %c %*d", {1}, "%p %x %f %c %*d"},
        {"%d and %d", {1}, "1 and %d"},
        {"%100d", {1}, "%100d"},
        {"100%", {}, "100%"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bkf::FormatDataText(c.text, c.values), c.expected) << c.text;
    }
}

} // namespace
