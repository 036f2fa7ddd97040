#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/core/vector3d.h"

#include <array>
#include <cstdint>

class CComponentMotion;
class CNavMeshQuery;

// The behaviour of component type id 20: an animated object's motion on the navigation mesh. It binds the
// animation's root-motion node, resolves its four clips and owns a pooled navigation query. Nothing starts a
// movement yet, so it stays idle (mode 0): updates and step messages change nothing.
class CMotionComponent : public IComponent {
public:
    static constexpr int kClipCount = 4;
    // Messages that stop any movement: the owner died (14), and 11.
    static constexpr int kMessageOwnerDied = 14;
    static constexpr int kMessageStop = 11;

    explicit CMotionComponent(CGameObject* owner);
    ~CMotionComponent() override;
    CMotionComponent(const CMotionComponent&) = delete;
    CMotionComponent& operator=(const CMotionComponent&) = delete;

    void Init() override;
    // Resolves the four clip names of the record through the owner's animation (-1 when not found).
    void OnNodesChanged() override;
    void Reset() override;
    void Update(int elapsedMs) override;
    void OnMessage(int message, void* parameter) override;
    // Binds the record's root node as the animation's root-motion node.
    void OnSceneNodeLoaded() override;
    int32_t GetTypeId() const override { return COMPONENT_MOTION; }

    // The end point of the path being followed; false while idle.
    virtual bool GetPathEnd(vantor::core::vector3df& out) const;

    int32_t GetClip(int index) const { return m_clips[static_cast<size_t>(index)]; }
    int32_t GetMode() const { return m_mode; }
    float GetSpeed() const { return m_speed; }
    const CNavMeshQuery* GetQuery() const { return m_query; }

private:
    const CComponentMotion* GetMotionData() const;

    std::array<int32_t, kClipCount> m_clips{-1, -1, -1, -1};
    int32_t m_mode = 0;
    float m_speed = 0.0f;
    float m_lift = 0.0f;
    float m_liftMax = 0.0f;
    float m_liftRate = 0.0f;
    int32_t m_turnFlags = 0;
    CNavMeshQuery* m_query = nullptr;
};
