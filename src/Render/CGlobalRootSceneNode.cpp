/*
 * Makes its own frusta current before the base class registers the node; the single element built
 * here is what SetFrustum overwrites.
 */
#include "Render/CGlobalRootSceneNode.h"

#include "Render/CVeskSceneManager.h"

CGlobalRootSceneNode::CGlobalRootSceneNode(CVeskSceneManager& manager)
    : CEmptySceneNode(-1), m_manager(manager), m_frusta(1) {}

bool CGlobalRootSceneNode::onRegisterSceneNodeInternal(const void* context) {
    m_manager.SetCurrentZone(&m_frusta);
    return CEmptySceneNode::onRegisterSceneNodeInternal(context);
}
