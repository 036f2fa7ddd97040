// Database LOD mesh nodes: registration of the chosen level's buffers, drawing by render data, the box.
#include "vantor/collada/CColladaLODMeshSceneNode.h"

#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/scene/CLODSceneNode.h"

#include "vantor/os/Timer.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/video/CNullDriver.h"

#include "tests/vantor/collada/DatabaseFixture.h"
#include "tests/vantor/scene/SceneTestMeshes.h"
#include "tests/vantor/scene/SceneTestNodes.h"
#include "tools/bdae/CBdaeWriter.h"
#include "tools/bdae/MeshDatabase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vantor::Ptr;
using vantor::collada::CColladaLODMeshSceneNode;
using vantor::core::aabbox3df;
using vantor::core::vector3df;

// A database mesh of quads, one buffer each, that answers a chosen result when asked to prepare a buffer.
class LODTestMesh : public vantor::collada::IMesh {
public:
    // The base gets a handle without a file, so the mesh needs no database on disk. The box is
    // passed in and kept here instead of being computed from the quads, and the id is what the
    // node later reports as its UID.
    LODTestMesh(const char* id, std::vector<Ptr<vantor::scene::CMeshBuffer>> quads, const aabbox3df& box)
        : IMesh(vantor::collada::CColladaDatabase(nullptr)), buffers(std::move(quads)), m_box(box) {
        setId(id);
    }
    Ptr<vantor::scene::IMesh> clone() const override { return nullptr; }
    uint32_t getMeshBufferCount() const override { return static_cast<uint32_t>(buffers.size()); }
    Ptr<vantor::scene::CMeshBuffer> getMeshBuffer(uint32_t index) const override {
        // An index past the last buffer gives a null pointer.
        return index < buffers.size() ? buffers[index] : nullptr;
    }
    // One material serves every buffer. It stays null unless a test sets it, which the fixture
    // does for the coarse mesh only.
    Ptr<vantor::video::CMaterial> getMaterial(uint32_t) const override { return material; }
    Ptr<vantor::video::CMaterialVertexAttributeMap> getMaterialVertexAttributeMap(uint32_t) const override {
        return nullptr;
    }
    void setMaterial(uint32_t, const Ptr<vantor::video::CMaterial>&,
                     const Ptr<vantor::video::CMaterialVertexAttributeMap>&) override {}
    const aabbox3df& getBoundingBox() const override { return m_box; }
    void setBoundingBox(const aabbox3df& box) override { m_box = box; }
    uint32_t getMeshType() const override { return EMT_STATIC; }
    vantor::collada::TResRef<vantor::collada::SMesh> getMeshData() const override { return {}; }
    // The answer ignores the buffer and the driver, so a test steers registration by writing
    // prepareResult. With the default the node registers the buffer; with kBoundingBoxOnly it does
    // not.
    uint32_t onPrepareBuffer(uint32_t, vantor::video::IVideoDriver*, uint32_t) override { return prepareResult; }

    std::vector<Ptr<vantor::scene::CMeshBuffer>> buffers;
    Ptr<vantor::video::CMaterial> material;
    uint32_t prepareResult = vantor::collada::kBufferUnprocessed;

private:
    aabbox3df m_box;
};

// Counts draws and notes each one's vertex count.
class LODDrawDriver : public vantor::video::CNullDriver {
public:
    // No device is needed, as draws end in the override below, which only takes notes.
    LODDrawDriver() : CNullDriver(nullptr, {64, 64}) {}
    void drawImpl(const vantor::video::CVertexStreams* streams, const vantor::video::CPrimitiveStream&,
                  vantor::video::CDriverBinding**) override {
        // A quad has four vertices, so each draw of one adds a 4, and the length of the list is
        // the number of draws.
        vertexCounts.push_back(streams->getVertexCount());
    }
    std::vector<uint32_t> vertexCounts;
};

// The box depends on size alone, whatever the number of buffers: size 3 gives (-3,-3,0) to
// (3,3,1). Giving each mesh its own size lets the tests tell from the box which level is current.
Ptr<LODTestMesh> makeLODMesh(const char* id, uint32_t buffers, float size) {
    std::vector<Ptr<vantor::scene::CMeshBuffer>> quads;
    for (uint32_t b = 0; b < buffers; ++b) {
        quads.push_back(vesk::test::makeQuadBuffer(-size, -size, size, size, static_cast<float>(b)));
    }
    return Ptr<LODTestMesh>(
        new LODTestMesh(id, quads, aabbox3df(vector3df(-size, -size, 0), vector3df(size, size, 1))));
}

// Holds an LOD node whose selector answers whatever level a test sets, placed in a recording scene
// manager. Tests choose a level, let the node register or render, then read what the manager,
// culler and driver noted.
class LODMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Level 0: a mesh of one buffer and one of four; level 1: one of two; level 2: a transparent one.
        node->addMesh(0, makeLODMesh("fine", 1, 1));
        node->addMesh(0, makeLODMesh("fine-extra", 4, 2));
        node->addMesh(1, makeLODMesh("middle", 2, 3));
        const Ptr<LODTestMesh> coarse = makeLODMesh("coarse", 1, 4);
        const float white[4] = {1, 1, 1, 1};
        // The transparent material is what sends this level's buffer to the transparent list; the
        // other levels have no material and go to the solid one.
        coarse->material = vesk::test::makeColorMaterial(white, vantor::video::CMaterialRenderer::ETF_TRANSPARENT);
        node->addMesh(2, coarse);
        manager->getRootSceneNode()->addChild(node);
        manager->getRootSceneNode()->addChild(camera);
        // The node chooses a level only when there is an active camera, so chooseLevel has no
        // effect without this line.
        manager->setActiveCamera(camera);
    }
    // The selector is asked once per frame, so the timer has to tick before the node animates.
    // Without the tick, a second choice in the same frame would leave the old level in place.
    void chooseLevel(uint32_t level) {
        selector->level = level;
        vantor::os::Timer::tick();
        node->onAnimate(0);
    }

    // Members are initialised in the order of declaration: the manager takes the driver and the
    // culler, and the node takes the selector, so those must stay above them.
    Ptr<LODDrawDriver> driver{new LODDrawDriver};
    Ptr<vesk::test::RecordingCuller> culler{new vesk::test::RecordingCuller};
    Ptr<vesk::test::RecordingSceneManager> manager{new vesk::test::RecordingSceneManager(driver.get(), culler.get())};
    Ptr<vantor::scene::CCameraSceneNode> camera{
        new vantor::scene::CCameraSceneNode(1, vector3df(0, 0, 20), vector3df(0, 0, 0), false)};
    Ptr<vesk::test::FixedLODSelector> selector{new vesk::test::FixedLODSelector};
    Ptr<CColladaLODMeshSceneNode> node{new CColladaLODMeshSceneNode(selector, {}, 4)};
};

// The box comes from the first level's meshes from the start, then follows the level.
TEST_F(LODMeshTest, BoxIsTheCurrentLevelsFromTheStart) {
    // Nothing has been animated yet. Level 0 holds meshes of size 1 and 2, and the box enclosing
    // both is that of size 2.
    EXPECT_EQ(node->getBoundingBox(), aabbox3df(vector3df(-2, -2, 0), vector3df(2, 2, 1)));
    chooseLevel(1);
    EXPECT_EQ(node->getBoundingBox(), aabbox3df(vector3df(-3, -3, 0), vector3df(3, 3, 1)));
    EXPECT_EQ(node->getType(), vantor::scene::makeTypeCode('d', 'a', 'e', 'l'));
    // The UID follows the level too: it is the id of the mesh at level 1.
    EXPECT_STREQ(node->getUID(), "middle");
}

TEST_F(LODMeshTest, RegistersTheChosenLevelsBuffersWithTheirRenderData) {
    node->onRegisterSceneNodeInternal(nullptr);
    // Level 0 has one buffer in its first mesh and four in its second, hence 5.
    EXPECT_EQ(manager->getSolidList().size(), 5u);
    chooseLevel(2);
    node->onRegisterSceneNodeInternal(nullptr);
    ASSERT_EQ(manager->getTransparentList().size(), 1u);
    EXPECT_EQ(manager->registrations.back().pass, vantor::scene::ESNRP_TRANSPARENT);
    EXPECT_EQ(manager->getTransparentList()[0].renderData, CColladaLODMeshSceneNode::makeRenderData(2, 0, 0));
    // Buffer 3 of mesh 1 on level 2: 2 in the top byte, 1 in the next, 4 in the low 16 bits.
    EXPECT_EQ(CColladaLODMeshSceneNode::makeRenderData(2, 1, 3), reinterpret_cast<void*>(uintptr_t{0x02010004}));

    // A mesh that only refreshes its box, or refuses, registers nothing.
    chooseLevel(1);
    const std::size_t before = manager->registrations.size();
    // The cast holds because the fixture adds only LODTestMesh objects. Level 1 has this one mesh,
    // so its answer covers both buffers of the level and nothing at all should be registered.
    static_cast<LODTestMesh*>(node->getLevelMeshes(1)[0].get())->prepareResult = vantor::collada::kBoundingBoxOnly;
    node->onRegisterSceneNodeInternal(nullptr);
    EXPECT_EQ(manager->registrations.size(), before);

    // Without culling every buffer of every level registers.
    node->onRegisterSceneNode(nullptr);
    // The 8 are five buffers of level 0, two of level 1 and one of level 2. The two of level 1
    // count although their mesh still answers kBoundingBoxOnly, so this path does not depend on
    // that answer.
    EXPECT_EQ(manager->registrations.size(), before + 8);
}

TEST_F(LODMeshTest, DrawsTheMeshTheRenderDataNamesAndChoosesOncePerFrame) {
    // The render data decides what is drawn, not the current level: level 0 is current, yet the
    // third call draws a buffer of level 1. Mesh 5 does not exist and is passed over, so three
    // calls leave two entries of four vertices.
    node->render(CColladaLODMeshSceneNode::makeRenderData(0, 1, 2));
    node->render(CColladaLODMeshSceneNode::makeRenderData(0, 5, 0)); // no such mesh
    node->render(CColladaLODMeshSceneNode::makeRenderData(1, 0, 1));
    EXPECT_EQ(driver->vertexCounts, (std::vector<uint32_t>{4, 4}));
    EXPECT_EQ(node->getRenderDataSortKey(CColladaLODMeshSceneNode::makeRenderData(1, 0, 1)), 4);

    chooseLevel(2);
    // chooseLevel has already animated the node in this frame. Animating again without a tick must
    // not ask the selector, so its call count stays at 1.
    node->onAnimate(0);
    EXPECT_EQ(selector->calls, 1);
    // A change of level can change the box, so the culler is told; the event carries the names of
    // the root and of the node.
    EXPECT_EQ(culler->events.back(), "changed Scene Manager Root " + std::string(node->getName()));
    // Without a camera the level stays.
    manager->setActiveCamera(nullptr);
    selector->level = 0;
    // The tick opens a new frame, so the once-per-frame rule cannot be the reason the level stays
    // at 2. Only the absent camera can.
    vantor::os::Timer::tick();
    node->onAnimate(0);
    EXPECT_EQ(node->getCurrentLevel(), 2u);
}

// The copy shares the selector object itself and takes over the position, but its levels are
// empty. Whoever clones such a node has to add the meshes again.
TEST_F(LODMeshTest, CloneKeepsSelectorAndPlacementButNoMeshes) {
    node->setPosition({1, 2, 3});
    const Ptr<vantor::scene::ISceneNode> copy = node->clone();
    ASSERT_NE(copy, nullptr);
    const auto* lod = static_cast<CColladaLODMeshSceneNode*>(copy.get());
    EXPECT_EQ(lod->getSelector(), node->getSelector());
    EXPECT_EQ(lod->getPosition(), vector3df(1, 2, 3));
    EXPECT_TRUE(lod->getLevelMeshes(0).empty());
    // The copy still reports three levels although it holds no mesh, so a level count says nothing
    // about there being meshes to draw.
    EXPECT_EQ(lod->getLevelCount(), 3u);
}

} // namespace

namespace {

using vantor::collada::SController;
using vantor::collada::SFloatValue;
using vantor::collada::SLODData;
using vantor::collada::SLODValues;

// Controllers of kind 3: "near" ranges over three levels, "screen" areas over two, "odd" selector kind 2,
// and "short" claiming more levels than the file holds values.
std::string writeLODControllerDatabase() {
    tools::CBdaeWriter writer;
    // All controllers point into this one table: thresholds 10 and 20 in slots 0 and 1, margins -2
    // and -1 in slots 2 and 3, and the area 0.5 in slot 4. Reordering the values means changing
    // the slot numbers used below.
    const auto floats = writer.addTable<SFloatValue>(5);
    const float values[] = {10, 20, -2, -1, 0.5f};
    for (int i = 0; i < 5; ++i) {
        writer.set(floats[i], SFloatValue::value, values[i]);
    }
    const auto controllers = writer.addTable<SController>(4);
    const char* names[] = {"near", "screen", "odd", "short"};
    const int32_t kinds[] = {0, 1, 2, 0};
    // A controller of n levels needs n - 1 thresholds and as many margins. "near" has 3 levels and
    // uses two of each, "screen" has 2 and uses one. "short" would need 99,999 where the table
    // holds five floats.
    const int32_t levels[] = {3, 2, 2, 100000};
    for (int c = 0; c < 4; ++c) {
        // A controller reaches its numbers in steps: its data is an SLODData record, which points
        // to this block, which points to the first threshold and the first margin.
        const auto block = writer.add<SLODValues>();
        // Thresholds from float 0 (or 4 for the area selector), margins from float 2.
        writer.set(block, SLODValues::thresholds, floats[c == 1 ? 4 : 0].place);
        writer.set(block, SLODValues::margins, floats[2].place);
        const auto data = writer.add<SLODData>();
        writer.set(data, SLODData::selectorKind, kinds[c]);
        writer.set(data, SLODData::levelCount, levels[c]);
        writer.set(data, SLODData::values, block.place);
        writer.set(controllers[c], SController::kind, 3);
        writer.set(controllers[c], SController::name, names[c]);
        writer.set(controllers[c], SController::data, data.place);
    }
    writer.set(writer.root(), vantor::collada::SResRoot::controllers, controllers);

    // A node "forest" with two level-of-detail trees of the "near" controller: the first with representative
    // R and kept node K at the root, branches A (Ra, keeping KA, with the finer branch Ra1) and B (Rb); the
    // second a lone representative.
    using vantor::collada::SNode;
    // Gives a node the same text as id and name, so it can be found and later recognised in the
    // built scene, with no rotation, unit scale and visibility on.
    const auto nameNode = [&](tools::CBdaeWriter::TRecord<SNode> node, const char* name) {
        writer.set(node, SNode::id, name);
        writer.set(node, SNode::name, name);
        writer.set(node, SNode::rotation, {0, 0, 0, 1});
        writer.set(node, SNode::scale, {1, 1, 1});
        writer.set(node, SNode::visible, 1);
    };
    using vantor::collada::SLODTree;
    const auto trees = writer.addTable<SLODTree>(2);
    const auto branches = writer.addTable<SLODTree>(2);
    const auto finer = writer.addTable<SLODTree>(1);
    const auto keptAtRoot = writer.addTable<SNode>(1);
    const auto keptInA = writer.addTable<SNode>(1);
    // Both trees name the same controller, which is what lets the scene test expect a single
    // shared selector. The branches name none.
    for (const auto& tree : {trees[0], trees[1]}) {
        writer.set(tree, SLODTree::controller, "#near");
    }
    // The representative is part of the tree record and not a separate node pointed to, so it is
    // filled in place. Kept nodes and child branches are tables of their own.
    nameNode(writer.inlined(trees[0], SLODTree::node), "R");
    nameNode(keptAtRoot[0], "K");
    writer.set(trees[0], SLODTree::keptNodes, keptAtRoot);
    writer.set(trees[0], SLODTree::children, branches);
    nameNode(writer.inlined(branches[0], SLODTree::node), "Ra");
    nameNode(keptInA[0], "KA");
    writer.set(branches[0], SLODTree::keptNodes, keptInA);
    // This makes the first tree three deep, R over Ra over Ra1, as many steps as "near" has
    // levels. The other branch, Rb, stops one step earlier.
    writer.set(branches[0], SLODTree::children, finer);
    nameNode(writer.inlined(finer[0], SLODTree::node), "Ra1");
    nameNode(writer.inlined(branches[1], SLODTree::node), "Rb");
    nameNode(writer.inlined(trees[1], SLODTree::node), "Lone");

    const auto nodes = writer.addTable<SNode>(1);
    nameNode(nodes[0], "forest");
    const auto instances = writer.addTable<vantor::collada::SInstance>(2);
    // The node holds one instance per tree in table order, so the tree with branches is built
    // first and the lone one second.
    for (int i = 0; i < 2; ++i) {
        writer.set(instances[i], vantor::collada::SInstance::kind, vantor::collada::kLODTreeInstance);
        writer.set(instances[i], vantor::collada::SInstance::data, trees[i].place);
    }
    writer.set(nodes[0], SNode::instances, instances);
    const auto scenes = writer.addTable<vantor::collada::SVisualScene>(1);
    writer.set(scenes[0], vantor::collada::SVisualScene::id, "main");
    writer.set(scenes[0], vantor::collada::SVisualScene::nodes, nodes);
    writer.set(writer.root(), vantor::collada::SResRoot::visualScenes, scenes);
    const auto sceneInstances = writer.addTable<vantor::collada::SSceneInstance>(1);
    const auto sceneData = writer.add<vantor::collada::SSceneInstanceData>();
    // The mark and the id together form the reference: "#main" stands for the visual scene given
    // the id "main" above.
    writer.set(sceneData, vantor::collada::SSceneInstanceData::visualScene, "#main");
    writer.set(sceneInstances[0], vantor::collada::SSceneInstance::kind, vantor::collada::kVisualSceneInstance);
    writer.set(sceneInstances[0], vantor::collada::SSceneInstance::instance, sceneData);
    writer.set(writer.root(), vantor::collada::SResRoot::sceneInstances, sceneInstances);
    return writer.write();
}

// Writes the controller database before each test. The mesh test writes a further file of its own.
class LODSelectorFactoryTest : public tests::DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        WriteData("lod.bdae", writeLODControllerDatabase());
    }
};

TEST_F(LODSelectorFactoryTest, ControllersGiveRangeOrAreaSelectors) {
    const vantor::collada::CColladaDatabase database("lod.bdae");
    vantor::collada::CColladaFactory& factory = *database.getFactory();
    const Ptr<vantor::scene::ILODSelector> ranges =
        factory.createLODSelector(database, database.findController("near"));
    ASSERT_NE(ranges, nullptr);
    EXPECT_EQ(ranges->getType(), vantor::scene::makeTypeCode('r', 'a', 'n', 'g'));
    EXPECT_EQ(ranges->getLevelCount(), 3u);
    // Ranges 10 and 20 with margins -2 and -1: no camera is infinitely far.
    EXPECT_EQ(ranges->selectLevel(nullptr, aabbox3df(), vantor::scene::ILODSelector::kNoLevel, -1), 2u);

    const Ptr<vantor::scene::ILODSelector> areas =
        factory.createLODSelector(database, database.findController("screen"));
    ASSERT_NE(areas, nullptr);
    // The controller's selector kind picks the type: kind 0 gave the range selector above, kind 1
    // gives this one.
    EXPECT_EQ(areas->getType(), vantor::scene::makeTypeCode('p', 'r', 'o', 'j'));
    EXPECT_EQ(areas->getLevelCount(), 2u);

    // An unknown selector kind yields null without the message counted below. Of the two refusals,
    // only the level count that goes past the file's values should log it, hence exactly one.
    EXPECT_EQ(factory.createLODSelector(database, database.findController("odd")), nullptr);
    EXPECT_EQ(factory.createLODSelector(database, database.findController("short")), nullptr);
    EXPECT_EQ(CountLogged("do not fit"), 1);
    EXPECT_EQ(factory.createLODSelector(database, database.findController("none")), nullptr);
}

// Scenes build their level-of-detail trees: the nodes of the tree become the LOD node's children, and the
// trees of one controller share its selector.
TEST_F(LODSelectorFactoryTest, SceneBuildsLODTreesSharingTheirControllersSelector) {
    // The tree holds only plain nodes, so the scene is built here without a driver.
    vantor::collada::CColladaDatabase database("lod.bdae");
    const Ptr<vantor::collada::CRootSceneNode> root = database.constructScene(nullptr);
    ASSERT_NE(root, nullptr);
    std::vector<Ptr<vantor::scene::ISceneNode>> lods;
    root->collectSceneNodes(vantor::scene::ESNT_LOD, lods);
    ASSERT_EQ(lods.size(), 2u);
    std::string names;
    // Children of the LOD node are siblings whatever their depth in the tree, so a walk along one
    // chain meets them all.
    for (auto* child = lods[0]->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        names += std::string(names.empty() ? "" : " ") + child->getName();
    }
    // Each tree record gives its representative first, then its kept nodes, then its branches,
    // each finished before the next. So R and K come from the root, Ra and KA from the first
    // branch, Ra1 from the finer branch inside it, and Rb last.
    EXPECT_EQ(names, "R K Ra KA Ra1 Rb");
    EXPECT_STREQ(lods[1]->getFirstChild()->getName(), "Lone");
    const auto* first = static_cast<vantor::scene::CLODSceneNode*>(lods[0].get());
    const auto* second = static_cast<vantor::scene::CLODSceneNode*>(lods[1].get());
    // The addresses are compared, so two equal selectors made separately would fail here.
    EXPECT_EQ(first->getSelector(), second->getSelector());
    EXPECT_EQ(first->getSelector()->getLevelCount(), 3u);
}

} // namespace

namespace {

// A node "tower" of level-of-detail meshes of the controller "steps" (two levels): the large quad at level 0,
// the small one at level 1, and a mesh for a level the controller does not have.
std::string writeLODMeshDatabase() {
    tools::SMeshDatabaseSource source;
    source.meshes = {tools::MakeGridMesh("large", 1, 4.0f), tools::MakeGridMesh("small", 1, 2.0f)};
    source.materials = {{"grey", {0.5f, 0.5f, 0.5f, 1}}};
    // One threshold and one margin make two levels, 0 and 1.
    source.lodControllers = {{"steps", 0, {10.0f}, {-1.0f}}};
    tools::SNodeSource tower;
    tower.id = "tower";
    tower.materials = {0};
    tower.lodController = "steps";
    // Each pair is a level and an index into the meshes above: "large" at level 0, "small" at
    // level 1, and "small" again at level 5, which "steps" does not reach.
    tower.lodMeshes = {{0, 0}, {1, 1}, {5, 1}};
    source.nodes = {tower};
    return tools::WriteMeshDatabase(source);
}

// Scenes build the meshes of each level into a level-of-detail mesh node whose box is known from the start.
TEST_F(LODSelectorFactoryTest, SceneBuildsLODMeshNodesWithTheMeshesOfEachLevel) {
    WriteData("tower.bdae", writeLODMeshDatabase());
    vantor::collada::CColladaDatabase database("tower.bdae");
    // The database holds meshes, so a driver is passed to build the scene with; the null driver
    // serves without a device or window.
    const Ptr<vantor::video::CNullDriver> driver(new vantor::video::CNullDriver(nullptr, {64, 64}));
    const Ptr<vantor::collada::CRootSceneNode> root = database.constructScene(driver.get());
    ASSERT_NE(root, nullptr);
    std::vector<Ptr<vantor::scene::ISceneNode>> found;
    root->collectSceneNodes(vantor::collada::ESNT_COLLADA_LOD_MESH, found);
    ASSERT_EQ(found.size(), 1u);
    const auto& lod = static_cast<const CColladaLODMeshSceneNode&>(*found[0]);
    EXPECT_STREQ(lod.getParent()->getName(), "tower");
    // The entry for level 5 must neither raise the level count nor land in another level: level 1
    // still has one mesh, although "small" is listed twice.
    ASSERT_EQ(lod.getLevelCount(), 2u);
    ASSERT_EQ(lod.getLevelMeshes(0).size(), 1u);
    ASSERT_EQ(lod.getLevelMeshes(1).size(), 1u);
    EXPECT_STREQ(lod.getLevelMeshes(0)[0]->getId(), "large");
    EXPECT_STREQ(lod.getLevelMeshes(1)[0]->getId(), "small");
    // The large quad is 4 wide and centred, so it reaches from -2 to 2, and it is flat, so both z
    // values are 0. The node has not been animated, which shows that level 0 supplies the box at
    // construction.
    EXPECT_EQ(lod.getBoundingBox(), aabbox3df(vector3df(-2, -2, 0), vector3df(2, 2, 0)));
}

} // namespace
