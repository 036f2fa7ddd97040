/*
 * Draws a model from the level in place of the usual full-screen quad. SetHudObject creates the
 * model, hides it and gathers its materials, BindInput gives those materials the frame, and Render
 * shows the node just long enough to draw it with the effect's own camera. ForgetHudObject must
 * run before the level destroys the object, or the effect would keep using its node.
 */
#include "Render/PostEffects/CPostEffectHudModel.h"

#include "Render/CPostEffectManager.h"
#include "Render/CVeskSceneManager.h"
#include "Render/ISceneFrameHost.h"
#include "Scene/NodeSearch.h"

#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/IVideoDriver.h"

using vantor::Ptr;
using vantor::video::CMaterial;
using vantor::video::CMaterialRenderer;

CPostEffectHudModel::~CPostEffectHudModel() {
    if (m_node) {
        m_node->remove();
    }
}

void CPostEffectHudModel::BindInput(CPostEffectManager& manager, int32_t target, uint32_t clearFlags) {
    CPostEffect::BindInput(manager, target, clearFlags);
    vantor::video::ITexture* screen = manager.GetTarget(target).colorTexture.get();
    // The two lists run in parallel: an id belongs to the material at the same index, so they must
    // be filled and cleared together.
    for (std::size_t i = 0; i < m_materials.size(); ++i) {
        if (m_screenTextureIds[i] != CMaterialRenderer::kNoParameter) {
            m_materials[i]->setParameterTexture(m_screenTextureIds[i], 0, screen);
        }
    }
}

void CPostEffectHudModel::Render(CPostEffectManager& manager, int32_t /*input*/) {
    vantor::video::IVideoDriver* driver = manager.GetDriver();
    if (m_node && driver != nullptr && m_sceneManager != nullptr) {
        uint8_t technique = kSecondDrawTechnique;
        if (manager.GetHudDrawCount() % 2 == 0) {
            // The screen being drawn: 0 the device's own, 1 the external display.
            const int display = driver->getCurrentScreen();
            // On the device (display 0) this gives 1 for orientation 1 and 2 for the others; on
            // the external display the factor 1 - 1 makes it 0.
            technique = static_cast<uint8_t>((1 - display) * (driver->getOrientation() == 1 ? 1 : 2));
        }
        for (const Ptr<CMaterial>& material : m_materials) {
            // A technique the material lacks keeps the one it has.
            if (technique < material->getMaterialRenderer()->getTechniqueCount()) {
                material->setTechnique(technique);
            }
        }
        m_node->setVisible(true);
        m_node->updateAbsolutePositionTree(true);
        if (m_camera) {
            // The scene's camera is put back after the draw, so that later drawing does not use
            // the model's camera.
            const Ptr<vantor::scene::ICameraSceneNode> previous = m_sceneManager->getActiveCamera();
            m_sceneManager->setActiveCamera(m_camera);
            m_sceneManager->DrawSubtree(m_node.get());
            m_sceneManager->setActiveCamera(previous);
        }
        m_node->setVisible(false);
    }
    // Counted even when nothing was drawn, because the parity of the count picks the technique of
    // the next HUD draw.
    manager.CountHudDraw();
}

void CPostEffectHudModel::SetHudObject(const Ptr<vantor::scene::ICameraSceneNode>& camera, int32_t templateId) {
    // Once there is a node, a later call changes only the camera and ignores its templateId. After
    // a failed creation the node is still null, so the next call tries again.
    if (!m_node) {
        ISceneFrameHost* host = GetSceneFrameHost();
        SHudObject object = host != nullptr ? host->CreateHudObject(templateId) : SHudObject{};
        if (object.node) {
            m_objectHandle = object.handle;
            m_node = object.node;
            ForEachNodeInTree(0, m_node.get());
            if (m_sceneManager != nullptr) {
                m_sceneManager->GetGlobalRoot()->addChild(m_node);
            }
            m_node->setVisible(false);
            CollectMeshMaterials(m_node.get(), m_materials);
            m_screenTextureIds.clear();
            for (const Ptr<CMaterial>& material : m_materials) {
                m_screenTextureIds.push_back(material->getMaterialRenderer()->getParameterID("ScreenTexture"));
            }
        }
    }
    m_camera = camera;
}

void CPostEffectHudModel::ForgetHudObject() {
    m_objectHandle = 0;
    // With the node gone the destructor has nothing to remove, and the next SetHudObject creates a
    // new object. The camera is kept.
    m_node = nullptr;
    m_materials.clear();
    m_screenTextureIds.clear();
}
