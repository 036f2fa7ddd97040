/*
 * Turns menu records into scene nodes and shows them by hanging them under the scene's root. Load
 * builds the node and keeps it in m_sceneNode; SetEnabled then attaches or detaches it, with the
 * enabled flag as the record of which was done last. The decorative object adds a clip choice at
 * load and an optional hidden start to that switch.
 */
#include "Menu/CMenuObject3d.h"

#include "Data/CDataStream.h"
#include "GameThread/GameThreadState.h"
#include "Menu/MenuSceneRecord.h"
#include "Menu/MenuTemplate.h"
#include "Scene/NodeSearch.h"

#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/scene/ISceneNodeAnimator.h"

CMenuSceneObject::~CMenuSceneObject() {
    // An object that is not enabled has already had its node taken out by SetEnabled, so only an
    // enabled one has to detach it here.
    if (m_sceneNode != nullptr && IsEnabled()) {
        m_sceneNode->remove();
    }
}

void CMenuSceneObject::SetEnabled(bool enabled) {
    // Repeating the current state must do nothing, or the node would be added to the root a second
    // time.
    if (enabled == IsEnabled()) {
        return;
    }
    if (m_sceneNode != nullptr) {
        vantor::scene::CSceneManager* scene = GetSceneManager();
        if (enabled && scene != nullptr) {
            scene->getRootSceneNode()->addChild(m_sceneNode);
        } else if (!enabled) {
            m_sceneNode->remove();
        }
    }
    IMenuObject::SetEnabled(enabled);
}

bool CMenuBackground3d::Load(CDataStream& stream) {
    CTemplateMenuBackground3d background;
    record::Read(stream, background);
    if (!IsMenuRecordWhole(stream)) {
        return false;
    }
    SetId(background.base.id);
    m_sceneNode = BuildMenuSceneNode(background.base, background.mesh, "background");
    // This is a plain pointer into the tree that m_sceneNode holds, so it must not be used once
    // that tree is released.
    m_cameraNode = FindCameraNode(m_sceneNode.get(), nullptr).get();
    return true;
}

bool CMenuObject3d::Load(CDataStream& stream) {
    CTemplateMenuObject3d object;
    record::Read(stream, object);
    if (!IsMenuRecordWhole(stream)) {
        return false;
    }
    SetId(object.base.id);
    m_sceneNode = BuildMenuSceneNode(object.base, object.mesh, "3-D object");
    // Only the first animator gets the clip; a scene file without animators is accepted and stays
    // still.
    if (!m_sceneNode->getAnimators().empty()) {
        m_sceneNode->getAnimators().front()->setClipByName(object.animation.name2.c_str());
    }
    m_startHidden = object.startHidden;
    return true;
}

void CMenuObject3d::SetEnabled(bool enabled) {
    // Read before the base call changes it, so that hiding happens on each real switch from off to
    // on and not on a repeated enable.
    const bool wasEnabled = IsEnabled();
    CMenuSceneObject::SetEnabled(enabled);
    if (enabled && !wasEnabled && m_startHidden && m_sceneNode != nullptr) {
        m_sceneNode->setVisible(false);
        ForEachNodeInTree(vantor::scene::EAC_OFF, m_sceneNode.get());
    }
}
