#pragma once

#include "vantor/core/line3d.h"
#include "vantor/core/rect.h"
#include "vantor/core/vector2d.h"

namespace vantor::scene {
class ICameraSceneNode;
}

// The line from the camera through a screen point (pixels from the viewport's top-left corner, y downward):
// it starts at the camera and ends on the far plane. The inverse of CVeskSceneManager::ProjectToScreen.
// An empty line (start and end at the origin) when the camera's projection cannot be inverted or the
// viewport is empty.
vantor::core::line3df ScreenPointToRay(const vantor::core::vector2df& point, vantor::scene::ICameraSceneNode& camera,
                                       const vantor::core::rect<int>& viewport);
// The same with the camera (the active one when null) and the viewport of the game's scene manager; an empty
// line when there is no scene, camera or render target.
vantor::core::line3df ScreenPointToRay(const vantor::core::vector2df& point, vantor::scene::ICameraSceneNode* camera);
