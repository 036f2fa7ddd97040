#pragma once

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <functional>

// A waypoint of the level: a place that actors run to and that spawners use, with the key of the
// script function to start when something spawns at it (negative: none).
class CWayPointObject {
public:
    CWayPointObject(int32_t id, const vantor::core::vector3df& position, int32_t scriptKey = -1)
        : m_id(id), m_position(position), m_scriptKey(scriptKey) {}

    int32_t GetId() const { return m_id; }
    const vantor::core::vector3df& GetPosition() const { return m_position; }
    void SetPosition(const vantor::core::vector3df& position) { m_position = position; }
    int32_t GetScriptKey() const { return m_scriptKey; }
    bool HasScript() const { return m_scriptKey >= 0; }

private:
    int32_t m_id;
    vantor::core::vector3df m_position;
    int32_t m_scriptKey;
};

// Starts the waypoint's script for an object that spawned there: a script coroutine of the waypoint's
// key with the object id as its only argument. Nothing for a waypoint without a script, or while no
// script host has installed its starter.
void StartWaypointScript(const CWayPointObject& waypoint, int32_t objectId);

// The script host installs how a waypoint script starts (key, object id); empty removes it.
using WaypointScriptStarter = std::function<void(int32_t scriptKey, int32_t objectId)>;
void SetWaypointScriptStarter(WaypointScriptStarter starter);
