#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/io/IAttributeExchangingObject.h"
#include "vantor/scene/CSceneManagerRootNode.h"
#include "vantor/scene/ICuller.h"
#include "vantor/scene/INodeRegisterer.h"
#include "vantor/scene/IRenderTargetPass.h"
#include "vantor/scene/ISceneNodeAnimator.h"
#include "vantor/scene/ISceneNodeFactory.h"
#include "vantor/scene/SSceneNodeEntries.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SColor.h"
#include "vantor/video/SColorf.h"

#include <cstdint>
#include <vector>

namespace vantor::io {
class IFileSystem;
class IReadFile;
class IWriteFile;
class IXMLWriter;
template <class CharT> class IXMLReader;
} // namespace vantor::io

namespace vantor::scene {

class CCollisionService;
class IBatchCompiler;
class ICameraSceneNode;
class ISceneUserDataSerializer;

// Render passes a node registers for.
enum E_SCENE_NODE_RENDER_PASS : int32_t {
    ESNRP_CAMERA = 0,
    ESNRP_LIGHT = 1,
    ESNRP_SKY_BOX = 2,
    ESNRP_AUTOMATIC = 3,
    ESNRP_SOLID = 4,
    ESNRP_SECOND_SOLID = 5,
    ESNRP_SHADOW = 6,
    ESNRP_RENDER_DATA = 7,
    ESNRP_RENDER_TARGET = 8,
    ESNRP_TRANSPARENT = 9,
    ESNRP_NONE = 10,
};

// The sort key that stands for the node's own rendering layer.
constexpr int32_t kNodeRenderingLayer = 2147483647;

// The engine's scene manager: one scene's root node, its active camera, its culler, its collision service and
// the per-frame render lists. A frame is onAnimate (animators, then absolute transformations), then drawAll:
// the active camera is set up, the culler registers what it keeps into the lists by pass, and the lists are
// drawn pass by pass through the driver, solid ones grouped by material, transparent ones back to front.
// Scenes are read from and written to XML scene files through the registered node factories.
class CSceneManager : public INodeRegisterer, public virtual io::IAttributeExchangingObject {
public:
    // The time argument of onAnimate that asks the manager to read the engine timer.
    static constexpr float kReadTimer = -1.23456e5f;
    // Colour of the stencil-shadow quad: black at alpha 150.
    static constexpr uint32_t kShadowColor = 0x96000000;

    CSceneManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem, ICuller* culler)
        : CSceneManager(driver, fileSystem, culler, nullptr, nullptr) {}
    CSceneManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem, ICuller* culler, IReferenceCounted* first,
                  IReferenceCounted* second);
    ~CSceneManager() override;

    // Files a node for drawing in a pass (E_SCENE_NODE_RENDER_PASS) with the render data it gets back in
    // renderInternal. Pass 3 picks the solid, second solid or transparent list by the material's technique.
    // False for an unknown pass and for a camera that is already registered.
    bool registerNodeForRendering(ISceneNode* node, const void* context, video::CMaterial* material, void* renderData,
                                  int32_t pass, const core::vector3df* point, int32_t sortKey) override;
    // Where nodes register: this manager, or the registerer installed in its place (null puts the manager back).
    // The installed one is borrowed and must outlive its installation.
    INodeRegisterer* getNodeRegisterer() const { return m_nodeRegisterer; }
    void setNodeRegisterer(INodeRegisterer* registerer) {
        m_nodeRegisterer = registerer != nullptr ? registerer : this;
    }
    // Lets the culler walk the subtree from start (the root when null) and register what it keeps, then adds
    // its counters to the manager's. Nothing without an active camera.
    virtual void cullAndRegister(ISceneNode* start);
    virtual void cullAndRegisterList(const std::vector<ISceneNode*>& starts);
    // Registers every effectively visible node of the subtree (the root when null) without culling; a node
    // whose registration answers false keeps the walk out of its children.
    virtual void registerSubtree(ISceneNode* start);
    virtual void registerList(const std::vector<ISceneNode*>& nodes);
    // The frame's drawing with the main driver: camera set-up and culling (unless skipCulling), the
    // render-target passes, then the lists; with clearLists false the lists stay for another draw.
    virtual void drawAll(ISceneNode* start, bool skipCulling, bool clearLists);
    virtual void drawAllList(const std::vector<ISceneNode*>& starts, bool skipCulling, bool clearLists);
    // Makes the driver current and zeroes the per-draw counters.
    virtual void beginDraw(video::IVideoDriver* driver);
    // Compiles what the nodes' subtrees draw into the compiler's mesh: the compiler's batch driver becomes the
    // current driver, the nodes are registered without culling and the lists drawn through that driver, its last
    // batch is ended, the compiler builds its mesh (postProcess), and the main driver is current again. flags
    // is not used.
    void compileBatches(const std::vector<ISceneNode*>& nodes, IBatchCompiler& compiler, uint32_t flags);
    // Set while compileBatches draws.
    bool isCompilingBatches() const { return m_compilingBatches; }
    // The active camera rebuilds its view and registers itself; its world position is cached.
    virtual void setupActiveCamera();
    // Draws the lists in pass order: cameras, lights, solid, second solid, sky boxes, shadows, pass 7,
    // transparent; then the deletion list is emptied.
    virtual void renderLists(video::IVideoDriver* driver, bool clearLists);
    virtual void renderListsWithoutLights(video::IVideoDriver* driver, bool clearLists);
    // Draws the render-target pass list into every view of every render-target pass.
    virtual void renderTargetPasses();
    // Advances the tree by time (a delta in ms, or kReadTimer to take it from the engine timer), then solves
    // the queued IK animators. The step is clamped to 0 .. 100 ms.
    virtual void onAnimate(float time, bool visibleOnly);
    // Removes every child of the root and drops the render-target passes; root, camera and factories stay.
    virtual void clear();

    // A node of the registered factories (last registered first), a child of parent (the root when null).
    virtual Ptr<ISceneNode> createSceneNode(const char* typeName, ISceneNode* parent);
    void registerSceneNodeFactory(const Ptr<ISceneNodeFactory>& factory);
    const std::vector<Ptr<ISceneNodeFactory>>& getSceneNodeFactories() const { return m_factories; }
    // The type name a factory gives the code, last registered first; empty when none knows it.
    const char* getSceneNodeTypeName(uint32_t typeCode) const;

    // Searches of the subtree from start (the root when null).
    Ptr<ISceneNode> getSceneNodeFromName(const char* name, ISceneNode* start = nullptr) const;
    Ptr<ISceneNode> getSceneNodeFromUID(const char* uid, ISceneNode* start = nullptr) const;
    Ptr<ISceneNode> getSceneNodeFromType(uint32_t typeCode, ISceneNode* start = nullptr) const;
    // The first node whose type is exactly typeCode (no wildcard).
    Ptr<ISceneNode> getSceneNodeFromTypeExact(uint32_t typeCode, ISceneNode* start = nullptr) const;
    uint32_t getSceneNodesFromType(uint32_t typeCode, std::vector<Ptr<ISceneNode>>& out,
                                   ISceneNode* start = nullptr) const;

    // Scene files: XML with a "vantor_scene" root element and nested "node" elements. Writing skips debug
    // objects with their subtrees. Loading adds the file's nodes below the root and fails only for a file that
    // cannot be opened or holds no XML.
    virtual bool saveScene(const char* fileName, ISceneUserDataSerializer* userData = nullptr);
    virtual bool saveScene(io::IWriteFile* file, ISceneUserDataSerializer* userData = nullptr);
    virtual bool loadScene(const char* fileName, ISceneUserDataSerializer* userData = nullptr);
    virtual bool loadScene(io::IReadFile* file, ISceneUserDataSerializer* userData = nullptr);

    // "Name" (the root's name), "Id" (the root's id) and "AmbientLight".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    // Reads them back and resets the root to the identity, visible, without culling.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    // The active camera takes a reference; the culler is told of a change.
    void setActiveCamera(const Ptr<ICameraSceneNode>& camera);
    const Ptr<ICameraSceneNode>& getActiveCamera() const { return m_activeCamera; }
    const core::vector3df& getActiveCameraPosition() const { return m_cameraPosition; }

    // A view drawn by renderTargetPasses each frame until clear.
    void addRenderTargetPass(const Ptr<IRenderTargetPass>& pass);
    // An animator solved once after the next animation step, then dropped.
    void queueIKAnimator(const Ptr<ISceneNodeAnimator>& animator);
    // The node leaves its parent and is released after the next renderLists.
    void addToDeletionQueue(const Ptr<ISceneNode>& node);
    void clearDeletionList();

    // The entry being drawn and the one drawn after it (null node after the last), for nodes that merge
    // their draws with the next one. renderData and sortKey may be null.
    ISceneNode* getCurrentRenderEntry(void** renderData = nullptr, int32_t* sortKey = nullptr) const;
    ISceneNode* getNextRenderEntry(void** renderData = nullptr, int32_t* sortKey = nullptr) const;
    // The pass being drawn; ESNRP_NONE between draws.
    int32_t getCurrentPass() const { return m_currentPass; }
    // The node whose world box places the irradiance the driver hands to materials: the entry being drawn;
    // null between draws.
    ISceneNode* getIrradianceSource() const { return m_currentPass != ESNRP_NONE ? m_currentEntry.node : nullptr; }

    CSceneManagerRootNode* getRootSceneNode() const { return m_root.get(); }
    // The first node of the subtree of start (the root when null), in walk order, whose id is the given one,
    // with a reference; null when none.
    Ptr<ISceneNode> getSceneNodeFromId(int32_t id, ISceneNode* start = nullptr) const;
    video::IVideoDriver* getVideoDriver() const { return m_driver.get(); }
    // The driver of the draw in progress (the main driver after beginDraw with it).
    video::IVideoDriver* getCurrentVideoDriver() const { return m_currentDriver; }
    io::IFileSystem* getFileSystem() const { return m_fileSystem; }
    ICuller* getCuller() const { return m_culler.get(); }
    CCollisionService* getCollisionService() const { return m_collisionService.get(); }

    const video::SColorf& getAmbientLight() const { return m_ambientLight; }
    void setAmbientLight(const video::SColorf& light) { m_ambientLight = light; }
    void setShadowColors(const video::SColor (&colors)[4]);
    // The stencil-shadow quad's corner colours.
    const video::SColor (&getShadowColors() const)[4] { return m_shadowColors; }
    // While set, transparent registrations go to the solid list.
    void setTransparentAsSolid(bool on) { m_transparentAsSolid = on; }
    bool isTransparentAsSolid() const { return m_transparentAsSolid; }
    // While set, onAnimate animates each child of the root as a task of its own.
    void setParallelAnimation(bool on) { m_parallelAnimation = on; }

    // Time of the last animation step, its clamped length and the number of steps.
    float getTime() const { return m_time; }
    float getFrameDelta() const { return m_frameDelta; }
    uint32_t getFrameCounter() const { return m_frameCounter; }

    // The culler's counts summed over the culls since beginDraw, and the nodes the animation walks reached.
    uint32_t getVisitedCount() const { return m_visited; }
    uint32_t getTestedCount() const { return m_tested; }
    uint32_t getCulledCount() const { return m_culled; }
    uint32_t getAnimatedCount() const { return m_animated; }
    uint32_t getVisibleAnimatedCount() const { return m_visibleAnimated; }
    void resetCounters() { m_visited = m_tested = m_culled = m_animated = m_visibleAnimated = 0; }

    // The lists as filed so far (for the game's scene manager and for checks).
    const std::vector<SUnsortedNodeEntry>& getCameraList() const { return m_cameraList; }
    const std::vector<SDrawLayerDistanceNodeEntry>& getLightList() const { return m_lightList; }
    const std::vector<SUnsortedNodeEntry>& getSkyBoxList() const { return m_skyBoxList; }
    const std::vector<SDefaultNodeEntry>& getSolidList() const { return m_solidList; }
    const std::vector<SDefaultNodeEntry>& getSecondSolidList() const { return m_secondSolidList; }
    const std::vector<SRenderDataSortNodeEntry>& getShadowList() const { return m_shadowList; }
    const std::vector<SRenderDataSortNodeEntry>& getRenderDataList() const { return m_renderDataList; }
    const std::vector<SUnsortedNodeEntry>& getRenderTargetList() const { return m_renderTargetList; }
    const std::vector<STransparentNodeEntry>& getTransparentList() const { return m_transparentList; }

protected:
    // The entry drawn now or next.
    struct SRenderEntry {
        ISceneNode* node = nullptr;
        void* renderData = nullptr;
        int32_t sortKey = 0;
    };

    // Draws one list: every entry's node renders its render data, while the current and next entries follow
    // the walk (a null entry after the last). With clear the list is emptied afterwards; its capacity stays.
    template <class Entry> void renderList(int32_t pass, std::vector<Entry>& list, bool clear) {
        renderListWith(pass, list, clear, [](const Entry&) {});
    }
    // The same, with beforeDraw(entry) called before each entry is drawn (a derived manager's per-entry
    // state, such as the lights of the entry's material).
    template <class Entry, class BeforeDraw>
    void renderListWith(int32_t pass, std::vector<Entry>& list, bool clear, BeforeDraw&& beforeDraw);
    void setCurrentPass(int32_t pass) { m_currentPass = pass; }
    void renderLists(video::IVideoDriver* driver, bool clearLists, bool withLights);
    void renderLightList(video::IVideoDriver* driver, bool clearLists);
    void renderShadowList(video::IVideoDriver* driver, bool clearLists);
    void addCullerCounts();
    void animateSubtreeTask(ISceneNode* child);

    // The render lists by pass, kept across frames (emptying keeps their capacity). A derived manager that
    // replaces the frame files into them and draws them itself.
    std::vector<SUnsortedNodeEntry> m_renderTargetList;
    std::vector<SUnsortedNodeEntry> m_cameraList;
    std::vector<SDrawLayerDistanceNodeEntry> m_lightList;
    std::vector<SRenderDataSortNodeEntry> m_shadowList;
    std::vector<SRenderDataSortNodeEntry> m_renderDataList;
    std::vector<SUnsortedNodeEntry> m_skyBoxList;
    std::vector<SDefaultNodeEntry> m_solidList;
    std::vector<SDefaultNodeEntry> m_secondSolidList;
    std::vector<STransparentNodeEntry> m_transparentList;

private:
    STransparentNodeEntry makeTransparentEntry(ISceneNode* node, void* renderData, video::CMaterial* material,
                                               int32_t sortKey, const core::vector3df* point) const;
    void writeSceneNode(io::IXMLWriter& writer, ISceneNode& node, ISceneUserDataSerializer* userData);
    // Reads the node element the reader stands on and its children; false when the nesting passes the limit,
    // which refuses the whole file.
    bool readSceneNode(io::IXMLReader<wchar_t>& reader, ISceneNode* parent, ISceneUserDataSerializer* userData,
                       int depth);
    void readUserData(io::IXMLReader<wchar_t>& reader, ISceneNode* node, ISceneUserDataSerializer* userData);

    Ptr<CSceneManagerRootNode> m_root;
    video::IVideoDriver* m_currentDriver;
    Ptr<video::IVideoDriver> m_driver;
    io::IFileSystem* m_fileSystem; // the device's, which outlives this
    Ptr<IReferenceCounted> m_first;
    Ptr<IReferenceCounted> m_second;
    Ptr<CCollisionService> m_collisionService;
    Ptr<ICuller> m_culler;
    INodeRegisterer* m_nodeRegisterer = this;

    std::vector<Ptr<IRenderTargetPass>> m_renderTargetPasses;
    std::vector<Ptr<ISceneNodeAnimator>> m_ikAnimators;
    SRenderEntry m_currentEntry;
    SRenderEntry m_nextEntry;
    std::vector<Ptr<ISceneNode>> m_deletionList;
    std::vector<Ptr<ISceneNodeFactory>> m_factories;

    Ptr<ICameraSceneNode> m_activeCamera;
    core::vector3df m_cameraPosition;
    video::SColor m_shadowColors[4];
    video::SColorf m_ambientLight{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_currentPass = ESNRP_NONE;
    float m_time = 0.0f;
    uint32_t m_frameCounter = 0;
    float m_frameDelta = 0.0f;
    uint32_t m_visited = 0;
    uint32_t m_tested = 0;
    uint32_t m_culled = 0;
    uint32_t m_animated = 0;
    uint32_t m_visibleAnimated = 0;
    bool m_transparentAsSolid = false;
    bool m_parallelAnimation = false;
    bool m_compilingBatches = false;
};

template <class Entry, class BeforeDraw>
void CSceneManager::renderListWith(int32_t pass, std::vector<Entry>& list, bool clear, BeforeDraw&& beforeDraw) {
    m_currentPass = pass;
    // A null entry after the last one: the next entry of the last real one.
    list.push_back(Entry{});
    const size_t count = list.size() - 1;
    for (size_t index = 0; index < count; ++index) {
        // Copies: a node's draw may file further entries, which can move the list.
        const Entry entry = list[index];
        const Entry next = list[index + 1];
        m_currentEntry = {entry.node, entry.renderData, 0};
        m_nextEntry = {next.node, next.renderData, 0};
        if constexpr (requires { entry.sortKey; }) {
            m_currentEntry.sortKey = entry.sortKey;
            m_nextEntry.sortKey = next.sortKey;
        }
        beforeDraw(entry);
        if (entry.node != nullptr) {
            entry.node->getRenderDelegate()->render(entry.renderData);
        }
    }
    // After the list both entries are the null one: nothing points at a node that may go after the frame.
    m_currentEntry = {};
    m_nextEntry = {};
    if (clear) {
        list.clear();
    } else {
        list.pop_back();
    }
}

} // namespace vantor::scene
