#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/vector3d.h"
#include "vantor/io/IAttributeExchangingObject.h"
#include "vantor/scene/CSceneManagerRootNode.h"
#include "vantor/scene/ICuller.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SColorf.h"

#include <cstdint>

namespace vantor::io {
class IFileSystem;
}

namespace vantor::scene {

class CCollisionService;
class ICameraSceneNode;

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

// The engine's scene manager: one scene's root node, its active camera, its culler and its collision service.
// So far it sets up the active camera and culls the tree into registrations; the render lists that file and
// draw them come with the manager's drawing.
class CSceneManager : public virtual io::IAttributeExchangingObject {
public:
    CSceneManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem, ICuller* culler)
        : CSceneManager(driver, fileSystem, culler, nullptr, nullptr) {}
    CSceneManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem, ICuller* culler, IReferenceCounted* first,
                  IReferenceCounted* second);
    ~CSceneManager() override;

    // Files a node for drawing in a pass; false when the pass is refused. The render lists come with the
    // manager's drawing: the base accepts passes 0 to 9 and keeps nothing.
    virtual bool registerNodeForRendering(ISceneNode* node, const void* context, video::CMaterial* material,
                                          void* renderData, int32_t pass, const core::vector3df* point,
                                          int32_t sortKey);
    // Lets the culler walk the subtree from start (the root when null) and register what it keeps, then adds
    // its counters to the manager's. Nothing without an active camera.
    virtual void cullAndRegister(ISceneNode* start);
    virtual void cullAndRegisterList(const std::vector<ISceneNode*>& starts);
    // The active camera rebuilds its view and registers itself; its world position is cached.
    virtual void setupActiveCamera();

    // "Name" (the root's name), "Id" (the root's id) and "AmbientLight".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    // Reads them back and resets the root to the identity, visible, without culling.
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    // The active camera takes a reference; the culler is told of a change.
    void setActiveCamera(const Ptr<ICameraSceneNode>& camera);
    const Ptr<ICameraSceneNode>& getActiveCamera() const { return m_activeCamera; }
    const core::vector3df& getActiveCameraPosition() const { return m_cameraPosition; }

    CSceneManagerRootNode* getRootSceneNode() const { return m_root.get(); }
    // The first node of the subtree of start (the root when null), in walk order, whose id is the given one,
    // with a reference; null when none.
    Ptr<ISceneNode> getSceneNodeFromId(int32_t id, ISceneNode* start = nullptr) const;
    video::IVideoDriver* getVideoDriver() const { return m_driver.get(); }
    io::IFileSystem* getFileSystem() const { return m_fileSystem; }
    ICuller* getCuller() const { return m_culler.get(); }
    CCollisionService* getCollisionService() const { return m_collisionService.get(); }

    const video::SColorf& getAmbientLight() const { return m_ambientLight; }
    void setAmbientLight(const video::SColorf& light) { m_ambientLight = light; }

    // The culler's counts summed over the culls since the counters were last reset.
    uint32_t getVisitedCount() const { return m_visited; }
    uint32_t getTestedCount() const { return m_tested; }
    uint32_t getCulledCount() const { return m_culled; }
    void resetCounters() { m_visited = m_tested = m_culled = 0; }

private:
    void addCullerCounts();

    Ptr<CSceneManagerRootNode> m_root;
    Ptr<video::IVideoDriver> m_driver;
    io::IFileSystem* m_fileSystem; // the device's, which outlives this
    Ptr<IReferenceCounted> m_first;
    Ptr<IReferenceCounted> m_second;
    Ptr<CCollisionService> m_collisionService;
    Ptr<ICuller> m_culler;
    Ptr<ICameraSceneNode> m_activeCamera;
    core::vector3df m_cameraPosition;
    video::SColorf m_ambientLight{0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t m_visited = 0;
    uint32_t m_tested = 0;
    uint32_t m_culled = 0;
};

} // namespace vantor::scene
