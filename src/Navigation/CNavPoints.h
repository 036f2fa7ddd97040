#pragma once

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

class CDataStream;

// A zone's navigation points: points joined into chains by the id of their next point. The zone turns each
// chain of four or more points into a link of its navigation mesh once the level has loaded.
class CNavPoints {
public:
    struct SNavPoint {
        int32_t id = 0;
        vantor::core::vector3df position;
        bool flag = false;
        // Negative: the chain ends here
        int32_t nextId = -1;
    };

    // Reads one point of a record of type 2595 (CComponentNavPoint).
    static SNavPoint ReadPoint(CDataStream& stream);
    void AddPoint(const SNavPoint& point) { m_points.push_back(point); }
    // Sorts the points by id for FindPoint (the zone does it once the level has loaded).
    void Sort();
    // The point of that id; false when there is none. Binary search: the points must be sorted.
    bool FindPoint(int32_t id, SNavPoint& out) const;
    const std::vector<SNavPoint>& GetPoints() const { return m_points; }

private:
    std::vector<SNavPoint> m_points;
};
