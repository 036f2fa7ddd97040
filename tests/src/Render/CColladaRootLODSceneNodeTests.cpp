// LOD roots of game scenes: sets formed from node names, their trimming by the device's start level and gap
// filling, and the level each set shows by camera distance, with the distance multiplier and hysteresis.
#include "Render/CColladaRootLODSceneNode.h"

#include "Device/DeviceOptions.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;

// A node with a name and a property text, as a scene database gives them.
class LodTestNode : public vantor::scene::CEmptySceneNode {
public:
    LodTestNode(const char* name, std::string properties) : CEmptySceneNode(-1), m_properties(std::move(properties)) {
        setName(name);
    }
    const char* getUserProperties() const override { return m_properties.empty() ? nullptr : m_properties.c_str(); }

private:
    std::string m_properties;
};

struct LodRootTest : ::testing::Test {
    LodRootTest() {
        InitLodDistanceTable(defaultTable);
        root = new CColladaRootLODSceneNode(database, &margin, &multiplier, defaultTable);
        manager->getRootSceneNode()->addChild(root);
        manager->getRootSceneNode()->addChild(camera);
        manager->setActiveCamera(camera);
    }
    ~LodRootTest() override { manager->getRootSceneNode()->removeAll(); }

    // A node at (0, 0, 0) under parent (the root when null).
    Ptr<ISceneNode> add(const char* name, const std::string& properties = {}, ISceneNode* parent = nullptr) {
        const Ptr<ISceneNode> node(new LodTestNode(name, properties));
        (parent != nullptr ? parent : root.get())->addChild(node);
        return node;
    }

    // The camera at distance from the origin, one animation step; answers the names of the visible LOD nodes.
    std::vector<std::string> visibleAt(float distance) {
        camera->setPosition({0.0f, 0.0f, distance});
        camera->updateAbsolutePosition();
        root->onAnimate(0.0f);
        std::vector<std::string> names;
        for (const CColladaRootLODSceneNode::LodSet& set : root->GetLodSets()) {
            for (const Ptr<ISceneNode>& node : set.levels) {
                if (node != nullptr && node->isVisible() &&
                    std::find(names.begin(), names.end(), node->getName()) == names.end()) {
                    names.emplace_back(node->getName());
                }
            }
        }
        return names;
    }

    static std::string levelName(const CColladaRootLODSceneNode::LodSet& set, int level) {
        return set.levels[level] != nullptr ? std::string(set.levels[level]->getName()) : "-";
    }

    float margin = 0.0f;
    float multiplier = 1.0f;
    float defaultTable[kLodTableSize];
    vantor::collada::CColladaDatabase database{"lod.bdae"};
    Ptr<vantor::scene::CSceneManager> manager{
        new vantor::scene::CSceneManager(nullptr, nullptr, new vantor::scene::CSceneGraphCuller)};
    Ptr<vantor::scene::CCameraSceneNode> camera{new vantor::scene::CCameraSceneNode(1, {0, 0, 0}, {0, 0, -1})};
    Ptr<CColladaRootLODSceneNode> root;
};

// Names decide sets and levels: every "LOD" with a digit or "D" after it registers, "_PIVOT" keeps a node out (but
// not its children), the set is named by the text before the first "LOD".
TEST_F(LodRootTest, NamesFormSetsAndLevels) {
    add("rock_LOD1LOD2");
    const Ptr<ISceneNode> pivot = add("house_LOD0_PIVOT");
    add("house_LOD0", {}, pivot.get());
    add("LOD12");
    add("tree_LODX");
    add("plain");
    root->BuildLodSets();
    EXPECT_TRUE(root->IsLodEnabled());

    std::vector<std::string> names;
    for (const auto& set : root->GetLodSets()) {
        names.push_back(set.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"rock_", "house_", ""}));

    // Levels 1 and 2 of rock_LOD1LOD2; level 0 repeats the first level there is.
    const auto& rock = *root->FindLodSet("rock_");
    for (int level = 0; level < 3; ++level) {
        EXPECT_EQ(levelName(rock, level), "rock_LOD1LOD2") << level;
    }
    EXPECT_EQ(levelName(rock, 3), "-");
    EXPECT_EQ(levelName(*root->FindLodSet("house_"), 0), "house_LOD0");
    EXPECT_EQ(levelName(*root->FindLodSet(""), 1), "LOD12");
    EXPECT_EQ(levelName(*root->FindLodSet(""), 2), "-");
}

TEST_F(LodRootTest, ADefaultNodeFillsTheLevelsWithoutANodeOfTheirOwn) {
    add("bush_LOD0", "lod_dist=10");
    add("bush_LODD");
    root->BuildLodSets();
    const auto& bush = *root->FindLodSet("bush_");
    EXPECT_EQ(levelName(bush, 0), "bush_LOD0");
    for (int level = 1; level < kLodLevelCount; ++level) {
        EXPECT_EQ(levelName(bush, level), "bush_LODD") << level;
    }
    EXPECT_EQ(visibleAt(5), std::vector<std::string>{"bush_LOD0"});
    EXPECT_EQ(visibleAt(500), std::vector<std::string>{"bush_LODD"});
}

// Only a property text that begins with "lod_dist=" and gives a distance above 0 makes a set's own table.
TEST_F(LodRootTest, OnlyAValidLeadingDistanceMakesATableOfTheSetsOwn) {
    const struct {
        const char* properties;
        bool ownTable;
    } cases[] = {{"lod_dist=12.5", true},    {"lod_dist=0", false},  {"lod_dist=-3", false}, {"", false},
                 {"x=1\nlod_dist=5", false}, {"lod_dist=abc", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.properties);
        root->remove();
        root = new CColladaRootLODSceneNode(database, &margin, &multiplier, defaultTable);
        manager->getRootSceneNode()->addChild(root);
        add("a_LOD0", c.properties);
        add("a_LOD1");
        root->BuildLodSets();
        const auto& set = *root->FindLodSet("a_");
        EXPECT_EQ(set.distances != defaultTable, c.ownTable);
        if (c.ownTable) {
            EXPECT_EQ(set.distances[1], 12.5f * 12.5f);
            EXPECT_EQ(set.distances[10], 12.5f * 12.5f);
        }
    }
}

// The level shown as the camera moves away and back, for several sets: each row is the camera distance and the
// nodes visible afterwards.
TEST_F(LodRootTest, TheLevelShownFollowsTheCameraDistance) {
    struct SStep {
        float distance;
        std::vector<std::string> visible;
    };
    struct SCase {
        const char* what;
        std::vector<std::pair<const char*, const char*>> nodes;
        float margin;
        float multiplier;
        std::vector<SStep> steps;
    };
    const std::vector<SCase> cases = {
        {"two levels and nothing beyond the last one's far bound",
         {{"s_LOD0", "lod_dist=10"}, {"s_LOD1", "lod_dist=50"}},
         0.0f,
         1.0f,
         {{5, {"s_LOD0"}}, {20, {"s_LOD1"}}, {60, {}}, {20, {"s_LOD1"}}, {5, {"s_LOD0"}}}},
        {"a multiplier of 4 doubles every switch distance",
         {{"s_LOD0", "lod_dist=10"}, {"s_LOD1", "lod_dist=50"}},
         0.0f,
         4.0f,
         {{15, {"s_LOD0"}}, {25, {"s_LOD1"}}, {90, {"s_LOD1"}}, {110, {}}}},
        {"a gap repeats the finer level, whose far bound stays open",
         {{"s_LOD0", "lod_dist=10"}, {"s_LOD2", "lod_dist=30"}},
         0.0f,
         1.0f,
         {{5, {"s_LOD0"}}, {20, {"s_LOD0"}}, {40, {"s_LOD0"}}, {1000, {"s_LOD0"}}}},
        {"exactly on the far bound the level is kept",
         {{"s_LOD0", "lod_dist=10"}, {"s_LOD1", "lod_dist=50"}},
         0.0f,
         1.0f,
         {{5, {"s_LOD0"}}, {10, {"s_LOD0"}}, {10.5f, {"s_LOD1"}}, {10, {"s_LOD1"}}}},
        {"hysteresis: a margin of 2 switches out at 12 and back at 8",
         {{"s_LOD0", "lod_dist=10"}, {"s_LOD1", "lod_dist=50"}},
         2.0f,
         1.0f,
         {{5, {"s_LOD0"}}, {11, {"s_LOD0"}}, {13, {"s_LOD1"}}, {9, {"s_LOD1"}}, {7, {"s_LOD0"}}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        margin = c.margin;
        multiplier = c.multiplier;
        root->remove();
        root = new CColladaRootLODSceneNode(database, &margin, &multiplier, defaultTable);
        manager->getRootSceneNode()->addChild(root);
        for (const auto& [name, properties] : c.nodes) {
            add(name, properties);
        }
        root->BuildLodSets();
        for (const SStep& step : c.steps) {
            EXPECT_EQ(visibleAt(step.distance), step.visible) << "at " << step.distance;
        }
    }
}

// "LOD start level" 1 takes the finest level of a set out of the scene (the next one covers its distances); a set
// of one level keeps it.
TEST_F(LodRootTest, TheStartLevelDropsTheFinestLevels) {
    DeviceOptions options;
    options.lodStartLevel = 1;
    const Ptr<ISceneNode> finest = add("s_LOD0", "lod_dist=10");
    add("s_LOD1", "lod_dist=20");
    add("s_LOD2", "lod_dist=30");
    const Ptr<ISceneNode> lone = add("lone_LOD0");
    root->BuildLodSets();
    const auto& set = *root->FindLodSet("s_");
    EXPECT_EQ(levelName(set, 0), "s_LOD1");
    EXPECT_EQ(levelName(set, 1), "s_LOD1");
    EXPECT_EQ(levelName(set, 2), "s_LOD2");
    EXPECT_EQ(finest->getParent(), nullptr);
    EXPECT_EQ(levelName(*root->FindLodSet("lone_"), 0), "lone_LOD0");
    EXPECT_EQ(lone->getParent(), root.get());
    EXPECT_EQ(visibleAt(5), (std::vector<std::string>{"s_LOD1", "lone_LOD0"}));
}

// Switching off freezes what is shown; all levels can be forced visible; switching on again chooses afresh.
TEST_F(LodRootTest, DisablingFreezesAndAllLevelsVisibleResetsTheChoice) {
    add("s_LOD0", "lod_dist=10");
    add("s_LOD1", "lod_dist=50");
    root->BuildLodSets();
    EXPECT_EQ(visibleAt(5), std::vector<std::string>{"s_LOD0"});
    root->SetLodEnabled(false);
    EXPECT_EQ(visibleAt(20), std::vector<std::string>{"s_LOD0"});
    root->SetAllLevelsVisible(true);
    EXPECT_EQ(root->GetLodSets()[0].currentLevel, -1);
    EXPECT_EQ(visibleAt(20), (std::vector<std::string>{"s_LOD0", "s_LOD1"}));
    root->SetLodEnabled(true);
    EXPECT_EQ(visibleAt(20), std::vector<std::string>{"s_LOD1"});
}

} // namespace
