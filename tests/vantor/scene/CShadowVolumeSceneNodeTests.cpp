/*
 * Tests the scene node that turns lights and a caster mesh into shadow volumes and draws them,
 * using a driver that records draws in place of rendering. A node hangs under a caster,
 * rebuildVolumes makes one volume per casting light and mesh buffer, and render then draws them
 * with the technique of the pass it is given. Rebuilding must come before rendering, or there is
 * nothing to draw. The material and its technique ids are static state shared by live nodes, so a
 * renderer set in a test reaches beyond one node.
 */
#include "vantor/scene/CShadowVolumeSceneNode.h"

#include "vantor/core/startup.h"
#include "vantor/scene/CMesh.h"
#include "vantor/scene/CShadowVolumeEffect.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/SRenderPass.h"

#include "tests/vantor/scene/SceneTestMeshes.h"
#include "tests/vantor/scene/SceneTestNodes.h"
#include "tools/vantor/StringWriteFile.h"
#include "tools/vantor/TriangleMeshes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::matrix4;
using vantor::core::vector3df;
using vantor::scene::CMesh;
using vantor::scene::CShadowVolumeEffect;
using vantor::scene::CShadowVolumeSceneNode;
using namespace vantor::video;

// A driver that notes each draw: the index count, the material's technique and the world transform.
class ShadowDrawRecordingDriver : public CNullDriver {
public:
    struct Draw {
        uint32_t indexCount;
        uint16_t indexType;
        uint8_t technique;
        matrix4 world;
    };
    ShadowDrawRecordingDriver() : CNullDriver(nullptr, {64, 64}) { registerGlobalParameters(8, 4, 8, 0); }
    void drawImpl(const CVertexStreams* streams, const CPrimitiveStream& primitives, CDriverBinding**) override {
        EXPECT_GE(streams->getVertexCount(), primitives.endVertex);
        // 255 stands for no material, so a draw made without one cannot pass for technique 0. The
        // transform is copied at draw time, as it may change before the test looks.
        draws.push_back({primitives.count, primitives.indexType,
                         getCurrentMaterial() != nullptr ? getCurrentMaterial()->getTechnique() : uint8_t{255},
                         getTransform(ETS_WORLD)});
    }
    std::vector<Draw> draws;
};

Ptr<vantor::scene::CMeshBuffer> shadowTestBuffer(const tools::TriangleMesh& mesh) {
    std::vector<float> positions;
    for (const vector3df& p : mesh.positions) {
        positions.insert(positions.end(), {p.X, p.Y, p.Z});
    }
    // Indices are converted to 16 bits here, so a mesh given to this helper may use vertex numbers
    // up to 65,535.
    return vesk::test::makeTriangleBuffer(positions, std::vector<uint16_t>(mesh.indices.begin(), mesh.indices.end()));
}

// Three boxes side by side, one buffer each.
Ptr<CMesh> makeThreeBoxMesh() {
    const Ptr<CMesh> mesh(new CMesh);
    for (float x : {-3.0f, 0.0f, 3.0f}) {
        mesh->addMeshBuffer(shadowTestBuffer(tools::makeBox({x - 1, -1, 0}, {x + 1, 1, 2}, true)), nullptr, nullptr);
    }
    return mesh;
}

Ptr<CLight> makeShadowLight(E_LIGHT_TYPE type, const vector3df& position, float radius, bool castShadows) {
    Ptr<CLight> light = CLight::allocate();
    light->setType(type);
    light->setRadius(radius);
    light->setCastsShadows(castShadows);
    light->getTransform()->setTranslation(position);
    return light;
}

// The five technique names in an effect built in code, in a different order from the ids the node uses.
Ptr<CMaterialRenderer> makeShadowRenderer() {
    std::vector<CMaterialRenderer::STechnique> techniques;
    for (const char* name :
         {"DrawShadowZone", "DepthFailSecondPass", "DepthFailFirstPass", "DepthPassSecondPass", "DepthPassFirstPass"}) {
        // A name's place in this list becomes its technique id. Ids taken straight from the node's
        // enum, without a lookup by name, would therefore show up as wrong techniques in the
        // recorded draws.
        techniques.emplace_back(vantor::core::SSharedString(name), 0, nullptr);
    }
    return Ptr<CMaterialRenderer>(new CMaterialRenderer("ShadowVolume", {}, techniques));
}

class ShadowVolumeNodeTest : public ::testing::Test {
protected:
    // Technique names are pooled strings: the engine runs while a test does.
    void SetUp() override { vantor::core::startup(); }
    void TearDown() override { vantor::core::shutdown(); }
    Ptr<CShadowVolumeSceneNode> attach(uint32_t mode, const Ptr<vantor::scene::IMesh>& mesh) {
        Ptr<CShadowVolumeSceneNode> node(new CShadowVolumeSceneNode(driver.get(), mesh, 3, mode, 10000.0f));
        caster->addChild(node);
        return node;
    }

    // Members are initialised in the order they are declared: the manager takes the driver and the
    // caster is added to the manager's root, so this order has to stay.
    Ptr<ShadowDrawRecordingDriver> driver{new ShadowDrawRecordingDriver};
    Ptr<vesk::test::RecordingSceneManager> manager{
        new vesk::test::RecordingSceneManager(driver.get(), new vantor::scene::CSceneGraphCuller)};
    Ptr<vesk::test::TestSceneNode> caster = [this] {
        Ptr<vesk::test::TestSceneNode> node = vesk::test::makeTestNode("caster");
        manager->getRootSceneNode()->addChild(node);
        return node;
    }();
};

TEST_F(ShadowVolumeNodeTest, ModeMaskSelectsTheMethods) {
    struct Case {
        uint32_t mask;
        bool isStatic, depthFail, silhouette;
    };
    // Masks 0x01 to 0x08 give a static node with the four combinations of depth method and
    // silhouette; 0x10 and 0x80 repeat the first and last of them for a node that is not static.
    for (const Case& c :
         {Case{0x01, true, false, false}, Case{0x02, true, true, false}, Case{0x04, true, false, true},
          Case{0x08, true, true, true}, Case{0x10, false, false, false}, Case{0x80, false, true, true}}) {
        SCOPED_TRACE(c.mask);
        const Ptr<CShadowVolumeSceneNode> node = attach(c.mask, makeThreeBoxMesh());
        EXPECT_EQ(node->isStatic(), c.isStatic);
        // A static node starts dirty because it keeps what it has read and has read nothing yet. A
        // node that is not static reads the mesh at every build and does not need the flag.
        EXPECT_EQ(node->isDirty(), c.isStatic);
        EXPECT_EQ(node->isDepthFail(), c.depthFail);
        EXPECT_EQ(node->usesSilhouette(), c.silhouette);
        EXPECT_TRUE(node->getBoundingBox().isEmpty());
        EXPECT_EQ(node->getBoundingBox().MinEdge.X, 3.40282347e38f);
        EXPECT_EQ(node->getType(), 0x77646873u);
        EXPECT_EQ(node->clone(), nullptr);
    }
}

// Volumes follow lights x buffers; lights out of reach, without the shadow flag or ambient cast none.
TEST_F(ShadowVolumeNodeTest, EveryCastingLightBuildsOneVolumePerBuffer) {
    const Ptr<CShadowVolumeSceneNode> node = attach(CShadowVolumeSceneNode::kGameMode, makeThreeBoxMesh());
    auto& lights = node->getLights();
    lights.push_back(makeShadowLight(ELT_POINT, {0, 0, 8}, 5, true));
    lights.push_back(makeShadowLight(ELT_POINT, {0, 0, 30}, 5, true)); // beyond twice its radius
    lights.push_back(makeShadowLight(ELT_SPOT, {0, 0, 8}, 5, false));  // casts no shadow
    lights.push_back(makeShadowLight(ELT_AMBIENT, {0, 0, 8}, 5, true));
    // Radius 0 and no shadow flag, yet this light is expected to cast: neither is asked of a
    // directional light. Its direction is written below through the pointer into the light's own
    // transform.
    lights.push_back(makeShadowLight(ELT_DIRECTIONAL, {0, 0, 99}, 0, false));
    matrix4& direction = *lights.back()->getTransform();
    direction[8] = 0.0f;
    direction[9] = 0.6f;
    direction[10] = 0.8f;
    node->rebuildVolumes();
    // Two of the five lights cast, the first and the directional one, over three buffers: 2 * 3 =
    // 6. The second point light is 30 away with a reach of 2 * 5 = 10.
    ASSERT_EQ(node->getVolumeCount(), 6u);
    for (uint32_t v = 0; v < 6; ++v) {
        EXPECT_GT(node->getVolume(v).indexCount, 0u) << v;
    }
    EXPECT_FALSE(node->isDirty());

    // Fewer lights: the volumes in use shrink, none is dropped.
    lights.resize(1);
    node->rebuildVolumes();
    EXPECT_EQ(node->getVolumeCount(), 3u);

    // Without a list, the driver's dynamic lights cast.
    lights.clear();
    driver->addDynamicLight(makeShadowLight(ELT_POINT, {0, 0, 8}, 5, true));
    node->rebuildVolumes();
    EXPECT_EQ(node->getVolumeCount(), 3u);

    // The driver's light is still there, but without a mesh there are no buffers to extrude, so
    // the rebuild ends at 0 volumes.
    ASSERT_TRUE(node->setCasterMesh(nullptr));
    EXPECT_TRUE(node->isDirty());
    node->rebuildVolumes();
    EXPECT_EQ(node->getVolumeCount(), 0u);
}

// The light is taken into the parent's space: a caster moved under the light is shadowed from above.
TEST_F(ShadowVolumeNodeTest, LightsAreSeenFromTheParentsSpace) {
    const Ptr<CMesh> mesh(new CMesh);
    mesh->addMeshBuffer(shadowTestBuffer(tools::makeBox({-1, -1, 0}, {1, 1, 2}, true)), nullptr, nullptr);
    const Ptr<CShadowVolumeSceneNode> node = attach(0x10, mesh); // depth pass, lit triangles, deforming
    caster->setPosition({100, 0, 0});
    // No animation pass runs here, so the absolute transform is updated by hand. The light then
    // lies at (0, 0, 8) for the caster; taken untransformed, its x of 100 would light the +x side
    // as well and add quads.
    caster->updateAbsolutePosition();
    node->getLights().push_back(makeShadowLight(ELT_POINT, {100, 0, 8}, 5, true));
    node->rebuildVolumes();
    ASSERT_EQ(node->getVolumeCount(), 1u);
    // Lit from straight above, only the top face (two triangles, six edges) is lit: six side quads.
    EXPECT_EQ(node->getVolume(0).indexCount, 36u);
}

TEST_F(ShadowVolumeNodeTest, RegistersBothPassesInTheShadowList) {
    const Ptr<CShadowVolumeSceneNode> node = attach(CShadowVolumeSceneNode::kGameMode, makeThreeBoxMesh());
    node->onRegisterSceneNode(nullptr);
    ASSERT_EQ(manager->getShadowList().size(), 2u);
    // The render data are pass numbers cast to pointers, not addresses; render takes the same
    // values 1 and 2.
    EXPECT_EQ(manager->getShadowList()[0].renderData, reinterpret_cast<void*>(1));
    EXPECT_EQ(manager->getShadowList()[1].renderData, reinterpret_cast<void*>(2));
    EXPECT_EQ(manager->registrations[0].pass, vantor::scene::ESNRP_SHADOW);
    EXPECT_EQ(manager->registrations[0].sortKey, vantor::scene::kNodeRenderingLayer);

    node->setSinglePass(true);
    node->onRegisterSceneNode(nullptr);
    // The list is not emptied between the two calls, so the one entry of a single-pass node joins
    // the earlier two.
    EXPECT_EQ(manager->getShadowList().size(), 3u);
}

// Each pass draws every volume in use with its technique, in the parent's space.
TEST_F(ShadowVolumeNodeTest, DrawsEachVolumeWithThePassTechnique) {
    struct Case {
        uint32_t mode;
        uint8_t first, second;
    };
    // Ids in the renderer above: DepthFailSecondPass 1, DepthFailFirstPass 2, DepthPassSecondPass 3,
    // DepthPassFirstPass 4.
    for (const Case& c : {Case{0x80, 2, 1}, Case{0x10, 4, 3}}) {
        driver->draws.clear();
        const Ptr<CShadowVolumeSceneNode> node = attach(c.mode, makeThreeBoxMesh());
        CShadowVolumeEffect::setRenderer(makeShadowRenderer());
        caster->setPosition({0, 5, 0});
        caster->updateAbsolutePosition();
        node->render(reinterpret_cast<void*>(1));
        EXPECT_TRUE(driver->draws.empty()) << "nothing built yet";
        node->getLights().push_back(makeShadowLight(ELT_POINT, {0, 5, 8}, 5, true));
        node->rebuildVolumes();
        node->render(reinterpret_cast<void*>(1));
        node->render(reinterpret_cast<void*>(2));
        ASSERT_EQ(driver->draws.size(), 6u);
        for (uint32_t d = 0; d < 6; ++d) {
            // Draws 0 to 2 come from the first call and 3 to 5 from the second, with the three
            // volumes in the same order both times, hence d % 3 below.
            EXPECT_EQ(driver->draws[d].technique, d < 3 ? c.first : c.second);
            EXPECT_EQ(driver->draws[d].indexCount, node->getVolume(d % 3).indexCount);
            EXPECT_EQ(driver->draws[d].indexType, EIT_16BIT);
            EXPECT_EQ(driver->draws[d].world.getTranslation(), vector3df(0, 5, 0));
        }
        // Takes the node off the shared caster, so the second case starts without the first one's
        // node as a child.
        node->remove();
    }
}

TEST_F(ShadowVolumeNodeTest, LiveNodesShareOneMaterialAndTheLastReleasesIt) {
    // A baseline, because nodes alive outside this test are counted too. The release checks at the
    // end apply when there were none, as others would keep the material.
    const int before = CShadowVolumeEffect::getLiveNodeCount();
    {
        const Ptr<CShadowVolumeSceneNode> first(new CShadowVolumeSceneNode(driver.get(), nullptr, 1, 0x80, 10000.0f));
        CShadowVolumeEffect::setRenderer(makeShadowRenderer());
        const Ptr<CShadowVolumeSceneNode> second(new CShadowVolumeSceneNode(driver.get(), nullptr, 2, 0x80, 10000.0f));
        EXPECT_EQ(CShadowVolumeEffect::getLiveNodeCount(), before + 2);
        EXPECT_NE(CShadowVolumeEffect::getMaterial(), nullptr);
        EXPECT_EQ(CShadowVolumeEffect::getTechnique(CShadowVolumeEffect::ET_DRAW_SHADOW_ZONE), 0);
        EXPECT_EQ(CShadowVolumeEffect::getTechnique(CShadowVolumeEffect::ET_DEPTH_PASS_FIRST_PASS), 4);
    }
    EXPECT_EQ(CShadowVolumeEffect::getLiveNodeCount(), before);
    if (before == 0) {
        EXPECT_EQ(CShadowVolumeEffect::getMaterial(), nullptr);
        EXPECT_EQ(CShadowVolumeEffect::getTechnique(CShadowVolumeEffect::ET_DRAW_SHADOW_ZONE), 255);
    }
}

TEST_F(ShadowVolumeNodeTest, WritesTheRebuiltVolumesOnlyWhenAsked) {
    const Ptr<CShadowVolumeSceneNode> node = attach(0x10, makeThreeBoxMesh());
    node->getLights().push_back(makeShadowLight(ELT_POINT, {0, 0, 8}, 5, true));
    tools::StringWriteFile file;
    // The first flag asks for the volumes; without it the call returns 0 before any rebuilding,
    // which the volume count below shows.
    EXPECT_EQ(node->writeVolumes(&file, false, matrix4(), false), 0u);
    EXPECT_TRUE(file.getBytes().empty());
    EXPECT_EQ(node->getVolumeCount(), 0u) << "not even rebuilt";

    const uint32_t written = node->writeVolumes(&file, true, matrix4(), true);
    ASSERT_EQ(node->getVolumeCount(), 3u);
    EXPECT_EQ(written, file.getBytes().size());
    const std::string& bytes = file.getBytes();
    ASSERT_GT(bytes.size(), 41u);
    EXPECT_EQ(bytes.substr(0, 4), "STSV");
    EXPECT_EQ(bytes.substr(4, 2), std::string("\x12\x34", 2));
    EXPECT_EQ(bytes[6], 0) << "depth pass";
    // Every slot a volume uses becomes one vertex.
    uint32_t indexTotal = 0;
    uint32_t slotsUsed = 0;
    for (uint32_t v = 0; v < 3; ++v) {
        const vantor::scene::SShadowVolumeEntry& volume = node->getVolume(v);
        // Slots are marked per volume, so the same slot number in two volumes counts twice, while
        // a slot reused within one volume counts once.
        std::vector<bool> used(volume.vertexCapacity);
        for (uint32_t n = 0; n < volume.indexCount; ++n) {
            slotsUsed += used[volume.getIndex(n)] ? 0 : 1;
            used[volume.getIndex(n)] = true;
        }
        indexTotal += volume.indexCount;
    }
    const auto vertexCount =
        static_cast<uint32_t>(static_cast<uint8_t>(bytes[33]) << 8 | static_cast<uint8_t>(bytes[34]));
    EXPECT_EQ(vertexCount, slotsUsed);
    EXPECT_EQ(bytes.size(), 43u + 12 * vertexCount + 2 * indexTotal);
    // Without a file system the save writes nothing.
    EXPECT_EQ(node->saveVolumes("volumes.bin", true, matrix4()), 0u);
}

// The effect's stencil reference values suit 8 stencil bits; other counts count from the middle of their range.
TEST_F(ShadowVolumeNodeTest, StencilReferenceFollowsTheStencilBits) {
    using vantor::video::detail::renderpass::SRenderState;
    struct Case {
        uint8_t bits;
        uint32_t reference;
    };
    // The changed values follow 2^(bits - 1) - 1: 4 bits give 7 and 1 bit gives 0. For 16 bits
    // that would be 32,767, and 0xFF, the largest 8-bit value, comes out. With 8 or 0 bits the
    // 0x80 stays.
    for (const Case& c : {Case{8, 0x80}, Case{0, 0x80}, Case{4, 7}, Case{1, 0}, Case{16, 0xFF}}) {
        SCOPED_TRACE(static_cast<int>(c.bits));
        SRenderPass passes[2];
        for (SRenderPass& pass : passes) {
            pass.renderState.set(SRenderState::kStencilReference, 0x80);
            // Cleared after the value is set, so that a mark found later comes from setRenderer.
            pass.stateChanged = 0;
        }
        const Ptr<CMaterialRenderer> renderer(new CMaterialRenderer(
            "ShadowVolume", {},
            {CMaterialRenderer::STechnique(vantor::core::SSharedString("DepthPassFirstPass"), 2, passes)}));
        CShadowVolumeEffect::setRenderer(renderer, c.bits);
        EXPECT_EQ(passes[0].renderState.get(SRenderState::kStencilReference), c.reference);
        EXPECT_EQ(passes[0].stateChanged, c.reference != 0x80 ? 1 : 0);
        EXPECT_EQ(passes[1].renderState.get(SRenderState::kStencilReference), 0x80u) << "only the first pass";
    }
    // The renderer sits in static state and no node here would release it at its end, so the test
    // clears it.
    CShadowVolumeEffect::setRenderer(nullptr);
}

} // namespace
