#pragma once

class CDataStream;
class CZone;

// The interface of the level's waypoint-like points: waypoints and patrol points. Each class reads its own
// record and is told its zone once the level has loaded.
class IWayPointObject {
public:
    // Reads the point's level record.
    virtual void Load(CDataStream& stream) = 0;
    // Called once the level has loaded, with the zone that keeps the point.
    virtual void Init(CZone* /*zone*/) {}
    // The point that follows this one (a path's next waypoint, a patrol point's random link), or null.
    virtual IWayPointObject* GetNext() const = 0;
    // Whether the zone files the point in its path-point list.
    virtual bool IsPathPoint() const { return false; }
    virtual ~IWayPointObject() = default;

    // The names patrol code knows the second and third operations by.
    void SetZone(CZone* zone) { Init(zone); }
    IWayPointObject* GetNextPoint() const { return GetNext(); }
};
