#pragma once

#include "Objects/IComponent.h"

#include "vantor/core/vector3d.h"

#include <cstdint>

class CComponentJumpPad;
class CWayPointObject;

// A jump pad's ballistic throw from the player's position toward the target waypoint.
struct SJumpPadLaunch {
    // The horizontal-and-rising part: the direction to the target times the speed's cosine share.
    vantor::core::vector3df velocity;
    // The upward part: (0, 0, speed × sin angle).
    vantor::core::vector3df lift;
    // Seconds until the throw falls back to its start height.
    float flightTime = 0.0f;
    vantor::core::vector3df start;
    vantor::core::vector3df target;
};

// The behaviour of component type id 99: when the local player comes within the record's radius of the
// pad and is not already flying, it is thrown toward the target waypoint at the record's angle with the
// speed of a projectile's range over level ground, and the pad's sound plays.
class CJumpPadComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 99;
    static constexpr float kGravity = 9.8f;

    explicit CJumpPadComponent(CGameObject* owner) : IComponent(owner) {}

    // Resolves the waypoint, then looks the sound up (negative when the sound manager lacks it).
    void Init() override;
    void OnNodesChanged() override;
    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }

    // The throw from start to target at the angle in degrees; false when the angle gives no range (0, 90
    // and beyond, where the speed would be infinite or undefined) or the speed is not finite.
    static bool ComputeLaunch(const vantor::core::vector3df& start, const vantor::core::vector3df& target,
                              int32_t angleDegrees, SJumpPadLaunch& launch);

    const CWayPointObject* GetTarget() const { return m_target; }
    int32_t GetSoundId() const { return m_soundId; }

private:
    const CComponentJumpPad* GetPadData() const;

    // Waypoints live as long as the level's zones, which outlive the pad's object.
    CWayPointObject* m_target = nullptr;
    int32_t m_soundId = -1;
};
