/*
 * Checks that starts and stops are counted, with callbacks run at the outermost pair. Both tests
 * share one journal string, and nothing here unregisters a callback, so what one test registers is
 * still there for the next.
 */
#include "vantor/core/startup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_journal;

void first(bool starting) {
    g_journal += starting ? "+1" : "-1";
}
void second(bool starting) {
    g_journal += starting ? "+2" : "-2";
}

TEST(Startup, CallbacksRunInOrderAtTheFirstStartAndInReverseAtTheLastStop) {
    // The null call yields a base number, so the checks below hold however many callbacks were
    // registered earlier.
    const int before = vantor::core::registerStartupCallback(nullptr);
    EXPECT_EQ(vantor::core::registerStartupCallback(first), before + 1);
    EXPECT_EQ(vantor::core::registerStartupCallback(second), before + 2);

    g_journal.clear();
    EXPECT_TRUE(vantor::core::startup());
    EXPECT_FALSE(vantor::core::startup());
    EXPECT_EQ(g_journal, "+1+2");
    EXPECT_FALSE(vantor::core::shutdown());
    EXPECT_EQ(g_journal, "+1+2");
    EXPECT_TRUE(vantor::core::shutdown());
    EXPECT_EQ(g_journal, "+1+2-2-1");
}

TEST(Startup, AnUnmatchedStopDoesNotKeepLaterStartsFromRunning) {
    EXPECT_FALSE(vantor::core::shutdown());
    const int registered = vantor::core::registerStartupCallback(first);
    ASSERT_GE(registered, 1);
    g_journal.clear();
    EXPECT_TRUE(vantor::core::startup());
    EXPECT_NE(g_journal.find("+1"), std::string::npos);
    EXPECT_TRUE(vantor::core::shutdown());
}

} // namespace
