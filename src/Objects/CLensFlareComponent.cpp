/*
 * Draws the sun's glow and lens flare around the active camera. Update first moves the owner's
 * node to the camera and refreshes its transforms, because the sun's direction is read from the
 * glow's absolute position. TestOcclusion then sets a target strength, StepStrength eases the
 * current strength toward it, and EdgeFactors weighs the sun's place on the screen. The products
 * scale the glow and, through UpdateFlare, place, tint and scale the flare; a last refresh carries
 * these changes into the absolute transforms.
 */
#include "Objects/CLensFlareComponent.h"

#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Math/GameMath.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponentData.h"
#include "Objects/Records/CComponentLensFlareParams.h"
#include "Render/CVeskSceneManager.h"
#include "Scene/NodeSearch.h"

#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/video/IRenderTarget.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <cmath>
#include <vector>

using vantor::core::matrix4;
using vantor::core::vector3df;

namespace {

// Yaw and pitch (degrees) of the five test rays around the sun's direction.
constexpr float kRayYaw[CLensFlareComponent::kRayCount] = {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f};
// Paired by index with the yaws: the third ray runs straight at the sun, and the other four are
// turned by 1 or 2 degrees on both axes.
constexpr float kRayPitch[CLensFlareComponent::kRayCount] = {1.0f, -2.0f, 0.0f, 2.0f, -1.0f};

} // namespace

const CComponentLensFlareParams* CLensFlareComponent::GetLensFlareData() const {
    return ComponentDataCast<CComponentLensFlareParams>(m_data);
}

void CLensFlareComponent::Init() {
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    m_sunGlow = node ? node->getSceneNodeFromName("sunGlow") : nullptr;
    m_lensFlare = node ? node->getSceneNodeFromName("lensFlare") : nullptr;
}

bool CLensFlareComponent::CastRay(const vector3df& start, const vector3df& offset) const {
    const CLevel* level = GetLevel();
    vector3df point;
    vector3df normal;
    return level != nullptr && level->RayCast(start, offset, point, normal, kRayGroup, kRayMask);
}

// Works on counters 0, 8, 16 and so on, which spares the level five ray casts on the frames
// between. The result stays in m_targetStrength until the next test.
void CLensFlareComponent::TestOcclusion(int32_t frameCounter, const vector3df& camera, const vector3df& direction) {
    if ((frameCounter & 7) != 0) {
        return;
    }
    int hits = 0;
    for (int i = 0; i < kRayCount; ++i) {
        const matrix4 pitch = RotationMatrixFromDegrees(vector3df(kRayPitch[i], 0.0f, 0.0f));
        const matrix4 yaw = RotationMatrixFromDegrees(vector3df(0.0f, kRayYaw[i], 0.0f));
        const vector3df ray = yaw.rotateVect(pitch.rotateVect(direction * kRayLength));
        if (CastRay(camera, ray)) {
            ++hits;
        }
    }
    // Two hits give a target of 0.6 and keep the glow visible; three give 0.4 and hide it at once,
    // while the strength still eases down.
    m_targetStrength = 1.0f - static_cast<float>(hits) / static_cast<float>(kRayCount);
    if (m_sunGlow) {
        m_sunGlow->setVisible(hits < 3);
    }
}

void CLensFlareComponent::StepStrength(int elapsedMs) {
    const CComponentLensFlareParams* data = GetLensFlareData();
    // Without data the rate is 0 and the strength stays where it is.
    const float rate = data != nullptr ? data->strengthRate : 0.0f;
    const float step = rate * static_cast<float>(elapsedMs) * 0.001f;
    if (m_strength < m_targetStrength) {
        // The clamp ends the step on the target; overshooting would make the strength swing around
        // it. At a rate of 2 per second, 16 ms move it by 0.032.
        m_strength = std::min(m_strength + step, m_targetStrength);
    } else if (m_strength > m_targetStrength) {
        m_strength = std::max(m_strength - step, m_targetStrength);
    }
}

void CLensFlareComponent::EdgeFactors(bool inFront, const vantor::core::vector2df& screen, float width, float height,
                                      float& f1, float& f2) {
    if (!inFront) {
        f1 = f2 = 0.0f;
        return;
    }
    const float hx = width * 0.5f;
    const float hy = height * 0.5f;
    const float dx = std::fabs(std::trunc(screen.X - hx));
    const float dy = std::fabs(std::trunc(screen.Y - hy));
    // The margin to the nearest edge, negative once the sun is off the screen, which the clamps
    // turn into 0. On an 800 x 480 screen with the sun at (750, 240), the offsets from the centre
    // are 350 and 0, the margin is min(50, 240) = 50, f1 is 0.5 and f2 about 0.16.
    const float m = std::min(hx - dx, hy - dy);
    f1 = std::clamp(m / 100.0f, 0.0f, 1.0f);
    f2 = std::clamp(m / 320.0f, 0.0f, 1.0f);
}

void CLensFlareComponent::Update(int elapsedMs) {
    const CComponentLensFlareParams* data = GetLensFlareData();
    CVeskSceneManager* scene = GetVeskSceneManager();
    const vantor::Ptr<vantor::scene::ISceneNode> node = m_owner->GetSceneNode();
    if (!IsEnabled() || data == nullptr || scene == nullptr || !node || !m_sunGlow) {
        return;
    }
    const vantor::Ptr<vantor::scene::ICameraSceneNode>& camera = scene->getActiveCamera();
    if (!camera) {
        return;
    }
    const vector3df c = camera->getAbsolutePosition();
    node->setPosition(c);
    // The glow's absolute position still belongs to the old camera place until this refresh;
    // reading it earlier would give a direction that lags behind the camera.
    node->updateAbsolutePositionTree(true);
    vector3df direction = m_sunGlow->getAbsolutePosition() - c;
    direction.normalize();

    const ILevelHost* host = GetLevelHost();
    // Without a host the counter is 0, so the occlusion test runs on each such update.
    TestOcclusion(host != nullptr ? host->GetFrameCounter() : 0, c, direction);
    StepStrength(elapsedMs);

    float f1 = 0.0f;
    float f2 = 0.0f;
    int32_t screenX = -1;
    int32_t screenY = -1;
    const bool inFront = scene->ProjectToScreen(m_sunGlow->getAbsolutePosition(), screenX, screenY);
    const vantor::core::vector2df screen(static_cast<float>(screenX), static_cast<float>(screenY));
    const vantor::video::IVideoDriver* driver = scene->getVideoDriver();
    const vantor::video::IRenderTarget* target = driver != nullptr ? driver->getCurrentRenderTarget() : nullptr;
    // With no render target both factors stay 0, which brings the glow's scale and the flare's
    // tint to 0.
    if (target != nullptr) {
        EdgeFactors(inFront, screen, static_cast<float>(target->getSize().Width),
                    static_cast<float>(target->getSize().Height), f1, f2);
    }
    const float g = m_strength * f1;
    if (node->isVisible()) {
        const float scale = data->glowScale * g;
        m_sunGlow->setScale(vector3df(scale, scale, scale));
    }
    if (m_lensFlare) {
        UpdateFlare(*camera, g, f2);
    }
    node->updateAbsolutePositionTree(true);
}

// Needs the record and m_lensFlare to be present; both are dereferenced without a test here, and
// Update checks them before the call.
void CLensFlareComponent::UpdateFlare(const vantor::scene::ICameraSceneNode& camera, float g, float f2) {
    const CComponentLensFlareParams& data = *GetLensFlareData();
    // The point (0, 0, -d) of view space turned into the owner's frame, without translation.
    matrix4 m = camera.getViewMatrix() * RotationMatrixFromDegrees(m_owner->GetRotation());
    matrix4 inverse;
    if (m.getInverse(inverse)) {
        m = inverse;
    }
    const float d = data.flareDistance;
    // Elements 8 to 10 are the matrix's image of the Z axis. The translation elements are left out
    // because the owner's node already stands at the camera.
    m_lensFlare->setPosition(vector3df(-m[8] * d, -m[9] * d, -m[10] * d));

    const float ambient[4] = {g, g, g, g};
    SetNodeTreeMaterialParameter(m_lensFlare.get(), "Ambient", vantor::video::ESPVT_FLOAT4, ambient);

    // Blends between the two record scales: with 0.2 at zero, 1.0 at full, strength 1 and f2 0.5
    // the result is 0.6. As f2 needs 320 pixels to fill, the elements go on growing after the tint
    // has reached its full value at 100.
    const float s = data.elementScaleZero + (data.elementScaleFull - data.elementScaleZero) * m_strength * f2;
    std::vector<vantor::Ptr<vantor::scene::ISceneNode>> elements;
    // Only the billboards below the flare node are scaled; other nodes in the subtree keep their
    // own scale.
    m_lensFlare->walkSubtree([&elements](vantor::scene::ISceneNode& candidate) {
        if (candidate.getType() == vantor::collada::ESNT_COLLADA_BILLBOARD) {
            elements.emplace_back(&candidate);
        }
        return vantor::scene::EWalk::Continue;
    });
    for (const vantor::Ptr<vantor::scene::ISceneNode>& element : elements) {
        element->setScale(vector3df(s, s, s));
    }
}
