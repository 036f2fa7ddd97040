#pragma once

#include "vantor/core/aabbox3d.h"
#include "vantor/scene/ISceneNode.h"

// The glow around a light: a node whose drawn size follows the camera distance. The tuning comes from the
// pivot text of the scene file (CGameObject::ReadCoronaSettings).
class CCoronaSceneNode : public vantor::scene::ISceneNode {
public:
    static constexpr uint32_t kType = vantor::scene::makeTypeCode('c', 'r', 'n', '1');

    explicit CCoronaSceneNode(int32_t id);

    uint32_t getType() const override { return kType; }
    const vantor::core::aabbox3df& getBoundingBox() const override { return m_box; }
    vantor::Ptr<vantor::scene::ISceneNode> clone() override;

    float getMinScale() const { return m_minScale; }
    void setMinScale(float scale) { m_minScale = scale; }
    float getMinDistance() const { return m_minDistance; }
    void setMinDistance(float distance) { m_minDistance = distance; }
    float getMaxDistance() const { return m_maxDistance; }
    void setMaxDistance(float distance) { m_maxDistance = distance; }
    // min(camera distance, maximum distance) / minimum distance (1 when the minimum distance is 0 or less),
    // not below the minimum scale.
    float getSizeFactor(float cameraDistance) const;

private:
    vantor::core::aabbox3df m_box{vantor::core::vector3df(-1.0f, -1.0f, -1.0f),
                                  vantor::core::vector3df(1.0f, 1.0f, 1.0f)};
    float m_minScale = 0.5f;
    float m_minDistance = 25.0f;
    float m_maxDistance = 50.0f;
};
