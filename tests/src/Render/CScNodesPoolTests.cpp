// Scene-instance pools: instances built ahead from a scene file, handed out and taken back by swap, growth by
// five, shadow volumes on every skinned mesh once enabled, and the cases the game never meets (a node not in use,
// a file that does not build).
#include "Render/CScNodesPool.h"

#include "GameThread/GameThreadState.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/SkinDatabase.h"

#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/scene/ISceneNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::scene::ISceneNode;

// A character of one bone over one triangle: its scene holds one skinned-mesh node.
std::string WriteCharacter() {
    tools::SSkinDescription skin;
    skin.boneNames = {"joint"};
    skin.boneNodes = {{"joint"}};
    for (int v = 0; v < 3; ++v) {
        tools::SSkinDescription::SVertex vertex;
        vertex.position = {static_cast<float>(v), static_cast<float>(v % 2), 0.0f};
        vertex.weights = {1, 0, 0, 0};
        skin.vertices.push_back(vertex);
    }
    return tools::WriteSkinDatabase(skin);
}

class ScNodesPoolTest : public tests::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        WriteData("character.bdae", WriteCharacter());
        SetEngineDevice(device);
    }
    void TearDown() override {
        SetEngineDevice(nullptr);
        DatabaseTest::TearDown();
    }
    // The shadow-volume nodes under the instance's skinned meshes.
    static int ShadowVolumes(ISceneNode* instance) {
        std::vector<Ptr<ISceneNode>> skinned;
        instance->collectSceneNodes(vantor::collada::ESNT_COLLADA_SKINNED_MESH, skinned);
        int count = 0;
        for (const Ptr<ISceneNode>& node : skinned) {
            for (ISceneNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
                count += std::string(child->getName()) == CScNodesPool::kShadowVolumeName ? 1 : 0;
            }
        }
        return count;
    }
};

// A new pool of seven hands out seven distinct shown instances; the eighth Acquire builds five more.
TEST_F(ScNodesPoolTest, GrowsByFiveWhenEveryInstanceIsInUse) {
    CScNodesPool pool("character.bdae");
    pool.ReleaseAll(7);
    EXPECT_EQ(pool.GetCapacity(), 7);
    EXPECT_EQ(pool.GetInUse(), 0);
    ASSERT_NE(pool.GetInstance(0), nullptr);
    EXPECT_FALSE(pool.GetInstance(0)->isVisible());
    std::vector<Ptr<ISceneNode>> taken;
    for (int i = 0; i < 8; ++i) {
        taken.push_back(pool.Acquire());
        ASSERT_NE(taken.back(), nullptr);
        EXPECT_TRUE(taken.back()->isVisible());
        EXPECT_EQ(pool.GetCapacity(), i < 7 ? 7 : 12) << i;
    }
    EXPECT_EQ(pool.GetInUse(), 8);
    EXPECT_NE(taken[7], taken[0]);
    EXPECT_EQ(taken[7].get(), pool.GetInstance(7));

    pool.ReleaseAll(7);
    EXPECT_EQ(pool.GetInUse(), 0);
    EXPECT_EQ(pool.GetCapacity(), 12);
    EXPECT_FALSE(taken[3]->isVisible());
}

// Releasing the first of three moves the third into its place and hides the released one at index 2; releasing
// the last only steps back; a node not in use (released twice, or a stranger) changes nothing.
TEST_F(ScNodesPoolTest, ReleaseSwapsTheLastInUseIntoThePlace) {
    CScNodesPool pool("character.bdae");
    pool.ReleaseAll(7);
    const Ptr<ISceneNode> first = pool.Acquire();
    const Ptr<ISceneNode> second = pool.Acquire();
    const Ptr<ISceneNode> third = pool.Acquire();
    pool.Release(first.get());
    EXPECT_EQ(pool.GetInUse(), 2);
    EXPECT_EQ(pool.GetInstance(0), third.get());
    EXPECT_EQ(pool.GetInstance(1), second.get());
    EXPECT_EQ(pool.GetInstance(2), first.get());
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(third->isVisible());

    pool.Release(second.get());
    EXPECT_EQ(pool.GetInUse(), 1);
    EXPECT_EQ(pool.GetInstance(1), second.get());
    EXPECT_FALSE(second->isVisible());

    pool.Release(second.get());
    pool.Release(first.get());
    pool.Release(pool.GetInstance(6));
    EXPECT_EQ(pool.GetInUse(), 1);
    EXPECT_EQ(pool.GetInstance(0), third.get());
    pool.Release(third.get());
    pool.Release(third.get());
    EXPECT_EQ(pool.GetInUse(), 0);
    EXPECT_EQ(pool.Acquire(), third);
}

// Shadows enabled (twice) give every skinned mesh one volume node, and the instances built later get theirs.
TEST_F(ScNodesPoolTest, ShadowVolumesOnEverySkinnedMeshOnce) {
    CScNodesPool pool("character.bdae");
    pool.ReleaseAll(7);
    ASSERT_EQ(ShadowVolumes(pool.GetInstance(0)), 0);
    pool.EnableShadows();
    pool.EnableShadows();
    EXPECT_TRUE(pool.AreShadowsEnabled());
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(ShadowVolumes(pool.GetInstance(i)), 1) << i;
        pool.Acquire();
    }
    pool.Acquire();
    ASSERT_EQ(pool.GetCapacity(), 12);
    for (int i = 7; i < 12; ++i) {
        EXPECT_EQ(ShadowVolumes(pool.GetInstance(i)), 1) << i;
    }
}

// A scene file that does not build leaves nothing to hand out: Acquire answers null and counts nothing.
TEST_F(ScNodesPoolTest, AFileThatDoesNotBuildHandsOutNothing) {
    CScNodesPool pool("missing.bdae");
    pool.ReleaseAll(7);
    EXPECT_EQ(pool.GetInstance(0), nullptr);
    EXPECT_EQ(pool.Acquire(), nullptr);
    EXPECT_EQ(pool.Acquire(), nullptr);
    EXPECT_EQ(pool.GetInUse(), 0);
    pool.Release(nullptr);
    EXPECT_EQ(pool.GetInUse(), 0);
}

} // namespace
