#pragma once

// What emitter tests stand on: the running engine, an effects manager with its particle pool, and the game
// scene manager on a null driver of 100 x 100 pixels that records its draws, whose camera stands at (0, 0, 10)
// looking down -z (right +x, up +y); it is the game's scene manager while the scene lives.
#include "GameThread/GameThreadState.h"
#include "Render/CEffectsManager.h"
#include "lumet/CEmitterInstance.h"
#include "lumet/EmitterRand.h"

#include "tests/src/Render/SceneFrameTestScene.h"

#include "vantor/os/Randomizer.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"

#include <cstring>
#include <vector>

namespace vesk::test {

// One draw as the driver saw it: the vertices (24 bytes each), the index count and the material.
struct SParticleDraw {
    struct SVertex {
        float x, y, z, u, v;
        uint8_t colour[4];
    };
    std::vector<SVertex> vertices;
    uint32_t count = 0;
    bool indexed = false;
    const vantor::video::CMaterial* material = nullptr;
};

class ParticleDrawDriver : public FrameTestDriver {
public:
    void drawImpl(const vantor::video::CVertexStreams* streams, const vantor::video::CPrimitiveStream& primitives,
                  vantor::video::CDriverBinding** /*binding*/) override {
        SParticleDraw& draw = draws.emplace_back();
        draw.count = primitives.count;
        draw.indexed = primitives.isIndexed();
        draw.material = getCurrentMaterial();
        const vantor::video::IBuffer* buffer = (*streams)[0].buffer.get();
        const auto* bytes = static_cast<const uint8_t*>(buffer != nullptr ? buffer->getClientData() : nullptr);
        draw.vertices.resize(streams->getVertexCount());
        if (bytes != nullptr) {
            std::memcpy(draw.vertices.data(), bytes, draw.vertices.size() * sizeof(SParticleDraw::SVertex));
        }
    }
    std::vector<SParticleDraw> draws;
};

class EmitterScene {
public:
    EmitterScene() {
        effects.CreateParticlePool();
        vantor::os::Randomizer::setSeed(vantor::os::Randomizer::kStartSeed);
        lumet::SeedEmitterRand(1);
        camera = new vantor::scene::CCameraSceneNode(2, {0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f});
        manager->getRootSceneNode()->addChild(camera);
        camera->setFovy(std::numbers::pi_v<float> / 2);
        camera->setAspect(1.0f);
        manager->setActiveCamera(camera);
        camera->updateAbsolutePositionTree(false);
        camera->recalculateViewMatrix();
        SetSceneManager(manager.get());
    }
    ~EmitterScene() {
        SetSceneManager(nullptr);
        manager->setActiveCamera(nullptr);
        manager->getRootSceneNode()->removeAll();
    }
    EmitterScene(const EmitterScene&) = delete;
    EmitterScene& operator=(const EmitterScene&) = delete;

    // A node under the global root with its render buffers and the default definition.
    vantor::Ptr<lumet::CEmitterInstance> Add(const vantor::core::vector3df& position = {}) {
        const vantor::Ptr<lumet::CEmitterInstance> node(new lumet::CEmitterInstance(true, -1, position));
        manager->GetGlobalRoot()->addChild(node);
        node->InitRenderBuffers();
        node->updateAbsolutePositionTree(false);
        return node;
    }

    ScopedFrameEngine engine;
    CEffectsManager effects;
    vantor::Ptr<ParticleDrawDriver> driver{new ParticleDrawDriver};
    vantor::Ptr<CVeskSceneManager> manager{new CVeskSceneManager(driver.get(), nullptr, new CVeskSceneGraphCuller)};
    vantor::Ptr<vantor::scene::CCameraSceneNode> camera;
};

} // namespace vesk::test
