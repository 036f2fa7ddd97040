/*
 * Turns the two fall-off distances of a light record into attenuation and radius when the node is
 * built, then notes at each animation step whether the diffuse colour is black, which isVisible
 * uses to skip the light.
 */
#include "Render/CCustomColladaLightSceneNode.h"

#include <bit>

namespace {

constexpr int32_t kPointKind = 1;
constexpr int32_t kSpotKind = 2;

} // namespace

CCustomColladaLightSceneNode::CCustomColladaLightSceneNode(
    const vantor::collada::CColladaDatabase& database, const vantor::collada::TResRef<vantor::collada::SLight>& record)
    : CColladaLightSceneNode(database, record) {
    if (!record) {
        return;
    }
    const int32_t kind = record.get(vantor::collada::SLight::kind);
    // The record's start and end distances of the fall-off (words 24 and 28, floats).
    const float start = std::bit_cast<float>(record.get(vantor::collada::SLight::word24));
    const float end = std::bit_cast<float>(record.get(vantor::collada::SLight::word28));
    // Written as a negation so that a NaN end distance is rejected too; the light then stays as
    // the base class built it.
    if ((kind != kPointKind && kind != kSpotKind) || !(end > 0.0f)) {
        return;
    }
    vantor::video::CLight& light = *getLight();
    vantor::core::vector3df attenuation = light.getAttenuation();
    attenuation.X = start;
    // Guards the division. A start of 10 and an end of 30 give 1 / 20 = 0.05; when start is not
    // below end, the second factor keeps its earlier value.
    if (start < end) {
        attenuation.Y = 1.0f / (end - start);
    }
    light.setAttenuation(attenuation);
    light.setRadius(end);
    updateLightVolume();
}

void CCustomColladaLightSceneNode::onAnimate(float elapsedMs) {
    CColladaLightSceneNode::onAnimate(elapsedMs);
    // Read after the base call, which may have just animated the colour.
    const vantor::video::SColorf& color = getLight()->getDiffuseColor();
    m_lit = color.r != 0.0f || color.g != 0.0f || color.b != 0.0f;
}

bool CCustomColladaLightSceneNode::isVisible(const void* cullingData) const {
    return m_lit && CColladaLightSceneNode::isVisible(cullingData);
}
