#pragma once

#include "Level/IWayPointObject.h"
#include "Objects/CHandleTable.h"
#include "Script/ScriptRef.h"

#include "vantor/core/stringc.h"
#include "vantor/core/vector3d.h"

#include <array>
#include <cstdint>
#include <functional>

class CZone;

// A waypoint of the level: a place that characters, vehicles and cameras move to and spawners use, with an
// enabled flag, an optional next waypoint (waypoints form paths), kind flags that decide in which of its
// zone's lists it is filed, and the key of the script function to start when something spawns at it
// (negative: none).
class CWayPointObject : public IWayPointObject {
public:
    // The bits of the flags.
    enum EFlag : uint32_t {
        ENABLED = 0x1,
        SET_UP = 0x2,
    };
    // The kind flags of the record, numbered from 1.
    static constexpr int kKindFlagCount = 5;
    static constexpr int kFirstExtraListKind = 1;
    static constexpr int kSecondExtraListKind = 3;
    static constexpr int kPathPointKind = 4;

    // An empty waypoint of the zone being loaded (null outside zones), enabled and set up.
    explicit CWayPointObject(CZone* zone);
    // A waypoint made directly (no record): enabled and set up, without a next waypoint.
    CWayPointObject(int32_t id, const vantor::core::vector3df& position, int32_t scriptKey = -1);
    CWayPointObject(const CWayPointObject&) = delete;
    CWayPointObject& operator=(const CWayPointObject&) = delete;
    // Its handle goes stale.
    ~CWayPointObject() override;

    // What scripts hold for the waypoint ("Actor_GetClosestWayPoint", "waypoint_ptr").
    WaypointHandle GetHandle() const { return WaypointHandle::OfSlot(m_handleSlot); }

    // Reads a record of type 109 or 2025 (CComponentWaypoint), runs its script as the chunk "waypoint" and
    // keeps the key of "Obj<id>_OnSpawnStart".
    void Load(CDataStream& stream) override;
    // Resolves the next waypoint, in the zone first, then in every zone of the zone manager; the enabled
    // bit takes the record's value and the set-up bit is set.
    void Init(CZone* zone) override;
    IWayPointObject* GetNext() const override { return m_next; }
    // Starts "Obj<id>_OnSpawnStart" for an object spawned here: a script thread of the key with the object
    // id as its only argument and the waypoint's id as its owner; nothing without the function. A thread
    // that cannot start is not retried.
    void StartSpawnStartScript(int32_t objectId) const;
    CWayPointObject* GetNextWaypoint() const { return m_next; }
    bool IsPathPoint() const override { return HasKindFlag(kPathPointKind); }

    int32_t GetId() const { return m_id; }
    const vantor::core::vector3df& GetPosition() const { return m_position; }
    void SetPosition(const vantor::core::vector3df& position) { m_position = position; }
    void SetZone(CZone* zone) { m_zone = zone; }
    CZone* GetZone() const { return m_zone; }
    int32_t GetScriptKey() const { return m_scriptKey; }
    bool HasScript() const { return m_scriptKey >= 0; }

    uint32_t GetFlags() const { return m_flags; }
    bool IsEnabled() const { return (m_flags & ENABLED) != 0; }
    // The scripts' "EnableWaypoint" and "DisableWaypoint".
    void SetEnabled(bool enabled) { m_flags = enabled ? (m_flags | ENABLED) : (m_flags & ~ENABLED); }
    // Kind flag 1 to 5 of the record.
    bool HasKindFlag(int kind) const { return m_kindFlags[static_cast<size_t>(kind - 1)]; }
    void SetKindFlag(int kind, bool on) { m_kindFlags[static_cast<size_t>(kind - 1)] = on; }
    // The radius within which the player has reached the point (the guide path advances there).
    float GetRadius() const { return m_value; }
    void SetRadius(float radius) { m_value = radius; }
    int32_t GetNextId() const { return m_nextId; }
    void SetNextId(int32_t id) { m_nextId = id; }
    bool IsInitiallyEnabled() const { return m_initiallyEnabled; }
    void SetInitiallyEnabled(bool enabled) { m_initiallyEnabled = enabled; }

private:
    uint32_t m_handleSlot = 0;
    int32_t m_id = 0;
    vantor::core::vector3df m_position;
    CZone* m_zone = nullptr;
    bool m_initiallyEnabled = true;
    int32_t m_nextId = -1;
    std::array<bool, kKindFlagCount> m_kindFlags{};
    float m_value = 0.0f;
    bool m_lastFlag = false;
    int32_t m_scriptKey = -1;
    ScriptRef m_scriptRef;
    vantor::core::stringc m_script;
    uint32_t m_flags = ENABLED | SET_UP;
    CWayPointObject* m_next = nullptr;
};

// Starts the waypoint's script for an object that spawned there (StartSpawnStartScript, or the starter a
// test installed). Nothing for a waypoint without a script.
void StartWaypointScript(const CWayPointObject& waypoint, int32_t objectId);

// Tests install how a waypoint script starts (key, object id) to observe it; empty goes back to the
// script host.
using WaypointScriptStarter = std::function<void(int32_t scriptKey, int32_t objectId)>;
void SetWaypointScriptStarter(WaypointScriptStarter starter);
