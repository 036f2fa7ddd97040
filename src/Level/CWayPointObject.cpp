#include "Level/CWayPointObject.h"

namespace {

WaypointScriptStarter& Starter() {
    static WaypointScriptStarter starter;
    return starter;
}

} // namespace

void StartWaypointScript(const CWayPointObject& waypoint, int32_t objectId) {
    if (waypoint.HasScript() && Starter()) {
        Starter()(waypoint.GetScriptKey(), objectId);
    }
}

void SetWaypointScriptStarter(WaypointScriptStarter starter) {
    Starter() = std::move(starter);
}
