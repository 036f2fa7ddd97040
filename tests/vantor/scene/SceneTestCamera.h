#pragma once

#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneManager.h"

namespace vesk::test {

// Draws one frame of the manager's scene seen from position towards target. The camera is made on the first
// call (id 1, a child of the root) and becomes the active one.
inline void drawSceneFrom(vantor::scene::CSceneManager& manager, vantor::Ptr<vantor::scene::CCameraSceneNode>& camera,
                          const vantor::core::vector3df& position, const vantor::core::vector3df& target) {
    if (!camera) {
        camera = new vantor::scene::CCameraSceneNode(1, position, target);
        manager.getRootSceneNode()->addChild(camera);
        manager.setActiveCamera(camera);
    }
    camera->setPosition(position);
    camera->setTarget(target);
    manager.onAnimate(16.0f, false);
    manager.drawAll(nullptr, false, true);
}

} // namespace vesk::test
