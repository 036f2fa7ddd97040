// The game's frame against the engine's, in the same run:
// - culling and registering 10,000 nodes in four zones of three view frusta each with the game's culler,
//   against the engine's culler with the camera's frustum on the same nodes (the same nodes are registered);
// - the in-place heap sort of 2,000 solid and 500 transparent entries by the game's orders, against std::sort
//   with the same comparators;
// - UpdateLights over 1,000 entries and 16 lights, looking the parameter ids up by name per entry, against the
//   same work with ids looked up once.
#include "Render/CVeskSceneGraphCuller.h"
#include "Render/CVeskSceneManager.h"
#include "Render/RenderEntryOrders.h"

#include "vantor/core/startup.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/CLightSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/CNullDriver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace vesk::bench::sceneframe {
namespace {

using vantor::Ptr;
using vantor::core::aabbox3df;
using vantor::core::vector3df;
using namespace vantor::scene;

// --- Culling ---------------------------------------------------------------------------------------

// A leaf that culls as a whole and registers one solid entry.
class LeafNode : public CEmptySceneNode {
public:
    // The box alone places a leaf: nothing here gives leaves a position of their own, so callers
    // pass the box already in world coordinates.
    explicit LeafNode(const aabbox3df& box) : CEmptySceneNode(0) { m_box = box; }
    void getCullingData(ICullingDataConsumer& consumer) override { consumer.consume(this, nullptr); }
    // Hands the culler's context on unchanged and registers under ESNRP_SOLID, which makes
    // solidCount the number of leaves that passed.
    bool onRegisterSceneNodeInternal(const void* context) override {
        getSceneManager()->registerNodeForRendering(this, context, nullptr, nullptr, ESNRP_SOLID, nullptr, 0);
        return true;
    }
};

// A zone: while it registers, its frusta become the game manager's current ones (nothing for the engine's).
class ZoneNode : public CEmptySceneNode {
public:
    // Takes the frusta by value so that callers can move them in. A null manager makes a plain
    // grouping node.
    ZoneNode(CVeskSceneManager* manager, std::vector<SViewFrustum> frusta)
        : CEmptySceneNode(0), m_manager(manager), m_frusta(std::move(frusta)) {}
    void getCullingData(ICullingDataConsumer& consumer) override { consumer.consume(this, nullptr); }
    bool onRegisterSceneNodeInternal(const void* /*context*/) override {
        if (m_manager != nullptr) {
            // Passes the address of the member, not of a copy, so the pointer holds for as long as
            // the zone node lives.
            m_manager->SetCurrentZone(&m_frusta);
        }
        return true;
    }

private:
    CVeskSceneManager* m_manager;
    std::vector<SViewFrustum> m_frusta;
};

// Opens the manager's solid list to the benchmark loops without changing how the manager culls.
// The inherited constructors let CullScene build either manager with the same arguments.
template <class Manager> class ListClearing : public Manager {
public:
    using Manager::Manager;
    // Has to run once per iteration: no loop here draws or empties the list otherwise, so entries
    // would pile up and both the count and the cost would grow. The this-> is needed because the
    // base depends on the template parameter.
    void clearSolidList() { this->m_solidList.clear(); }
    std::size_t solidCount() const { return this->getSolidList().size(); }
};

// The frustum of a camera at the origin looking along the direction.
SViewFrustum FrustumOf(const vector3df& direction, float fov) {
    // The third argument is a point to look at. With the camera at the origin, that point and the
    // direction are the same vector, so it needs no normalizing: {0.3, 0, 1} looks about 17
    // degrees off the z axis.
    const Ptr<CCameraSceneNode> camera(new CCameraSceneNode(-1, {0, 0, 0}, direction));
    camera->setFovy(fov);
    camera->setAspect(1.5f);
    camera->setZFar(500.0f);
    camera->updateAbsolutePositionTree(false);
    // Comes after the lens values and the absolute position are set, so that the frustum read
    // below reflects all of them.
    camera->recalculateViewMatrix();
    // Returned by value, since the temporary camera is released on leaving the function.
    return camera->getViewFrustum();
}

// Four zones of 2,500 leaves around the camera; each zone's frusta are two narrow portal views and the
// camera's own (tested first), so that the same leaves pass as for the camera alone.
template <class Manager> struct CullScene {
    // Declared before the manager, which receives it as a raw pointer: members are destroyed in
    // reverse order, so the manager's reference goes first.
    Ptr<vantor::video::CNullDriver> driver{new vantor::video::CNullDriver(nullptr, {960, 640})};
    Ptr<ListClearing<Manager>> manager;
    Ptr<CCameraSceneNode> camera{new CCameraSceneNode(-1, {0, 0, 0}, {0, 0, 1})};

    CullScene(ICuller* culler, bool withZones) {
        manager = new ListClearing<Manager>(driver.get(), nullptr, culler);
        // Null when Manager is the engine's class. This one pointer then decides the parent of the
        // zones, whether zones set frusta and whether SetupCamera runs.
        auto* game = dynamic_cast<CVeskSceneManager*>(manager.get());
        // The fixed seed and the same order of draws give both instantiations identical leaves,
        // without which the two registered counts could not be compared.
        std::mt19937 engine(7);
        std::uniform_real_distribution<float> spread(-300.0f, 300.0f);
        ISceneNode* parent = game != nullptr ? static_cast<ISceneNode*>(game->GetGlobalRoot())
                                             : static_cast<ISceneNode*>(manager->getRootSceneNode());
        for (int zone = 0; zone < 4; ++zone) {
            // The last frustum must match the camera set up below: direction {0, 0, 1} and field
            // of view 1.0 here, aspect 1.5 and far distance 500 inside FrustumOf. Change one side
            // alone and the two benchmarks no longer pass the same leaves.
            std::vector<SViewFrustum> frusta = {FrustumOf({-0.3f, 0, 1}, 0.3f), FrustumOf({0.3f, 0, 1}, 0.3f),
                                                FrustumOf({0, 0, 1}, 1.0f)};
            const Ptr<ZoneNode> zoneNode(new ZoneNode(withZones ? game : nullptr, std::move(frusta)));
            parent->addChild(zoneNode);
            for (int i = 0; i < 2500; ++i) {
                // Heights are squeezed to a fifth, so the leaves fill a flat slab: x and z run
                // from -300 to 300, y from -60 to 60. Each box is 4 units wide.
                const vector3df p(spread(engine), spread(engine) * 0.2f, spread(engine));
                const Ptr<LeafNode> leaf(new LeafNode(aabbox3df(p - vector3df(2.0f), p + vector3df(2.0f))));
                leaf->setAutomaticCulling(nullptr, EAC_FRUSTUM_BOX);
                zoneNode->addChild(leaf);
            }
        }
        camera->setFovy(1.0f);
        camera->setAspect(1.5f);
        camera->setZFar(500.0f);
        manager->getRootSceneNode()->addChild(camera);
        camera->setVisible(false);
        manager->setActiveCamera(camera);
        // The tree is brought up to date once, before timing; nothing moves in the loops, so they
        // measure culling and registering alone.
        manager->getRootSceneNode()->updateAbsolutePositionTree(true);
        camera->updateAbsolutePositionTree(false);
        camera->recalculateViewMatrix();
        if (game != nullptr) {
            // Runs last, once the camera is active and its matrices are computed. It is called
            // through the cast pointer because this template is also built for the engine's
            // manager.
            game->SetupCamera();
        }
    }
    // Lets go of the camera and the root's children while the manager and driver still exist; the
    // members are destroyed only after this body.
    ~CullScene() {
        manager->setActiveCamera(nullptr);
        manager->getRootSceneNode()->removeAll();
    }
};

// Only the loop is timed, not the building of the scene. The library may call this function
// several times with growing iteration counts, so each call starts and shuts down the engine
// itself.
void BM_SceneFrame_CullGame(benchmark::State& state) {
    vantor::core::startup();
    {
        // The scene lives in an inner block so that its destructor runs before shutdown.
        CullScene<CVeskSceneManager> scene(new CVeskSceneGraphCuller, true);
        std::size_t registered = 0;
        for (auto _ : state) {
            scene.manager->CullAndRegister(nullptr);
            registered = scene.manager->solidCount();
            scene.manager->clearSolidList();
        }
        // Reports the last iteration's count, to be compared with the same counter of the engine's
        // benchmark: equal counts show that both did the same work.
        state.counters["registered"] = static_cast<double>(registered);
    }
    vantor::core::shutdown();
}
BENCHMARK(BM_SceneFrame_CullGame)->Unit(benchmark::kMicrosecond);

void BM_SceneFrame_CullEngine(benchmark::State& state) {
    vantor::core::startup();
    {
        // The zones are still in the tree, so both cullers walk the same hierarchy, but here they
        // leave the frusta alone.
        CullScene<CSceneManager> scene(new CSceneGraphCuller, false);
        std::size_t registered = 0;
        for (auto _ : state) {
            scene.manager->cullAndRegister(nullptr);
            registered = scene.manager->solidCount();
            scene.manager->clearSolidList();
        }
        state.counters["registered"] = static_cast<double>(registered);
    }
    vantor::core::shutdown();
}
BENCHMARK(BM_SceneFrame_CullEngine)->Unit(benchmark::kMicrosecond);

// --- Sorting ---------------------------------------------------------------------------------------

// 2,000 solid and 500 transparent entries over 40 materials of 8 renderers, 4 keys and 16 distances.
struct SortScene {
    // Own what the entries below point to with raw pointers. Growing these vectors moves the Ptr
    // objects, not the nodes or materials, so pointers already stored stay valid.
    std::vector<Ptr<LeafNode>> nodes;
    std::vector<Ptr<vantor::video::CMaterial>> materials;
    std::vector<SDefaultNodeEntry> solid;
    std::vector<STransparentNodeEntry> transparent;

    SortScene() {
        using namespace vantor::video;
        std::vector<Ptr<CMaterialRenderer>> renderers;
        for (int r = 0; r < 8; ++r) {
            renderers.emplace_back(new CMaterialRenderer(
                "sort", {}, {CMaterialRenderer::STechnique(vantor::core::SSharedString("main"), 0, nullptr)}));
        }
        for (int m = 0; m < 40; ++m) {
            // Spreads the materials evenly, five to a renderer: materials 0, 8, 16, 24 and 32
            // share renderer 0.
            materials.push_back(CMaterial::allocate(renderers[static_cast<std::size_t>(m % 8)], "m"));
        }
        std::mt19937 engine(11);
        for (int i = 0; i < 2500; ++i) {
            nodes.emplace_back(new LeafNode(aabbox3df::empty()));
            // Takes remainders of the raw engine output instead of using a distribution, whose
            // results differ between standard libraries; the entries are therefore the same
            // everywhere.
            CMaterial* material = materials[engine() % materials.size()].get();
            const auto key = static_cast<int32_t>(engine() % 4);
            // A number from 0 to 63 in the shape of a pointer. It may be copied or compared but
            // not dereferenced.
            void* data = reinterpret_cast<void*>(uintptr_t(engine() % 64));
            if (i < 2000) {
                solid.push_back({nodes.back().get(), data, material, key});
            } else {
                // Whole distances from 0 to 15 over 500 entries guarantee many ties, so the rest
                // of the order matters too.
                transparent.push_back({nodes.back().get(), data, material, key, static_cast<float>(engine() % 16)});
            }
        }
    }
};

void BM_SceneFrame_SortHeap(benchmark::State& state) {
    vantor::core::startup();
    {
        SortScene scene;
        std::vector<SDefaultNodeEntry> solid;
        std::vector<STransparentNodeEntry> transparent;
        for (auto _ : state) {
            // Sorting is in place, so each iteration starts from the unsorted entries again;
            // otherwise all but the first would sort sorted input. The copy is timed, but
            // BM_SceneFrame_SortStd pays for the same one.
            solid = scene.solid;
            transparent = scene.transparent;
            SortDefaultEntries(solid);
            SortTransparentEntries(transparent);
            benchmark::DoNotOptimize(solid.data());
            benchmark::DoNotOptimize(transparent.data());
        }
    }
    vantor::core::shutdown();
}
BENCHMARK(BM_SceneFrame_SortHeap)->Unit(benchmark::kMicrosecond);

void BM_SceneFrame_SortStd(benchmark::State& state) {
    vantor::core::startup();
    {
        SortScene scene;
        std::vector<SDefaultNodeEntry> solid;
        std::vector<STransparentNodeEntry> transparent;
        for (auto _ : state) {
            solid = scene.solid;
            transparent = scene.transparent;
            // The comparators must be strict weak orderings, as std::sort requires: an entry must
            // not draw before itself.
            std::sort(solid.begin(), solid.end(), DefaultEntryDrawsFirst);
            std::sort(transparent.begin(), transparent.end(), TransparentEntryDrawsFirst);
            benchmark::DoNotOptimize(solid.data());
            benchmark::DoNotOptimize(transparent.data());
        }
    }
    vantor::core::shutdown();
}
BENCHMARK(BM_SceneFrame_SortStd)->Unit(benchmark::kMicrosecond);

// --- Light parameters ------------------------------------------------------------------------------

// 1,000 lit entries of 20 materials among 16 lights of the frame.
struct LightScene {
    Ptr<vantor::video::CNullDriver> driver{new vantor::video::CNullDriver(nullptr, {960, 640})};
    Ptr<CVeskSceneManager> manager{new CVeskSceneManager(driver.get(), nullptr, new CVeskSceneGraphCuller)};
    std::vector<Ptr<vantor::video::CMaterial>> materials;
    std::vector<Ptr<LeafNode>> nodes;
    std::vector<SDefaultNodeEntry> entries;

    LightScene() {
        using namespace vantor::video;
        const auto def = [](const char* name, E_SHADER_PARAMETER_VALUE_TYPE type) {
            return SShaderParameterDef(name, ESPS_NONE, type, 1, 0xFFFFFFFF);
        };
        // All 20 materials share this one renderer, which is what lets the cached variant use a
        // single set of ids for every entry.
        const Ptr<CMaterialRenderer> renderer(new CMaterialRenderer(
            "lit",
            {def("DiffuseColor", ESPVT_FLOAT4), def("RimFactor", ESPVT_FLOAT3), def("L0_Pos", ESPVT_FLOAT3),
             def("L0_Att", ESPVT_FLOAT3), def("L0_Color", ESPVT_FLOAT4), def("DiffuseTexture", ESPVT_SAMPLER2D)},
            {CMaterialRenderer::STechnique(vantor::core::SSharedString("main"), 0, nullptr)}));
        for (int m = 0; m < 20; ++m) {
            materials.push_back(CMaterial::allocate(renderer, "lit"));
        }
        std::mt19937 engine(5);
        std::uniform_real_distribution<float> spread(-50.0f, 50.0f);
        for (int l = 0; l < 16; ++l) {
            const Ptr<CLightSceneNode> light(
                new CLightSceneNode(-1, {spread(engine), 2, spread(engine)}, {1, 1, 1, 1}, 15.0f));
            manager->GetGlobalRoot()->addChild(light);
            light->updateAbsolutePositionTree(false);
            // Registered once, after the light's absolute position is computed. The timed loops
            // only call UpdateLights, so they rely on these registrations lasting for the whole
            // run.
            manager->RegisterNodeForRendering(light.get(), nullptr, nullptr, nullptr, ESNRP_LIGHT, nullptr, 0);
        }
        for (int i = 0; i < 1000; ++i) {
            const vector3df p(spread(engine), 0, spread(engine));
            nodes.emplace_back(new LeafNode(aabbox3df(p - vector3df(1.0f), p + vector3df(1.0f))));
            manager->GetGlobalRoot()->addChild(nodes.back());
            // Materials take turns, so each gets 50 entries and neighbouring entries differ in
            // material.
            entries.push_back({nodes.back().get(), nullptr, materials[static_cast<std::size_t>(i % 20)].get(), 0});
        }
        manager->GetGlobalRoot()->updateAbsolutePositionTree(true);
    }
    ~LightScene() { manager->getRootSceneNode()->removeAll(); }
};

// One iteration covers all 1,000 entries, so a reported time in microseconds reads as nanoseconds
// per entry.
void BM_SceneFrame_UpdateLights(benchmark::State& state) {
    vantor::core::startup();
    {
        LightScene scene;
        for (auto _ : state) {
            for (const SDefaultNodeEntry& entry : scene.entries) {
                scene.manager->UpdateLights(entry);
            }
        }
    }
    vantor::core::shutdown();
}
BENCHMARK(BM_SceneFrame_UpdateLights)->Unit(benchmark::kMicrosecond);

void BM_SceneFrame_UpdateLightsCachedIds(benchmark::State& state) {
    vantor::core::startup();
    {
        LightScene scene;
        // Built before the loop, so its lookups are not timed. The front material's renderer
        // stands for all entries; an entry of another renderer would need ids of its own.
        const CVeskSceneManager::SLightParameterIds ids(*scene.materials.front()->getMaterialRenderer());
        for (auto _ : state) {
            for (const SDefaultNodeEntry& entry : scene.entries) {
                scene.manager->UpdateLights(entry, ids);
            }
        }
    }
    vantor::core::shutdown();
}
BENCHMARK(BM_SceneFrame_UpdateLightsCachedIds)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vesk::bench::sceneframe
