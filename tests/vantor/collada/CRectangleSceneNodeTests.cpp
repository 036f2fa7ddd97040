// Screen-aligned rectangles: their corners from the view, their registration, and the depth test they
// force while drawing.
#include "vantor/collada/CRectangleSceneNode.h"

#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/io/CAttributes.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CNullDriver.h"

#include "tests/support/MathExpectations.h"
#include "tests/vantor/collada/DatabaseFixture.h"
#include "tools/bdae/MeshDatabase.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vantor::Ptr;
using vantor::collada::CRectangleSceneNode;
using vantor::core::vector3df;
using vantor::video::detail::renderpass::SRenderState;

// Notes the depth comparison requested at each draw.
class DepthNotingDriver : public vantor::video::CNullDriver {
public:
    // Has no device behind it. Since drawImpl is overridden below, a draw ends in checks and a
    // note.
    DepthNotingDriver() : CNullDriver(nullptr, {64, 64}) {}
    void drawImpl(const vantor::video::CVertexStreams* streams, const vantor::video::CPrimitiveStream& primitives,
                  vantor::video::CDriverBinding**) override {
        // Runs at each draw, so every test that draws also checks that the rectangle goes out as a
        // strip of four vertices.
        EXPECT_EQ(streams->getVertexCount(), 4u);
        EXPECT_EQ(primitives.primitiveType, vantor::video::EPT_TRIANGLE_STRIP);
        // Has to be read during the draw: the node puts the old comparison back before render
        // returns, so a look afterwards would miss the forced value.
        depthAtDraw.push_back(getRequestedPassState().get(SRenderState::kDepthFunction));
    }
    // One entry for each draw, so its size doubles as the draw count.
    std::vector<uint32_t> depthAtDraw;
};

// Holds a small scene by hand: driver, manager and an active camera at z = 10. No frame is run, so
// whatever a traversal would normally update has to be updated explicitly.
class RectangleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The spin depends on the distance to the camera, so the camera's absolute position must
        // be current before a node is rendered.
        camera->updateAbsolutePosition();
        manager->getRootSceneNode()->addChild(camera);
        manager->setActiveCamera(camera);
    }

    // Builds a rectangle under the scene root. With speed and offset left at 0 it does not spin.
    Ptr<CRectangleSceneNode> add(const vector3df& position, float width, float height, float speed = 0,
                                 float offset = 0) {
        CRectangleSceneNode::SCreation creation;
        creation.name = "glow";
        creation.width = width;
        creation.height = height;
        creation.rotationSpeed = speed;
        creation.rotationOffset = offset;
        Ptr<CRectangleSceneNode> node(
            new CRectangleSceneNode(driver.get(), creation, vantor::collada::CColladaDatabase(nullptr)));
        node->setPosition(position);
        manager->getRootSceneNode()->addChild(node);
        // Comes last because the absolute position is derived from the node's own position and its
        // parent, both set just above.
        node->updateAbsolutePosition();
        return node;
    }
    // Copies one vertex position into a vector for comparison; v runs from 0 to 3.
    static vector3df corner(const CRectangleSceneNode& node, uint32_t v) {
        const float* p = node.getVertex(v).position;
        return {p[0], p[1], p[2]};
    }

    // Must stay declared before the manager, whose initialiser uses it: members are initialised in
    // the order of declaration.
    Ptr<DepthNotingDriver> driver{new DepthNotingDriver};
    Ptr<vantor::scene::CSceneManager> manager{
        new vantor::scene::CSceneManager(driver.get(), nullptr, new vantor::scene::CSceneGraphCuller)};
    Ptr<vantor::scene::CCameraSceneNode> camera{
        new vantor::scene::CCameraSceneNode(1, vector3df(0, 0, 10), vector3df(0, 0, 0), false)};
};

// With identity view and projection the corners follow the node's screen place, the size and the spin.
TEST_F(RectangleTest, CornersFromTheViewTheSizeAndTheSpin) {
    struct Case {
        vector3df position;
        float speed, offset;
        vector3df corners[4];
    };
    // A quarter turn, half of pi, in radians.
    const float quarter = 1.5707964f;
    // With width 1 and height 0.5 the half extents come out as 2 and 1, and the centre is half the
    // node's x and y. For (1, 2) that is (0.5, 1), so x runs from -1.5 to 2.5 and y from 0 to 2. A
    // quarter turn takes the first corner's offset (2, -1) to (1, 2), hence (1.5, 3). Plus and
    // minus a quarter are expected to give the same corners.
    const Case cases[] = {
        {{1, 2, 4}, 0, 0, {{2.5f, 0, -1}, {2.5f, 2, -1}, {-1.5f, 0, -1}, {-1.5f, 2, -1}}},
        {{1, 2, 4}, 0, quarter, {{1.5f, 3, -1}, {-0.5f, 3, -1}, {1.5f, -1, -1}, {-0.5f, -1, -1}}},
        {{1, 2, 4}, 0, -quarter, {{1.5f, 3, -1}, {-0.5f, 3, -1}, {1.5f, -1, -1}, {-0.5f, -1, -1}}},
        // 50 units from the camera at speed 1: half a turn.
        {{0, 0, -40}, 1, 0, {{-2, 1, -1}, {-2, -1, -1}, {2, 1, -1}, {2, -1, -1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position.Z << " offset " << c.offset);
        const Ptr<CRectangleSceneNode> node = add(c.position, 1.0f, 0.5f, c.speed, c.offset);
        // A null context makes render compute the vertices without drawing, which is what this
        // test needs.
        node->render(nullptr);
        for (uint32_t v = 0; v < 4; ++v) {
            vesk::test::expectNear(corner(*node, v), c.corners[v]);
            EXPECT_EQ(node->getVertex(v).normal[2], 1.0f);
        }
        EXPECT_TRUE(driver->depthAtDraw.empty()) << "no context: the vertices only";
        // Takes the node out of the scene so that the next case starts with the camera alone.
        node->remove();
    }
}

TEST_F(RectangleTest, DrawsWithTheDepthTestForcedAndPutsItBack) {
    const Ptr<CRectangleSceneNode> node = add({1, 2, 4}, 1, 1);
    const uint32_t before = driver->getRequestedPassState().get(SRenderState::kDepthFunction);
    // If the state were already 7, neither the forcing nor the restoring could be told from doing
    // nothing.
    ASSERT_NE(before, 7u);
    int context = 0;
    // A non-null pointer is what turns the vertex update into a real draw.
    node->render(&context);
    // The braces make a list with the single element 7, not seven zeros, so this also checks that
    // there was exactly one draw.
    EXPECT_EQ(driver->depthAtDraw, std::vector<uint32_t>{7});
    EXPECT_EQ(driver->getRequestedPassState().get(SRenderState::kDepthFunction), before);
    // The corners are already in screen space. The node stands at (1, 2, 4), so its own transform
    // left in the world slot would show up here.
    EXPECT_EQ(driver->getTransform(vantor::video::ETS_WORLD), vantor::core::matrix4());

    // Without an active camera nothing is drawn.
    manager->setActiveCamera(nullptr);
    node->render(&context);
    // Still the one entry from the first render.
    EXPECT_EQ(driver->depthAtDraw.size(), 1u);
}

TEST_F(RectangleTest, RegistrationFilterSizeAttributesAndClone) {
    const Ptr<CRectangleSceneNode> node = add({0, 0, 0}, 2, 3);
    node->onRegisterSceneNode(nullptr);
    // Adds both lists up, so the test does not depend on whether the node counts as solid or
    // transparent.
    const std::size_t registered = manager->getSolidList().size() + manager->getTransparentList().size();
    EXPECT_EQ(registered, 1u);
    // A filter that answers true keeps the node out. The lists are not cleared in between, so an
    // accepted registration would have raised the sum to 2.
    node->setRegistrationFilter([](const float(&)[6], void*) { return true; }, nullptr);
    node->onRegisterSceneNode(nullptr);
    EXPECT_EQ(manager->getSolidList().size() + manager->getTransparentList().size(), registered);

    // A zero extent is replaced by 1, while the 5 is taken as it is. Reading attributes applies
    // the same rule, checked below with a width of 0 and a height of 7.
    node->setSize(0, 5);
    EXPECT_EQ(node->getWidth(), 1.0f);
    EXPECT_EQ(node->getHeight(), 5.0f);
    const Ptr<vantor::io::CAttributes> attributes(new vantor::io::CAttributes);
    // Written out first so that the set holds the node's own values, and only the three entries
    // changed below differ when it is read back.
    node->serializeAttributes(attributes.get(), nullptr);
    attributes->setFloat("Width", 0.0f);
    attributes->setFloat("Height", 7.0f);
    attributes->setColor("VColor", vantor::video::SColor(0x80FF0000));
    node->deserializeAttributes(attributes.get(), nullptr);
    EXPECT_EQ(node->getWidth(), 1.0f);
    EXPECT_EQ(node->getHeight(), 7.0f);
    // VColor reaches vertex 0 alone; vertex 1 keeps its opaque white.
    EXPECT_EQ(node->getVertex(0).color, 0x80FF0000u);
    EXPECT_EQ(node->getVertex(1).color, 0xFFFFFFFFu);

    // Cloning is answered with null, so code that copies a scene has to expect it.
    EXPECT_EQ(node->clone(), nullptr);
    EXPECT_TRUE(node->getBoundingBox().isEmpty());
    EXPECT_EQ(node->getType(), 0x736E7263u);
}

} // namespace

namespace {

// Scenes make their rectangle instances through the factory, from the rectangle record the instance names.
class RectangleDatabaseTest : public tests::DatabaseTest {};

// Makes a material of an empty renderer for each material record, named by its id.
class NamedMaterialFactory : public vantor::collada::CColladaFactory {
public:
    // Allocates a new material at each call. That lets the scene test tell a shared instance from
    // a second one by comparing pointers.
    vantor::Ptr<vantor::video::CMaterial>
    createMaterial(const vantor::collada::CColladaDatabase& /*database*/, vantor::video::IVideoDriver* /*driver*/,
                   const vantor::collada::TResRef<vantor::collada::SMaterial>& record,
                   vantor::collada::CRootSceneNode* /*root*/) override {
        using namespace vantor::video;
        const vantor::Ptr<CMaterialRenderer> renderer(new CMaterialRenderer(
            "plain", {}, {CMaterialRenderer::STechnique(vantor::core::SSharedString("main"), 0, nullptr)}));
        return CMaterial::allocate(renderer, record.get(vantor::collada::SMaterial::id));
    }
};

TEST_F(RectangleDatabaseTest, SceneBuildsTheRectanglesItsNodesName) {
    tools::SMeshDatabaseSource source;
    source.materials = {{"glow", {1, 1, 0, 1}}};
    // The wanted record sits at index 1, behind a decoy, so a lookup that always took the first
    // would fail. The last value is the index into the materials: 0 picks "glow", while the decoy
    // has -1.
    source.rectangles = {{"other", 1, 1, 0, 0, -1}, {"flare", 2.0f, 0.5f, 1.5f, 0.25f, 0}};
    tools::SNodeSource lamp;
    lamp.id = "lamp";
    lamp.rectangle = 1;
    // Sets no rectangle, so this node must not add one to the scene.
    tools::SNodeSource missing;
    missing.id = "missing";
    source.nodes = {lamp, missing};
    WriteData("flare.bdae", tools::WriteMeshDatabase(source));

    NamedMaterialFactory factory;
    // The factory is handed over here, before the scene is built, because building the scene asks
    // it for the materials.
    vantor::collada::CColladaDatabase database("flare.bdae", &factory);
    const vantor::Ptr<vantor::video::CNullDriver> driver(new vantor::video::CNullDriver(nullptr, {64, 64}));
    const vantor::Ptr<vantor::collada::CRootSceneNode> root = database.constructScene(driver.get());
    ASSERT_NE(root, nullptr);
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> found;
    root->collectSceneNodes(vantor::collada::ESNT_RECTANGLE, found);
    // One rectangle from two nodes. The cast below relies on the search having been limited to
    // ESNT_RECTANGLE.
    ASSERT_EQ(found.size(), 1u);
    const auto& rectangle = static_cast<const vantor::collada::CRectangleSceneNode&>(*found[0]);
    EXPECT_STREQ(rectangle.getName(), "flare");
    // The rectangle is a child of the node that names it and carries its record's name, not the
    // node's.
    EXPECT_STREQ(rectangle.getParent()->getName(), "lamp");
    EXPECT_EQ(rectangle.getWidth(), 2.0f);
    EXPECT_EQ(rectangle.getHeight(), 0.5f);
    EXPECT_NE(rectangle.getVertexStreams(), nullptr);
    const vantor::collada::TResRef<vantor::collada::SMaterial> glow =
        database.getRoot().get(vantor::collada::SResRoot::materials)[0];
    // Checked before the comparison, because two null pointers would count as equal.
    ASSERT_NE(rectangle.getRectangleMaterial(), nullptr);
    // Asking the root again for the same record yields the very material the rectangle uses:
    // instances are shared per scene.
    EXPECT_EQ(rectangle.getRectangleMaterial(), root->getMaterialInstance(glow, driver.get()));
}

} // namespace
