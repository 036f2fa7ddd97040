/*
 * Draws a separately held scene as a sky that stays centred on the camera. Registration chooses
 * between a place behind the solids and the engine's sky pass, depending on whether all the sky's
 * materials test depth. Drawing gathers the mesh nodes, sorts them by layer, moves them to the eye
 * and squeezes their depth into a single value. The scene is held by pointer and not attached as a
 * child here, so animation and transform updates are passed to it explicitly. The entry list is
 * filled and emptied within one draw.
 */
#include "Render/CCustomSkyBoxSceneNode.h"

#include "Render/CCustomColladaFactory.h"
#include "Render/CVeskSceneManager.h"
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
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/E_COMPARE_FUNCTION.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/detail/driver/SRenderState.h"

#include <algorithm>

namespace {

using SkyDriverState = vantor::video::detail::driver::SRenderState;
using SkyPassState = vantor::video::detail::renderpass::SRenderState;

// Whether every pass of the material's current technique tests depth so that the sky's far depth passes where
// nothing but the clear value (or the sky itself) lies.
bool PassesTestDepth(const vantor::video::CMaterial& material) {
    const vantor::video::CMaterialRenderer* renderer = material.getMaterialRenderer().get();
    const uint8_t technique = material.getTechnique();
    // A material without a renderer, or with a technique index out of range, counts as not testing
    // depth, which sends the whole sky to the engine's sky pass.
    if (renderer == nullptr || technique >= renderer->getTechniqueCount()) {
        return false;
    }
    for (uint8_t pass = 0; pass < renderer->getTechnique(technique).passCount; ++pass) {
        const SkyPassState& state = renderer->getPass(technique, pass)->renderState;
        const uint32_t function = state.get(SkyPassState::kDepthFunction);
        if (!state.is(SkyPassState::kDepthTestEnable) ||
            (function != vantor::video::ECF_LESS && function != vantor::video::ECF_LESS_OR_EQUAL)) {
            return false;
        }
    }
    return true;
}

void SetSkyDepthRange(vantor::video::IVideoDriver& driver, float nearValue, float farValue) {
    // Works on a copy of the whole requested state, so that only the two depth range fields
    // change.
    SkyDriverState state = driver.getRequestedDriverState();
    state.depthRangeNear = nearValue;
    state.depthRangeFar = farValue;
    driver.setRequestedDriverState(state);
}

} // namespace

CCustomSkyBoxSceneNode::CCustomSkyBoxSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& scene, int32_t id)
    : ISceneNode(id, {}, {}, {1.0f, 1.0f, 1.0f}), m_scene(scene) {
    // The box reported is that of the held scene where it stands, while the meshes are drawn
    // around the eye, so culling by it could drop a sky that is in view.
    setAutomaticCullingType(vantor::scene::EAC_OFF);
}

CCustomSkyBoxSceneNode::CCustomSkyBoxSceneNode(const char* fileName, int32_t id)
    : CCustomSkyBoxSceneNode(fileName != nullptr ? ConstructColladaScene(fileName, true, false) : nullptr, id) {
    // Also covers a null file name, for which the delegated constructor received a null scene, and
    // so keeps constructAnimator from being called with it.
    if (!m_scene) {
        return;
    }
    const vantor::Ptr<vantor::scene::ISceneNodeAnimator> animator =
        vantor::collada::CColladaDatabase::constructAnimator(fileName, &CCustomColladaFactory::GetInstance());
    if (animator) {
        if (const vantor::Ptr<vantor::scene::ITimelineController>& timeline = animator->getTimelineController()) {
            timeline->setLoop(true);
        }
        // The scene may already carry animators from its construction. They go first, so that only
        // the looping one drives it.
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
    // The time goes straight to the held scene, since this override does not call the base class.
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
    // Both bits are needed: a visible sky under a hidden parent is not registered.
    if ((getFlags() & kVisible) != kVisible) {
        return false;
    }
    vantor::scene::CSceneManager* manager = getSceneManager();
    if (manager == nullptr) {
        return true;
    }
    // The cast is tested first, so the walk over the sky's materials runs only for the game's
    // scene manager. It is repeated at each registration, so a changed technique is taken into
    // account.
    if (auto* game = dynamic_cast<CVeskSceneManager*>(manager); game != nullptr && TestsDepth()) {
        game->RegisterSkyBehindSolids(this);
    } else {
        manager->registerNodeForRendering(this, context, nullptr, reinterpret_cast<void*>(uintptr_t{1}),
                                          vantor::scene::ESNRP_SKY_BOX, nullptr, getRenderingLayer());
    }
    return true;
}

bool CCustomSkyBoxSceneNode::TestsDepth() const {
    if (!m_scene) {
        return false;
    }
    // Starts true, so a scene without mesh nodes passes. A mesh node without a mesh is ignored,
    // but one buffer without a material makes the result false.
    bool tests = true;
    m_scene->walkSubtree([&tests](vantor::scene::ISceneNode& visited) {
        if (visited.getType() != vantor::collada::ESNT_COLLADA_MESH) {
            return vantor::scene::EWalk::Continue;
        }
        auto* meshNode = dynamic_cast<vantor::scene::IMeshSceneNode*>(&visited);
        const vantor::Ptr<vantor::scene::IMesh> mesh = meshNode != nullptr ? meshNode->getMesh() : nullptr;
        for (uint32_t i = 0; mesh && i < mesh->getMeshBufferCount(); ++i) {
            const vantor::Ptr<vantor::video::CMaterial> material = mesh->getMaterial(i);
            tests = tests && material && PassesTestDepth(*material);
        }
        // One failure settles the answer, so the rest of the tree is not visited.
        return tests ? vantor::scene::EWalk::Continue : vantor::scene::EWalk::Stop;
    });
    return tests;
}

// Appends without clearing, and each entry holds a reference to its node. The walk order matters:
// renderInternal keeps it among meshes of the same layer.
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
        // The world matrices read below come from this update, so it must precede the drawing
        // loop.
        m_scene->updateAbsolutePositionTree(true);
        CollectMeshNodes(m_entries, m_scene.get());
    }
    // Leaves before the depth range is touched, so there is nothing to restore on this path.
    if (m_entries.empty()) {
        return;
    }
    const SkyDriverState saved = driver->getRequestedDriverState();
    // With near and far equal, everything drawn lands on the same depth, whatever its distance
    // from the eye.
    SetSkyDepthRange(*driver, kSkyDepth, kSkyDepth);
    // By rendering layer, meshes of one layer in the order they were found. Sorted in place by insertion: a
    // sky has a few meshes, and std::stable_sort would take a buffer from the heap at every draw.
    const auto byLayer = [](const auto& a, const auto& b) { return a->getRenderingLayer() < b->getRenderingLayer(); };
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        // The part before entry is already sorted; the rotation moves entry behind the last
        // element whose layer is not greater. Layers 2a, 0, 2b, 1 become 0, 2a, 2b, 1 and then 0,
        // 1, 2a, 2b. Using lower_bound would reverse equal layers.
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
        // Shifts only the translation, so the sky follows the camera's position but not its
        // rotation. With the eye at (100, 0, 5), a mesh at (1, 2, 3) is drawn at (101, 2, 8), and
        // moving the camera never brings it closer.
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
    // Without this the next draw would append the same meshes again and draw them twice. Clearing
    // releases the node references but keeps the vector's capacity for the next frame.
    m_entries.clear();
    // Only the depth range is put back; the world transform and material set last stay on the
    // driver.
    SetSkyDepthRange(*driver, saved.depthRangeNear, saved.depthRangeFar);
}
