// One frame of 40 emitters of 250 live particles each: the simulation step (ageing, motion, the box) and the
// building of their camera-facing quads into the transient vertex range, against a plain struct-of-arrays
// loop over glm vectors doing the same arithmetic into a vertex array of the same layout. Births and deaths
// are kept out of both: the particles live far longer than the run and the rate gives no new ones.
//
// Figures from an optimised build:
//   vesk_benchmarks --benchmark_filter='^BM_EmitterFrame_'

#include "Render/CEffectsManager.h"
#include "Render/CVeskSceneGraphCuller.h"
#include "Render/CVeskSceneManager.h"
#include "lumet/CEmitterInstance.h"

#include "vantor/core/startup.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/video/CNullDriver.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include <cstring>
#include <vector>

namespace vesk::bench::emitter_frame {
namespace {

using vantor::Ptr;

constexpr int kEmitters = 40;
// One timed iteration covers kEmitters * kParticles = 40 * 250 = 10,000 particles on both sides,
// so changing either constant changes what the reported times mean.
constexpr int kParticles = 250;
constexpr float kStep = 1.0f / 30.0f;

// Members are built in declaration order and destroyed in reverse: the manager's initialiser reads
// driver, so driver must stay above it, and the emitter pointers go first at the end.
struct EmitterWorld {
    Ptr<vantor::video::CNullDriver> driver{new vantor::video::CNullDriver(nullptr, {960, 640})};
    Ptr<CVeskSceneManager> manager{new CVeskSceneManager(driver.get(), nullptr, new CVeskSceneGraphCuller)};
    Ptr<vantor::scene::CCameraSceneNode> camera{new vantor::scene::CCameraSceneNode(-1, {0, 0, -50}, {0, 0, 0})};
    CEffectsManager effects;
    std::vector<Ptr<lumet::CEmitterInstance>> emitters;

    EmitterWorld() {
        effects.CreateParticlePool();
        manager->getRootSceneNode()->addChild(camera);
        manager->setActiveCamera(camera);
        camera->updateAbsolutePositionTree(false);
        camera->recalculateViewMatrix();
        for (int i = 0; i < kEmitters; ++i) {
            const Ptr<lumet::CEmitterInstance> node(new lumet::CEmitterInstance(true, -1, {float(i), 0.0f, 0.0f}));
            manager->GetGlobalRoot()->addChild(node);
            node->InitRenderBuffers();
            node->SetAlignToMotion(false);
            node->SetLifeMin(1000000);
            node->SetLifeMax(1000000);
            // Equal minimum and maximum leave no spread in the rate, as with the lifetime above,
            // so the emitters are all set up alike.
            node->SetRateMin(kParticles);
            node->SetRateMax(kParticles);
            node->GetParticles().SetRequest(kParticles);
            node->updateAbsolutePositionTree(false);
            node->Update(0.001f);
            // This one-second step runs while the rate is still 250 per second. The rate must drop
            // to zero only after it, or the emitter would have no births to fill it.
            node->Update(1.0f);
            node->SetRateMin(0);
            node->SetRateMax(0);
            emitters.push_back(node);
        }
    }
    // The body runs before any member is destroyed, so the manager, camera and nodes still exist
    // while they are detached from each other.
    ~EmitterWorld() {
        manager->setActiveCamera(nullptr);
        manager->getRootSceneNode()->removeAll();
    }
};

void BM_EmitterFrame_Emitters(benchmark::State& state) {
    vantor::core::startup();
    {
        EmitterWorld world;
        for (auto _ : state) {
            // The nodes are called directly rather than through the manager's scene drawing, so
            // scene traversal stays out of the time.
            for (const Ptr<lumet::CEmitterInstance>& node : world.emitters) {
                node->Update(kStep);
                node->render(nullptr); // the vertices are built; nothing is drawn
            }
        }
        // Read after the timed loop from the first emitter alone; a value other than 250 would
        // show that births or deaths had entered the measurement.
        state.counters["particles"] = static_cast<double>(world.emitters.front()->GetParticleCount());
    }
    vantor::core::shutdown();
}
BENCHMARK(BM_EmitterFrame_Emitters)->Unit(benchmark::kMicrosecond);

// The same arithmetic over plain arrays.
struct PlainEmitter {
    std::vector<glm::vec3> position, previous, velocity;
    std::vector<float> age, life, width, height;
    std::vector<uint32_t> colour;
    glm::vec3 boxMin{0.0f}, boxMax{0.0f};
};

void BM_EmitterFrame_PlainLoop(benchmark::State& state) {
    std::vector<PlainEmitter> emitters(kEmitters);
    for (PlainEmitter& e : emitters) {
        e.position.assign(kParticles, glm::vec3(0.0f));
        e.previous.assign(kParticles, glm::vec3(0.0f));
        e.velocity.assign(kParticles, glm::vec3(0.0f, 0.0f, 0.2f));
        e.age.assign(kParticles, 0.0f);
        e.life.assign(kParticles, 1000.0f);
        e.width.assign(kParticles, 1.0f);
        e.height.assign(kParticles, 1.0f);
        e.colour.assign(kParticles, 0xFF0000FFu);
    }
    const glm::vec3 right(1.0f, 0.0f, 0.0f);
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // Each vertex takes 24 bytes, five floats and a four-byte colour, so 250 quads need 250 * 4 *
    // 24 = 24,000 bytes. All emitters overwrite this one buffer in turn.
    std::vector<uint8_t> vertices(static_cast<size_t>(kParticles) * 4 * 24);
    for (auto _ : state) {
        for (PlainEmitter& e : emitters) {
            // The box is rebuilt from the origin every frame, so it contains the origin wherever
            // the particles have moved.
            e.boxMin = e.boxMax = glm::vec3(0.0f);
            for (int i = 0; i < kParticles; ++i) {
                e.age[i] += kStep;
                // The copy has to come before the motion below, or it would hold the new position.
                e.previous[i] = e.position[i];
                if (e.age[i] <= e.life[i]) {
                    // Velocity is in units per millisecond while kStep is in seconds: 0.2 * (1/30
                    // * 1000) moves a particle about 6.67 units along z per frame.
                    e.position[i] += e.velocity[i] * (kStep * 1000.0f);
                }
                // The half size is rounded down: a 1 by 1 particle gives floor(0.5) = 0 and adds
                // only its centre to the box, while a size of 3 would add 1 on each side.
                const float h = glm::floor(glm::max(e.width[i], e.height[i]) * 0.5f);
                e.boxMin = glm::min(e.boxMin, e.position[i] - h);
                e.boxMax = glm::max(e.boxMax, e.position[i] + h);
            }
            uint8_t* out = vertices.data();
            for (int i = kParticles - 1; i >= 0; --i) {
                const glm::vec3 r = right * (e.width[i] * 0.5f);
                const glm::vec3 u = up * (e.height[i] * 0.5f);
                // The corners go round the quad from the lower left by way of the upper left, and
                // uv below follows the same order, so the two tables must change together.
                const glm::vec3 corners[4] = {e.position[i] - r - u, e.position[i] - r + u, e.position[i] + r + u,
                                              e.position[i] + r - u};
                const float uv[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};
                for (int c = 0; c < 4; ++c) {
                    const float values[5] = {corners[c].x, corners[c].y, corners[c].z, uv[c][0], uv[c][1]};
                    // memcpy writes the floats into the byte buffer without aliasing or alignment
                    // trouble; the colour follows at offset 20, right after the five floats.
                    std::memcpy(out, values, sizeof values);
                    std::memcpy(out + 20, &e.colour[i], 4);
                    out += 24;
                }
            }
            // Without this the compiler could drop the vertex writes, since nothing else reads the
            // buffer.
            benchmark::DoNotOptimize(vertices.data());
        }
    }
}
BENCHMARK(BM_EmitterFrame_PlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vesk::bench::emitter_frame
