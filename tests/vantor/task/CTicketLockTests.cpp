/*
 * Has four threads raise a plain long 20000 times each under one CTicketLock; if two were ever
 * inside together, increments could be lost and the sum fall short of 80000.
 */
#include "vantor/task/CTicketLock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {

TEST(CTicketLock, SerialisesIncrementsFromManyThreads) {
    vantor::task::CTicketLock lock;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                std::lock_guard<vantor::task::CTicketLock> hold(lock);
                ++counter;
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, 80000);
}

} // namespace
