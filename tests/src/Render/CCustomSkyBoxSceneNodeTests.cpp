// The sky box: its meshes drawn by rendering layer around the camera at the far end of the depth range, the
// range given back afterwards, nothing drawn while hidden or without a scene; a sky whose draws test depth drawn
// after the solid geometry, any other before it.
#include "Render/CCustomSkyBoxSceneNode.h"

#include "tests/src/Render/SceneFrameTestScene.h"
#include "tests/support/AllocationCounter.h"

#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/CMesh.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/CMeshSceneNode.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/E_COMPARE_FUNCTION.h"
#include "vantor/video/SRenderPass.h"
#include "vantor/video/detail/driver/SRenderState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;

// A mesh node of the kind the scene database makes ("daem"), one buffer of three vertices.
class SkyMeshNode : public vantor::scene::CMeshSceneNode {
public:
    // The position doubles as the mesh's identity: the tests recognise a mesh by the translation
    // recorded when it is drawn. The default material is made afresh for each node that does not
    // pass one.
    SkyMeshNode(const char* name, int32_t layer, const vector3df& position,
                const Ptr<vantor::video::CMaterial>& material = vesk::test::makeFlaggedMaterial(0))
        : CMeshSceneNode(MakeMesh(material), 0, position) {
        setName(name);
        setRenderingLayer(layer);
    }
    uint32_t getType() const override { return vantor::collada::ESNT_COLLADA_MESH; }

    // Static because it runs while the base class is being initialised, before there is a
    // SkyMeshNode to call it on.
    static Ptr<vantor::scene::IMesh> MakeMesh(const Ptr<vantor::video::CMaterial>& material) {
        // The mask has a single bit set, so the streams hold positions and no other attribute.
        const Ptr<vantor::video::CVertexStreams> streams =
            vantor::video::CVertexStreams::allocate(1u << vantor::video::EVA_POSITION);
        streams->setVertexCount(3);
        vantor::video::CPrimitiveStream primitives;
        // Count and endVertex must stay in step with the vertex count set on the streams: one
        // range covering its 3 vertices.
        primitives.count = 3;
        primitives.endVertex = 3;
        const Ptr<vantor::scene::CMeshBuffer> buffer(new vantor::scene::CMeshBuffer(streams, primitives));
        const Ptr<vantor::scene::CMesh> mesh(new vantor::scene::CMesh);
        mesh->addMeshBuffer(buffer, material, nullptr);
        return mesh;
    }
};

// Records each draw's world translation and depth range, and "sky" in the log when one is given.
class SkyDriver : public vesk::test::FrameTestDriver {
public:
    // Reads the transform and the depth range at the moment of the draw. The node gives the range
    // back before render returns, so a look at the driver afterwards could not show what the draw
    // used.
    void drawImpl(const vantor::video::CVertexStreams* /*streams*/, const vantor::video::CPrimitiveStream& /*p*/,
                  vantor::video::CDriverBinding** /*binding*/) override {
        draws.push_back({getTransform(vantor::video::ETS_WORLD).getTranslation(),
                         getRequestedDriverState().depthRangeNear, getRequestedDriverState().depthRangeFar});
        if (log != nullptr) {
            log->push_back("sky");
        }
    }
    // Borrowed, not owned: the test that sets it keeps the vector alive for as long as it draws.
    // Null means that no log is kept.
    std::vector<std::string>* log = nullptr;
    struct SDraw {
        vector3df translation;
        float depthNear;
        float depthFar;
    };
    // Grows with every draw until a test clears it, so a second render adds to the records of the
    // first.
    std::vector<SDraw> draws;
};

// A scene with one active camera and a recording driver. The order of the members matters: the
// engine is built first and destroyed last, and the driver must exist before the manager, whose
// initialiser takes it.
struct SkyScene {
    vesk::test::ScopedFrameEngine engine;
    Ptr<SkyDriver> driver{new SkyDriver};
    Ptr<CVeskSceneManager> manager{new CVeskSceneManager(driver.get(), nullptr, new CVeskSceneGraphCuller)};
    Ptr<vantor::scene::CCameraSceneNode> camera{new vantor::scene::CCameraSceneNode(1, {}, {0, 0, 1})};

    SkyScene() {
        manager->getRootSceneNode()->addChild(camera);
        manager->setActiveCamera(camera);
    }
    // Runs before any member is destroyed, so the camera and the nodes are let go while the
    // manager, the driver and the engine still exist.
    ~SkyScene() {
        manager->setActiveCamera(nullptr);
        manager->getRootSceneNode()->removeAll();
    }
};

TEST(CustomSkyBoxSceneNode, MeshesDrawByLayerAroundTheCameraAtTheFarDepth) {
    SkyScene world;
    const Ptr<vantor::scene::ISceneNode> sky(new vantor::scene::CEmptySceneNode(0));
    // Layer 5 goes in before layer 1, so drawing in child order would fail the checks below.
    sky->addChild(Ptr<vantor::scene::ISceneNode>(new SkyMeshNode("high", 5, {0, 50, 0})));
    sky->addChild(Ptr<vantor::scene::ISceneNode>(new SkyMeshNode("low", 1, {0, -10, 0})));
    const Ptr<CCustomSkyBoxSceneNode> node(new CCustomSkyBoxSceneNode(sky, 3));
    world.manager->GetGlobalRoot()->addChild(node);
    EXPECT_EQ(node->getType(), vantor::scene::makeTypeCode('s', 'k', 'y', '_'));
    EXPECT_EQ(node->clone(), nullptr);

    // Uncommon values show that render gives back the range it found and not a fixed one.
    vantor::video::detail::driver::SRenderState state = world.driver->getRequestedDriverState();
    state.depthRangeNear = 0.25f;
    state.depthRangeFar = 0.75f;
    world.driver->setRequestedDriverState(state);
    // A camera far from the origin sees the sky in the same place.
    world.camera->setPosition({1000.0f, 20.0f, -300.0f});
    // No frame runs in this test, so the camera's absolute position has to be refreshed by hand
    // before render is called directly.
    world.camera->updateAbsolutePositionTree(false);
    node->render(nullptr);
    ASSERT_EQ(world.driver->draws.size(), 2u);
    // Each translation is the camera's position plus the mesh's own: 20 - 10 = 10 here and 20 + 50
    // = 70 for layer 5. Both meshes have 0 in x and z, so those come from the camera alone.
    EXPECT_EQ(world.driver->draws[0].translation, vector3df(1000.0f, 10.0f, -300.0f)); // layer 1 first
    EXPECT_EQ(world.driver->draws[1].translation, vector3df(1000.0f, 70.0f, -300.0f));
    for (const SkyDriver::SDraw& draw : world.driver->draws) {
        EXPECT_EQ(draw.depthNear, CCustomSkyBoxSceneNode::kSkyDepth);
        EXPECT_EQ(draw.depthFar, CCustomSkyBoxSceneNode::kSkyDepth);
    }
    EXPECT_EQ(world.driver->getRequestedDriverState().depthRangeNear, 0.25f);
    EXPECT_EQ(world.driver->getRequestedDriverState().depthRangeFar, 0.75f);

    // Turned about the vertical axis: the meshes turn with the scene's root.
    node->SetSkyRotation({0.0f, 1.0f, 0.0f, 0.0f});
    // The rotation is read from the root handed to the constructor, which shows that the node
    // turns that very root and not a copy. With w at 0 it is a half turn.
    EXPECT_EQ(sky->getRotation(), vantor::core::quaternion(0.0f, 1.0f, 0.0f, 0.0f));

    EXPECT_TRUE(node->onRegisterSceneNodeInternal(nullptr));
    node->setVisible(false);
    EXPECT_FALSE(node->onRegisterSceneNodeInternal(nullptr));
    node->remove();
}

// Meshes of one layer keep the order in which they were found, and a steady draw takes nothing from the heap.
TEST(CustomSkyBoxSceneNode, MeshesOfALayerKeepTheirOrderAndASteadyDrawAllocatesNothing) {
    SkyScene world;
    const Ptr<vantor::scene::ISceneNode> sky(new vantor::scene::CEmptySceneNode(0));
    const int32_t layers[] = {2, 1, 2, 0, 1, 2};
    for (int i = 0; i < 6; ++i) {
        // The position encodes the mesh: x is its index and y its layer. The camera stays at the
        // origin, so each recorded translation is the mesh's own position.
        sky->addChild(Ptr<vantor::scene::ISceneNode>(
            new SkyMeshNode("mesh", layers[i], {static_cast<float>(i), static_cast<float>(layers[i]), 0})));
    }
    const Ptr<CCustomSkyBoxSceneNode> node(new CCustomSkyBoxSceneNode(sky, 3));
    world.manager->GetGlobalRoot()->addChild(node);
    world.camera->updateAbsolutePositionTree(false);
    node->render(nullptr);
    std::vector<vector3df> order;
    for (const SkyDriver::SDraw& draw : world.driver->draws) {
        order.push_back(draw.translation);
    }
    // Layer 0 holds mesh 3, layer 1 holds 1 and 4, layer 2 holds 0, 2 and 5. A sort that is not
    // stable could swap meshes within a layer and fail here.
    const std::vector<vector3df> expected = {{3, 0, 0}, {1, 1, 0}, {4, 1, 0}, {0, 2, 0}, {2, 2, 0}, {5, 2, 0}};
    EXPECT_EQ(order, expected);

    world.driver->draws.clear();
    // Room for the 6 draws is set aside before counting starts, so the recorder's own push_back
    // calls do not add to the count. The render above has already done whatever the node needs to
    // do once.
    world.driver->draws.reserve(16);
    const std::uint64_t before = tests::CountedAllocations();
    node->render(nullptr);
    const std::uint64_t allocations = tests::CountedAllocations() - before;
    EXPECT_EQ(world.driver->draws.size(), 6u);
    // A count of 0 proves something only where the counter really sees operator new; elsewhere
    // just the number of draws is checked.
    if (tests::SeesOperatorNew()) {
        EXPECT_EQ(allocations, 0u);
    }
    node->remove();
}

// Passes of the given depth tests (test enabled, function), and a material of one technique drawing them.
struct DepthTestedPasses {
    // The passes are sized and filled before their address goes into the technique, and the vector
    // is not resized later, so that pointer holds while this object lives.
    explicit DepthTestedPasses(std::vector<std::pair<bool, uint32_t>> tests) : passes(tests.size()) {
        using vantor::video::detail::renderpass::SRenderState;
        for (std::size_t i = 0; i < tests.size(); ++i) {
            passes[i].renderState.set(SRenderState::kDepthTestEnable, tests[i].first ? 1 : 0);
            passes[i].renderState.set(SRenderState::kDepthFunction, tests[i].second);
        }
        using vantor::video::CMaterialRenderer;
        const Ptr<CMaterialRenderer> renderer(new CMaterialRenderer(
            "sky", {},
            {CMaterialRenderer::STechnique(vantor::core::SSharedString("main"), static_cast<uint32_t>(passes.size()),
                                           passes.data())}));
        material = vantor::video::CMaterial::allocate(renderer, "sky");
    }
    std::vector<vantor::video::SRenderPass> passes;
    Ptr<vantor::video::CMaterial> material;
};

TEST(CustomSkyBoxSceneNode, ASkyWhoseDrawsTestDepthIsDrawnAfterTheSolidsAnyOtherBeforeThem) {
    using vantor::video::ECF_ALWAYS;
    using vantor::video::ECF_GREATER;
    using vantor::video::ECF_LESS;
    using vantor::video::ECF_LESS_OR_EQUAL;
    // The sky goes behind the solids only if every pass has its test enabled with a less or
    // less-or-equal function. At the far depth such a draw fails wherever a solid already stands
    // and fills just the gaps, while a single pass without that test would paint over the solids,
    // as in the last case.
    const struct {
        std::vector<std::pair<bool, uint32_t>> passes;
        bool behindSolids;
    } cases[] = {
        {{{true, ECF_LESS_OR_EQUAL}}, true},
        {{{true, ECF_LESS}, {true, ECF_LESS_OR_EQUAL}}, true},
        {{{false, ECF_LESS_OR_EQUAL}}, false},
        {{{true, ECF_ALWAYS}}, false},
        {{{true, ECF_GREATER}}, false},
        {{{true, ECF_LESS_OR_EQUAL}, {false, ECF_LESS_OR_EQUAL}}, false},
    };
    for (const auto& c : cases) {
        SkyScene world;
        std::vector<std::string> log;
        world.driver->log = &log;
        const DepthTestedPasses passes(c.passes);
        const Ptr<vantor::scene::ISceneNode> sky(new vantor::scene::CEmptySceneNode(0));
        // One mesh with one buffer, expected to log a single "sky" even where its material has two
        // passes.
        sky->addChild(Ptr<vantor::scene::ISceneNode>(new SkyMeshNode("opaque", 0, {}, passes.material)));
        const Ptr<CCustomSkyBoxSceneNode> node(new CCustomSkyBoxSceneNode(sky, 3));
        world.manager->GetGlobalRoot()->addChild(node);
        // Both nodes are added after the sky, so child order cannot explain a solid drawn ahead of
        // it. The third argument is the number that follows the name in the log.
        world.manager->GetGlobalRoot()->addChild(
            Ptr<vantor::scene::ISceneNode>(new vesk::test::FrameTestNode("solid", &log, 4, {0, 0, 5})));
        world.manager->GetGlobalRoot()->addChild(
            Ptr<vantor::scene::ISceneNode>(new vesk::test::FrameTestNode("transparent", &log, 9, {0, 0, 5})));
        EXPECT_EQ(node->TestsDepth(), c.behindSolids);

        // Runs a whole frame, unlike the direct render calls in the tests above, since the place
        // of the sky among the other nodes is decided here.
        world.manager->DrawAll(nullptr, false);
        // The transparent node comes last in both orders, so the sky is already there for it to
        // blend over.
        const std::vector<std::string> expected =
            c.behindSolids ? std::vector<std::string>{"solid:4", "sky", "transparent:9"}
                           : std::vector<std::string>{"sky", "solid:4", "transparent:9"};
        EXPECT_EQ(log, expected) << "first pass enabled " << c.passes[0].first << ", function "
                                 << c.passes[0].second << ", " << c.passes.size() << " passes";
        EXPECT_TRUE(world.manager->GetSkyBehindSolidsList().empty()) << "the frame empties its lists";
        // Detaches the nodes while the passes and the log still exist; the destructor of world,
        // declared before them, would do so only after they are gone.
        world.manager->GetGlobalRoot()->removeAll();
    }
}

TEST(CustomSkyBoxSceneNode, ASkyWhoseFileDoesNotBuildDrawsNothingAndIgnoresRotations) {
    SkyScene world;
    // This constructor takes a file name in place of a ready scene root. A file that cannot be
    // built leaves a usable node whose scene is null, and the calls below must cope with that.
    const Ptr<CCustomSkyBoxSceneNode> node(new CCustomSkyBoxSceneNode("no_such_sky.bdae", 4));
    world.manager->GetGlobalRoot()->addChild(node);
    EXPECT_EQ(node->GetScene(), nullptr);
    node->SetSkyRotation({0.0f, 1.0f, 0.0f, 0.0f});
    node->onAnimate(16.0f);
    EXPECT_FALSE(node->TestsDepth());
    // Registration depends on visibility and not on having a scene, so render can still be reached
    // and has to draw nothing by itself.
    EXPECT_TRUE(node->onRegisterSceneNodeInternal(nullptr));
    node->render(nullptr);
    EXPECT_TRUE(world.driver->draws.empty());
    // With no scene to measure, the box still answers, with its lower corner at the origin.
    EXPECT_TRUE(node->getBoundingBox().MinEdge == vector3df());
    node->remove();
}

} // namespace
