/*
 * Checks how the descriptor pool grows and reuses what it gets back. Both tests take more
 * descriptors than the first block holds, give them all back, take the same number again and then
 * return everything before the pool is destroyed.
 */
#include "vantor/io/CAsyncReadDescPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using vantor::io::CAsyncReadDescPool;
using Desc = vantor::io::CBkfReadFile::SAsyncReadDesc;

TEST(CAsyncReadDescPool, GrowsByDoublingBlocksWhenMoreReadsAreInFlightThanEver) {
    CAsyncReadDescPool pool;
    EXPECT_EQ(pool.getCapacity(), 0u);
    std::vector<Desc*> taken;
    for (int i = 0; i < 32; ++i) {
        taken.push_back(pool.take());
    }
    EXPECT_EQ(pool.getCapacity(), 32u);
    // The 33rd take finds the first block of 32 used up and adds one of 64, making 96.
    taken.push_back(pool.take());
    EXPECT_EQ(pool.getCapacity(), 32u + 64u);
    for (Desc* descriptor : taken) {
        pool.give(descriptor);
    }
    // Recycled descriptors serve the same number again without a new block.
    for (std::size_t i = 0; i < taken.size(); ++i) {
        taken[i] = pool.take();
    }
    EXPECT_EQ(pool.getCapacity(), 96u);
    for (Desc* descriptor : taken) {
        pool.give(descriptor);
    }
}

TEST(CAsyncReadDescPool, FreedDescriptorsAreReusedInAddressOrder) {
    CAsyncReadDescPool pool;
    std::vector<Desc*> taken;
    for (int i = 0; i < 40; ++i) {
        taken.push_back(pool.take());
    }
    // Given back in a scrambled order.
    std::vector<Desc*> scrambled = taken;
    std::reverse(scrambled.begin(), scrambled.end());
    // The order given back is now 26 down to 0, then 39 down to 27, neither rising nor falling
    // throughout.
    std::rotate(scrambled.begin(), scrambled.begin() + 13, scrambled.end());
    for (Desc* descriptor : scrambled) {
        pool.give(descriptor);
    }
    std::vector<Desc*> again;
    for (int i = 0; i < 40; ++i) {
        again.push_back(pool.take());
    }
    // std::less orders pointers into different blocks, for which the built-in comparison promises
    // no result.
    EXPECT_TRUE(std::is_sorted(again.begin(), again.end(), std::less<Desc*>()));
    std::sort(taken.begin(), taken.end(), std::less<Desc*>());
    // The 40 descriptors span both blocks and leave 56 of the 96 unused; the same 40 must come
    // back, not some of those.
    EXPECT_EQ(again, taken);
    for (Desc* descriptor : again) {
        pool.give(descriptor);
    }
}

} // namespace
