// The level's camera field-of-view zoom: where it starts. The frame's zoom step moves it on.
#include "Level/CLevel.h"

#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"

#include "vantor/scene/CSceneManager.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <algorithm>
#include <numbers>

namespace {

constexpr int32_t kSetFovZoomMs = 300;

// Level degrees are the vertical field of view times width / height; the camera takes radians.
float ScreenAspect() {
    return ScreenWidth > 0 && ScreenHeight > 0 ? static_cast<float>(ScreenWidth) / static_cast<float>(ScreenHeight)
                                               : 1.0f;
}

float LevelDegreesToCameraFovy(float fov) {
    return fov / ScreenAspect() * std::numbers::pi_v<float> / 180.0f;
}

float CameraFovyToLevelDegrees(float fovy) {
    return fovy * 180.0f / std::numbers::pi_v<float> * ScreenAspect();
}

} // namespace

void CLevel::ZoomCamera(float targetFov, int32_t durationMs, bool apply) {
    const vantor::scene::CSceneManager* scene = GetSceneManager();
    const vantor::Ptr<vantor::scene::ICameraSceneNode> active = scene != nullptr ? scene->getActiveCamera() : nullptr;
    if (m_zoomCamera && m_zoomCamera != active) {
        m_zoomCamera->setFovy(LevelDegreesToCameraFovy(m_zoomTargetFov));
    }
    const int32_t duration = std::max(durationMs, 1);
    StartCameraZoom(active, active ? CameraFovyToLevelDegrees(active->getFovy()) : m_zoomFov, targetFov, duration);
    s_currentFov = targetFov;
    m_weaponZoom = apply;
}

void CLevel::SetCameraFov(float fov) {
    m_requestedFov = fov;
    ZoomCamera(fov, kSetFovZoomMs, false);
}
