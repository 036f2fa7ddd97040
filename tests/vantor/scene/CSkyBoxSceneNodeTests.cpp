/*
 * Tests the sky box node through a null driver that records draws. The node's vertex data are read
 * straight from its buffer, then whole frames are run so that the scene manager registers the node
 * and the draws made for the camera can be compared. The last test checks on its own how a view
 * direction maps to a face number.
 */
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/CSkyBoxSceneNode.h"
#include "vantor/video/CNullDriver.h"
#include "vantor/video/CPrimitiveStream.h"

#include "tests/vantor/scene/SceneTestCamera.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::CSkyBoxSceneNode;
using namespace vantor::video;

// The null driver, recording each draw's primitives and world translation.
class SkyBoxRecordingDriver : public CNullDriver {
public:
    struct Draw {
        CPrimitiveStream primitives;
        vector3df worldTranslation;
    };
    SkyBoxRecordingDriver() : CNullDriver(nullptr, {64, 64}) {}
    void drawImpl(const CVertexStreams* /*streams*/, const CPrimitiveStream& primitives,
                  CDriverBinding** /*binding*/) override {
        draws.push_back({primitives, getTransform(ETS_WORLD).getTranslation()});
    }
    std::vector<Draw> draws;
};

class SkyBoxTest : public ::testing::Test {
protected:
    Ptr<ITexture> texture(const char* name) {
        STextureDesc description;
        description.format = EPF_R5G6B5;
        description.width = 4;
        description.height = 4;
        return driver->createTexture(name, description);
    }
    void frameFrom(const vector3df& position, const vector3df& target) {
        vesk::test::drawSceneFrom(*manager, camera, position, target);
    }

    Ptr<SkyBoxRecordingDriver> driver{new SkyBoxRecordingDriver};
    Ptr<vantor::scene::CSceneManager> manager{
        new vantor::scene::CSceneManager(driver.get(), nullptr, new vantor::scene::CSceneGraphCuller)};
    Ptr<vantor::scene::CCameraSceneNode> camera;
};

TEST_F(SkyBoxTest, FacesLieOnACubeOfTwentyUnits) {
    const Ptr<CSkyBoxSceneNode> sky(
        new CSkyBoxSceneNode(driver.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1));
    const CVertexStreams& streams = *sky->getVertexStreams();
    EXPECT_EQ(streams.getVertexCount(), 24u);
    const SVertexStream& position = *streams.findStream(EVA_POSITION);
    const SVertexStream& texCoord = *streams.findStream(EVA_TEXCOORD0);
    EXPECT_EQ(position.offset, 8u);
    EXPECT_EQ(texCoord.offset, 0u);
    EXPECT_EQ(position.stride, 20u);
    ASSERT_EQ(position.buffer, texCoord.buffer);
    // 24 vertices of 5 floats: 2 for the texture coordinate at offset 0 and 3 for the position at
    // offset 8, 20 bytes together. That gives 24 * 20 = 480, and the float walk below relies on
    // it.
    ASSERT_EQ(position.buffer->getSize(), 480u);
    // Face f: the axis and value all its four corners share.
    const struct {
        int axis;
        float value;
    } planes[6] = {{2, -10}, {0, 10}, {2, 10}, {0, -10}, {1, 10}, {1, -10}};
    const auto* floats = reinterpret_cast<const float*>(position.buffer->getClientData());
    for (int face = 0; face < 6; ++face) {
        for (int corner = 0; corner < 4; ++corner) {
            // Face 2, corner 1 is vertex 9 and starts at float 45. Adding 2 below skips the
            // texture coordinate, so that axis picks x, y or z.
            const float* vertex = floats + (face * 4 + corner) * 5;
            EXPECT_EQ(vertex[2 + planes[face].axis], planes[face].value) << face << "," << corner;
            EXPECT_TRUE(vertex[0] == 0 || vertex[0] == 1);
        }
    }
    EXPECT_EQ(sky->getMaterialCount(), 6u);
    EXPECT_FALSE(sky->getMaterial(6));
    EXPECT_EQ(sky->getType(), vantor::scene::makeTypeCode('s', 'k', 'y', '_'));
}

TEST_F(SkyBoxTest, TexturedFacesDrawAsFansCentredOnTheCamera) {
    // Textures for faces 4 (top), 1 (+x) and 2 (+z) only.
    const Ptr<CSkyBoxSceneNode> sky(new CSkyBoxSceneNode(driver.get(), texture("top"), nullptr, texture("east"),
                                                         nullptr, nullptr, texture("north"), -1));
    manager->getRootSceneNode()->addChild(sky);
    frameFrom({500, 20, -300}, {500, 20, 0});
    ASSERT_EQ(driver->draws.size(), 3u);
    const uint32_t faces[3] = {1, 2, 4};
    for (int i = 0; i < 3; ++i) {
        const CPrimitiveStream& primitives = driver->draws[i].primitives;
        EXPECT_EQ(primitives.primitiveType, EPT_TRIANGLE_FAN);
        EXPECT_FALSE(primitives.isIndexed());
        EXPECT_EQ(primitives.count, 4u);
        // Four vertices as a fan make a face's two triangles without indices. Face 2 uses vertices
        // 8 to 11, so its endVertex, 12, is one past the last.
        EXPECT_EQ(primitives.firstVertex, 4 * faces[i]);
        EXPECT_EQ(primitives.endVertex, 4 * faces[i] + 4);
        // The faces stay 10 units from the eye wherever the camera goes, so the sky shows no
        // parallax.
        EXPECT_EQ(driver->draws[i].worldTranslation, vector3df(500, 20, -300));
    }
    // Clamping keeps filtering at a face's border from blending in texels of the opposite edge,
    // which would show as seams between faces.
    EXPECT_EQ(sky->getFaceTexture(1)->getWrap(0), ETW_CLAMP_TO_EDGE);
    EXPECT_EQ(manager->getSkyBoxList().size(), 0u);

    // A clone draws the same faces.
    const Ptr<vantor::scene::ISceneNode> copy = sky->clone();
    EXPECT_EQ(static_cast<CSkyBoxSceneNode&>(*copy).getFaceTexture(4), sky->getFaceTexture(4));
}

TEST_F(SkyBoxTest, WithoutTexturesNothingIsDrawnButTheNodeRegisters) {
    const Ptr<CSkyBoxSceneNode> sky(
        new CSkyBoxSceneNode(driver.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1));
    manager->getRootSceneNode()->addChild(sky);
    camera = new vantor::scene::CCameraSceneNode(1, {0, 0, 0}, {0, 0, 1});
    manager->getRootSceneNode()->addChild(camera);
    manager->setActiveCamera(camera);
    manager->onAnimate(16.0f, false);
    // Run step by step instead of through frameFrom: after this call the sky box list still holds
    // the node, which the next checks read.
    manager->drawAll(nullptr, false, false);
    ASSERT_EQ(manager->getSkyBoxList().size(), 1u);
    EXPECT_EQ(manager->getSkyBoxList()[0].node, sky.get());
    EXPECT_TRUE(driver->draws.empty());
}

TEST(SkyBoxFaceChoice, TheDominantAxisPicksTheFaceOfAnOrthogonalView) {
    // The component of largest magnitude picks the axis and its sign the face: (0.2, -3, 1) is led
    // by -3 on y and gives 5. On ties x goes before y and z, as (1, 1, 1) gives 0, and y before z,
    // as (0, 2, -2) gives 4.
    const struct {
        vector3df direction;
        uint32_t face;
    } cases[] = {{{1, 0, 0}, 0}, {{-1, 0.5f, 0}, 2}, {{0, 1, 0}, 4}, {{0.2f, -3, 1}, 5},
                 {{0, 0, 1}, 1}, {{0.1f, 0, -1}, 3}, {{1, 1, 1}, 0}, {{0, 2, -2}, 4}};
    for (const auto& c : cases) {
        EXPECT_EQ(CSkyBoxSceneNode::getFaceForDirection(c.direction), c.face)
            << c.direction.X << "," << c.direction.Y << "," << c.direction.Z;
    }
}

} // namespace
