// The engine particle system's frame against a plain loop doing the same work on the same records.
//
// Steady: a GNPS system of 1,000 or 10,000 live particles (composed from the tests' small models: no births,
// nobody dies) runs its update: ageing, the partition of the dead, the speed factors in the thread's process
// buffers, the motion's integration and the render data's bounding box, each model called once per range. The
// anchor ages, compacts, integrates and bounds a std::vector of the same records in plain loops.
// Churn: with the manager's budget of 0, two systems take turns: each is reset, receives its particles (its
// first reservation strips the other, idle, system of its storage), and loses them all. The anchor allocates,
// fills, updates, empties and frees a std::vector of the same records for each turn, with the same draws.
//
// Node frame: a GNPS billboard node of 10,000 live particles (a steady fountain: nobody is born or dies) runs
// one frame: onAnimate (the GNPS models' ageing, integration, size and colour, the depth sort and box) and the
// bake of its quads into the node's client memory. The anchor ages, integrates, sizes and colours the same
// records in plain loops and copies the same number of vertex bytes with memcpy.
//
// P billboard system: a P system of quads (the engine's P models and render data) of 1,000 or 10,000 live
// particles (nobody is born or dies) runs its update: ageing, the partition of the dead, the base colour, growth
// and fade of the sizes, integration, spin, and the render data's camera distances, box and far-to-near sort. The
// anchor does the same work on a std::vector of the same records in plain loops and std::sort.
//
// Figures from an optimised build, one comparison at a time:
//   vesk_benchmarks --benchmark_filter='^BM_ParticleUpdate_'

#include "tests/vantor/ps/ParticleTestModels.h"
#include "tests/vantor/scene/SceneTestMeshes.h"
#include "vantor/collada/particle_system/CGNPSParticleSystemSceneNode.h"
#include "vantor/ps/AlphaSort.h"
#include "vantor/ps/PParameter.h"
#include "vantor/ps/PSystems.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/CNullDriver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace vesk::bench::particle_update {
namespace {

using namespace tests::ps;
using vantor::ps::GNPSParticle;

constexpr float kStep = 1.0f / 30.0f;

// A system whose particles were all born in a box and live far longer than the benchmark runs.
TestSystem<GNPSParticle>* makeSteadySystem(int count) {
    PSManager::getInstance().resetForTests();
    TestSystem<GNPSParticle>* system = createTestSystem<GNPSParticle>();
    system->generation.burst = count;
    system->generation.maxParticles = count;
    system->lifeSettings.life = 1.0e9f;
    system->reset();
    system->update(kStep, nullptr);
    return system;
}

void BM_ParticleUpdate_System(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TestSystem<GNPSParticle>* system = makeSteadySystem(count);
    for (auto _ : state) {
        system->update(kStep, nullptr);
        benchmark::DoNotOptimize(system->particles.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    PSManager::getInstance().destroySystem(system);
}
BENCHMARK(BM_ParticleUpdate_System)->Arg(1000)->Arg(10000);

bool isAlive(const GNPSParticle& particle) {
    return particle.age < particle.life && particle.age >= 0.0f;
}

// Ages, moves the dead behind the live and drops them, integrates and bounds: the work of one system update.
void plainUpdate(std::vector<GNPSParticle>& particles, float dt, float speedScale, vantor::core::aabbox3df& box) {
    for (GNPSParticle& particle : particles) {
        particle.age += dt;
    }
    std::size_t front = 0;
    std::size_t back = particles.size();
    for (;;) {
        while (front < back && isAlive(particles[front])) {
            ++front;
        }
        while (front < back && !isAlive(particles[back - 1])) {
            --back;
        }
        if (front >= back) {
            break;
        }
        std::swap(particles[front], particles[back - 1]);
        ++front;
        --back;
    }
    particles.resize(front);
    for (GNPSParticle& particle : particles) {
        particle.position += particle.velocity * (dt * speedScale);
    }
    box = vantor::core::aabbox3df::empty();
    for (const GNPSParticle& particle : particles) {
        extendBoundingBox(box, particle);
    }
}

void BM_ParticleUpdate_PlainLoop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    // The same records as the system's.
    TestSystem<GNPSParticle>* source = makeSteadySystem(count);
    std::vector<GNPSParticle> particles(source->particles.begin(), source->particles.end());
    PSManager::getInstance().destroySystem(source);
    vantor::core::aabbox3df box;
    for (auto _ : state) {
        plainUpdate(particles, kStep, 1.0f, box);
        benchmark::DoNotOptimize(particles.data());
        benchmark::DoNotOptimize(box);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ParticleUpdate_PlainLoop)->Arg(1000)->Arg(10000);

void BM_ParticleUpdate_SystemChurn(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    PSManager::getInstance().resetForTests();
    std::pair<TestSystem<GNPSParticle>*, TestSystem<GNPSParticle>*> systems{createTestSystem<GNPSParticle>(),
                                                                            createTestSystem<GNPSParticle>()};
    for (TestSystem<GNPSParticle>* system : {systems.first, systems.second}) {
        system->generation.burst = count;
        system->generation.maxParticles = count;
        system->lifeSettings.life = 0.5f;
    }
    for (auto _ : state) {
        for (TestSystem<GNPSParticle>* system : {systems.first, systems.second}) {
            system->reset();
            system->update(kStep, nullptr); // reserves, stripping the other system
            benchmark::DoNotOptimize(system->particles.data());
            system->update(1.0f, nullptr); // all die: idle
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * count);
    PSManager::getInstance().destroySystem(systems.first);
    PSManager::getInstance().destroySystem(systems.second);
}
BENCHMARK(BM_ParticleUpdate_SystemChurn)->Arg(1000)->Arg(10000);

// Births as the test models make them: a unit box around the origin, then a direction at speed 1.
void plainBirths(std::vector<GNPSParticle>& particles, int count, int32_t* randomState) {
    particles.resize(static_cast<std::size_t>(count));
    for (GNPSParticle& particle : particles) {
        particle.age = 0.0f;
        particle.life = 0.5f;
    }
    for (GNPSParticle& particle : particles) {
        const float u1 = drawRandom(randomState);
        const float u2 = drawRandom(randomState);
        const float u3 = drawRandom(randomState);
        particle.position = vector3df(-0.5f + u1, -0.5f + u2, -0.5f + u3);
    }
    for (GNPSParticle& particle : particles) {
        const float x = drawRandom(randomState) - 0.5f;
        const float y = drawRandom(randomState) - 0.5f;
        const float z = drawRandom(randomState) - 0.5f;
        particle.velocity = vector3df(x, y, z);
    }
}

void BM_ParticleUpdate_PlainLoopChurn(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    vantor::core::aabbox3df box;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            int32_t randomState = kRandomSeed;
            std::vector<GNPSParticle> particles;
            particles.reserve(static_cast<std::size_t>(count));
            plainBirths(particles, count, &randomState);
            plainUpdate(particles, kStep, 1.0f, box);
            benchmark::DoNotOptimize(particles.data());
            plainUpdate(particles, 1.0f, 1.0f, box);
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * count);
}
BENCHMARK(BM_ParticleUpdate_PlainLoopChurn)->Arg(1000)->Arg(10000);

// A GNPS node outside any database, its one material given by hand.
class CBenchGNPSNode : public vantor::collada::particle_system::CGNPSParticleSystemSceneNode {
public:
    CBenchGNPSNode() : CGNPSParticleSystemSceneNode(vantor::collada::CColladaDatabase(nullptr), {}, {}, nullptr) {}
    void addMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) { m_materials.push_back(material); }
};

constexpr uint32_t kBillboardFormat = 0x30003; // position, texture coordinates, normal, colour

template <class T> void setParameter(vantor::ps::IParticleSystem<GNPSParticle>& system, const char* name, T value) {
    vantor::ps::writeParameter(system.findParameter(name), value);
}

// A billboard node whose `count` particles were all born in the first frame and live far longer than the run.
vantor::Ptr<CBenchGNPSNode> makeSteadyNode(vantor::video::IVideoDriver* driver, int count) {
    PSManager::getInstance().resetForTests();
    vantor::collada::IParticleSystemSceneNode::clearSharedRenderData();
    vantor::Ptr<CBenchGNPSNode> node(new CBenchGNPSNode());
    node->buildSystem(driver, true, kBillboardFormat, nullptr);
    vantor::ps::IParticleSystem<GNPSParticle>& system = *node->getSystem();
    setParameter(system, "MaxParticles", static_cast<int32_t>(count));
    setParameter(system, "Life", 1.0e9f);
    setParameter(system, "BirthRate", static_cast<float>(count) / kStep);
    setParameter(system, "RadiusLength", 2.0f);
    setParameter(system, "Speed", 1.0f);
    setParameter(system, "DirectionVariation", vantor::core::vector3df(1.0f, 1.0f, 1.0f));
    setParameter(system, "TargetSize", vantor::core::vector3df(0.2f, 0.2f, 0.2f));
    node->createRenderBuffers(count);
    const float white[4] = {1, 1, 1, 1};
    node->addMaterial(vesk::test::makeColorMaterial(white));
    node->bindMaterials(false);
    for (int frame = 0; frame < 4 && node->getParticleCount() < count; ++frame) {
        node->onAnimate(kStep * 1000.0f);
    }
    setParameter(system, "BirthRate", 0.0f);
    return node;
}

void BM_ParticleUpdate_GNPSNodeFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const vantor::Ptr<vantor::video::CNullDriver> driver(new vantor::video::CNullDriver(nullptr, {64, 64}));
    const vantor::Ptr<CBenchGNPSNode> node = makeSteadyNode(driver.get(), count);
    if (node->getParticleCount() != count) {
        state.SkipWithError(("the fountain holds " + std::to_string(node->getParticleCount())).c_str());
        return;
    }
    for (auto _ : state) {
        node->onAnimate(kStep * 1000.0f);
        node->getSystem()->bakeRenderData();
        benchmark::DoNotOptimize(node->getSystem()->particles.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ParticleUpdate_GNPSNodeFrame)->Arg(10000);

// Ages and integrates, scales each size by its age over its life and fades the colour's alpha the same way, then
// copies the bytes of four vertices a particle.
void BM_ParticleUpdate_GNPSNodeFramePlainLoop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const vantor::Ptr<vantor::video::CNullDriver> driver(new vantor::video::CNullDriver(nullptr, {64, 64}));
    std::vector<GNPSParticle> particles;
    std::size_t vertexBytes = 0;
    {
        const vantor::Ptr<CBenchGNPSNode> node = makeSteadyNode(driver.get(), count);
        particles.assign(node->getSystem()->particles.begin(), node->getSystem()->particles.end());
        vertexBytes = static_cast<std::size_t>(node->getSystem()->getRenderBufferSizeNeeded());
    }
    std::vector<uint8_t> vertices(vertexBytes);
    std::vector<uint8_t> source(vertexBytes, 1);
    for (auto _ : state) {
        for (GNPSParticle& particle : particles) {
            particle.age += kStep;
            particle.position += particle.velocity * kStep;
        }
        for (GNPSParticle& particle : particles) {
            const float t = particle.age / particle.life;
            particle.size = particle.baseSize * (1.0f - t);
            const auto alpha = static_cast<uint32_t>(255.0f * (1.0f - t));
            particle.color = (particle.color & 0x00FFFFFFu) | alpha << 24;
        }
        std::memcpy(vertices.data(), source.data(), vertexBytes);
        benchmark::DoNotOptimize(particles.data());
        benchmark::DoNotOptimize(vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ParticleUpdate_GNPSNodeFramePlainLoop)->Arg(10000);

// A P billboard system whose `count` particles were all born in the first update, in a box, leaving upward at
// speed 1 and spinning, growing over half a second and living far longer than the run.
vantor::ps::PBillboardSystem* makeSteadyPSystem(int count) {
    PSManager::getInstance().resetForTests();
    auto* system = static_cast<vantor::ps::PBillboardSystem*>(PSManager::getInstance().createPSystem(true, false));
    system->generation.MaxParticles = count;
    system->generation.BirthRate = static_cast<float>(count) / kStep;
    system->life.Life = 1.0e9f;
    system->motion.Direction.set(0.0f, 1.0f, 0.0f);
    system->motion.Speed = 1.0f;
    system->spin.SpinTime = 2.0f;
    system->size.SizeGrowthTime = 0.5f;
    system->size.SizeFadeTime = 1.0f;
    system->ViewMatrix.setTranslation({0.0f, 0.0f, 10.0f});
    system->reset();
    const uint32_t white = 0xFFFFFFFFu;
    system->update(kStep, &white);
    system->generation.BirthRate = 0.0f;
    return system;
}

void BM_ParticleUpdate_PBillboardSystem(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    vantor::ps::PBillboardSystem* system = makeSteadyPSystem(count);
    const uint32_t white = 0xFFFFFFFFu;
    for (auto _ : state) {
        system->update(kStep, &white);
        benchmark::DoNotOptimize(system->particles.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
    PSManager::getInstance().destroySystem(system);
}
BENCHMARK(BM_ParticleUpdate_PBillboardSystem)->Arg(1000)->Arg(10000);

// The P models' update in plain loops: age and compact, colour, size, integrate and spin, then distances, box
// and the far-to-near sort.
void BM_ParticleUpdate_PBillboardPlainLoop(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<vantor::ps::SParticle> particles;
    vantor::core::vector3df camera;
    {
        vantor::ps::PBillboardSystem* system = makeSteadyPSystem(count);
        particles.assign(system->particles.begin(), system->particles.end());
        vantor::core::matrix4 toCamera;
        system->ViewMatrix.getInverse(toCamera);
        camera = toCamera.getTranslation();
        PSManager::getInstance().destroySystem(system);
    }
    constexpr float kGrowth = 0.5f;
    constexpr float kFade = 1.0f;
    const uint32_t white = 0xFFFFFFFFu;
    vantor::core::aabbox3df box;
    for (auto _ : state) {
        for (vantor::ps::SParticle& particle : particles) {
            particle.age += kStep;
        }
        const auto dead = std::remove_if(particles.begin(), particles.end(), [](const vantor::ps::SParticle& p) {
            return !(p.age < p.life && p.age >= 0.0f);
        });
        particles.erase(dead, particles.end());
        for (vantor::ps::SParticle& particle : particles) {
            particle.color = white;
            float size = particle.baseSize;
            if (particle.age < kGrowth) {
                size = particle.baseSize * (particle.age / kGrowth);
            }
            if (particle.life - particle.age < kFade) {
                size = particle.baseSize * ((particle.life - particle.age) / kFade);
            }
            particle.size = size;
            particle.position += particle.velocity * kStep;
            if (particle.spinTime != 0.0f) {
                particle.spinAngle += (6.2831855f / particle.spinTime) * kStep;
            }
        }
        box = vantor::core::aabbox3df::empty();
        for (vantor::ps::SParticle& particle : particles) {
            particle.cameraDistanceSq = camera.getDistanceFromSQ(particle.position);
            vantor::ps::extendBoundingBox(box, particle);
        }
        std::sort(particles.begin(), particles.end(), vantor::ps::AlphaSort{});
        benchmark::DoNotOptimize(particles.data());
        benchmark::DoNotOptimize(&box);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ParticleUpdate_PBillboardPlainLoop)->Arg(1000)->Arg(10000);

} // namespace
} // namespace vesk::bench::particle_update
