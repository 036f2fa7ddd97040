/*
 * Configures the engine's light node as a white, never culled point light and passes later colour
 * and multiplier changes on to the light it holds.
 */
#include "Render/CCustomLightSceneNode.h"

CCustomLightSceneNode::CCustomLightSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent,
                                             const vantor::core::vector3df& position, float radius)
    : CLightSceneNode(-1, position, vantor::video::SColorf(1.0f, 1.0f, 1.0f, 1.0f), radius) {
    getLight()->setType(vantor::video::ELT_POINT);
    // A level light lights what it reaches wherever the camera looks.
    setAutomaticCulling(nullptr, vantor::scene::EAC_OFF);
    if (parent) {
        parent->addChild(vantor::Ptr<vantor::scene::ISceneNode>(this));
    }
}

void CCustomLightSceneNode::SetLightData(const vantor::video::SColorf& color) {
    // Before the first call this copy is black while the light itself is white, so GetLightData
    // does not reflect the light as built.
    m_color = color;
    getLight()->setDiffuseColor(color);
}

void CCustomLightSceneNode::SetColorMultiplier(float value) {
    getLight()->setIntensity(value);
}
