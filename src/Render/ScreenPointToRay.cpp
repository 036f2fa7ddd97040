/*
 * Turns a screen point into a world-space line by undoing the camera's projection and view. The
 * second overload finds the camera and viewport through the scene manager and its driver, then
 * hands them to the first, which does the arithmetic. Both answer with a default-constructed line
 * when an input is missing or unusable, so callers have to test for that.
 */
#include "Render/ScreenPointToRay.h"

#include "Render/CVeskSceneManager.h"

#include "vantor/core/CMatrix4.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/IRenderTarget.h"
#include "vantor/video/IVideoDriver.h"

using vantor::core::line3df;
using vantor::core::vector3df;

line3df ScreenPointToRay(const vantor::core::vector2df& point, vantor::scene::ICameraSceneNode& camera,
                         const vantor::core::rect<int>& viewport) {
    // Integer halves: a viewport one pixel wide gives 1 / 2 = 0 and is refused below, which also
    // keeps the divisions by these values from dividing by zero.
    const int halfWidth = (viewport.LowerRightCorner.X - viewport.UpperLeftCorner.X) / 2;
    const int halfHeight = (viewport.LowerRightCorner.Y - viewport.UpperLeftCorner.Y) / 2;
    vantor::core::matrix4 viewProjection;
    vantor::core::matrix4::setProduct(viewProjection, camera.getProjectionMatrix(), camera.getViewMatrix());
    vantor::core::matrix4 m;
    if (halfWidth <= 0 || halfHeight <= 0 || !viewProjection.getInverse(m)) {
        return {};
    }
    // The point's place in clip space on the far plane, taken back into the world.
    const double x = (static_cast<double>(point.X) - halfWidth) / halfWidth;
    // Y is flipped because screen y grows downward and clip y upward. In an 800x600 viewport the
    // point (600, 150) gives x = (600 - 400) / 400 = 0.5 and y = (300 - 150) / 300 = 0.5.
    const double y = (halfHeight - static_cast<double>(point.Y)) / halfHeight;
    const double z = 1.0;
    const double w = double(m[3]) * x + double(m[7]) * y + double(m[11]) * z + m[15];
    // Without this test the perspective divide below would yield infinities or NaNs.
    if (w == 0.0) {
        return {};
    }
    const vector3df far(static_cast<float>((double(m[0]) * x + double(m[4]) * y + double(m[8]) * z + m[12]) / w),
                        static_cast<float>((double(m[1]) * x + double(m[5]) * y + double(m[9]) * z + m[13]) / w),
                        static_cast<float>((double(m[2]) * x + double(m[6]) * y + double(m[10]) * z + m[14]) / w));
    line3df line;
    line.start = camera.getAbsolutePosition();
    line.end = far;
    return line;
}

line3df ScreenPointToRay(const vantor::core::vector2df& point, vantor::scene::ICameraSceneNode* camera) {
    const CVeskSceneManager* scene = GetVeskSceneManager();
    if (scene == nullptr) {
        return {};
    }
    vantor::scene::ICameraSceneNode* used = camera != nullptr ? camera : scene->getActiveCamera().get();
    vantor::video::IVideoDriver* driver = scene->getVideoDriver();
    const vantor::video::IRenderTarget* target = driver != nullptr ? driver->getCurrentRenderTarget() : nullptr;
    if (used == nullptr || target == nullptr) {
        return {};
    }
    return ScreenPointToRay(point, *used, target->getViewport());
}
