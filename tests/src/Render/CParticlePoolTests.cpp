// The particle pool: which block class serves a request, how full classes hand over to their neighbours,
// and freed blocks coming back first.
#include "Render/CParticlePool.h"

#include "vantor/scene/CEmptySceneNode.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes every block of the class.
void FillClass(CParticlePool& pool, int sizeClass, int32_t request) {
    // Works on a class with no block taken, and with a request that this class serves first. If
    // either is untrue, a block of another size turns up and the second ASSERT stops the filling.
    int32_t granted = 0;
    for (int32_t i = 0; i < pool.GetBlockCount(sizeClass); ++i) {
        ASSERT_NE(pool.Allocate(request, granted), nullptr);
        ASSERT_EQ(granted, pool.GetParticlesPerBlock(sizeClass));
    }
}

TEST(CParticlePoolTest, RequestsTakeTheSmallestBlocksThatHoldMore) {
    // A block must hold more than the request, not just as many: 15 fits 16 records, but 16
    // already takes 32. Above the largest class the request is cut down, so 300 gets 256 and the
    // caller must go by the granted number.
    const struct {
        int32_t requested;
        int32_t granted;
    } cases[] = {{0, 16}, {15, 16}, {16, 32}, {20, 32}, {31, 32}, {32, 64}, {127, 128}, {128, 256}, {300, 256}};
    for (const auto& c : cases) {
        CParticlePool pool(false);
        // Starts at a value no block has, so a call that leaves it unset is noticed.
        int32_t granted = -1;
        const lumet::SParticle* block = pool.Allocate(c.requested, granted);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(granted, c.granted) << c.requested;
        EXPECT_EQ(block->alive, 0) << "blocks start zero-filled";
    }
}

TEST(CParticlePoolTest, FullClassesHandOverToLargerThenSmallerBlocks) {
    CParticlePool pool(false);
    int32_t granted = 0;
    FillClass(pool, 3, 20);
    const lumet::SParticle* spilled = pool.Allocate(20, granted);
    ASSERT_NE(spilled, nullptr);
    EXPECT_EQ(granted, 64) << "class 3 full: the next larger blocks";
    // Gives the 64-record block back, because FillClass below expects to take every block of class
    // 2 itself.
    pool.Free(spilled);
    // The requests 40, 100 and 300 lead to the blocks of 64, 128 and 256 records, so classes 2, 1
    // and 0 are used up in turn.
    FillClass(pool, 2, 40);
    FillClass(pool, 1, 100);
    FillClass(pool, 0, 300);
    EXPECT_NE(pool.Allocate(20, granted), nullptr);
    EXPECT_EQ(granted, 16) << "classes 0 to 3 full: the smaller blocks";
    // Counts from 1 because the request for 20 above already took one of the 16-record blocks.
    for (int32_t i = 1; i < pool.GetBlockCount(4); ++i) {
        ASSERT_NE(pool.Allocate(1, granted), nullptr);
    }
    EXPECT_EQ(pool.Allocate(1, granted), nullptr);
    EXPECT_EQ(granted, 0);
}

TEST(CParticlePoolTest, AFreedBlockIsHandedOutNextAndStrangersAreIgnored) {
    CParticlePool pool(false);
    int32_t granted = 0;
    std::vector<lumet::SParticle*> blocks;
    for (int i = 0; i < 5; ++i) {
        blocks.push_back(pool.Allocate(20, granted));
    }
    EXPECT_EQ(blocks[1] - blocks[0], 32) << "blocks of a class follow each other";
    pool.Free(blocks[2] + 7); // any record of the block frees it
    // The freed block comes before the blocks of the class that were not handed out yet.
    EXPECT_EQ(pool.Allocate(20, granted), blocks[2]);
    lumet::SParticle stranger{};
    pool.Free(&stranger);
    pool.Free(nullptr);
    // Five taken, one freed and one taken again leave five; the two stray calls to Free changed
    // nothing.
    EXPECT_EQ(pool.GetUsedBlockCount(3), 5);
    // Had a stray Free put a block back on the free list, it could be handed out here a second
    // time.
    EXPECT_NE(pool.Allocate(20, granted), blocks[2]);
}

TEST(CParticlePoolTest, TheReducedTableHasFewerBlocks) {
    const int32_t normal[] = {4, 32, 32, 128, 128};
    const int32_t reduced[] = {2, 16, 24, 64, 64};
    CParticlePool normalPool(false);
    CParticlePool reducedPool(true);
    int32_t normalRecords = 0;
    int32_t reducedRecords = 0;
    for (int i = 0; i < CParticlePool::kClassCount; ++i) {
        EXPECT_EQ(normalPool.GetBlockCount(i), normal[i]);
        EXPECT_EQ(reducedPool.GetBlockCount(i), reduced[i]);
        normalRecords += normal[i] * normalPool.GetParticlesPerBlock(i);
        reducedRecords += reduced[i] * reducedPool.GetParticlesPerBlock(i);
    }
    // 4 x 256 + 32 x 128 + 32 x 64 + 128 x 32 + 128 x 16 = 13312. The reduced table gives 512 +
    // 2048 + 1536 + 2048 + 1024 = 7168.
    EXPECT_EQ(normalRecords, 13312);
    EXPECT_EQ(reducedRecords, 7168);
    int32_t granted = 0;
    FillClass(reducedPool, 0, 300);
    EXPECT_EQ(reducedPool.Allocate(300, granted)[0].alive, 0);
    // No class is larger than the two 256-record blocks just used up, so the request goes down to
    // 128.
    EXPECT_EQ(granted, 128);
}

TEST(CParticlePoolTest, MeshNodesLieBesideTheirRecords) {
    CParticlePool pool(false);
    int32_t granted = 0;
    lumet::SParticle* a = pool.Allocate(20, granted);
    lumet::SParticle* b = pool.Allocate(200, granted);
    EXPECT_EQ(pool.MeshNodeOf(a + 3), nullptr);
    // The call gives access to the record's own slot, so a node can be assigned through it. The
    // checks below show that neither the next record nor the record at the same place in another
    // class's block shares that slot.
    pool.MeshNodeOf(a + 3) = new vantor::scene::CEmptySceneNode(0);
    EXPECT_NE(pool.MeshNodeOf(a + 3), nullptr);
    EXPECT_EQ(pool.MeshNodeOf(a + 4), nullptr);
    EXPECT_EQ(pool.MeshNodeOf(b + 3), nullptr);
}

} // namespace
