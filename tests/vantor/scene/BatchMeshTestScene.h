#pragma once

// A scene of textured quads on a driver without a device, compiled into batch meshes: the batch test shader
// (position, texture coordinates, colour; a 24-byte batch vertex), materials of it, opaque or transparent, and a
// driver that records its draws.
#include "tests/support/DrawRecordingDriver.h"
#include "tests/vantor/video/BatchTestScene.h"

#include "vantor/scene/CBatchMesh.h"
#include "vantor/scene/CBatchSceneNode.h"
#include "vantor/scene/CMesh.h"
#include "vantor/scene/CMeshSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/SBatchMeshCompiler.h"
#include "vantor/video/CNullDriver.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace vantor::testing {

// The per-segment record of the tests: which node drew the segment (by id).
struct STestSegmentRecord {
    int32_t node = 0;
};
using TestBatchMesh = scene::CBatchMesh<STestSegmentRecord>;
using TestBatchCompiler = scene::SBatchMeshCompiler<TestBatchMesh>;
using TestBatchSceneNode = scene::CBatchSceneNode<TestBatchMesh>;

// Fills every segment's record with the id of the node that drew it, and keeps the segment numbers.
struct SegmentRecorder : scene::ISegmentCompileCallback {
    void onSegmentCompiled(scene::SCompileInfo& info) override {
        records.push_back({info.node != nullptr ? info.node->getID() : -1});
        info.extraData = &records.back();
        segments.push_back(info.segment);
        flags.push_back(info.flags);
    }
    // A deque: the records keep their addresses until the mesh copies them.
    std::deque<STestSegmentRecord> records;
    std::vector<uint32_t> segments;
    std::vector<uint16_t> flags;
};

struct BatchMeshScene {
    // The renderers of the test shader: opaque, and transparent (blending on, flagged transparent).
    BatchMeshScene() {
        video::detail::renderpass::SRenderState blended;
        blended.set(video::detail::renderpass::SRenderState::kBlendEnable, 1);
        transparentRenderer = makeBatchTestRenderer(*driver, shader.get(), "transparent source", blended);
        transparentRenderer->setTechniqueFlags(0, video::CMaterialRenderer::ETF_TRANSPARENT);
    }
    ~BatchMeshScene() {
        manager->getRootSceneNode()->removeAll();
    }

    // A unit quad at (x, y, z) drawn with the material, a node (with that id) under the scene's root.
    Ptr<scene::CMeshSceneNode> addQuad(float x, float y, float z, const Ptr<video::CMaterial>& material,
                                       int32_t id = 1, bool dynamic = false) {
        const BatchTestMesh quad = makeBatchTestQuad(*driver, x, y, z);
        const Ptr<scene::CMeshBuffer> buffer(new scene::CMeshBuffer(quad.streams, quad.primitives));
        buffer->setDynamic(dynamic);
        const Ptr<scene::CMesh> mesh(new scene::CMesh);
        mesh->addMeshBuffer(buffer, material, nullptr);
        mesh->recalculateBoundingBox();
        const Ptr<scene::CMeshSceneNode> node(new scene::CMeshSceneNode(mesh, id));
        manager->getRootSceneNode()->addChild(node);
        return node;
    }

    // The nodes' geometry compiled into a new mesh through the scene manager.
    Ptr<TestBatchMesh> compile(const std::vector<scene::ISceneNode*>& nodes, scene::ISegmentCompileCallback* callback,
                               uint32_t vertexCapacity = 24 * 1024, uint32_t indexCapacity = 2 * 3 * 1024,
                               video::E_BUFFER_USAGE indexUsage = video::EBU_CLIENT_MEMORY) {
        const Ptr<TestBatchMesh> mesh(new TestBatchMesh);
        TestBatchCompiler compiler(driver.get(), manager.get(), mesh.get(), vertexCapacity, indexCapacity, callback,
                                   nullptr, nullptr, video::EBU_CLIENT_MEMORY, indexUsage);
        manager->compileBatches(nodes, compiler, 0);
        return mesh;
    }

    Ptr<video::CMaterial> opaque(const char* name = "m") { return video::CMaterial::allocate(opaqueRenderer, name); }
    Ptr<video::CMaterial> transparent(const char* name = "t") {
        return video::CMaterial::allocate(transparentRenderer, name);
    }

    EngineStartup engine;
    Ptr<DrawRecordingDriver> driver{new DrawRecordingDriver};
    Ptr<video::IShader> shader{makeRegisteredBatchTestShader(*driver)};
    Ptr<video::CMaterialRenderer> opaqueRenderer{makeBatchTestRenderer(*driver, shader.get(), "source")};
    Ptr<video::CMaterialRenderer> transparentRenderer;
    Ptr<scene::CSceneManager> manager{new scene::CSceneManager(driver.get(), nullptr, new scene::CSceneGraphCuller)};
};

} // namespace vantor::testing
