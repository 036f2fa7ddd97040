/*
 * Nodes are registered with a scene manager for numbered passes, and the tests check which lists
 * they land in and in what order those lists are drawn. DrawLogNode writes a line to the fixture's
 * log at a draw, and ManagerTestDriver notes colour writes, clears and full-screen quads instead
 * of performing them. Registering only files an entry; a node's line reaches the log when draw(),
 * drawAll() or renderTargetPasses() walks the lists. Other tests cover animation steps, the
 * deletion queue, render-target passes and a replaced node registerer.
 */
#include "vantor/scene/CSceneManager.h"

#include "vantor/os/Timer.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/CLightSceneNode.h"
#include "vantor/scene/CSceneGraphCuller.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CNullDriver.h"

#include "tests/vantor/scene/SceneTestNodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::vector3df;
using vantor::scene::CSceneManager;
using vantor::scene::ISceneNode;
using vantor::video::CMaterial;
using vantor::video::CMaterialRenderer;

// A null driver that uses a given number of dynamic lights and notes the calls of the shadow pass.
class ManagerTestDriver : public vantor::video::CNullDriver {
public:
    ManagerTestDriver() : CNullDriver(nullptr, {960, 640}) {}
    uint32_t getMaximalDynamicLightAmount() const override { return lightLimit; }
    void setColorWrites(bool on) override { calls.push_back(on ? "colour on" : "colour off"); }
    void drawFullScreenQuad(const vantor::video::SColor (&colors)[4]) override {
        calls.push_back("quad " + std::to_string(colors[0].color));
    }
    void clearBuffers(uint32_t buffers) override { calls.push_back("clear " + std::to_string(buffers)); }

    uint32_t lightLimit = 8;
    std::vector<std::string> calls;
};

// A node that notes every draw as "name:pass:render data" in a shared log.
class DrawLogNode : public vesk::test::TestSceneNode {
public:
    DrawLogNode(const char* name, std::vector<std::string>& log, const vector3df& position = {0, 0, 0})
        : TestSceneNode(name, position), m_log(log) {}

    // The pass in the log is the manager's current one, not the one given at registration. An
    // entry registered for pass 3 with render data 4 and drawn as solid therefore reads "n:4:4".
    void renderInternal(void* renderData) override {
        const CSceneManager* manager = getSceneManager();
        m_log.push_back(std::string(getName()) + ":" + std::to_string(manager->getCurrentPass()) + ":" +
                        std::to_string(reinterpret_cast<uintptr_t>(renderData)));
        if (seeNext) {
            ISceneNode* next = manager->getNextRenderEntry();
            m_log.push_back(std::string("next ") + (next != nullptr ? next->getName() : "none"));
        }
    }
    // Render data doubles as the sort key: data(9) sorts as 9. The solid test relies on this to
    // predict the order within one material.
    int32_t getRenderDataSortKey(void* renderData) const override {
        return static_cast<int32_t>(reinterpret_cast<uintptr_t>(renderData));
    }

    bool seeNext = false;

private:
    std::vector<std::string>& m_log;
};

// Turns a small number into a render-data pointer. It serves as a label that the log prints back,
// and nothing here reads the memory behind it.
void* data(uintptr_t value) {
    return reinterpret_cast<void*>(value);
}

class SceneManagerTest : public ::testing::Test {
protected:
    Ptr<DrawLogNode> addNode(const char* name, const vector3df& position = {0, 0, 0}) {
        const Ptr<DrawLogNode> node(new DrawLogNode(name, log, position));
        manager->getRootSceneNode()->addChild(node);
        return node;
    }
    Ptr<CMaterial> makeMaterial(uint32_t techniqueFlags, const Ptr<CMaterialRenderer>& shared = nullptr) {
        Ptr<CMaterialRenderer> renderer =
            shared ? shared
                   : Ptr<CMaterialRenderer>(new CMaterialRenderer(
                         "r", {}, {CMaterialRenderer::STechnique(vantor::core::SSharedString("main"), 0, nullptr)}));
        // The flags belong to the renderer's technique 0, not to the material. With a shared
        // renderer a second call also changes them for the materials made earlier, so such calls
        // have to pass the same flags.
        renderer->setTechniqueFlags(0, techniqueFlags);
        return CMaterial::allocate(renderer, "m");
    }
    void draw(bool clearLists = true) { manager->renderLists(driver.get(), clearLists); }

    // Nodes keep a reference to log, and the manager is given plain pointers to the driver and the
    // culler. Members are destroyed in reverse order, so the manager goes first and the log last.
    std::vector<std::string> log;
    Ptr<ManagerTestDriver> driver{new ManagerTestDriver};
    Ptr<vantor::scene::ICuller> culler{new vantor::scene::CSceneGraphCuller};
    Ptr<CSceneManager> manager{new CSceneManager(driver.get(), nullptr, culler.get())};
};

TEST_F(SceneManagerTest, EachPassFillsItsListAndUnknownPassesAreRefused) {
    const Ptr<DrawLogNode> node = addNode("n");
    for (int32_t pass = 0; pass <= 9; ++pass) {
        // Render data is pass + 1, so a log line tells which registration it came from even when
        // the pass was changed on the way.
        EXPECT_TRUE(manager->registerNodeForRendering(node.get(), nullptr, nullptr, data(pass + 1), pass, nullptr, 0))
            << pass;
    }
    EXPECT_FALSE(manager->registerNodeForRendering(node.get(), nullptr, nullptr, data(1), 10, nullptr, 0));
    EXPECT_FALSE(manager->registerNodeForRendering(node.get(), nullptr, nullptr, data(1), -1, nullptr, 0));
    // A camera is filed once per frame.
    EXPECT_FALSE(manager->registerNodeForRendering(node.get(), nullptr, nullptr, data(1), 0, nullptr, 0));

    EXPECT_EQ(manager->getCameraList().size(), 1u);
    EXPECT_EQ(manager->getLightList().size(), 1u);
    EXPECT_EQ(manager->getSkyBoxList().size(), 1u);
    EXPECT_EQ(manager->getSolidList().size(), 2u); // passes 3 (no material) and 4
    EXPECT_EQ(manager->getSecondSolidList().size(), 1u);
    EXPECT_EQ(manager->getShadowList().size(), 1u);
    EXPECT_EQ(manager->getRenderDataList().size(), 1u);
    EXPECT_EQ(manager->getRenderTargetList().size(), 1u);
    EXPECT_EQ(manager->getTransparentList().size(), 1u);

    // Drawn in pass order; the render-target list is left to the render-target passes, the shadow pass is
    // drawn without colour writes and followed by the shadow quad.
    draw();
    // Pass 3 was filed as solid, so data 4 and 5 both appear under pass 4. Pass 2 comes after the
    // two solid passes 4 and 5, and data 9 is missing because it was registered for pass 8, the
    // render-target list.
    EXPECT_EQ(log, (std::vector<std::string>{"n:0:1", "n:1:2", "n:4:4", "n:4:5", "n:5:6", "n:2:3", "n:6:7", "n:7:8",
                                             "n:9:10"}));
    EXPECT_EQ(driver->calls, (std::vector<std::string>{"colour off", "colour on", "quad 2516582400"}));
    EXPECT_TRUE(manager->getSolidList().empty());
    EXPECT_EQ(manager->getRenderTargetList().size(), 1u);
    // renderLists() leaves the pass at the last one drawn. drawAll() is the call that ends with
    // ESNRP_NONE.
    EXPECT_EQ(manager->getCurrentPass(), vantor::scene::ESNRP_TRANSPARENT);
}

TEST_F(SceneManagerTest, AutomaticPassFollowsTheMaterialTechnique) {
    const Ptr<DrawLogNode> node = addNode("n");
    const Ptr<CMaterial> transparent = makeMaterial(CMaterialRenderer::ETF_TRANSPARENT);
    const Ptr<CMaterial> second = makeMaterial(CMaterialRenderer::ETF_SECOND_SOLID);
    const Ptr<CMaterial> solid = makeMaterial(0);
    for (CMaterial* material : {transparent.get(), second.get(), solid.get()}) {
        manager->registerNodeForRendering(node.get(), nullptr, material, data(1), 3, nullptr, 0);
    }
    EXPECT_EQ(manager->getTransparentList().size(), 1u);
    EXPECT_EQ(manager->getSecondSolidList().size(), 1u);
    EXPECT_EQ(manager->getSolidList().size(), 1u);

    // Drawing transparent as solid moves transparent registrations of passes 3 and 9 to the solid list.
    manager->setTransparentAsSolid(true);
    manager->registerNodeForRendering(node.get(), nullptr, transparent.get(), data(1), 3, nullptr, 0);
    manager->registerNodeForRendering(node.get(), nullptr, transparent.get(), data(1), 9, nullptr, 0);
    EXPECT_EQ(manager->getTransparentList().size(), 1u);
    // One entry was there from the material without flags, and the two transparent ones join it: 1
    // + 2 = 3. The entry filed as transparent before the switch stays where it was.
    EXPECT_EQ(manager->getSolidList().size(), 3u);
}

TEST_F(SceneManagerTest, SolidEntriesSortByKeyThenMaterialThenRenderData) {
    const Ptr<DrawLogNode> node = addNode("n");
    node->setRenderingLayer(5);
    // Both materials use one renderer, so technique and flags are the same for a and b and cannot
    // decide which of them draws first.
    const Ptr<CMaterialRenderer> renderer(new CMaterialRenderer(
        "shared", {}, {CMaterialRenderer::STechnique(vantor::core::SSharedString("main"), 0, nullptr)}));
    const Ptr<CMaterial> a = makeMaterial(0, renderer);
    const Ptr<CMaterial> b = makeMaterial(0, renderer);
    // {material, render data, key}; the node's layer (5) stands in for the layer key.
    const struct {
        CMaterial* material;
        uintptr_t renderData;
        int32_t key;
    } entries[] = {{b.get(), 9, 0},
                   {a.get(), 3, 0},
                   {nullptr, 7, 0},
                   {a.get(), 1, 0},
                   {b.get(), 2, 0},
                   {nullptr, 8, 1},
                   {a.get(), 4, vantor::scene::kNodeRenderingLayer}};
    for (const auto& entry : entries) {
        manager->registerNodeForRendering(node.get(), nullptr, entry.material, data(entry.renderData), 4, nullptr,
                                          entry.key);
    }
    draw();
    // Key 5 (the layer), key 1, then key 0: no material first, then one material's entries together by render
    // data, in an order of the two materials that the material layer decides.
    const bool aFirst = vantor::scene::materialDrawsBefore(*a, *b);
    const std::vector<std::string> aDraws{"n:4:1", "n:4:3"};
    const std::vector<std::string> bDraws{"n:4:2", "n:4:9"};
    std::vector<std::string> expected{"n:4:4", "n:4:8", "n:4:7"};
    for (const auto* group : aFirst ? std::vector{&aDraws, &bDraws} : std::vector{&bDraws, &aDraws}) {
        expected.insert(expected.end(), group->begin(), group->end());
    }
    EXPECT_EQ(log, expected);
}

TEST_F(SceneManagerTest, TransparentEntriesSortByKeyThenBackToFront) {
    const Ptr<DrawLogNode> near = addNode("near", {0, 0, 1});
    const Ptr<DrawLogNode> far = addNode("far", {0, 0, 10});
    const Ptr<DrawLogNode> keyed = addNode("keyed", {0, 0, 2});
    const Ptr<DrawLogNode> point = addNode("point", {0, 0, 0});
    manager->getRootSceneNode()->updateAbsolutePositionTree(true);
    near->setCameraOffset(20.0f); // 1 + 20 is still nearer than 100
    const vector3df farPoint(0, 0, 50);
    manager->registerNodeForRendering(near.get(), nullptr, nullptr, data(1), 9, nullptr, 1);
    manager->registerNodeForRendering(keyed.get(), nullptr, nullptr, data(1), 9, nullptr, 3);
    manager->registerNodeForRendering(far.get(), nullptr, nullptr, data(1), 9, nullptr, 1);
    // A position passed at registration replaces the node's own in the distance. point sits at the
    // origin but is sorted by 50 * 50 = 2500, and so draws before far with 10 * 10 = 100.
    manager->registerNodeForRendering(point.get(), nullptr, nullptr, data(1), 9, &farPoint, 1);
    EXPECT_FLOAT_EQ(manager->getTransparentList()[0].distance, 21.0f);
    draw();
    // keyed is at squared distance 4, yet its key 3 puts it ahead of the entries with key 1. Those
    // follow with falling distances: 2500, 100, 21.
    EXPECT_EQ(log, (std::vector<std::string>{"keyed:9:1", "point:9:1", "far:9:1", "near:9:1"}));
}

TEST_F(SceneManagerTest, LightsAreCutToTheNearestTheDriverUses) {
    driver->lightLimit = 2;
    const float distances[] = {40, 10, 30, 20, 50};
    std::vector<Ptr<DrawLogNode>> lights;
    for (const float z : distances) {
        lights.push_back(addNode(("light" + std::to_string(int(z))).c_str(), {0, 0, z}));
    }
    manager->getRootSceneNode()->updateAbsolutePositionTree(true);
    for (const Ptr<DrawLogNode>& light : lights) {
        manager->registerNodeForRendering(light.get(), nullptr, nullptr, data(1), 1, nullptr, 0);
    }
    // The box extent (2, 2, 2) takes 0.5 * 12 off the squared distance.
    EXPECT_DOUBLE_EQ(manager->getLightList()[0].distance, 1600.0 - 6.0);
    draw();
    EXPECT_EQ(log, (std::vector<std::string>{"light10:1:1", "light20:1:1"}));

    // A lower rendering layer comes first whatever the distance.
    log.clear();
    lights[4]->setRenderingLayer(-1);
    for (const Ptr<DrawLogNode>& light : lights) {
        manager->registerNodeForRendering(light.get(), nullptr, nullptr, data(1), 1, nullptr, 0);
    }
    draw();
    // The layer is compared before the distance, and the cut to two lights follows that order:
    // light50 takes the first place with layer -1, and light20 drops out.
    EXPECT_EQ(log, (std::vector<std::string>{"light50:1:1", "light10:1:1"}));
}

TEST_F(SceneManagerTest, ListsSurviveADrawWithoutClearingAndEntriesSeeTheirSuccessor) {
    const Ptr<DrawLogNode> a = addNode("a");
    const Ptr<DrawLogNode> b = addNode("b");
    a->seeNext = b->seeNext = true;
    manager->registerNodeForRendering(a.get(), nullptr, nullptr, data(1), 6, nullptr, 0);
    manager->registerNodeForRendering(b.get(), nullptr, nullptr, data(2), 6, nullptr, 0);
    // Keeping the lists lets the second draw repeat the same two entries without a new
    // registration; that second draw then empties them.
    draw(false);
    draw(true);
    const std::vector<std::string> once{"a:6:1", "next b", "b:6:2", "next none"};
    std::vector<std::string> expected = once;
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(manager->getShadowList().empty());
    void* renderData = nullptr;
    EXPECT_EQ(manager->getCurrentRenderEntry(&renderData), nullptr); // the last list drawn was empty
}

TEST_F(SceneManagerTest, DrawAllCullsFromTheActiveCameraUnlessToldToSkip) {
    const Ptr<vantor::scene::CCameraSceneNode> camera(new vantor::scene::CCameraSceneNode(1, {0, 0, 0}, {0, 0, 100}));
    manager->getRootSceneNode()->addChild(camera);
    manager->setActiveCamera(camera);
    const Ptr<DrawLogNode> seen = addNode("seen", {0, 0, 50});
    const Ptr<DrawLogNode> behind = addNode("behind", {0, 0, -50});
    seen->setAutomaticCullingType(vantor::scene::EAC_FRUSTUM_BOX);
    behind->setAutomaticCullingType(vantor::scene::EAC_FRUSTUM_BOX);
    manager->onAnimate(0.0f, false);

    // The culler registers the nodes in the frustum; TestSceneNode registers nothing itself, so count calls.
    manager->drawAll(nullptr, false, true);
    EXPECT_EQ(seen->registrations, 1);
    EXPECT_EQ(behind->registrations, 0);
    EXPECT_GT(manager->getVisitedCount(), 0u);
    EXPECT_EQ(manager->getActiveCameraPosition(), vector3df(0, 0, 0));
    EXPECT_EQ(manager->getCurrentPass(), vantor::scene::ESNRP_NONE);

    // Skipping the cull draws what was filed before and leaves the camera alone.
    camera->setPosition({0, 0, 5});
    // Registered by hand, this node is drawn although it lies behind the camera, because the
    // skipped cull tests no box. The camera's move to z = 5 is not picked up either, so the
    // position reported below is still the origin.
    manager->registerNodeForRendering(behind.get(), nullptr, nullptr, data(1), 4, nullptr, 0);
    manager->drawAll(nullptr, true, true);
    EXPECT_EQ(log, std::vector<std::string>{"behind:4:1"});
    EXPECT_EQ(seen->registrations, 1);
    EXPECT_EQ(manager->getActiveCameraPosition(), vector3df(0, 0, 0));
}

TEST_F(SceneManagerTest, RegisterSubtreeSkipsHiddenSubtrees) {
    const Ptr<DrawLogNode> shown = addNode("shown");
    const Ptr<DrawLogNode> hidden = addNode("hidden");
    // Built without addNode(), which would attach the child to the root. It is not hidden itself
    // and stays unregistered because its parent is.
    const Ptr<DrawLogNode> child = vantor::Ptr<DrawLogNode>(new DrawLogNode("child", log));
    hidden->addChild(child);
    hidden->setVisible(false);
    manager->registerSubtree(nullptr);
    EXPECT_EQ(shown->registrations, 1);
    EXPECT_EQ(hidden->registrations, 0);
    EXPECT_EQ(child->registrations, 0);
}

TEST_F(SceneManagerTest, DeletedNodesLeaveTheTreeAfterTheDraw) {
    const Ptr<DrawLogNode> doomed = addNode("doomed");
    manager->registerNodeForRendering(doomed.get(), nullptr, nullptr, data(1), 4, nullptr, 0);
    manager->addToDeletionQueue(doomed);
    // Queuing alone does not detach the node; the entry filed for it above still has to be drawn.
    EXPECT_EQ(doomed->getParent(), manager->getRootSceneNode());
    draw();
    EXPECT_EQ(log, std::vector<std::string>{"doomed:4:1"});
    EXPECT_EQ(doomed->getParent(), nullptr);
    // The one reference left is the test's own Ptr, so neither the tree nor the deletion queue
    // holds the node any longer.
    EXPECT_EQ(doomed->getReferenceCount(), 1);
}

// An animator that notes the steps it is given.
class StepAnimator : public vantor::scene::ISceneNodeAnimator {
public:
    void animateNode(ISceneNode* node, float elapsedMs) override {
        steps.push_back(elapsedMs);
        nodes.push_back(node);
    }
    Ptr<ISceneNodeAnimator> createClone() override { return nullptr; }

    std::vector<float> steps;
    std::vector<ISceneNode*> nodes;
};

TEST_F(SceneManagerTest, AnimationStepsAreClampedAndIKAnimatorsRunOnce) {
    const Ptr<DrawLogNode> node = addNode("n");
    const Ptr<StepAnimator> animator(new StepAnimator);
    node->addAnimator(animator);
    const Ptr<StepAnimator> ik(new StepAnimator);
    manager->queueIKAnimator(ik);

    manager->onAnimate(16.0f, false);
    manager->onAnimate(-5.0f, false);
    manager->onAnimate(250.0f, false);
    // Steps given to animators are held between 0 and 100 ms: -5 becomes 0 and 250 becomes 100.
    EXPECT_EQ(animator->steps, (std::vector<float>{16.0f, 0.0f, 100.0f}));
    // The manager's time adds the steps as passed in, before clamping: 16 - 5 + 250 = 261.
    EXPECT_FLOAT_EQ(manager->getTime(), 261.0f);
    EXPECT_EQ(manager->getFrameCounter(), 3u);
    // A queued IK animator is used for one frame and then dropped, so it sees the 16 ms step but
    // not the next two. It was attached to no node and is handed null.
    EXPECT_EQ(ik->steps, std::vector<float>{16.0f});
    EXPECT_EQ(ik->nodes, std::vector<ISceneNode*>{nullptr});

    // The timer sentinel takes the step from the engine clock: a long pause animates 100 ms.
    vantor::os::Timer::setTime(static_cast<uint32_t>(manager->getTime()) + 5000);
    // The clock now stands at 261 + 5000 = 5261, so the measured step is 5000 ms and is clamped
    // like a step passed in.
    manager->onAnimate(CSceneManager::kReadTimer, false);
    EXPECT_FLOAT_EQ(manager->getFrameDelta(), 100.0f);
    EXPECT_EQ(animator->steps.back(), 100.0f);
}

TEST_F(SceneManagerTest, ParallelAnimationAnimatesEverySubtreeOfTheRoot) {
    std::vector<Ptr<StepAnimator>> animators;
    for (int i = 0; i < 4; ++i) {
        const Ptr<DrawLogNode> parent = addNode("parent");
        const Ptr<DrawLogNode> child(new DrawLogNode("child", log, {float(i), 0, 0}));
        parent->addChild(child);
        animators.emplace_back(new StepAnimator);
        // Each animator hangs on one node and writes to its own vectors, so subtrees animated at
        // the same time share no data here. The animators sit one level below the root's children,
        // so a walk that stopped at those children would miss them.
        child->addAnimator(animators.back());
    }
    manager->setParallelAnimation(true);
    manager->onAnimate(20.0f, false);
    for (const Ptr<StepAnimator>& animator : animators) {
        EXPECT_EQ(animator->steps, std::vector<float>{20.0f});
    }
}

// A render-target pass with a number of views that notes its calls.
class RecordingTargetPass : public vantor::scene::IRenderTargetPass {
public:
    RecordingTargetPass(const char* name, uint32_t views, vantor::scene::ICameraSceneNode* camera,
                        std::vector<std::string>& log)
        : m_name(name), m_views(views), m_camera(camera), m_log(log) {}
    void begin(vantor::video::IVideoDriver*) override { m_log.push_back(m_name + " begin"); }
    uint32_t getViewCount() const override { return m_views; }
    void selectView(uint32_t view) override { m_log.push_back(m_name + " view " + std::to_string(view)); }
    void beginView() override {}
    void endView() override {}
    void end() override { m_log.push_back(m_name + " end"); }
    vantor::scene::ICameraSceneNode* getCamera() const override { return m_camera; }

private:
    std::string m_name;
    uint32_t m_views;
    vantor::scene::ICameraSceneNode* m_camera;
    std::vector<std::string>& m_log;
};

TEST_F(SceneManagerTest, RenderTargetPassesDrawTheirListIntoEveryViewBeforeItIsEmptied) {
    const Ptr<vantor::scene::CCameraSceneNode> main(new vantor::scene::CCameraSceneNode(1, {0, 0, 0}, {0, 0, 1}));
    const Ptr<vantor::scene::CCameraSceneNode> mirror(new vantor::scene::CCameraSceneNode(2, {0, 0, 0}, {0, 0, -1}));
    manager->getRootSceneNode()->addChild(main);
    manager->getRootSceneNode()->addChild(mirror);
    manager->setActiveCamera(main);
    // Copied by value, because drawing the passes changes the camera's own matrix.
    const vantor::core::matrix4 projection = mirror->getProjectionMatrix();
    const Ptr<DrawLogNode> reflected = addNode("reflected");
    manager->addRenderTargetPass(Ptr<RecordingTargetPass>(new RecordingTargetPass("A", 2, mirror.get(), log)));
    manager->addRenderTargetPass(Ptr<RecordingTargetPass>(new RecordingTargetPass("B", 1, mirror.get(), log)));
    // One registration for pass 8 serves both target passes. It is drawn twice by A and once by B,
    // which works because the list is emptied after the last pass and not between them.
    manager->registerNodeForRendering(reflected.get(), nullptr, nullptr, data(1), 8, nullptr, 0);

    manager->renderTargetPasses();
    EXPECT_EQ(log, (std::vector<std::string>{"A begin", "A view 0", "reflected:8:1", "A view 1", "reflected:8:1",
                                             "A end", "B begin", "B view 0", "reflected:8:1", "B end"}));
    EXPECT_TRUE(manager->getRenderTargetList().empty());
    EXPECT_EQ(manager->getActiveCamera(), main);
    // Each view clears colour and depth, and draws with the x axis mirrored.
    EXPECT_EQ(driver->calls, std::vector<std::string>(3, "clear 3"));
    const vantor::core::matrix4& mirrored = mirror->getProjectionMatrix();
    // The sign flip stays in the camera's matrix from view to view. Three views leave element 0
    // negated, while an even number would bring back its first sign.
    EXPECT_FLOAT_EQ(mirrored[0], -projection[0]); // three views, three flips
    EXPECT_FLOAT_EQ(mirrored[5], projection[5]);

    // Without a registered entry the passes do not run.
    log.clear();
    manager->renderTargetPasses();
    EXPECT_TRUE(log.empty());
}

// Keeps the registrations it receives in place of a scene manager.
class RegistrationRecorder : public vantor::scene::INodeRegisterer {
public:
    bool registerNodeForRendering(ISceneNode* node, const void*, CMaterial*, void*, int32_t pass, const vector3df*,
                                  int32_t) override {
        registered.push_back(std::string(node->getName()) + ":" + std::to_string(pass));
        return true;
    }
    std::vector<std::string> registered;
};

TEST_F(SceneManagerTest, NodesRegisterThroughTheInstalledNodeRegisterer) {
    EXPECT_EQ(manager->getNodeRegisterer(), manager.get());
    const Ptr<vantor::scene::CLightSceneNode> light(new vantor::scene::CLightSceneNode);
    light->setName("lamp");
    manager->getRootSceneNode()->addChild(light);
    RegistrationRecorder recorder;
    // The manager is given a plain pointer to a local object and outlives it, so the registerer
    // has to be reset before this test returns; passing null below does that.
    manager->setNodeRegisterer(&recorder);
    manager->registerSubtree(nullptr);
    EXPECT_EQ(recorder.registered, std::vector<std::string>{"lamp:1"});
    // The manager's own lights list stays empty: nothing is drawn.
    draw();
    EXPECT_EQ(driver->getDynamicLightCount(), 0u);
    // Null puts the manager back.
    manager->setNodeRegisterer(nullptr);
    EXPECT_EQ(manager->getNodeRegisterer(), manager.get());
    manager->registerSubtree(nullptr);
    draw();
    // The recorder still has the single entry from the first round, so the second registration
    // went to the manager, whose draw then passes one light to the driver.
    EXPECT_EQ(recorder.registered.size(), 1u);
    EXPECT_EQ(driver->getDynamicLightCount(), 1u);
}

} // namespace
