#include "vantor/scene/CSceneManager.h"

#include "vantor/io/IAttributes.h"
#include "vantor/scene/CCollisionService.h"
#include "vantor/scene/ICameraSceneNode.h"

namespace vantor::scene {

CSceneManager::CSceneManager(video::IVideoDriver* driver, io::IFileSystem* fileSystem, ICuller* culler,
                             IReferenceCounted* first, IReferenceCounted* second)
    : m_driver(driver), m_fileSystem(fileSystem), m_first(first), m_second(second), m_culler(culler) {
    m_root = new CSceneManagerRootNode;
    m_root->setName("Scene Manager Root");
    m_root->setSceneManager(this);
    m_collisionService = new CCollisionService(this, driver);
}

CSceneManager::~CSceneManager() {
    m_collisionService.reset();
    m_activeCamera.reset();
    // The tree's nodes forget this manager before they leave the root, so that none that lives on points at it.
    m_root->setSceneManager(nullptr);
    m_root->removeAll();
    m_root.reset();
    m_culler.reset();
}

bool CSceneManager::registerNodeForRendering(ISceneNode* node, const void* /*context*/, video::CMaterial* /*material*/,
                                             void* /*renderData*/, int32_t pass, const core::vector3df* /*point*/,
                                             int32_t /*sortKey*/) {
    return node != nullptr && pass >= ESNRP_CAMERA && pass < ESNRP_NONE;
}

void CSceneManager::addCullerCounts() {
    m_visited += m_culler->getVisitedCount();
    m_tested += m_culler->getTestedCount();
    m_culled += m_culler->getCulledCount();
}

void CSceneManager::cullAndRegister(ISceneNode* start) {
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

void CSceneManager::setupActiveCamera() {
    m_cameraPosition = core::vector3df(0.0f, 0.0f, 0.0f);
    if (!m_activeCamera) {
        return;
    }
    const Ptr<ICameraSceneNode> camera = m_activeCamera;
    camera->getRenderDelegate()->onRegisterSceneNodeInternal(nullptr);
    m_cameraPosition = camera->getAbsolutePosition();
}

Ptr<ISceneNode> CSceneManager::getSceneNodeFromId(int32_t id, ISceneNode* start) const {
    if (start == nullptr) {
        start = m_root.get();
    }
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
    if (m_culler) {
        m_culler->onActiveCameraChanged(this);
    }
}

void CSceneManager::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* /*options*/) const {
    if (out == nullptr) {
        return;
    }
    out->addString("Name", m_root->getName());
    out->addInt("Id", m_root->getID());
    out->addColorf("AmbientLight", m_ambientLight);
}

void CSceneManager::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* /*options*/) {
    if (in == nullptr) {
        return;
    }
    if (in->contains("Name")) {
        m_root->setName(in->getString("Name"));
    }
    if (in->contains("Id")) {
        m_root->setID(in->getInt("Id"));
    }
    if (in->contains("AmbientLight")) {
        m_ambientLight = in->getColorf("AmbientLight");
    }
    m_root->setPosition(core::vector3df(0.0f, 0.0f, 0.0f));
    m_root->setRotation(core::quaternion());
    m_root->setScale(core::vector3df(1.0f, 1.0f, 1.0f));
    m_root->setVisible(true);
    m_root->setAutomaticCulling(nullptr, EAC_OFF);
    m_root->setIsDebugObject(false);
    m_root->updateAbsolutePositionTree(false);
}

} // namespace vantor::scene
