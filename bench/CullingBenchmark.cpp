// Culling a scene graph of 10,000 and 100,000 nodes: the culler, which tests whole groups and skips or accepts
// their subtrees, against testing every node's box, in the same run. Counters report the nodes tested.
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICullingDataConsumer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace vesk::bench::culling {
namespace {

using vantor::Ptr;
using vantor::core::aabbox3df;
using vantor::core::vector3df;
using namespace vantor::scene;

// A node that culls as a whole and counts its registrations.
class BenchNode : public CEmptySceneNode {
public:
    explicit BenchNode(const aabbox3df& box) : CEmptySceneNode(0) { m_box = box; }
    void setBox(const aabbox3df& box) { m_box = box; }
    void getCullingData(ICullingDataConsumer& consumer) override { consumer.consume(this, nullptr); }
    bool onRegisterSceneNodeInternal(const void*) override {
        ++registered;
        return true;
    }
    static inline uint64_t registered = 0;
};

// A world of 20 x 20 regions of 1,000 units, each holding clusters of leaves; region and cluster boxes enclose
// what they hold. The camera stands in the middle and sees a narrow wedge of it.
struct Scene {
    Ptr<CSceneGraphCuller> culler{new CSceneGraphCuller};
    Ptr<CSceneManager> manager{new CSceneManager(nullptr, nullptr, culler.get())};
    Ptr<CCameraSceneNode> camera{new CCameraSceneNode(-1, {0, 50, 0}, {1000, 0, 300})};
    std::vector<ISceneNode*> leaves;

    explicit Scene(int leafCount) {
        std::mt19937 engine(7);
        std::uniform_real_distribution<float> offset(-40.0f, 40.0f);
        const int regions = 400;
        const int clustersPerRegion = 5;
        const int leavesPerCluster = leafCount / (regions * clustersPerRegion);
        ISceneNode* root = manager->getRootSceneNode();
        for (int r = 0; r < regions; ++r) {
            const vector3df regionCentre((r % 20 - 10) * 1000.0f + 500.0f, 0.0f, (r / 20 - 10) * 1000.0f + 500.0f);
            const Ptr<BenchNode> region(new BenchNode(aabbox3df::empty()));
            region->setAutomaticCulling(nullptr, EAC_FRUSTUM_BOX);
            root->addChild(region);
            aabbox3df regionBox = aabbox3df::empty();
            for (int c = 0; c < clustersPerRegion; ++c) {
                const vector3df clusterCentre =
                    regionCentre + vector3df(offset(engine) * 10.0f, 0.0f, offset(engine) * 10.0f);
                const Ptr<BenchNode> cluster(new BenchNode(aabbox3df::empty()));
                cluster->setAutomaticCulling(nullptr, EAC_FRUSTUM_BOX);
                region->addChild(cluster);
                aabbox3df clusterBox = aabbox3df::empty();
                for (int l = 0; l < leavesPerCluster; ++l) {
                    const vector3df p = clusterCentre + vector3df(offset(engine), offset(engine), offset(engine));
                    const aabbox3df box(p - vector3df(2.0f), p + vector3df(2.0f));
                    const Ptr<BenchNode> leaf(new BenchNode(box));
                    leaf->setAutomaticCulling(nullptr, EAC_FRUSTUM_BOX);
                    cluster->addChild(leaf);
                    clusterBox.addInternalPoint(box.MinEdge);
                    clusterBox.addInternalPoint(box.MaxEdge);
                    leaves.push_back(leaf.get());
                }
                cluster->setBox(clusterBox);
                regionBox.addInternalPoint(clusterBox.MinEdge);
                regionBox.addInternalPoint(clusterBox.MaxEdge);
            }
            region->setBox(regionBox);
        }
        camera->setFovy(0.8f);
        camera->setZFar(6000.0f);
        root->addChild(camera);
        camera->setVisible(false);
        manager->setActiveCamera(camera);
        root->updateAbsolutePositionTree(true);
        camera->updateAbsolutePositionTree(false);
        camera->recalculateViewMatrix();
    }
    ~Scene() { manager->getRootSceneNode()->removeAll(); }
};

void BM_Cull_SceneGraphCuller(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    BenchNode::registered = 0;
    for (auto _ : state) {
        scene.manager->cullAndRegister(nullptr);
    }
    state.counters["nodes"] = static_cast<double>(scene.leaves.size());
    state.counters["tested"] = scene.culler->getTestedCount();
    state.counters["registered"] = static_cast<double>(BenchNode::registered) / state.iterations();
}
BENCHMARK(BM_Cull_SceneGraphCuller)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_Cull_EveryNode(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    const SViewFrustum& frustum = scene.camera->getViewFrustum();
    BenchNode::registered = 0;
    uint64_t tested = 0;
    for (auto _ : state) {
        tested = 0;
        for (ISceneNode* leaf : scene.leaves) {
            ++tested;
            if (leaf->isVisible() && frustum.intersectsEx(leaf->getTransformedBoundingBox()) != SViewFrustum::OUTSIDE) {
                leaf->onRegisterSceneNodeInternal(nullptr);
            }
        }
    }
    state.counters["nodes"] = static_cast<double>(scene.leaves.size());
    state.counters["tested"] = static_cast<double>(tested);
    state.counters["registered"] = static_cast<double>(BenchNode::registered) / state.iterations();
}
BENCHMARK(BM_Cull_EveryNode)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vesk::bench::culling
