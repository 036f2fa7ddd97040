// The level's scene-instance pools: found by the scene's base name, made with seven instances, shadows enabled
// on request; objects borrow pooled nodes by pool index.
#include "ComponentWorldFixture.h"

#include "Render/CScNodesPool.h"

#include "tools/bdae/MeshDatabase.h"

#include <gtest/gtest.h>

namespace {

using vantor::Ptr;
using vantor::scene::ISceneNode;

class LevelNodePoolTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        tools::SMeshDatabaseSource source;
        source.nodes.push_back({.id = "plane"});
        WriteData("plane.bdae", tools::WriteMeshDatabase(source));
    }
};

// The same base name after any folder (backslash or slash) finds the same pool; a new pool holds seven
// instances; asking with shadows enables them on the pool found.
TEST_F(LevelNodePoolTest, PoolsAreFoundByBaseName) {
    const int32_t index = level.FindOrCreateNodePool("plane.bdae", false);
    ASSERT_EQ(index, 0);
    CScNodesPool* pool = level.GetNodePool(index);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->GetCapacity(), 7);
    EXPECT_FALSE(pool->AreShadowsEnabled());
    EXPECT_EQ(level.FindOrCreateNodePool("data\\fx\\plane.bdae", true), 0);
    EXPECT_EQ(level.FindOrCreateNodePool("fx/plane.bdae", false), 0);
    EXPECT_TRUE(pool->AreShadowsEnabled());
    EXPECT_EQ(level.GetNodePoolCount(), 1);
    EXPECT_EQ(level.FindOrCreateNodePool("other.bdae", false), 1);
    EXPECT_EQ(level.FindOrCreateNodePool("", false), -1);
    EXPECT_EQ(level.GetNodePool(2), nullptr);
}

// Acquired by index an instance is shown; released it leaves the graph and goes back, hidden, to be handed out
// again. An index outside the pools gives nothing.
TEST_F(LevelNodePoolTest, InstancesAreBorrowedAndGivenBack) {
    const int32_t index = level.FindOrCreateNodePool("plane.bdae", false);
    const Ptr<ISceneNode> node = level.AcquirePooledSceneNode(index);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->isVisible());
    const Ptr<ISceneNode> parent(new vantor::scene::CEmptySceneNode(-1));
    parent->addChild(node);
    level.ReleasePooledSceneNode(index, node);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(level.GetNodePool(index)->GetInUse(), 0);
    EXPECT_EQ(level.AcquirePooledSceneNode(index), node);
    EXPECT_EQ(level.AcquirePooledSceneNode(5), nullptr);
    level.ReleasePooledSceneNode(5, node);
}

} // namespace
