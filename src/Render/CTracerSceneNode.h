#pragma once

#include "Render/CClientGeometrySceneNode.h"

// The tracer of an instant-hit shot: a flat ribbon from the node along its shot vector to where the shot
// reached, turned to face the camera, in three spans (head, body, tail) whose end edges are almost transparent.
// Head and tail are 2.56 long (half the length each for a tracer shorter than 5.12); the body's texture repeats
// every 128 units and scrolls each frame. After the shot the owner fades it out vertex by vertex.
class CTracerSceneNode : public CClientGeometrySceneNode {
public:
    static constexpr uint32_t kType = vantor::scene::makeTypeCode('v', 'q', 'r', 'g');
    static constexpr float kEndSpan = 2.56f;
    static constexpr float kTextureRepeat = 128.0f;
    static constexpr float kEndTextureSpan = 0.02f;
    static constexpr uint32_t kEndColor = 0x0FFFFFFF;
    static constexpr uint32_t kFullColor = 0xFFFFFFFF;

    explicit CTracerSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent);

    uint32_t getType() const override { return kType; }
    // The texture offset of this frame's elapsed time, then the animators.
    void onAnimate(float elapsedMs) override;
    // The ribbon in world space, facing the active camera; nothing without one.
    void renderInternal(void* renderData) override;
    // Draws the ribbon once as a transparent speck at a point in view, so that the driver builds what its material
    // needs before the first shot shows it; the vertices are left as they were.
    void WarmUpMaterial(vantor::video::IVideoDriver& driver, const vantor::core::vector3df& inView);

    void SetTexture(vantor::video::ITexture* texture, float halfWidth, float length);
    // The shot vector in the node's space: spans, body texture span, full colours again and the box.
    void SetDirection(const vantor::core::vector3df& direction);
    // Lowers every vertex alpha by step (an alpha below it becomes 0); false once all twelve were below it.
    bool FadeOut(int32_t step);

    float GetLength() const { return m_length; }
    float GetTextureOffset() const { return m_textureOffset; }
    // The head and tail length K and the body's texture span c of a tracer of length L.
    static float EndSpan(float length);
    static float BodyTextureSpan(float length);

private:
    float m_length = 0.0f;
    float m_halfWidth = 0.0f;
    vantor::core::vector3df m_direction;
    float m_textureOffset = 0.0f;
};
