#pragma once

#include "Render/CStaticSet.h"

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <vector>

class CDataStream;

// A zone's navigation points: placed points with an id, a position and the id of the next point, so that
// points form chains. The zone turns each chain of four or more points into a link of its navigation mesh
// once the level has loaded. Read from level records of type 2595 while the level loads, finalised (sorted
// by id) when the zone has loaded, read-only afterwards.
class CNavPoints {
public:
    struct SNavPoint {
        int32_t id = 0;
        vantor::core::vector3df position;
        bool flag = false;
        // Negative: the chain ends here
        int32_t nextId = -1;

        int32_t GetKey() const { return id; }
    };

    CNavPoints() = default;
    CNavPoints(const CNavPoints&) = delete;
    CNavPoints& operator=(const CNavPoints&) = delete;

    // Reads one point of a record of type 2595 (21 bytes).
    static SNavPoint ReadPoint(CDataStream& stream);
    // Appends a point; lookups by id wait for the next Finalize (the vector may move).
    void AddPoint(const SNavPoint& point) {
        m_pointSet.Reset();
        m_points.push_back(point);
    }
    // Sorts the points by id in place (the set views them); lookups by id need it.
    void Finalize();
    // The point of that id; false when there is none.
    bool FindPoint(int32_t id, SNavPoint& out) const;
    // The point strictly nearer than the maximum distance, the nearest one; among equally near points the
    // last stored (after Finalize, the highest id).
    bool FindNearestPoint(const vantor::core::vector3df& position, float maxDistance, SNavPoint& out) const;
    const std::vector<SNavPoint>& GetPoints() const { return m_points; }

private:
    std::vector<SNavPoint> m_points;
    CStaticSet<int32_t, SNavPoint> m_pointSet;
};
