#pragma once

#include "Render/CClientGeometrySceneNode.h"

// The streak of a travelling projectile: a quad trailing from the node's origin back along its direction
// vector (v running from 0 at the far end to 1 at the origin), turned about that vector to face the camera.
class CProjectileStreakSceneNode : public CClientGeometrySceneNode {
public:
    static constexpr uint32_t kType = vantor::scene::makeTypeCode('v', 'q', 'b', 'l');

    explicit CProjectileStreakSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent);

    uint32_t getType() const override { return kType; }
    // The quad in the node's space facing the active camera; nothing without one.
    void renderInternal(void* renderData) override;

    // The length is the projectile's business; the streak takes the half width.
    void SetTexture(vantor::video::ITexture* texture, float halfWidth, float length);
    // The trail vector d in the node's space and the box from d − (w, w, w) to d.
    void SetDirection(const vantor::core::vector3df& direction);

private:
    float m_halfWidth = 0.0f;
    vantor::core::vector3df m_direction;
};
