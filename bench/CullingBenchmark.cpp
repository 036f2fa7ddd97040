// Culling a scene graph of 10,000 and 100,000 leaves under 2,400 groups: the culler, which tests whole groups
// and skips or accepts their subtrees, against testing every node's box (groups and leaves alike) and
// registering each one inside, in the same run. Both register the same nodes: the counters report the nodes
// of the graph, the boxes tested and the nodes registered per frame, and the baseline refuses to run when its
// registrations differ from the culler's.
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICullingDataConsumer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
    // Every culled node, groups before what they hold.
    std::vector<ISceneNode*> nodes;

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
            nodes.push_back(region.get());
            aabbox3df regionBox = aabbox3df::empty();
            for (int c = 0; c < clustersPerRegion; ++c) {
                const vector3df clusterCentre =
                    regionCentre + vector3df(offset(engine) * 10.0f, 0.0f, offset(engine) * 10.0f);
                const Ptr<BenchNode> cluster(new BenchNode(aabbox3df::empty()));
                cluster->setAutomaticCulling(nullptr, EAC_FRUSTUM_BOX);
                region->addChild(cluster);
                nodes.push_back(cluster.get());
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
                    nodes.push_back(leaf.get());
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

// What the culler registers in one frame.
uint64_t registeredByCuller(Scene& scene) {
    BenchNode::registered = 0;
    scene.manager->cullAndRegister(nullptr);
    return BenchNode::registered;
}

// Every node's box against the frustum; the nodes inside are registered. Answers the boxes tested.
uint64_t cullEveryNode(const Scene& scene, const SViewFrustum& frustum) {
    uint64_t tested = 0;
    for (ISceneNode* node : scene.nodes) {
        ++tested;
        if (node->isVisible() && frustum.intersectsEx(node->getTransformedBoundingBox()) != SViewFrustum::OUTSIDE) {
            node->onRegisterSceneNodeInternal(nullptr);
        }
    }
    return tested;
}

void reportNodes(benchmark::State& state, const Scene& scene, double tested) {
    state.counters["nodes"] = static_cast<double>(scene.nodes.size());
    state.counters["tested"] = tested;
    state.counters["registered"] = static_cast<double>(BenchNode::registered) /
                                   static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void BM_Cull_SceneGraphCuller(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    BenchNode::registered = 0;
    for (auto _ : state) {
        scene.manager->cullAndRegister(nullptr);
    }
    reportNodes(state, scene, scene.culler->getTestedCount());
}
BENCHMARK(BM_Cull_SceneGraphCuller)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_Cull_EveryNode(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    const SViewFrustum& frustum = scene.camera->getViewFrustum();
    const uint64_t expected = registeredByCuller(scene);
    BenchNode::registered = 0;
    cullEveryNode(scene, frustum);
    if (BenchNode::registered != expected) {
        state.SkipWithError("the baseline registers other nodes than the culler");
        return;
    }
    BenchNode::registered = 0;
    uint64_t tested = 0;
    for (auto _ : state) {
        tested = cullEveryNode(scene, frustum);
    }
    reportNodes(state, scene, static_cast<double>(tested));
}
BENCHMARK(BM_Cull_EveryNode)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vesk::bench::culling
