// The zone's LOD selection: 500 LOD sets of four levels each (a zone of 500 objects batched into one static
// group), the camera moving less than a level's distance band per frame, stepped from the current levels
// against a full re-selection of every set each frame (the levels reset, as a second BuildBatches does, then
// chosen afresh). Both end each frame with the same levels shown; the target is at most 0.5 times the full
// re-selection's time.
#include "Render/CZoneSceneNode.h"

#include "tests/vantor/scene/BatchMeshTestScene.h"

#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace vesk::bench::zonelod {
namespace {

using vantor::Ptr;
namespace scene = vantor::scene;

constexpr int kSets = 500;
constexpr int kLevels = 4;

// A quad node with a scene database's property text ("lod_dist=").
class LodQuadNode : public scene::CMeshSceneNode {
public:
    LodQuadNode(const Ptr<scene::IMesh>& mesh, std::string properties)
        : CMeshSceneNode(mesh, 0), m_properties(std::move(properties)) {}
    const char* getUserProperties() const override { return m_properties.empty() ? nullptr : m_properties.c_str(); }

private:
    std::string m_properties;
};

// 500 objects on a 25 x 20 grid 4 units apart, each with levels 0 to 3 switching at 10, 20 and 30 units.
struct ZoneWorld {
    vantor::testing::BatchMeshScene world;
    Ptr<vantor::video::CMaterial> material = world.opaque();
    Ptr<scene::CCameraSceneNode> camera{new scene::CCameraSceneNode(100, {0, 0, -20}, {0, 0, 100})};
    std::vector<scene::SViewFrustum> frusta;
    Ptr<CZoneSceneNode> zone{new CZoneSceneNode(5, &frusta)};
    float cameraX = 0.0f;
    float cameraStep = 0.25f;

    ZoneWorld() {
        world.manager->getRootSceneNode()->addChild(camera);
        world.manager->setActiveCamera(camera);
        world.manager->getRootSceneNode()->addChild(zone);
        for (int i = 0; i < kSets; ++i) {
            const Ptr<scene::ISceneNode> object(new scene::CEmptySceneNode(i + 1));
            zone->addChild(object);
            const float x = 4.0f * static_cast<float>(i % 25);
            const float y = 4.0f * static_cast<float>(i / 25);
            for (int level = 0; level < kLevels; ++level) {
                const Ptr<scene::CMeshSceneNode> source = world.addQuad(x, y, 5, material, 0, false);
                const std::string properties = level + 1 < kLevels ? "lod_dist=" + std::to_string(10 * (level + 1)) : "";
                const Ptr<scene::ISceneNode> node(new LodQuadNode(source->getMesh(), properties));
                source->remove();
                node->setName(("set" + std::to_string(i) + "LOD" + std::to_string(level)).c_str());
                object->addChild(node);
            }
            zone->AddBatchObject(object, false);
        }
        zone->BuildBatches();
        Frame(false);
    }
    ~ZoneWorld() { zone->removeAll(); }

    // The camera sweeps along x and back, a quarter unit a frame; then the sets choose their levels.
    void Frame(bool fullReselection) {
        cameraX += cameraStep;
        if (cameraX > 100.0f || cameraX < 0.0f) {
            cameraStep = -cameraStep;
        }
        camera->setPosition({cameraX, 40.0f, -20.0f});
        camera->updateAbsolutePosition();
        if (fullReselection) {
            zone->BuildBatches();
        }
        zone->onAnimate(0.0f);
    }
    int32_t LevelSum() const {
        int32_t sum = 0;
        for (const CZoneSceneNode::LodSet& set : zone->GetLodSets()) {
            sum += set.currentLevel;
        }
        return sum;
    }
};

void Run(benchmark::State& state, bool fullReselection) {
    ZoneWorld world;
    if (world.zone->GetLodSets().size() != static_cast<size_t>(kSets)) {
        state.SkipWithError("the zone did not form its LOD sets");
        return;
    }
    for (auto _ : state) {
        world.Frame(fullReselection);
        benchmark::DoNotOptimize(world.zone->GetLodSets().data());
    }
    // Either way the frame ends with the levels a fresh choice gives.
    const int32_t levels = world.LevelSum();
    world.zone->BuildBatches();
    world.zone->onAnimate(0.0f);
    if (world.LevelSum() != levels) {
        state.SkipWithError("the levels differ from a fresh choice");
    }
    state.counters["sets"] = static_cast<double>(world.zone->GetLodSets().size());
}

void BM_ZoneLod_Stepping(benchmark::State& state) {
    Run(state, false);
}
BENCHMARK(BM_ZoneLod_Stepping);

void BM_ZoneLod_FullReselection(benchmark::State& state) {
    Run(state, true);
}
BENCHMARK(BM_ZoneLod_FullReselection);

} // namespace
} // namespace vesk::bench::zonelod
