#pragma once

#include "Render/CClientGeometrySceneNode.h"

#include <cstdint>

class CSprite;

// The icons of a HUD weapon or grenade button: up to two quads side by side in the node's x-z plane, each the
// image of one sprite frame fading across its width, slid along x while the selection scrolls.
class CHudButtonIconSceneNode : public CClientGeometrySceneNode {
public:
    // The touch rectangle of the button the icons belong to.
    struct SRect {
        int16_t left = 0;
        int16_t top = 0;
        int16_t right = 0;
        int16_t bottom = 0;
    };

    explicit CHudButtonIconSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent);

    // Draws nothing until an icon count is set.
    void renderInternal(void* renderData) override;

    // Keeps the button's rectangle and makes the material.
    void Setup(const SRect& rectangle);
    // Writes quad slot (0 or 1) from the frame's first module, faded from alpha (0 to 1) on the inner side to
    // (alpha - 0.5) x 2 on the outer; slot 1 sits xOffset (plus a small gap) right of slot 0. The quad's half
    // width in whole units; 0, nothing written, for a slot or a frame the sheet does not have.
    int32_t SetIcon(int32_t slot, CSprite& sprite, int32_t frame, float xOffset, float alpha);
    // One quad for a count of 1, both for any other.
    void SetIconCount(int32_t count) { m_indexCount = count == 1 ? 6 : 12; }
    // Slides the icons to fraction x total width along x.
    void SetScroll(float fraction, float totalWidth);

    int32_t GetIndexCount() const { return m_indexCount; }
    const SRect& GetRectangle() const { return m_rectangle; }

private:
    int32_t m_indexCount = 0;
    SRect m_rectangle;
};
