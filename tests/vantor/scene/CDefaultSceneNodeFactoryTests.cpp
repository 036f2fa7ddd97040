/*
 * Checks the scene node factory that a new scene manager registers by itself, using a null driver
 * and an in-memory file system. One test walks the factory's table of types and creates each kind
 * by name, another looks at the state of freshly created nodes, and the last loads an XML scene in
 * which the same names decide what is built. Some listed types yield no node, so a known name
 * alone does not promise one.
 */
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CDefaultSceneNodeFactory.h"
#include "vantor/scene/CMeshSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/CSkyBoxSceneNode.h"
#include "vantor/scene/CTerrainSceneNode.h"
#include "vantor/scene/CTextSceneNode.h"
#include "vantor/video/CNullDriver.h"

#include "tests/support/MemoryFileDevice.h"
#include "tools/vantor/BmpFileWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vantor::Ptr;
using vantor::scene::ISceneNode;
using vantor::scene::ISceneNodeFactory;
using vantor::scene::makeTypeCode;

// The manager's initializer reads both files and driver, so these must stay declared before it.
// The reference from factory() belongs to the manager's list and is valid no longer than the
// manager.
class DefaultFactoryTest : public ::testing::Test {
protected:
    // The factory the manager registered itself.
    ISceneNodeFactory& factory() const { return *manager->getSceneNodeFactories().front(); }

    Ptr<tests::MemoryFileSystem> files{new tests::MemoryFileSystem};
    Ptr<vantor::video::IVideoDriver> driver{new vantor::video::CNullDriver(nullptr, {64, 64})};
    Ptr<vantor::scene::CSceneManager> manager{
        new vantor::scene::CSceneManager(driver.get(), files.get(), new vantor::scene::CSceneGraphCuller)};
};

// The rows stand in the factory's own index order, so adding or moving a type there means changing
// this table too. Rows marked false have a code and a name, yet creating them returns null.
TEST_F(DefaultFactoryTest, EveryTypeNameCreatesItsNodeKind) {
    const struct {
        const char* name;
        uint32_t code;
        bool creates;
    } table[] = {
        {"cube", makeTypeCode('c', 'u', 'b', 'e'), true},
        {"sphere", makeTypeCode('s', 'p', 'h', 'r'), true},
        {"text", makeTypeCode('t', 'e', 'x', 't'), true},
        {"terrain", makeTypeCode('t', 'e', 'r', 'r'), true},
        {"skyBox", makeTypeCode('s', 'k', 'y', '_'), true},
        {"shadowVolume", makeTypeCode('s', 'h', 'd', 'w'), false},
        {"mesh", makeTypeCode('m', 'e', 's', 'h'), true},
        {"light", makeTypeCode('l', 'g', 'h', 't'), true},
        {"empty", makeTypeCode('e', 'm', 't', 'y'), true},
        {"camera", makeTypeCode('c', 'a', 'm', '_'), true},
        {"billBoard", makeTypeCode('b', 'i', 'l', 'l'), false},
    };
    // An assertion, because the loop below relies on the table and the factory having the same 11
    // entries.
    ASSERT_EQ(factory().getTypeCount(), 11u);
    ISceneNode* root = manager->getRootSceneNode();
    for (uint32_t index = 0; index < 11; ++index) {
        const auto& entry = table[index];
        EXPECT_EQ(factory().getTypeCode(index), entry.code) << entry.name;
        EXPECT_STREQ(factory().getTypeNameAt(index), entry.name);
        // Looks the name up again from the code, so both directions of the mapping must agree.
        EXPECT_STREQ(factory().getTypeName(entry.code), entry.name);
        const Ptr<ISceneNode> node = factory().createNodeByName(entry.name, root);
        // Stops at the first mismatch, in either direction: a null node where one is due, or a
        // node for a kind that should give none.
        ASSERT_EQ(node != nullptr, entry.creates) << entry.name;
        if (node) {
            // Mesh kinds are mesh nodes; the others report their own code.
            const bool meshKind =
                entry.code == makeTypeCode('c', 'u', 'b', 'e') || entry.code == makeTypeCode('s', 'p', 'h', 'r');
            EXPECT_EQ(node->getType(), meshKind ? vantor::scene::ESNT_MESH : entry.code) << entry.name;
            // Passing a parent is enough to attach the new node; no separate addChild is needed.
            EXPECT_EQ(node->getParent(), root) << entry.name;
            // The scene manager's own lookup reaches the same factory.
            EXPECT_TRUE(manager->createSceneNode(entry.name, nullptr)) << entry.name;
        }
    }
    // The last valid index is 10. One past it answers with the unknown code or a null name instead
    // of reading beyond the table.
    EXPECT_EQ(factory().getTypeCode(11), vantor::scene::ESNT_UNKNOWN);
    EXPECT_EQ(factory().getTypeNameAt(11), nullptr);
    EXPECT_EQ(factory().getTypeName(makeTypeCode('t', 'e', 'a', 'p')), nullptr);
    EXPECT_FALSE(factory().createNodeByName("Camera", root)); // names are case-sensitive
    EXPECT_FALSE(factory().createNodeByType(vantor::scene::ESNT_UNKNOWN, root));
}

TEST_F(DefaultFactoryTest, BuiltInNodesTakeTheirDefaults) {
    const Ptr<ISceneNode> cube = factory().createNodeByName("cube", nullptr);
    // An edge length of 1 centred on the origin, hence half a unit to each side.
    EXPECT_EQ(cube->getBoundingBox(), vantor::core::aabbox3df({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(cube->getID(), 0);
    const Ptr<ISceneNode> sphere = factory().createNodeByName("sphere", nullptr);
    // The top of the box gives a default radius of 5.
    EXPECT_NEAR(sphere->getBoundingBox().MaxEdge.Y, 5.0f, 1e-5f);
    const auto& sphereMesh = *static_cast<vantor::scene::CMeshSceneNode&>(*sphere).getMesh();
    // Pins the default tessellation exactly: 16 * 17 + 2 is 274 vertices.
    EXPECT_EQ(sphereMesh.getMeshBuffer(0)->getVertexStreams()->getVertexCount(), 16u * 17 + 2);

    const Ptr<ISceneNode> text = factory().createNodeByName("text", nullptr);
    const auto& textNode = static_cast<vantor::scene::CTextSceneNode&>(*text);
    EXPECT_EQ(std::wstring(textNode.getText()), L"example");
    EXPECT_EQ(textNode.getColor(), 0x64FFFFFFu);
    EXPECT_FALSE(textNode.getFont());

    const Ptr<ISceneNode> sky = factory().createNodeByName("skyBox", nullptr);
    // A sky box made by name starts with none of its six faces textured, so each must accept being
    // empty.
    for (uint32_t face = 0; face < 6; ++face) {
        EXPECT_FALSE(static_cast<vantor::scene::CSkyBoxSceneNode&>(*sky).getFaceTexture(face));
    }

    // A camera becomes the active one even without a parent.
    const Ptr<ISceneNode> camera = factory().createNodeByType(makeTypeCode('c', 'a', 'm', '_'), nullptr);
    EXPECT_EQ(manager->getActiveCamera().get(), camera.get());
    EXPECT_EQ(static_cast<vantor::scene::CCameraSceneNode&>(*camera).getTarget(), vantor::core::vector3df(0, 0, 100));
}

// Both files go into the in-memory file system before loadScene, because the terrain finds its
// height map there by name while the scene is being read.
TEST_F(DefaultFactoryTest, ASceneFileNamingTheBuiltInKindsLoads) {
    // The vector must hold width times height values, here 289, to match the size given to the
    // writer.
    std::vector<uint32_t> pixels(17 * 17, 0x101010);
    files->files["ground.bmp"] = tools::BmpFileWriter(17, 17, 24, pixels).write();
    files->files["scene.xml"] =
        "<?xml version=\"1.0\"?>\n"
        "<vantor_scene>\n"
        " <node type=\"empty\"><attributes><string name=\"Name\" value=\"world\" /></attributes>\n"
        "  <node type=\"terrain\"><attributes><string name=\"Name\" value=\"ground\" />\n"
        "   <string name=\"Heightmap\" value=\"ground.bmp\" /><float name=\"TextureScale1\" value=\"8\" />\n"
        "  </attributes></node>\n"
        "  <node type=\"cube\"><attributes><string name=\"Name\" value=\"crate\" /></attributes></node>\n"
        "  <node type=\"sphere\" />\n"
        "  <node type=\"skyBox\" />\n"
        "  <node type=\"text\" />\n"
        "  <node type=\"light\" />\n"
        "  <node type=\"mesh\" />\n"
        "  <node type=\"shadowVolume\" />\n"
        " </node>\n"
        " <node type=\"camera\"><attributes><string name=\"Name\" value=\"eye\" /></attributes></node>\n"
        "</vantor_scene>\n";
    // Loading reports success even though one of the named kinds creates no node.
    ASSERT_TRUE(manager->loadScene("scene.xml"));
    const Ptr<ISceneNode> world = manager->getSceneNodeFromName("world");
    ASSERT_TRUE(world);
    uint32_t children = 0;
    // Counts direct children by following the sibling links from the first child.
    for (const ISceneNode* child = world->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        ++children;
    }
    // The file lists eight nodes under "world": terrain, cube, sphere, skyBox, text, light, mesh
    // and shadowVolume. Seven of them arrive.
    EXPECT_EQ(children, 7u); // the shadow volume creates nothing
    const Ptr<ISceneNode> ground = manager->getSceneNodeFromName("ground");
    ASSERT_TRUE(ground);
    // An unchecked cast, valid because the file gives the node named "ground" the type "terrain".
    const auto& terrain = static_cast<vantor::scene::CTerrainSceneNode&>(*ground);
    // The grid size follows the 17 pixel side of the height map, which shows that the bitmap was
    // really read.
    EXPECT_EQ(terrain.getGridSize(), 17);
    EXPECT_EQ(terrain.getTextureScale1(), 8.0f);
    EXPECT_TRUE(manager->getSceneNodeFromName("crate"));
    // The camera stands outside "world" in the file, and loading it makes it the active one
    // without a further call.
    EXPECT_EQ(manager->getActiveCamera().get(), manager->getSceneNodeFromName("eye").get());
}

} // namespace
