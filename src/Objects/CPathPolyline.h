#pragma once

#include "vantor/core/vector3d.h"

#include <vector>

// A polyline through a path's waypoints, measured once: the length and unit direction of every segment and
// the total length. A closed path repeats its first point at the end, so the closing segment counts.
// Answers points at an arc length and the closest point to a position. A segment of length 0 (two
// waypoints in one place) has no direction: it is skipped by the point and closest-point queries.
class CPathPolyline {
public:
    CPathPolyline() = default;
    virtual ~CPathPolyline() = default;

    // Measures the points; closed adds the first point again at the end.
    void Build(const std::vector<vantor::core::vector3df>& points, float width, bool closed);

    // The closest point of the polyline to q, with the unit direction and index of its segment and its
    // distance less the width (negative inside the path's width). The earlier of two equally close
    // segments wins. Fewer than two points give (0, 0, 0) and leave the outs alone.
    virtual vantor::core::vector3df GetClosestPoint(const vantor::core::vector3df& q,
                                                    vantor::core::vector3df& direction, float& distance,
                                                    int& segment) const;
    // The point at arc length s from the first point. A closed path wraps s (fmod keeps its sign, so a
    // negative s lies before the first point on the first segment's line); an open one clamps to its end
    // points, leaving the segment index alone.
    virtual vantor::core::vector3df GetPointAt(float s, int& segment) const;
    // The arc length from the first point of the closest point to q; 0 with fewer than two points.
    virtual float GetClosestArcLength(const vantor::core::vector3df& q) const;

    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    const vantor::core::vector3df& GetPoint(int index) const { return m_points[static_cast<size_t>(index)]; }
    float GetSegmentLength(int index) const { return m_lengths[static_cast<size_t>(index)]; }
    const vantor::core::vector3df& GetDirection(int index) const { return m_directions[static_cast<size_t>(index)]; }
    float GetTotalLength() const { return m_totalLength; }
    float GetWidth() const { return m_width; }
    bool IsClosed() const { return m_closed; }

private:
    // The closest point of segment i to q and its distance h along the segment.
    vantor::core::vector3df ClosestOnSegment(int i, const vantor::core::vector3df& q, float& h) const;
    // The segment whose closest point is nearest q (0 when none has a length), with that point and h.
    int FindClosestSegment(const vantor::core::vector3df& q, vantor::core::vector3df& closest, float& h) const;

    std::vector<vantor::core::vector3df> m_points;
    float m_width = 0.0f;
    bool m_closed = false;
    // Element i belongs to the segment from point i - 1 to point i; element 0 is 0.
    std::vector<float> m_lengths;
    std::vector<vantor::core::vector3df> m_directions;
    float m_totalLength = 0.0f;
};
