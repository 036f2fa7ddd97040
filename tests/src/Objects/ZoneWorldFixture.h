#pragma once

#include "Level/CWayPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"

#include "ComponentWorldFixture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tests {

// The component world with one zone of the level: objects and waypoints placed in it are the zone's, as
// in a loaded level, and go with it at the end of the test.
class ZoneWorldTest : public ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        zone = new CZone;
        zone->SetId(1);
        level.GetZoneManager()->AddZone(zone);
    }
    void TearDown() override {
        // The zone's objects go while the records their behaviours read still exist.
        level.GetZoneManager()->Clear();
        ComponentWorldTest::TearDown();
    }

    // A waypoint of the zone; its next waypoint is resolved by LinkWaypoints.
    CWayPointObject& AddWaypoint(int32_t id, const vantor::core::vector3df& position, int32_t nextId = -1) {
        auto* waypoint = new CWayPointObject(id, position);
        waypoint->SetNextId(nextId);
        zone->AddWaypoint(waypoint);
        return *waypoint;
    }
    // A chain of waypoints with ids first, first + 1, ... through the points; closed links the last to the first.
    void AddChain(int32_t first, const std::vector<vantor::core::vector3df>& points, bool closed) {
        for (size_t i = 0; i < points.size(); ++i) {
            const bool last = i + 1 == points.size();
            const int32_t next = last ? (closed ? first : -1) : first + static_cast<int32_t>(i) + 1;
            AddWaypoint(first + static_cast<int32_t>(i), points[i], next);
        }
        LinkWaypoints();
    }
    void LinkWaypoints() {
        for (const TWayPoint& entry : zone->GetWaypoints()) {
            entry.waypoint->Init(zone);
        }
    }
    // An object of the zone with the id (the zone owns it), its node of the box.
    CGameObject& AddZoneObject(int32_t id, int32_t templateId = 1,
                               const vantor::core::aabbox3df& box = {{-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 2.0f}}) {
        CGameObject& object = MakeObject(templateId, box);
        objects.back().release();
        objects.pop_back();
        object.SetId(id);
        object.SetZone(zone);
        zone->ApplyPendingObjects();
        return object;
    }

    CZone* zone = nullptr;
};

} // namespace tests
