// The per-node light parameters of CVeskSceneManager: before each solid entry is drawn, its material gets the
// lighting of its node (a material shared by several nodes holds the parameters of the last one drawn).
#include "Render/CVeskSceneManager.h"

#include "Render/BatchSegmExtraData.h"

#include "Scene/TGameData.h"

#include "vantor/irradiance/CIrradianceManager.h"
#include "vantor/irradiance/CIrradiancePoint.h"
#include "vantor/scene/CLightSceneNode.h"
#include "vantor/video/CLight.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using vantor::core::matrix4;
using vantor::core::vector3df;
using vantor::scene::CLightSceneNode;
using vantor::scene::SDefaultNodeEntry;
using vantor::video::CMaterial;
using vantor::video::CMaterialRenderer;

namespace {

// Rim factor bounds (world units): the rim grows from the near to the far camera distance; a node in a dark
// place reaches it sooner (its far bound moves toward 20.5273 and its near one toward 0 with the luminance).
constexpr float kRimNear = 3.6835f;
constexpr float kRimFar = 30.5273f;
constexpr float kRimFarDark = 20.5273f;
constexpr float kLuminanceRed = 0.2126f;
constexpr float kLuminanceGreen = 0.7152f;
constexpr float kLuminanceBlue = 0.0722f;
// The scaled radius of a light whose centre the point lies on takes this direction (any direction of equal
// components), so that no direction is divided by a zero distance.
constexpr float kInverseSqrt3 = 0.57735027f;

bool Declared(uint16_t id) {
    return id != CMaterialRenderer::kNoParameter;
}

// The lengths of the three rows of the matrix's rotation part: its scale along x, y and z.
vector3df RowLengths(const matrix4& m) {
    return {vector3df(m[0], m[1], m[2]).getLength(), vector3df(m[4], m[5], m[6]).getLength(),
            vector3df(m[8], m[9], m[10]).getLength()};
}

vector3df RotateByMatrix(const matrix4& m, const vector3df& v) {
    return {m[0] * v.X + m[4] * v.Y + m[8] * v.Z, m[1] * v.X + m[5] * v.Y + m[9] * v.Z,
            m[2] * v.X + m[6] * v.Y + m[10] * v.Z};
}

vector3df TransformByMatrix(const matrix4& m, const vector3df& v) {
    return RotateByMatrix(m, v) + vector3df(m[12], m[13], m[14]);
}

void SetVector3(CMaterial& material, uint16_t id, const vector3df& value) {
    if (Declared(id)) {
        material.setParameterVector3(id, 0, value);
    }
}

void SetVector4(CMaterial& material, uint16_t id, float x, float y, float z, float w) {
    if (Declared(id)) {
        const float value[4] = {x, y, z, w};
        material.setParameterVector4(id, 0, value);
    }
}

} // namespace

CVeskSceneManager::SLightParameterIds::SLightParameterIds(const CMaterialRenderer& renderer)
    : specDirection(renderer.getParameterID("SpecDirection")), specColor(renderer.getParameterID("SpecColor")),
      rimFactor(renderer.getParameterID("RimFactor")), position(renderer.getParameterID("L0_Pos")),
      worldPosition(renderer.getParameterID("L0_PosW")), attenuation(renderer.getParameterID("L0_Att")),
      lightScale(renderer.getParameterID("L0_LScale")), color(renderer.getParameterID("L0_Color")) {}

// The lights chosen for a point: the first, with the score and scaled radius it was found with, and, when the
// material allows secondary lights, the runner-up.
struct CVeskSceneManager::SChosenLights {
    const CLightSceneNode* first = nullptr;
    float firstScore = FLT_MAX;
    float firstRadius = FLT_MAX;
    const CLightSceneNode* second = nullptr;
    float secondScore = FLT_MAX;
};

void CVeskSceneManager::renderListLocal(int32_t pass, std::vector<SDefaultNodeEntry>& list, bool clear) {
    renderListWith(pass, list, clear, [this](const SDefaultNodeEntry& entry) { UpdateLights(entry); });
}

// The frame's lights registered through the engine, in registration order. A light's score is its distance
// from the point less its radius scaled by the light node's scale in the point's direction: negative when the
// point lies within its reach. The lowest score wins, the earlier light on a tie. A listed light of the
// material's record wins at once; lights of the driver (0x10) never take part, secondary ones (0x04) only for
// materials that allow them.
CVeskSceneManager::SChosenLights CVeskSceneManager::ChooseLights(const vector3df& point,
                                                                 const TGameDataLightMat* record) const {
    const bool listed = record != nullptr && record->mode == 1;
    const bool secondary = record != nullptr && (record->flags & TGameData::LIGHT_LINK_KEY) != 0;
    SChosenLights chosen;
    for (const vantor::scene::SDrawLayerDistanceNodeEntry& entry : m_lightList) {
        const auto* light = dynamic_cast<const CLightSceneNode*>(entry.node);
        if (light == nullptr) {
            continue;
        }
        if (listed && std::find(record->lights.begin(), record->lights.end(), entry.node) != record->lights.end()) {
            chosen.first = light;
            chosen.firstScore = -1.0f;
            break;
        }
        const TGameData* data = GetNodeGameData(*light);
        const uint32_t flags = data != nullptr ? data->flags : 0;
        if ((flags & TGameData::MARKED_LIGHT) != 0 || ((flags & TGameData::LEVEL_LIGHT) != 0 && !secondary)) {
            continue;
        }
        const vector3df offset = point - light->getAbsolutePosition();
        const float distance = offset.getLength();
        const vector3df direction =
            distance > 0.0f ? offset * (1.0f / distance) : vector3df(kInverseSqrt3, kInverseSqrt3, kInverseSqrt3);
        const vector3df scale = RowLengths(light->getAbsoluteTransformation());
        const float radius = light->getLight()->getRadius() *
                             vector3df(scale.X * direction.X, scale.Y * direction.Y, scale.Z * direction.Z).getLength();
        const float score = distance - radius;
        if (score < chosen.firstScore) {
            if (secondary) {
                chosen.second = chosen.first;
                chosen.secondScore = chosen.firstScore;
            }
            chosen.first = light;
            chosen.firstScore = score;
            chosen.firstRadius = radius;
        } else if (secondary && score < chosen.secondScore) {
            chosen.second = light;
            chosen.secondScore = score;
        }
    }
    return chosen;
}

vector3df CVeskSceneManager::LightSelectionPoint(const SDefaultNodeEntry& entry, const vector3df& nodeCentre) {
    auto* batchNode = entry.node->getType() == CGameBatchSceneNode::kTypeCode
                          ? dynamic_cast<CGameBatchSceneNode*>(entry.node)
                          : nullptr;
    const auto batch = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entry.renderData) & 0xFFFF);
    if (batchNode == nullptr || batch >= batchNode->getBatchMesh()->getBatchCount()) {
        return nodeCentre;
    }
    const vantor::core::aabbox3df& box = batchNode->getBatchMesh()->getBatch(batch).box;
    return (box.MinEdge + box.MaxEdge) * 0.5f;
}

void CVeskSceneManager::UpdateLights(const SDefaultNodeEntry& entry) {
    if (m_previewMode || entry.material == nullptr || entry.node == nullptr || !entry.material->getMaterialRenderer()) {
        return;
    }
    UpdateLights(entry, SLightParameterIds(*entry.material->getMaterialRenderer()));
}

void CVeskSceneManager::UpdateLights(const SDefaultNodeEntry& entry, const SLightParameterIds& ids) {
    if (m_previewMode || entry.material == nullptr || entry.node == nullptr) {
        return;
    }
    CMaterial& material = *entry.material;
    vantor::scene::ISceneNode& node = *entry.node;
    const vantor::core::aabbox3df& box = node.getTransformedBoundingBox();
    const vector3df centre = (box.MinEdge + box.MaxEdge) * 0.5f;
    // World to the node's space; a singular transformation is used as it stands.
    const matrix4& absolute = node.getAbsoluteTransformation();
    matrix4 toNode;
    if (!absolute.getInverse(toNode)) {
        toNode = absolute;
    }

    // The dominant light of the irradiance volumes, in the node's space, and its colour.
    vector3df dominantColor(0.0f, 0.0f, 0.0f);
    bool hasDirection = false;
    if (Declared(ids.specDirection)) {
        vantor::video::IVideoDriver* driver = getCurrentVideoDriver();
        vantor::irradiance::CIrradianceManager* irradiance =
            driver != nullptr ? driver->getIrradianceManager() : nullptr;
        vector3df direction(0.0f, 0.0f, 0.0f);
        if (irradiance != nullptr) {
            const vantor::irradiance::CIrradiancePoint sample = irradiance->getIrradiance(centre);
            direction = RotateByMatrix(toNode, sample.specularDirection);
            dominantColor = sample.specularIntensity * 3.0f;
        }
        material.setParameterVector3(ids.specDirection, 0, direction);
        hasDirection = direction.X != 0.0f || direction.Y != 0.0f || direction.Z != 0.0f;
        SetVector4(material, ids.specColor, dominantColor.X, dominantColor.Y, dominantColor.Z, 1.0f);
    }

    if (Declared(ids.rimFactor)) {
        const float distance = centre.getDistanceFrom(getActiveCameraPosition());
        float nearBound = kRimNear;
        float farBound = kRimFar;
        if (hasDirection) {
            const float luminance =
                kLuminanceRed * dominantColor.X + kLuminanceGreen * dominantColor.Y + kLuminanceBlue * dominantColor.Z;
            farBound = kRimFarDark + (farBound - kRimFarDark) * luminance;
            nearBound *= luminance;
        }
        const float clamped = std::max(std::min(distance, farBound), nearBound);
        const float rim = (clamped - nearBound) / (farBound - nearBound);
        material.setParameterVector3(ids.rimFactor, 0, vector3df(rim, rim, rim));
    }

    if (!Declared(ids.position)) {
        return;
    }
    // Lights are chosen for the node's world box; for a batch scene node, for the box of the batch drawn.
    const vector3df lightPoint = LightSelectionPoint(entry, centre);
    const TGameDataLightMat* record = static_cast<const TGameDataLightMat*>(material.getGameData());
    const SChosenLights chosen = ChooseLights(lightPoint, record);
    if (chosen.first == nullptr) {
        SetVector4(material, ids.color, 0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }

    // Within reach of two lights, the light stands between them, nearer the better one.
    const bool blend = chosen.second != nullptr && chosen.secondScore < 0.0f;
    vector3df lightPosition = chosen.first->getAbsolutePosition();
    float t = 1.0f;
    if (blend) {
        t = chosen.firstScore / (chosen.firstScore + chosen.secondScore);
        if (!std::isfinite(t)) {
            t = 1.0f; // lights of unbounded reach: the first one alone
        }
        lightPosition = lightPosition * t + chosen.second->getAbsolutePosition() * (1.0f - t);
    }
    material.setParameterVector3(ids.position, 0, TransformByMatrix(toNode, lightPosition));
    SetVector3(material, ids.worldPosition, lightPosition);

    const vantor::video::CLight& first = *chosen.first->getLight();
    if (Declared(ids.color)) {
        const float multiplier = first.getIntensity();
        const vantor::video::SColorf& diffuse = first.getDiffuseColor();
        float color[4] = {diffuse.r * multiplier, diffuse.g * multiplier, diffuse.b * multiplier,
                          diffuse.a * multiplier};
        if (blend) {
            const vantor::video::CLight& second = *chosen.second->getLight();
            const vantor::video::SColorf& other = second.getDiffuseColor();
            const float otherMultiplier = second.getIntensity();
            const float otherColor[4] = {other.r * otherMultiplier, other.g * otherMultiplier,
                                         other.b * otherMultiplier, other.a * otherMultiplier};
            for (int i = 0; i < 4; ++i) {
                color[i] += (otherColor[i] - color[i]) * (1.0f - t);
            }
        }
        material.setParameterVector4(ids.color, 0, color);
    }
    SetVector3(material, ids.attenuation, first.getAttenuation());

    if (Declared(ids.lightScale)) {
        // A light collapsed along an axis gets 0 there rather than an infinite scale.
        const vector3df scale = RowLengths(chosen.first->getAbsoluteTransformation());
        vector3df inverse(scale.X != 0.0f ? 1.0f / scale.X : 0.0f, scale.Y != 0.0f ? 1.0f / scale.Y : 0.0f,
                          scale.Z != 0.0f ? 1.0f / scale.Z : 0.0f);
        if (blend) {
            // The first light's distance from the point, over the blended light's.
            const float factor = (chosen.firstScore + chosen.firstRadius) / (lightPosition - lightPoint).getLength();
            if (std::isfinite(factor)) {
                inverse *= factor;
            }
        }
        material.setParameterVector3(ids.lightScale, 0, inverse);
    }
}
