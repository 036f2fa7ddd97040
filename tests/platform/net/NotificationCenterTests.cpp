/*
 * Checks that a post calls just the observers registered under its name, that the id from
 * addObserver ends a registration, and that an observer may remove itself while it is being
 * called.
 */
#include "platform/net/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

TEST(NotificationCenter, CallsTheObserversOfThePostedName) {
    platform::net::NotificationCenter center;
    int first = 0;
    int second = 0;
    const int firstId = center.addObserver("changed", [&first] { ++first; });
    center.addObserver("other", [&second] { ++second; });
    center.postNotification("changed");
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    center.removeObserver(firstId);
    center.postNotification("changed");
    EXPECT_EQ(first, 1);
}

TEST(NotificationCenter, ObserverMayRemoveItselfWhileCalled) {
    platform::net::NotificationCenter center;
    int calls = 0;
    int id = 0;
    // The id is captured by reference because addObserver returns it after the lambda is built; a
    // copy would still hold 0.
    id = center.addObserver("changed", [&] {
        ++calls;
        center.removeObserver(id);
    });
    center.postNotification("changed");
    center.postNotification("changed");
    EXPECT_EQ(calls, 1);
}

} // namespace
