#pragma once

#include "vantor/collada/CColladaSceneNode.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"

#include <cstdint>

// The glow around a lamp: a scene-database node whose name contains "coronas", with the glow geometry as its
// children. While it passes culling it tests the line from the camera to it through the frame's host (the
// running level's physics); it fades its children in over 200 ms while seen and out over 50 ms while not (or
// while culled), and scales itself with the fade and with the camera distance. It draws nothing itself. The
// distance tuning comes from the pivot text of the scene file (CGameObject::ReadCoronaSettings).
class CCoronaSceneNode : public vantor::collada::CColladaSceneNode {
public:
    static constexpr uint32_t kType = vantor::scene::makeTypeCode('c', 'r', 'n', '1');
    static constexpr int32_t kFullFade = 200;

    CCoronaSceneNode(const vantor::collada::CColladaDatabase& database,
                     const vantor::collada::TResRef<vantor::collada::SNode>& record);

    uint32_t getType() const override { return kType; }
    // The empty box: the corona's own extent does not matter, its children are culled on their own.
    const vantor::core::aabbox3df& getBoundingBox() const override { return m_box; }
    // A box of 0.01 to each side of the absolute position, so the culler tests the lamp's point.
    const vantor::core::aabbox3df& getTransformedBoundingBox() override;
    void getCullingData(vantor::scene::ICullingDataConsumer& consumer) override;
    // The visibility test: the line of sight from the active camera; nothing is registered for drawing.
    bool onRegisterSceneNodeInternal(const void* context) override;
    // Fade by this frame's visibility, children shown or hidden, scale by fade and camera distance.
    void onAnimate(float elapsedMs) override;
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

    int32_t GetFade() const { return m_fade; }
    bool IsOccluded() const { return m_occluded; }

private:
    int32_t m_fade = kFullFade;
    bool m_visible = true;
    bool m_occluded = false;
    // A visibility test ran since the last animation step (the node passed culling).
    bool m_tested = true;
    float m_minScale = 0.5f;
    float m_minDistance = 25.0f;
    float m_maxDistance = 50.0f;
    vantor::core::vector3df m_baseScale;
    vantor::core::aabbox3df m_box = vantor::core::aabbox3df::empty();
};
