/*
 * Tests how a node's text becomes a priority from 0 to 2, and how that priority and the detail
 * level decide whether the node is dropped. The level is not an argument of IsRemovedAtDetailLevel
 * but comes from the DeviceOptions object, so those tests depend on whether one exists.
 */
#include "Scene/NodePriority.h"

#include "Device/DeviceOptions.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PriorityCase {
    const char* text;
    int expected;
};

TEST(ParseNodePriority, ReadsTheValueAfterTheLastKey) {
    // The value is matched by its beginning, so "lowest" counts as low. A missing or unknown value
    // gives 2, and with two keys the last one decides.
    const PriorityCase cases[] = {
        {nullptr, 2},
        {"", 2},
        {"fadeNear=10", 2},
        {"prio=low", 0},
        {"prio=medium;fadeFar=30", 1},
        {"prio=high", 2},
        {"prio=lowest", 0},
        {"prio=", 2},
        {"prio=high prio=low", 0},
        {"prio=low prio=high", 2},
        {"PRIO=low", 2}, // the key is case-sensitive
        {"prio=LOW", 2},
    };
    for (const PriorityCase& priorityCase : cases) {
        EXPECT_EQ(ParseNodePriority(priorityCase.text), priorityCase.expected)
            << (priorityCase.text ? priorityCase.text : "(null)");
    }
}

TEST(ParseNodePriority, ReadsTextsLongerThanAnyBuffer) {
    const std::string text = std::string(3000, 'x') + "prio=medium" + std::string(5000, 'y');
    EXPECT_EQ(ParseNodePriority(text.c_str()), 1);
    const std::string longValue = "prio=low" + std::string(5000, 'z');
    EXPECT_EQ(ParseNodePriority(longValue.c_str()), 0);
}

struct DetailCase {
    int level;
    const char* text;
    bool removed;
};

TEST(IsRemovedAtDetailLevel, DropsLowAboveZeroAndMediumAboveOne) {
    // Creating this object is what supplies the level. It ends with the test, and the null check
    // in the next test relies on that.
    DeviceOptions options;
    const DetailCase cases[] = {
        {0, "prio=low", false},   {1, "prio=low", true},   {2, "prio=low", true}, {1, "prio=medium", false},
        {2, "prio=medium", true}, {5, "prio=high", false}, {5, nullptr, false},
    };
    for (const DetailCase& detailCase : cases) {
        options.detailsLevel = detailCase.level;
        EXPECT_EQ(IsRemovedAtDetailLevel(detailCase.text), detailCase.removed)
            << detailCase.level << " " << (detailCase.text ? detailCase.text : "(null)");
    }
}

TEST(IsRemovedAtDetailLevel, KeepsEverythingWithoutDeviceOptions) {
    ASSERT_EQ(DeviceOptions::GetInstance(), nullptr);
    EXPECT_FALSE(IsRemovedAtDetailLevel("prio=low"));
}

} // namespace
