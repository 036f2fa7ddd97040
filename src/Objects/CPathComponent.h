#pragma once

#include "Objects/CPathPolyline.h"
#include "Objects/IComponent.h"

#include <cstdint>
#include <memory>

class CComponentPath;
class CWayPointObject;

// The behaviour of component type id 21: a path of a chain of waypoints of the owner's zone, from a first
// to a last waypoint along their next links, with a polyline through their positions. The motion-on-path
// behaviour walks the chain; the car AI measures the polyline. The waypoints are the zone's and live as
// long as it, which outlives the objects it lists.
class CPathComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 21;
    // Path kinds of the record.
    static constexpr int32_t kKindStraight = 0;
    static constexpr int32_t kKindCurve = 3;

    explicit CPathComponent(CGameObject* owner) : IComponent(owner) {}
    ~CPathComponent() override;

    // Reads or shares the record, gives the owner the record's object id and activates it.
    void CreateData(CDataStream* stream) override;
    // Collects the chain and builds the polyline; a first waypoint that is missing or has no successor
    // leaves the path not ready.
    void Init() override;
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    int32_t GetPathKind() const;
    // The waypoint n steps after the first (0: the first itself); null when the last waypoint is passed
    // with steps left over, or for a path that is not ready.
    CWayPointObject* GetWaypoint(int steps) const;
    CWayPointObject* GetFirstWaypoint() const { return m_firstWaypoint; }
    CWayPointObject* GetLastWaypoint() const { return m_lastWaypoint; }
    bool IsReady() const { return m_ready; }
    // Null until Init succeeded.
    const CPathPolyline* GetPolyline() const { return m_polyline.get(); }

private:
    const CComponentPath* GetRecord() const;

    CWayPointObject* m_firstWaypoint = nullptr;
    CWayPointObject* m_lastWaypoint = nullptr;
    bool m_ready = false;
    std::unique_ptr<CPathPolyline> m_polyline;
};
