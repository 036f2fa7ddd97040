#pragma once

// The game's frame on an engine device over a bundle of generated effects, drawn onto a Mesa context and read
// back: the game scene manager with a camera at the origin looking down +z (90 degree field of view, square), and
// meshes of flat-coloured triangles under its global root.
#include "Render/CVeskSceneGraphCuller.h"
#include "Render/CVeskSceneManager.h"

#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CMesh.h"
#include "vantor/scene/CMeshSceneNode.h"
#include "vantor/video/CMaterialRendererManager.h"

#include "tests/support/TempSandbox.h"
#include "tests/vantor/video/DefaultEffectsBundle.h"
#include "tests/vantor/video/GLDrawTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <numbers>
#include <vector>

namespace vesk::test {

class SceneGLTest : public vantor::testing::GLDrawTest {
protected:
    void SetUp() override { setUpScene(vantor::testing::writeDefaultEffectsBundle); }
    // The device over a bundle the writer fills, the scene manager and its camera.
    void setUpScene(void (*writeBundle)(const std::filesystem::path&)) {
        GLDrawTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        startDeviceOverBundle(sandbox.Bundle(), writeBundle);
        manager = new CVeskSceneManager(driver, nullptr, new CVeskSceneGraphCuller);
        camera = new vantor::scene::CCameraSceneNode(1, {0, 0, 0}, {0, 0, 1});
        manager->getRootSceneNode()->addChild(camera);
        camera->setFovy(std::numbers::pi_v<float> / 2);
        camera->setAspect(1.0f);
        manager->setActiveCamera(camera);
    }
    void TearDown() override {
        if (manager) {
            manager->setActiveCamera(nullptr);
            manager->getRootSceneNode()->removeAll();
        }
        camera = nullptr;
        manager = nullptr;
        GLDrawTest::TearDown();
    }

    // A mesh node of triangles (three positions each) in one colour (a vertex colour, and the material colour
    // where the profile has one) of the built-in "Unlit Non Textured", under the global root.
    vantor::Ptr<vantor::scene::CMeshSceneNode> addMesh(const std::vector<float>& positions, uint32_t color) {
        const vantor::Ptr<vantor::scene::CMeshSceneNode> node(
            new vantor::scene::CMeshSceneNode(makeMesh(positions, color), 1));
        manager->GetGlobalRoot()->addChild(node);
        return node;
    }
    // The mesh of such a node.
    vantor::Ptr<vantor::scene::CMesh> makeMesh(const std::vector<float>& positions, uint32_t color) {
        const auto vertexCount = static_cast<uint32_t>(positions.size() / 3);
        auto* positionBytes = new uint8_t[vertexCount * 12];
        std::memcpy(positionBytes, positions.data(), vertexCount * 12);
        auto* colorBytes = new uint8_t[vertexCount * 4];
        for (uint32_t v = 0; v < vertexCount; ++v) {
            std::memcpy(colorBytes + v * 4, &color, 4);
        }
        const auto buffer = [this](uint8_t* bytes, uint32_t size) {
            return driver->createBuffer(vantor::video::EBT_VERTEX, vantor::video::EBU_STATIC, size, bytes, true);
        };
        const uint32_t mask = 1u << vantor::video::EVA_POSITION | 1u << vantor::video::EVA_COLOR0;
        const vantor::Ptr<vantor::video::CVertexStreams> streams = vantor::video::CVertexStreams::allocate(mask);
        (*streams)[0] = {
            buffer(positionBytes, vertexCount * 12), 0, vantor::video::EVA_POSITION, vantor::video::EVAVT_FLOAT, 3, 12};
        (*streams)[1] = {buffer(colorBytes, vertexCount * 4), 0, vantor::video::EVA_COLOR0,
                         vantor::video::EVAVT_UNSIGNED_BYTE,  4, 4};
        streams->setVertexCount(vertexCount);
        const vantor::Ptr<vantor::scene::CMeshBuffer> meshBuffer(
            new vantor::scene::CMeshBuffer(streams, primitives(vantor::video::EPT_TRIANGLES, vertexCount)));
        const vantor::Ptr<vantor::video::CMaterial> material =
            driver->getMaterialRendererManager()->createDefaultMaterial(0, nullptr);
        EXPECT_NE(material, nullptr);
        const uint16_t colorId = material->getMaterialRenderer()->getParameterID("DiffuseColor");
        if (colorId != vantor::video::CMaterialRenderer::kNoParameter) {
            material->setParameterCvtColor(colorId, 0, vantor::video::SColor(color));
        }
        const vantor::Ptr<vantor::scene::CMesh> mesh(new vantor::scene::CMesh);
        mesh->addMeshBuffer(meshBuffer, material, nullptr);
        mesh->recalculateBoundingBox();
        return mesh;
    }

    // A wall at depth z in four quarters 40 wide, as the camera sees them (its left is +x): colours[0][0] top
    // left, [0][1] top right, [1][0] bottom left, [1][1] bottom right.
    void addQuarteredWall(const uint32_t (&colours)[2][2], float z) {
        for (const int row : {0, 1}) {
            for (const int column : {0, 1}) {
                std::vector<float> quarter = square(40, z);
                for (std::size_t v = 0; v < quarter.size(); v += 3) {
                    quarter[v] = quarter[v] < 0 ? (column == 0 ? 0.0f : -40.0f) : (column == 0 ? 40.0f : 0.0f);
                    quarter[v + 1] = quarter[v + 1] < 0 ? (row == 0 ? 0.0f : -40.0f) : (row == 0 ? 40.0f : 0.0f);
                }
                addMesh(quarter, colours[row][column]);
            }
        }
    }
    // A square at depth z seen from both sides.
    static std::vector<float> square(float half, float z) {
        return {-half, -half, z, half, -half, z, half, half,  z, -half, -half, z, half,  half, z, -half, half, z,
                -half, -half, z, half, half,  z, half, -half, z, -half, -half, z, -half, half, z, half,  half, z};
    }
    // A cube around (0, 0, z): its six faces, each seen from both sides.
    static std::vector<float> cube(float half, float z) {
        std::vector<float> positions;
        for (int axis = 0; axis < 3; ++axis) {
            for (const float side : {-half, half}) {
                const std::vector<float> face = square(half, side);
                for (std::size_t v = 0; v < face.size(); v += 3) {
                    float point[3];
                    point[(axis + 1) % 3] = face[v];
                    point[(axis + 2) % 3] = face[v + 1];
                    point[axis] = face[v + 2];
                    positions.insert(positions.end(), {point[0], point[1], point[2] + z});
                }
            }
        }
        return positions;
    }

    void drawFrame() {
        clear();
        manager->onAnimate(16.0f, false);
        manager->DrawAll(nullptr, false);
        ASSERT_EQ(functions().getError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    ::tests::TempSandbox sandbox;
    vantor::Ptr<CVeskSceneManager> manager;
    vantor::Ptr<vantor::scene::CCameraSceneNode> camera;
};

} // namespace vesk::test
