/*
 * Builds a waypoint from its record, links it to the one that follows it and starts its spawn
 * script. Load has to run before Init, which looks up the next id that Load stored.
 * StartWaypointScript goes through the script key, so a waypoint whose key is negative starts
 * nothing.
 */
#include "Level/CWayPointObject.h"

#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Objects/Records/CComponentWaypoint.h"
#include "Script/CScriptManager.h"
#include "Script/ScriptArg.h"

#include <string>

namespace {

// The function-local static is built on first use, so an installer may run at any time, even
// during static initialisation.
WaypointScriptStarter& Starter() {
    static WaypointScriptStarter starter;
    return starter;
}

} // namespace

CWayPointObject::CWayPointObject(CZone* zone)
    : m_handleSlot(CHandleTable::Get().Add(this, EHandleKind::Waypoint)), m_zone(zone) {}

CWayPointObject::CWayPointObject(int32_t id, const vantor::core::vector3df& position, int32_t scriptKey)
    : m_handleSlot(CHandleTable::Get().Add(this, EHandleKind::Waypoint)), m_id(id), m_position(position),
      m_scriptKey(scriptKey) {}

CWayPointObject::~CWayPointObject() {
    CHandleTable::Get().Remove(m_handleSlot);
}

void CWayPointObject::Load(CDataStream& stream) {
    CComponentWaypoint record;
    record.Read(stream);
    m_id = record.objectId;
    m_initiallyEnabled = record.flag1;
    m_position.set(record.x, record.y, record.z);
    m_nextId = record.value1;
    m_kindFlags = {record.flag2, record.flag3, record.flag4, record.flag5, record.flag6};
    m_script = record.script;
    m_value = record.value2;
    m_lastFlag = record.flag7;
    CScriptManager* scripts = CScriptManager::GetInstance();
    // Without a script host the key keeps its earlier value, -1 unless a constructor was given
    // one.
    if (scripts == nullptr) {
        return;
    }
    if (!m_script.empty()) {
        scripts->LoadChunk(m_script.c_str(), m_script.size(), "waypoint", true);
    }
    // Looked up after the chunk has run, since the chunk may define the function. Id 12 gives
    // "Obj12_OnSpawnStart".
    m_scriptRef = scripts->GetFunctionRef(("Obj" + std::to_string(m_id) + "_OnSpawnStart").c_str());
    m_scriptKey = m_scriptRef.IsFunction() ? m_scriptRef.Get() : -1;
}

void CWayPointObject::Init(CZone* zone) {
    CWayPointObject* next = zone != nullptr ? zone->FindWaypoint(m_nextId) : nullptr;
    // A negative next id means a path end, so the other zones are not searched for it.
    if (next == nullptr && m_nextId >= 0) {
        if (CZoneManager* zones = CZoneManager::Get()) {
            for (const CZone* other : zones->GetZones()) {
                if ((next = other->FindWaypoint(m_nextId)) != nullptr) {
                    break;
                }
            }
        }
    }
    m_next = next;
    m_flags = m_initiallyEnabled ? (m_flags | ENABLED) : (m_flags & ~(ENABLED | SET_UP));
    m_flags |= SET_UP;
}

void CWayPointObject::StartSpawnStartScript(int32_t objectId) const {
    CScriptManager* scripts = CScriptManager::GetInstance();
    if (scripts == nullptr || m_scriptKey < 0) {
        return;
    }
    const ScriptArg arg = ScriptArg::Integer(objectId);
    scripts->StartThread(m_scriptKey, 1, &arg, m_id);
}

void StartWaypointScript(const CWayPointObject& waypoint, int32_t objectId) {
    if (!waypoint.HasScript()) {
        return;
    }
    // An installed starter replaces the script thread entirely and does not receive the waypoint's
    // id.
    if (Starter()) {
        Starter()(waypoint.GetScriptKey(), objectId);
        return;
    }
    waypoint.StartSpawnStartScript(objectId);
}

void SetWaypointScriptStarter(WaypointScriptStarter starter) {
    Starter() = std::move(starter);
}
