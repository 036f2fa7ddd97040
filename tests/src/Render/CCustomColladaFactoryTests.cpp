// The game's collada factory: the LOD parameters it shares with every LOD node, the nodes it drops at the device's
// detail level and the buffer settings of meshes.
#include "Render/CCustomColladaFactory.h"

#include "Device/DeviceOptions.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/CBdaeWriter.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/DatabaseRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

namespace {

constexpr float kLargest = std::numeric_limits<float>::max();

std::vector<float> DefaultTable(const CCustomColladaFactory& factory) {
    return {factory.GetDefaultDistanceTable(), factory.GetDefaultDistanceTable() + kLodTableSize};
}

// Before any level the multiplier is 1 (LOD scenes of menus keep their levels) and the table holds no bound;
// afterwards the multiplier is the ratio squared.
TEST(CustomColladaFactory, StartsWithMultiplierOneAndAnOpenTable) {
    CCustomColladaFactory factory;
    EXPECT_EQ(factory.GetDistanceMultiplier(), 1.0f);
    EXPECT_EQ(factory.GetLodHysteresis(), 0.0f);
    std::vector<float> open(kLodTableSize, kLargest);
    open[0] = 0.0f;
    EXPECT_EQ(DefaultTable(factory), open);
    EXPECT_TRUE(factory.GetSceneFlag());
    EXPECT_FALSE(factory.GetSkinFlag());
    factory.SetDistanceMultiplier(1.5f);
    EXPECT_EQ(factory.GetDistanceMultiplier(), 2.25f);
}

// One level's distance writes only that level's two bounds (level 9 only its upper bound, entry 19); a margin
// wider than the distance puts the lower bound at 0 rather than mirroring it.
TEST(CustomColladaFactory, SetLodDistanceWritesOnlyThatLevelsBounds) {
    CCustomColladaFactory factory;
    factory.SetLodHysteresis(1.0f);
    std::vector<float> expected = DefaultTable(factory);
    factory.SetLodDistance(9, 4.0f);
    expected[19] = 25.0f;
    EXPECT_EQ(DefaultTable(factory), expected);
    factory.SetLodDistance(2, 4.0f);
    expected[3] = 9.0f;
    expected[12] = 25.0f;
    EXPECT_EQ(DefaultTable(factory), expected);
    factory.SetLodDistance(10, 4.0f);
    EXPECT_EQ(DefaultTable(factory), expected);

    factory.SetLodHysteresis(5.0f);
    EXPECT_EQ(factory.GetDefaultDistanceTable()[3], 0.0f);
    EXPECT_EQ(factory.GetDefaultDistanceTable()[12], 81.0f);
}

// The ten distances and the margin rebuild the whole table, not made monotonic.
TEST(CustomColladaFactory, SetLodParametersRebuildsTheTable) {
    CCustomColladaFactory factory;
    const float distances[kLodLevelCount] = {10, 5, 30, 40, 50, 60, 70, 80, 90, 100};
    factory.SetLodParameters(2.0f, distances);
    const float* table = factory.GetDefaultDistanceTable();
    EXPECT_EQ(table[0], 0.0f);
    EXPECT_EQ(table[1], 64.0f);
    EXPECT_EQ(table[2], 9.0f);
    EXPECT_EQ(table[10], 144.0f);
    EXPECT_EQ(table[11], 49.0f);
    EXPECT_EQ(table[19], 102.0f * 102.0f);
}

// A scene of three nodes: "keep" without properties, "low" of "prio=low" and "medium" of "prio=medium".
std::string WritePriorityScene() {
    using namespace vantor::collada;
    tools::CBdaeWriter writer;
    const auto nodes = writer.addTable<SNode>(3);
    const char* names[] = {"keep", "low", "medium"};
    const char* properties[] = {nullptr, "prio=low", "prio=medium"};
    for (int i = 0; i < 3; ++i) {
        writer.set(nodes[i], SNode::id, names[i]);
        writer.set(nodes[i], SNode::rotation, {0, 0, 0, 1});
        writer.set(nodes[i], SNode::scale, {1, 1, 1});
        writer.set(nodes[i], SNode::visible, 1);
        if (properties[i] != nullptr) {
            const auto text = writer.add<SStringEntry>();
            writer.set(text, SStringEntry::text, properties[i]);
            writer.set(nodes[i], SNode::extra, text.place);
        }
    }
    tools::AddVisualScene(writer, nodes, "main", "Main");
    return writer.write();
}

class CustomColladaFactoryScene : public tests::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        WriteData("prio.bdae", WritePriorityScene());
    }
    std::vector<std::string> BuiltNodes() {
        const vantor::Ptr<vantor::collada::CRootSceneNode> root =
            vantor::collada::CColladaDatabase("prio.bdae", &factory).constructScene(nullptr);
        std::vector<std::string> names;
        if (root != nullptr) {
            for (vantor::scene::ISceneNode* node = root->getFirstChild(); node != nullptr;
                 node = node->getNextSibling()) {
                names.emplace_back(node->getUID());
            }
        }
        return names;
    }

    CCustomColladaFactory factory;
};

// Each detail level drops the nodes whose priority it reduces; without a device profile nothing is dropped.
TEST_F(CustomColladaFactoryScene, NodesAskingForMoreDetailThanTheDeviceGivesAreNotMade) {
    EXPECT_EQ(BuiltNodes(), (std::vector<std::string>{"keep", "low", "medium"}));
    const struct {
        int detailsLevel;
        std::vector<std::string> built;
    } cases[] = {{0, {"keep", "low", "medium"}}, {1, {"keep", "medium"}}, {2, {"keep"}}};
    for (const auto& c : cases) {
        DeviceOptions options;
        options.detailsLevel = c.detailsLevel;
        EXPECT_EQ(BuiltNodes(), c.built) << c.detailsLevel;
    }
}

// The scene flag chooses the buffer settings of meshes: {0, 1, 7} while set, the engine's {4, 0, 6} once cleared.
TEST_F(CustomColladaFactoryScene, TheSceneFlagChoosesTheMeshBufferSettings) {
    const vantor::collada::CColladaDatabase database("prio.bdae", &factory);
    const struct {
        bool flag;
        uint32_t usage, apply, value;
    } cases[] = {{true, 0, 1, 7}, {false, 4, 0, 6}};
    for (const auto& c : cases) {
        factory.SetSceneFlag(c.flag);
        vantor::collada::SBufferSettings vertex;
        vantor::collada::SBufferSettings index;
        factory.getMeshVertexBufferSettings(vertex, database, {});
        factory.getMeshIndexBufferSettings(index, database, {});
        for (const vantor::collada::SBufferSettings& settings : {vertex, index}) {
            EXPECT_EQ(settings.usage, c.usage) << c.flag;
            EXPECT_EQ(settings.apply, c.apply) << c.flag;
            EXPECT_EQ(settings.value, c.value) << c.flag;
        }
    }
}

} // namespace
