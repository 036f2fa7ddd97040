#pragma once

#include "vantor/scene/CLightSceneNode.h"
#include "vantor/video/SColorf.h"

#include <cstdint>

// The scene node of a light placed by the level: the engine's light node built as a white point light that is
// never culled, with the values the level's light data gives beside the light itself. The colour given last is
// kept as a copy; the colour multiplier is the light's intensity, by which the game's scene manager scales the
// diffuse colour it hands to the shaders.
class CCustomLightSceneNode : public vantor::scene::CLightSceneNode {
public:
    // The node is added under the parent when one is given.
    CCustomLightSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent, const vantor::core::vector3df& position,
                          float radius);

    // The own copy and the light's diffuse colour; the specular colour stays as built.
    void SetLightData(const vantor::video::SColorf& color);
    void SetColorMultiplier(float value);
    void SetExtraValue(float value) { m_extraValue = value; }
    void SetExtraInt1(int32_t value) { m_extraInt1 = value; }
    void SetExtraInt2(int32_t value) { m_extraInt2 = value; }

    const vantor::video::SColorf& GetLightData() const { return m_color; }
    float GetExtraValue() const { return m_extraValue; }
    int32_t GetExtraInt1() const { return m_extraInt1; }
    int32_t GetExtraInt2() const { return m_extraInt2; }

private:
    float m_extraValue = 0.0f;
    vantor::video::SColorf m_color{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t m_extraInt1 = 0;
    int32_t m_extraInt2 = 0;
};
