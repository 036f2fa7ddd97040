/*
 * Animates the node tree, has the culler register what is in view into lists by pass, and draws
 * those lists in a fixed order. The camera has to be set up before culling, because its stored
 * position feeds the sort keys of lights and transparent entries. Render-target passes draw before
 * the main lists, and nodes queued for deletion leave the tree after them. Batch compiling takes
 * the same route through the lists, but with a batch driver and without culling.
 */
#include "vantor/scene/CSceneManager.h"

#include "vantor/collada/IParticleSystemSceneNode.h"
#include "vantor/core/heapsort.h"
#include "vantor/io/IAttributes.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"
#include "vantor/io/IWriteFile.h"
#include "vantor/os/Printer.h"
#include "vantor/os/Timer.h"
#include "vantor/scene/CCollisionService.h"
#include "vantor/scene/CDefaultSceneNodeFactory.h"
#include "vantor/scene/IBatchCompileCallbacks.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/task/CTask.h"
#include "vantor/task/SFunction.h"
#include "vantor/video/CGlobalMaterialParameterManager.h"
#include "vantor/video/IBatchDriver.h"

#include <algorithm>
#include <memory>

namespace vantor::scene {

namespace {

// Entries each of the solid, second-solid and transparent lists holds without growing.
constexpr size_t kDrawListCapacity = 256;

// Both flags must be set; testing for a nonzero result would accept a node that has just one of
// them.
bool isEffectivelyVisible(const ISceneNode& node) {
    constexpr uint32_t bits = ESNF_VISIBLE | ESNF_PARENT_VISIBLE;
    return (node.getFlags() & bits) == bits;
}

template <class Entry> void sortWhenNeeded(std::vector<Entry>& list) {
    if (list.size() >= 2) {
        core::heapsort(list);
    }
}

} // namespace

// m_driver is the manager's own driver. m_currentDriver starts equal to it and changes for the
// time of a draw or a batch compile.
CSceneManager::CSceneManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem, ICuller* culler,
                             IReferenceCounted* first, IReferenceCounted* second)
    : m_currentDriver(driver), m_driver(driver), m_fileSystem(fileSystem), m_first(first), m_second(second),
      m_culler(culler) {
    m_root = new CSceneManagerRootNode;
    m_root->setName("Scene Manager Root");
    m_root->setSceneManager(this);
    m_collisionService = new CCollisionService(this, driver);
    // Registered first and so asked last: createSceneNode and getSceneNodeTypeName search from the
    // newest factory back, which lets a later factory take over a type.
    registerSceneNodeFactory(Ptr<ISceneNodeFactory>(new CDefaultSceneNodeFactory(this, fileSystem)));
    for (video::SColor& color : m_shadowColors) {
        color = video::SColor(kShadowColor);
    }
    // The draw lists are refilled every frame: room for a busy frame up front keeps frames from allocating when
    // a burst of effects or objects first comes into view.
    m_solidList.reserve(kDrawListCapacity);
    m_secondSolidList.reserve(kDrawListCapacity);
    m_transparentList.reserve(kDrawListCapacity);
}

CSceneManager::~CSceneManager() {
    // The particle nodes' shared quads and index buffers go with the scenes that used them.
    collada::IParticleSystemSceneNode::clearSharedRenderData();
    clearDeletionList();
    m_collisionService.reset();
    m_activeCamera.reset();
    m_factories.clear();
    m_renderTargetPasses.clear();
    m_ikAnimators.clear();
    // The tree's nodes forget this manager before they leave the root, so that none that lives on points at it.
    m_root->setSceneManager(nullptr);
    m_root->removeAll();
    m_root.reset();
    m_culler.reset();
}

// Registration.

STransparentNodeEntry CSceneManager::makeTransparentEntry(ISceneNode* node, void* renderData,
                                                          video::CMaterial* material, int32_t sortKey,
                                                          const core::vector3df* point) const {
    const core::vector3df position = point != nullptr ? *point : node->getAbsolutePosition();
    // The distance is squared: a camera at the origin and a node at (3, 0, 4) give 25. The offset
    // is added to the square, so an offset of 11 makes 36, as if the node stood 6 away.
    const float distance = m_cameraPosition.getDistanceFromSQ(position) + node->getCameraOffset();
    return {node, renderData, material, sortKey, distance};
}

// True means that an entry was added. A null node, a camera already listed or a pass without a
// case here adds nothing.
bool CSceneManager::registerNodeForRendering(ISceneNode* node, const void* /*context*/, video::CMaterial* material,
                                             void* renderData, int32_t pass, const core::vector3df* point,
                                             int32_t sortKey) {
    if (node == nullptr) {
        return false;
    }
    // kNodeRenderingLayer is a marker and not a key; it is swapped for the node's own layer before
    // a list sees it.
    if (sortKey == kNodeRenderingLayer) {
        sortKey = node->getRenderingLayer();
    }
    switch (pass) {
    case ESNRP_CAMERA:
        // setupActiveCamera calls the active camera's registration directly, and the tree walk can
        // reach the same node again; without this check it could be listed twice.
        if (std::any_of(m_cameraList.begin(), m_cameraList.end(),
                        [node](const SUnsortedNodeEntry& entry) { return entry.node == node; })) {
            return false;
        }
        m_cameraList.push_back({node, renderData});
        return true;
    case ESNRP_LIGHT: {
        const core::aabbox3df& box = node->getBoundingBox();
        const float cameraDistance = m_cameraPosition.getDistanceFromSQ(node->getAbsolutePosition());
        const float extent = (box.MaxEdge - box.MinEdge).getLengthSQ();
        // The key is the squared distance less half the squared box diagonal. A light 10 away with
        // a 4 x 4 x 4 box gets 100 - 0.5 x 48 = 76, so a large light ranks as if it were nearer.
        m_lightList.push_back({node, renderData, double(cameraDistance) - 0.5 * double(extent)});
        return true;
    }
    case ESNRP_SKY_BOX:
        m_skyBoxList.push_back({node, renderData});
        return true;
    case ESNRP_SHADOW:
        m_shadowList.push_back({node, renderData});
        return true;
    case ESNRP_RENDER_DATA:
        m_renderDataList.push_back({node, renderData});
        return true;
    case ESNRP_RENDER_TARGET:
        m_renderTargetList.push_back({node, renderData});
        return true;
    case ESNRP_AUTOMATIC: {
        // No material counts as no flags and leads to the solid list. Transparent is tested before
        // second-solid and wins, except while m_transparentAsSolid is set: then a material with
        // both flags lands in the second-solid list.
        const uint32_t flags = material != nullptr ? material->getTechniqueFlags() : 0;
        if ((flags & video::CMaterialRenderer::ETF_TRANSPARENT) != 0 && !m_transparentAsSolid) {
            m_transparentList.push_back(makeTransparentEntry(node, renderData, material, sortKey, point));
        } else if ((flags & video::CMaterialRenderer::ETF_SECOND_SOLID) != 0) {
            m_secondSolidList.push_back({node, renderData, material, sortKey});
        } else {
            m_solidList.push_back({node, renderData, material, sortKey});
        }
        return true;
    }
    case ESNRP_SOLID:
        m_solidList.push_back({node, renderData, material, sortKey});
        return true;
    case ESNRP_SECOND_SOLID:
        m_secondSolidList.push_back({node, renderData, material, sortKey});
        return true;
    case ESNRP_TRANSPARENT:
        // With the switch set, an explicit transparent entry goes to the plain solid list whatever
        // its material's flags are.
        if (m_transparentAsSolid) {
            m_solidList.push_back({node, renderData, material, sortKey});
        } else {
            m_transparentList.push_back(makeTransparentEntry(node, renderData, material, sortKey, point));
        }
        return true;
    default:
        return false;
    }
}

void CSceneManager::addCullerCounts() {
    m_visited += m_culler->getVisitedCount();
    m_tested += m_culler->getTestedCount();
    m_culled += m_culler->getCulledCount();
}

void CSceneManager::cullAndRegister(ISceneNode* start) {
    // Nothing is registered without a camera or a culler, and the draw goes on with whatever the
    // lists already hold.
    if (!m_activeCamera || !m_culler) {
        return;
    }
    m_culler->cull(this, start);
    addCullerCounts();
}

void CSceneManager::cullAndRegisterList(const std::vector<ISceneNode*>& starts) {
    if (!m_activeCamera || !m_culler) {
        return;
    }
    m_culler->cull(this, starts);
    addCullerCounts();
}

// Goes by the visibility flags alone, with no frustum test, so nodes outside the camera's view are
// registered too. A hidden node, or one whose delegate answers false, keeps its whole subtree out.
// A null start means the root.
void CSceneManager::registerSubtree(ISceneNode* start) {
    const Ptr<ISceneNode> subtree(start != nullptr ? start : m_root.get());
    subtree->walkSubtree([](ISceneNode& node) {
        if (!isEffectivelyVisible(node)) {
            return EWalk::SkipChildren;
        }
        return node.getRenderDelegate()->onRegisterSceneNode(nullptr) ? EWalk::Continue : EWalk::SkipChildren;
    });
}

void CSceneManager::registerList(const std::vector<ISceneNode*>& nodes) {
    for (ISceneNode* node : nodes) {
        registerSubtree(node);
    }
}

// Drawing.

void CSceneManager::beginDraw(video::IVideoDriver* driver) {
    m_currentDriver = driver;
    resetCounters();
}

// Runs the nodes through the ordinary registration and list drawing with the compiler's batch
// driver as the current one. The flush follows the last draw and comes before postProcess, so that
// the compiler finishes its work on everything the nodes submitted.
void CSceneManager::compileBatches(const std::vector<ISceneNode*>& nodes, IBatchCompiler& compiler,
                                   uint32_t /*flags*/) {
    video::IBatchDriver* batchDriver = compiler.getBatchDriver();
    if (batchDriver == nullptr) {
        return;
    }
    m_compilingBatches = true;
    beginDraw(batchDriver);
    registerList(nodes);
    // Clearing the lists keeps the entries of the compile out of the next frame.
    renderLists(batchDriver, true);
    batchDriver->flushBatch();
    compiler.postProcess();
    // drawAllList draws with whichever driver is current, so a batch driver left here would
    // receive the next frame.
    m_currentDriver = m_driver.get();
    m_compilingBatches = false;
}

void CSceneManager::setupActiveCamera() {
    m_cameraPosition = core::vector3df(0.0f, 0.0f, 0.0f);
    if (!m_activeCamera) {
        return;
    }
    const Ptr<ICameraSceneNode> camera = m_activeCamera;
    // Called directly, so the active camera takes this step even when the tree walk would not
    // reach it. Its position is read afterwards, to include any move made by the step.
    camera->getRenderDelegate()->onRegisterSceneNodeInternal(nullptr);
    m_cameraPosition = camera->getAbsolutePosition();
}

Ptr<ISceneNode> CSceneManager::getSceneNodeFromId(int32_t id, ISceneNode* start) const {
    if (start == nullptr) {
        start = m_root.get();
    }
    // Ids need not be unique: the walk stops at the first match, and null means there was none.
    ISceneNode* found = nullptr;
    start->walkSubtree([id, &found](ISceneNode& node) {
        if (node.getID() != id) {
            return EWalk::Continue;
        }
        found = &node;
        return EWalk::Stop;
    });
    return Ptr<ISceneNode>(found);
}

void CSceneManager::setActiveCamera(const Ptr<ICameraSceneNode>& camera) {
    if (camera == m_activeCamera) {
        return;
    }
    m_activeCamera = camera;
    // Told after the new camera is in place, so the culler can read it from the manager.
    if (m_culler) {
        m_culler->onActiveCameraChanged(this);
    }
}

void CSceneManager::drawAll(ISceneNode* start, bool skipCulling, bool clearLists) {
    beginDraw(m_driver.get());
    // With skipCulling nothing new is registered: the lists left by an earlier draw with
    // clearLists false are drawn again.
    if (!skipCulling) {
        setupActiveCamera();
        cullAndRegister(start);
    }
    // The target passes come first, so their images are finished before a main list can use them.
    renderTargetPasses();
    renderLists(m_driver.get(), clearLists);
    m_currentPass = ESNRP_NONE;
}

void CSceneManager::drawAllList(const std::vector<ISceneNode*>& starts, bool skipCulling, bool clearLists) {
    video::IVideoDriver* driver = m_currentDriver;
    beginDraw(driver);
    if (!skipCulling) {
        setupActiveCamera();
        cullAndRegisterList(starts);
    }
    renderTargetPasses();
    renderLists(driver, clearLists);
    m_currentPass = ESNRP_NONE;
}

void CSceneManager::renderLists(video::IVideoDriver* driver, bool clearLists) {
    renderLists(driver, clearLists, true);
}

void CSceneManager::renderListsWithoutLights(video::IVideoDriver* driver, bool clearLists) {
    renderLists(driver, clearLists, false);
}

void CSceneManager::renderLightList(video::IVideoDriver* driver, bool clearLists) {
    // Sorting comes before the cut, so the key decides which lights stay: with 12 lights and a
    // limit of 8, the last 4 are dropped. Without a driver the limit is 0.
    sortWhenNeeded(m_lightList);
    const uint32_t limit = driver != nullptr ? driver->getMaximalDynamicLightAmount() : 0;
    if (m_lightList.size() > limit) {
        m_lightList.resize(limit);
    }
    renderList(ESNRP_LIGHT, m_lightList, clearLists);
}

void CSceneManager::renderShadowList(video::IVideoDriver* driver, bool clearLists) {
    if (m_shadowList.empty()) {
        return;
    }
    if (driver != nullptr) {
        // Colour output is off while the shadow entries draw, so they leave no colour of their
        // own. It must be on again before the full-screen quad, which brings the shadow colours
        // into the picture.
        driver->setColorWrites(false);
    }
    sortWhenNeeded(m_shadowList);
    renderList(ESNRP_SHADOW, m_shadowList, clearLists);
    if (driver != nullptr) {
        driver->setColorWrites(true);
        driver->drawFullScreenQuad(m_shadowColors);
    }
}

void CSceneManager::renderLists(video::IVideoDriver* driver, bool clearLists, bool withLights) {
    // Cameras and lights go first, so that view and lighting are set before geometry draws. The
    // shadow quad follows the solids and the sky box and covers them, while transparent entries
    // come last, over the finished picture.
    renderList(ESNRP_CAMERA, m_cameraList, clearLists);
    // The light pass hands this frame's lights to the driver; last frame's must not stay in its slots.
    driver->clearDynamicLights();
    if (video::CGlobalMaterialParameterManager* globals = driver->getGlobalMaterialParameterManager()) {
        globals->setParameterColorf(driver->getSceneAmbientLightId(), 0, m_ambientLight);
    }
    if (withLights) {
        renderLightList(driver, clearLists);
    }
    sortWhenNeeded(m_solidList);
    renderList(ESNRP_SOLID, m_solidList, clearLists);
    sortWhenNeeded(m_secondSolidList);
    renderList(ESNRP_SECOND_SOLID, m_secondSolidList, clearLists);
    renderList(ESNRP_SKY_BOX, m_skyBoxList, clearLists);
    renderShadowList(driver, clearLists);
    sortWhenNeeded(m_renderDataList);
    renderList(ESNRP_RENDER_DATA, m_renderDataList, clearLists);
    sortWhenNeeded(m_transparentList);
    renderList(ESNRP_TRANSPARENT, m_transparentList, clearLists);
    // Nodes queued while the lists were drawn are removed only now, when no list is being walked.
    clearDeletionList();
}

void CSceneManager::renderTargetPasses() {
    if (m_renderTargetPasses.empty() || m_renderTargetList.empty()) {
        return;
    }
    // Each pass puts its own camera in place; this reference keeps the previous one for the return
    // at the end.
    const Ptr<ICameraSceneNode> previousCamera = m_activeCamera;
    video::IVideoDriver* driver = m_currentDriver;
    // The passes may add or drop passes while they draw; the walk keeps its own references.
    const std::vector<Ptr<IRenderTargetPass>> passes = m_renderTargetPasses;
    for (size_t passIndex = 0; passIndex < passes.size(); ++passIndex) {
        IRenderTargetPass& pass = *passes[passIndex];
        const Ptr<ICameraSceneNode> camera(pass.getCamera());
        setActiveCamera(camera);
        pass.begin(driver);
        const uint32_t views = pass.getViewCount();
        for (uint32_t view = 0; view < views; ++view) {
            pass.selectView(view);
            if (camera) {
                // selectView may have moved the camera, so its position and view matrix are worked
                // out again for each view.
                camera->updateAbsolutePosition();
                camera->recalculateViewMatrix();
                // The view is drawn mirrored on the x axis.
                core::matrix4 projection = camera->getProjectionMatrix();
                for (const int element : {0, 4, 8, 12}) {
                    projection[element] = -projection[element];
                }
                camera->setProjectionMatrix(projection, camera->isOrthogonal());
                camera->getRenderDelegate()->render(nullptr);
            }
            pass.beginView();
            if (driver != nullptr) {
                driver->clearBuffers(video::ECB_COLOR | video::ECB_DEPTH);
            }
            // Every view of every pass draws the list; it is emptied after the last of them.
            const bool last = passIndex + 1 == passes.size() && view + 1 == views;
            renderList(ESNRP_RENDER_TARGET, m_renderTargetList, last);
            pass.endView();
        }
        pass.end();
    }
    setActiveCamera(previousCamera);
}

// Animation.

void CSceneManager::animateSubtreeTask(ISceneNode* child) {
    // May run in a task: m_frameDelta is set before the tasks are scheduled and is only read here.
    child->animateSubtree(m_frameDelta);
}

void CSceneManager::onAnimate(float time, bool visibleOnly) {
    ++m_frameCounter;
    float now = 0.0f;
    float delta = 0.0f;
    // kReadTimer takes the clock from the timer and measures the step since the last call. Other
    // values are the step itself: 16 on a clock of 1000 gives 1016.
    if (time == kReadTimer) {
        now = static_cast<float>(os::Timer::getTime());
        delta = now - m_time;
    } else {
        now = m_time + time;
        delta = time;
    }
    m_time = now;
    // The clock takes the full step but the animation at most 100: after a pause of 5000 the nodes
    // move on by 100. A timer that went back gives 0.
    m_frameDelta = std::clamp(delta, 0.0f, 100.0f);

    std::vector<std::unique_ptr<task::CTask>> tasks;
    // A culler may animate the nodes itself; true means it has, and the walks below are skipped.
    if (m_culler && m_culler->animateNodes(this, visibleOnly)) {
        (visibleOnly ? m_visibleAnimated : m_animated) += m_culler->getAnimatedCount();
    } else if (visibleOnly) {
        uint32_t visited = 0;
        m_root->walkSubtree([&visited, now](ISceneNode& node) {
            if (!isEffectivelyVisible(node)) {
                return EWalk::SkipChildren;
            }
            ++visited;
            // Gets the clock's time, where the two branches below pass on the clamped step.
            node.onAnimateAbsolute(now);
            return EWalk::Continue;
        });
        m_visibleAnimated += visited;
    } else if (m_parallelAnimation) {
        // One task per subtree of the root: each touches only its own nodes.
        for (ISceneNode* child = m_root->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
            tasks.push_back(
                std::make_unique<task::CTask>(task::makeFunction(this, &CSceneManager::animateSubtreeTask, child)));
        }
        for (const std::unique_ptr<task::CTask>& task : tasks) {
            task->schedule();
        }
    } else {
        m_animated += m_root->animateSubtree(m_frameDelta);
    }
    // The tasks must end before the queued animators run and before the task objects are
    // destroyed, since both would otherwise meet nodes still in motion.
    for (const std::unique_ptr<task::CTask>& task : tasks) {
        task->wait();
    }
    tasks.clear();

    // Solvers may queue further animators; those wait for the next step.
    std::vector<Ptr<ISceneNodeAnimator>> animators;
    animators.swap(m_ikAnimators);
    // These run after the tree has been animated and for one step only; an animator has to be
    // queued again for the next.
    for (const Ptr<ISceneNodeAnimator>& animator : animators) {
        animator->animateNode(nullptr, m_frameDelta);
    }
}

// Tree and lists.

void CSceneManager::clear() {
    // The root itself, the active camera, the factories and the deletion queue stay.
    m_root->removeAll();
    m_renderTargetPasses.clear();
}

void CSceneManager::addRenderTargetPass(const Ptr<IRenderTargetPass>& pass) {
    if (pass) {
        m_renderTargetPasses.push_back(pass);
    }
}

void CSceneManager::queueIKAnimator(const Ptr<ISceneNodeAnimator>& animator) {
    if (animator) {
        m_ikAnimators.push_back(animator);
    }
}

void CSceneManager::addToDeletionQueue(const Ptr<ISceneNode>& node) {
    // The queue holds a reference until the removal, and a node queued twice is still removed
    // once.
    if (node && std::find(m_deletionList.begin(), m_deletionList.end(), node) == m_deletionList.end()) {
        m_deletionList.push_back(node);
    }
}

void CSceneManager::clearDeletionList() {
    std::vector<Ptr<ISceneNode>> nodes;
    // Emptying the member first lets a removal queue further nodes without changing the list being
    // walked; those wait for the next clearing.
    nodes.swap(m_deletionList);
    for (const Ptr<ISceneNode>& node : nodes) {
        node->remove();
    }
}

ISceneNode* CSceneManager::getCurrentRenderEntry(void** renderData, int32_t* sortKey) const {
    if (renderData != nullptr) {
        *renderData = m_currentEntry.renderData;
    }
    if (sortKey != nullptr) {
        *sortKey = m_currentEntry.sortKey;
    }
    return m_currentEntry.node;
}

ISceneNode* CSceneManager::getNextRenderEntry(void** renderData, int32_t* sortKey) const {
    if (renderData != nullptr) {
        *renderData = m_nextEntry.renderData;
    }
    if (sortKey != nullptr) {
        *sortKey = m_nextEntry.sortKey;
    }
    return m_nextEntry.node;
}

void CSceneManager::setShadowColors(const video::SColor (&colors)[4]) {
    std::copy(std::begin(colors), std::end(colors), std::begin(m_shadowColors));
}

// Factories and searches.

void CSceneManager::registerSceneNodeFactory(const Ptr<ISceneNodeFactory>& factory) {
    if (factory) {
        m_factories.push_back(factory);
    }
}

Ptr<ISceneNode> CSceneManager::createSceneNode(const char* typeName, ISceneNode* parent) {
    ISceneNode* adopter = parent != nullptr ? parent : m_root.get();
    for (auto factory = m_factories.rbegin(); factory != m_factories.rend(); ++factory) {
        if (Ptr<ISceneNode> node = (*factory)->createNodeByName(typeName, adopter)) {
            return node;
        }
    }
    return nullptr;
}

const char* CSceneManager::getSceneNodeTypeName(uint32_t typeCode) const {
    // Same order as createSceneNode, so the newest factory wins here too. An unknown code gives an
    // empty string, not null.
    for (auto factory = m_factories.rbegin(); factory != m_factories.rend(); ++factory) {
        if (const char* name = (*factory)->getTypeName(typeCode)) {
            return name;
        }
    }
    return "";
}

Ptr<ISceneNode> CSceneManager::getSceneNodeFromName(const char* name, ISceneNode* start) const {
    return (start != nullptr ? start : m_root.get())->getSceneNodeFromName(name);
}

Ptr<ISceneNode> CSceneManager::getSceneNodeFromUID(const char* uid, ISceneNode* start) const {
    return (start != nullptr ? start : m_root.get())->getSceneNodeFromUID(uid);
}

Ptr<ISceneNode> CSceneManager::getSceneNodeFromType(uint32_t typeCode, ISceneNode* start) const {
    return (start != nullptr ? start : m_root.get())->getSceneNodeFromType(typeCode);
}

Ptr<ISceneNode> CSceneManager::getSceneNodeFromTypeExact(uint32_t typeCode, ISceneNode* start) const {
    Ptr<ISceneNode> found;
    (start != nullptr ? start : m_root.get())->walkSubtree([&found, typeCode](ISceneNode& node) {
        if (node.getType() != typeCode) {
            return EWalk::Continue;
        }
        found = &node;
        return EWalk::Stop;
    });
    return found;
}

uint32_t CSceneManager::getSceneNodesFromType(uint32_t typeCode, std::vector<Ptr<ISceneNode>>& out,
                                              ISceneNode* start) const {
    return (start != nullptr ? start : m_root.get())->collectSceneNodes(typeCode, out);
}

// Attributes.

void CSceneManager::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* /*options*/) const {
    if (out == nullptr) {
        return;
    }
    // Only scene-wide values are written. The root's transform is left out, as reading resets it
    // anyway.
    out->addString("Name", m_root->getName());
    out->addInt("Id", m_root->getID());
    out->addColorf("AmbientLight", m_ambientLight);
}

void CSceneManager::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* /*options*/) {
    if (in == nullptr) {
        return;
    }
    // A missing attribute leaves the present value as it is.
    if (in->contains("Name")) {
        m_root->setName(in->getString("Name"));
    }
    if (in->contains("Id")) {
        m_root->setID(in->getInt("Id"));
    }
    if (in->contains("AmbientLight")) {
        m_ambientLight = in->getColorf("AmbientLight");
    }
    // Whatever was read, the root goes back to a neutral transform, visible and not culled, since
    // the nodes below build on it. The tree update comes last, so that absolute positions follow
    // the reset.
    m_root->setPosition(core::vector3df(0.0f, 0.0f, 0.0f));
    m_root->setRotation(core::quaternion());
    m_root->setScale(core::vector3df(1.0f, 1.0f, 1.0f));
    m_root->setVisible(true);
    m_root->setAutomaticCulling(nullptr, EAC_OFF);
    m_root->setIsDebugObject(false);
    m_root->updateAbsolutePositionTree(false);
}

} // namespace vantor::scene
