/*
 * Places a scene camera from a menu record and fits its field of view to the screen. The
 * constructor fills the table of factors, Load turns the factor for the current screen into a
 * vertical angle and adds the node to the scene, and SetEnabled makes that node the active camera
 * or clears it. The angle is computed once, in Load.
 */
#include "Menu/CMenuCamera.h"

#include "Data/CDataStream.h"
#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"
#include "Math/GameMath.h"
#include "Menu/MenuTemplate.h"

#include "bkf/DebugOutput.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CSceneManager.h"

#include <algorithm>

namespace {
// The menus are laid out for 960 x 640.
constexpr float kReferenceAspect = 1.5f;
constexpr float kDefaultFovFactor = 108.0f;
constexpr float kCameraDegreesToRadians = 0.017453292f;
} // namespace

CMenuCamera::CMenuCamera() : IMenuObject(kKind) {
    BuildFovTable();
}

CMenuCamera::~CMenuCamera() {
    if (m_cameraNode != nullptr) {
        m_cameraNode->remove();
    }
}

void CMenuCamera::BuildFovTable() {
    m_fovTable = {{{480, 320}, 60.0f},   {{960, 640}, 108.0f},  {{1024, 768}, 104.0f},
                  {{800, 480}, 120.0f},  {{1280, 720}, 128.0f}, {{854, 480}, 128.0f},
                  {{960, 540}, 128.0f},  {{1024, 600}, 124.0f}, {{1280, 752}, 124.0f}};
}

float CMenuCamera::FovFactor(int32_t width, int32_t height) const {
    // Only the exact pair matches: 320 x 480 does not find the entry for 480 x 320.
    if (const auto found = m_fovTable.find({width, height}); found != m_fovTable.end()) {
        return found->second;
    }
    const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : kReferenceAspect;
    // Screens narrower than 3:2 keep 108. An unlisted 1920 x 1080 gives 108 * 1.185 = 128, which
    // FieldOfViewDegrees turns into 72 degrees, the same as for 960 x 640.
    return kDefaultFovFactor * std::max(1.0f, aspect / kReferenceAspect);
}

float CMenuCamera::FieldOfViewDegrees(int32_t width, int32_t height) const {
    // Keeps the division below from meeting a zero width; the factor is then returned unscaled.
    if (width <= 0) {
        return FovFactor(width, height);
    }
    return FovFactor(width, height) * static_cast<float>(height) / static_cast<float>(width);
}

bool CMenuCamera::Load(CDataStream& stream) {
    CTemplateMenuCamera camera;
    record::Read(stream, camera);
    if (!IsMenuRecordWhole(stream)) {
        return false;
    }
    SetId(camera.base.id);
    bkf::Printf("CMenuCamera::Load %d -%s-", camera.base.id, camera.name.c_str());
    const vantor::core::vector3df origin(0.0f, 0.0f, 0.0f);
    m_cameraNode = vantor::Ptr<vantor::scene::CCameraSceneNode>(
        new vantor::scene::CCameraSceneNode(-1, origin, vantor::core::vector3df(0.0f, 0.0f, 100.0f)));
    if (vantor::scene::CSceneManager* scene = GetSceneManager()) {
        scene->getRootSceneNode()->addChild(m_cameraNode);
    }
    m_cameraNode->setID(camera.base.id);
    m_cameraNode->setPosition(camera.base.position);
    m_cameraNode->setUpVector(vantor::core::vector3df(0.0f, 0.0f, 1.0f));
    // The rotated local +Y axis: the second row of the rotation.
    const vantor::core::matrix4 rotation = RotationMatrixFromDegrees(camera.base.rotation);
    // With no rotation the offset is (0, 1, 0), so a camera at (10, 20, 30) looks at (10, 21, 30).
    m_cameraNode->setTarget(camera.base.position + vantor::core::vector3df(rotation[4], rotation[5], rotation[6]));
    const int32_t width = ScreenWidth;
    const int32_t height = ScreenHeight;
    m_cameraNode->setFovy(FieldOfViewDegrees(width, height) * kCameraDegreesToRadians);
    if (height > 0) {
        m_cameraNode->setAspect(static_cast<float>(width) / static_cast<float>(height));
    }
    m_cameraNode->updateAbsolutePosition();
    return true;
}

void CMenuCamera::SetEnabled(bool enabled) {
    // Switching off leaves the scene without an active camera, so a repeated switch-off must stop
    // here or it would clear a camera enabled in the meantime.
    if (enabled == IsEnabled()) {
        return;
    }
    if (vantor::scene::CSceneManager* scene = GetSceneManager()) {
        scene->setActiveCamera(enabled ? vantor::Ptr<vantor::scene::ICameraSceneNode>(m_cameraNode) : nullptr);
    }
    IMenuObject::SetEnabled(enabled);
}
