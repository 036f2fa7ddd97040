// Projection between the world and the screen with a camera: world points to pixels, pixels to picking rays.
#include "Render/CVeskSceneManager.h"

#include "vantor/core/CMatrix4.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/IRenderTarget.h"
#include "vantor/video/IVideoDriver.h"

#include <cmath>
#include <limits>

using vantor::Ptr;
using vantor::core::line3df;
using vantor::core::vector3df;
using vantor::scene::ICameraSceneNode;
using vantor::scene::SViewFrustum;

namespace {

// Nearer than this to the camera plane a point is not divided by its depth.
constexpr double kCameraPlaneDepth = 0.000001;

// Cuts toward zero into a pixel coordinate; a point very near the camera plane lands far outside the viewport,
// held at the ends of the int range rather than overflowing it.
int32_t TruncatePixel(double value) {
    constexpr double kLimit = static_cast<double>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(std::trunc(std::fmax(-kLimit, std::fmin(kLimit, value))));
}

const vantor::video::IRenderTarget* CurrentTarget(const vantor::video::IVideoDriver* driver) {
    return driver != nullptr ? driver->getCurrentRenderTarget() : nullptr;
}

} // namespace

bool CVeskSceneManager::ProjectToScreen(const vector3df& point, int32_t& x, int32_t& y,
                                        const Ptr<ICameraSceneNode>& camera, bool allowBehind) const {
    x = -1;
    y = -1;
    const Ptr<ICameraSceneNode> used = camera ? camera : getActiveCamera();
    const vantor::video::IRenderTarget* target = CurrentTarget(getVideoDriver());
    if (!used || target == nullptr) {
        return false;
    }
    const vantor::core::rect<int>& viewport = target->getViewport();
    const double halfW = static_cast<float>(viewport.LowerRightCorner.X - viewport.UpperLeftCorner.X) * 0.5f;
    const double halfH = static_cast<float>(viewport.LowerRightCorner.Y - viewport.UpperLeftCorner.Y) * 0.5f;

    vantor::core::matrix4 m;
    vantor::core::matrix4::setProduct(m, used->getProjectionMatrix(), used->getViewMatrix());
    const double clipX = double(m[0]) * point.X + double(m[4]) * point.Y + double(m[8]) * point.Z + m[12];
    const double clipY = double(m[1]) * point.X + double(m[5]) * point.Y + double(m[9]) * point.Z + m[13];
    const double clipW = double(m[3]) * point.X + double(m[7]) * point.Y + double(m[11]) * point.Z + m[15];

    if (clipW < 0.0) {
        if (!allowBehind) {
            return false;
        }
        // Behind the camera: mirrored left to right and pushed below the bottom, whatever its height.
        const double q = 1.0 / -clipW;
        x = TruncatePixel(halfW - std::trunc(halfW * -clipX * q + 0.5));
        y = TruncatePixel(3.0 * halfH + std::trunc(halfH * std::fabs(clipY) * q + 0.5));
        return true;
    }
    const double q = clipW <= kCameraPlaneDepth ? 1.0 : 1.0 / clipW;
    x = TruncatePixel(halfW + std::trunc(halfW * clipX * q + 0.5));
    y = TruncatePixel(halfH - std::trunc(halfH * clipY * q + 0.5));
    return true;
}

void CVeskSceneManager::GetRayFromScreenPoint(line3df& line, const vantor::core::vector2d<int32_t>& point,
                                              Ptr<ICameraSceneNode>& camera) const {
    line.start = vector3df(0.0f, 0.0f, 0.0f);
    line.end = vector3df(0.0f, 0.0f, 0.0f);
    if (!camera) {
        camera = getActiveCamera();
    }
    const vantor::video::IRenderTarget* target = CurrentTarget(getVideoDriver());
    if (!camera || target == nullptr) {
        return;
    }
    const Ptr<ICameraSceneNode> held = camera;
    const vantor::core::rect<int>& viewport = target->getViewport();
    const int32_t width = viewport.LowerRightCorner.X - viewport.UpperLeftCorner.X;
    const int32_t height = viewport.LowerRightCorner.Y - viewport.UpperLeftCorner.Y;
    if (width <= 0 || height <= 0) {
        return;
    }
    const SViewFrustum& frustum = held->getViewFrustum();
    const vector3df farLeftUp = frustum.getFarLeftUp();
    const vector3df leftToRight = frustum.getFarRightUp() - farLeftUp;
    const vector3df upToDown = frustum.getFarLeftDown() - farLeftUp;
    const float u = static_cast<float>(point.X) / static_cast<float>(width);
    const float v = static_cast<float>(point.Y) / static_cast<float>(height);

    line.start = held->isOrthogonal()
                     ? frustum.cameraPosition + leftToRight * (u - 0.5f) + upToDown * (v - 0.5f)
                     : frustum.cameraPosition;
    line.end = farLeftUp + leftToRight * u + upToDown * v;
}
