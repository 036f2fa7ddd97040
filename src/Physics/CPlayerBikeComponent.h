#pragma once

#include "Objects/CHandleTable.h"
#include "Objects/IComponent.h"
#include "Objects/Records/CComponentPlayerBikeConfig.h"

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <string>

class CGameCamera;
class CWayPointObject;

// The behaviour of component type id 46: the local player's hover-bike. So far it keeps what scripts give
// it: its settings (a copy of a bike-configuration record), the move it is asked to make to a point (arriving
// along a direction and playing a clip once) and the road of waypoints it follows.
class CPlayerBikeComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 46;

    // A requested move: the point, the direction of arrival and the clip played on the way.
    struct SMove {
        vantor::core::vector3df point;
        vantor::core::vector3df direction;
        std::string clip;
        bool pending = false;
    };

    explicit CPlayerBikeComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    void MoveTo(const vantor::core::vector3df& point, const vantor::core::vector3df& direction, const char* clip);
    // The road that starts at the waypoint; null clears the road.
    void SetRoad(const CWayPointObject* start);
    void SetConfig(const CComponentPlayerBikeConfig& config) { m_config = config; }

    const SMove& GetMove() const { return m_move; }
    // The id of the road's first waypoint; -1 without a road.
    int32_t GetRoadStartId() const { return m_roadStartId; }
    const CComponentPlayerBikeConfig& GetConfig() const { return m_config; }
    // The level's camera, given when the level makes the player (kept by handle).
    void SetCamera(CGameCamera* camera);
    CGameCamera* GetCamera() const;

private:
    CComponentPlayerBikeConfig m_config;
    ObjectHandle m_camera;
    SMove m_move;
    // The waypoint is kept by its id: the level owns waypoints and may drop them with their zone.
    int32_t m_roadStartId = -1;
};

// The behaviour of component type id 48: an object that carries bike settings for "SwitchToPlayerBike".
class CPlayerBikeConfigComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 48;

    explicit CPlayerBikeConfigComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    // The settings record; null without one.
    const CComponentPlayerBikeConfig* GetConfig() const { return ComponentDataCast<CComponentPlayerBikeConfig>(m_data); }
};
