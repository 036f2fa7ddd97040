#pragma once

#include "vantor/collada/CColladaLightSceneNode.h"

// The game's light of a scene database. A point or spot light with an end distance falls off linearly from its
// start distance to its end distance: the start goes in the light's first attenuation factor, the inverse range
// in the second, and the radius becomes the end distance. A light whose colour is black (animated off) is not
// visible, so it is neither culled in nor drawn until a colour component is non-zero again.
class CCustomColladaLightSceneNode : public vantor::collada::CColladaLightSceneNode {
public:
    CCustomColladaLightSceneNode(const vantor::collada::CColladaDatabase& database,
                                 const vantor::collada::TResRef<vantor::collada::SLight>& record);

    // The base animation (which may change the colour), then whether the light is lit.
    void onAnimate(float elapsedMs) override;
    // False while the light is black; the base test otherwise.
    bool isVisible(const void* cullingData = nullptr) const override;

    bool IsLit() const { return m_lit; }

private:
    bool m_lit = true;
};
