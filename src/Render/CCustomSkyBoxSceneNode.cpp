#include "Render/CCustomSkyBoxSceneNode.h"

#include "Render/CCustomColladaFactory.h"
#include "Render/ColladaScene.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/scene/IMesh.h"
#include "vantor/scene/IMeshSceneNode.h"
#include "vantor/scene/ISceneNodeAnimator.h"
#include "vantor/scene/ITimelineController.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/detail/driver/SRenderState.h"

#include <algorithm>

namespace {

using SkyDriverState = vantor::video::detail::driver::SRenderState;

void SetSkyDepthRange(vantor::video::IVideoDriver& driver, float nearValue, float farValue) {
    SkyDriverState state = driver.getRequestedDriverState();
    state.depthRangeNear = nearValue;
    state.depthRangeFar = farValue;
    driver.setRequestedDriverState(state);
}

} // namespace

CCustomSkyBoxSceneNode::CCustomSkyBoxSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& scene, int32_t id)
    : ISceneNode(id, {}, {}, {1.0f, 1.0f, 1.0f}), m_scene(scene) {
    setAutomaticCullingType(vantor::scene::EAC_OFF);
}

CCustomSkyBoxSceneNode::CCustomSkyBoxSceneNode(const char* fileName, int32_t id)
    : CCustomSkyBoxSceneNode(fileName != nullptr ? ConstructColladaScene(fileName, true, false) : nullptr, id) {
    if (!m_scene) {
        return;
    }
    const vantor::Ptr<vantor::scene::ISceneNodeAnimator> animator =
        vantor::collada::CColladaDatabase::constructAnimator(fileName, &CCustomColladaFactory::GetInstance());
    if (animator) {
        if (const vantor::Ptr<vantor::scene::ITimelineController>& timeline = animator->getTimelineController()) {
            timeline->setLoop(true);
        }
        m_scene->removeAnimators();
        m_scene->addAnimator(animator);
    }
}

CCustomSkyBoxSceneNode::~CCustomSkyBoxSceneNode() = default;

const vantor::core::aabbox3df& CCustomSkyBoxSceneNode::getBoundingBox() const {
    return m_scene ? m_scene->getBoundingBox() : m_box;
}

void CCustomSkyBoxSceneNode::getCullingData(vantor::scene::ICullingDataConsumer& consumer) {
    consumer.consume(this, nullptr);
}

void CCustomSkyBoxSceneNode::onAnimate(float elapsedMs) {
    if (m_scene) {
        m_scene->animateSubtree(elapsedMs);
    }
}

void CCustomSkyBoxSceneNode::SetSkyRotation(const vantor::core::quaternion& rotation) {
    if (m_scene) {
        m_scene->setRotation(rotation);
    }
}

bool CCustomSkyBoxSceneNode::onRegisterSceneNodeInternal(const void* context) {
    constexpr uint32_t kVisible = vantor::scene::ESNF_VISIBLE | vantor::scene::ESNF_PARENT_VISIBLE;
    if ((getFlags() & kVisible) != kVisible) {
        return false;
    }
    if (vantor::scene::CSceneManager* manager = getSceneManager()) {
        manager->registerNodeForRendering(this, context, nullptr, reinterpret_cast<void*>(uintptr_t{1}),
                                          vantor::scene::ESNRP_SKY_BOX, nullptr, getRenderingLayer());
    }
    return true;
}

void CCustomSkyBoxSceneNode::CollectMeshNodes(std::vector<vantor::Ptr<vantor::scene::ISceneNode>>& entries,
                                              vantor::scene::ISceneNode* node) {
    if (node == nullptr) {
        return;
    }
    node->walkSubtree([&entries](vantor::scene::ISceneNode& visited) {
        if (visited.getType() == vantor::collada::ESNT_COLLADA_MESH) {
            entries.emplace_back(&visited);
        }
        return vantor::scene::EWalk::Continue;
    });
}

void CCustomSkyBoxSceneNode::renderInternal(void* /*renderData*/) {
    vantor::scene::CSceneManager* manager = getSceneManager();
    const vantor::Ptr<vantor::scene::ICameraSceneNode> camera = manager != nullptr ? manager->getActiveCamera() : nullptr;
    vantor::video::IVideoDriver* driver = manager != nullptr ? manager->getVideoDriver() : nullptr;
    if (!camera || driver == nullptr) {
        return;
    }
    if (m_scene) {
        m_scene->updateAbsolutePositionTree(true);
        CollectMeshNodes(m_entries, m_scene.get());
    }
    if (m_entries.empty()) {
        return;
    }
    const SkyDriverState saved = driver->getRequestedDriverState();
    SetSkyDepthRange(*driver, kSkyDepth, kSkyDepth);
    // By rendering layer, meshes of one layer in the order they were found. Sorted in place by insertion: a
    // sky has a few meshes, and std::stable_sort would take a buffer from the heap at every draw.
    const auto byLayer = [](const auto& a, const auto& b) { return a->getRenderingLayer() < b->getRenderingLayer(); };
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        std::rotate(std::upper_bound(m_entries.begin(), entry, *entry, byLayer), entry, entry + 1);
    }
    const vantor::core::vector3df eye = camera->getAbsolutePosition();
    for (const vantor::Ptr<vantor::scene::ISceneNode>& entry : m_entries) {
        auto* meshNode = dynamic_cast<vantor::scene::IMeshSceneNode*>(entry.get());
        const vantor::Ptr<vantor::scene::IMesh> mesh = meshNode != nullptr ? meshNode->getMesh() : nullptr;
        if (!mesh) {
            continue;
        }
        vantor::core::matrix4 world = entry->getAbsoluteTransformation();
        world.M[12] += eye.X;
        world.M[13] += eye.Y;
        world.M[14] += eye.Z;
        driver->setTransform(vantor::video::ETS_WORLD, world);
        for (uint32_t i = 0; i < mesh->getMeshBufferCount(); ++i) {
            const vantor::Ptr<vantor::scene::CMeshBuffer> buffer = mesh->getMeshBuffer(i);
            if (!buffer) {
                continue;
            }
            driver->setMaterial(mesh->getMaterial(i).get(), mesh->getMaterialVertexAttributeMap(i).get());
            driver->draw(buffer->getVertexStreams().get(), buffer->getPrimitiveStream(), nullptr);
        }
    }
    m_entries.clear();
    SetSkyDepthRange(*driver, saved.depthRangeNear, saved.depthRangeFar);
}
