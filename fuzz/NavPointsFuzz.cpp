// Navigation point records (21 bytes each) from arbitrary bytes, read as the level loader reads them into a
// zone: every whole record becomes a point, and once finalised every id read is found, and the nearest point
// lies within the distance asked.
#include "Data/CDataStream.h"
#include "FuzzProperty.h"
#include "Navigation/CNavPoints.h"

#include <cstddef>
#include <cstdint>
#include <vector>

int FuzzNavPoints(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    std::vector<char> bytes(data, data + size);
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    CNavPoints points;
    while (stream.GetPosition() + 21 <= stream.GetSize()) {
        points.AddPoint(CNavPoints::ReadPoint(stream));
    }
    RequireProperty(!stream.HasOverrun(), "whole records read within the bytes");
    points.Finalize();
    CNavPoints::SNavPoint found;
    for (const CNavPoints::SNavPoint& point : points.GetPoints()) {
        RequireProperty(points.FindPoint(point.id, found) && found.id == point.id, "every id read is found");
        // A chain followed no further than there are points, however its next ids loop.
        CNavPoints::SNavPoint at = point;
        for (size_t steps = 0; steps < points.GetPoints().size() && at.nextId >= 0; ++steps) {
            if (!points.FindPoint(at.nextId, at)) {
                break;
            }
        }
        if (points.FindNearestPoint(point.position, 10.0f, found)) {
            RequireProperty(found.position.getDistanceFromSQ(point.position) < 100.0f, "the nearest point is near");
        }
    }
    return 0;
}
