/*
 * Takes the node pool through one life: no instance, creation, a second block, deletion. The
 * instance pointer is global, so a pool left alive by an earlier test would fail the first
 * assertion.
 */
#include "Math/CTriLooseOctTreeNodePool.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(CTriLooseOctTreeNodePool, OnePoolExistsAtATimeWithEmptyNodes) {
    ASSERT_EQ(CTriLooseOctTreeNodePool::GetInstance(), nullptr);
    CTriLooseOctTreeNodePool* pool = CTriLooseOctTreeNodePool::Create();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(CTriLooseOctTreeNodePool::GetInstance(), pool);
    EXPECT_EQ(CTriLooseOctTreeNodePool::Create(), pool);
    ASSERT_EQ(pool->GetBlockCount(), 1u);
    EXPECT_EQ(pool->GetNodesHandedOut(0), 0);

    // An empty box is inverted, with its minimum above its maximum, so the first point added to it
    // can set both edges.
    constexpr float largest = std::numeric_limits<float>::max();
    const CTriLooseOctTreeNode* nodes = pool->GetBlockNodes(0);
    for (int i = 0; i < CTriLooseOctTreeNodePool::kNodesPerBlock; ++i) {
        EXPECT_EQ(nodes[i].box.MinEdge, vantor::core::vector3df(largest));
        EXPECT_EQ(nodes[i].box.MaxEdge, vantor::core::vector3df(-largest));
        EXPECT_TRUE(nodes[i].triangles.empty());
    }

    pool->AddBlock();
    EXPECT_EQ(pool->GetBlockCount(), 2u);
    EXPECT_NE(pool->GetBlockNodes(1), pool->GetBlockNodes(0));
    // Gives the delete below a node whose triangle list is not empty.
    pool->GetBlockNodes(1)[5].triangles.assign({1, 2, 3});

    delete pool;
    EXPECT_EQ(CTriLooseOctTreeNodePool::GetInstance(), nullptr);
}

} // namespace
