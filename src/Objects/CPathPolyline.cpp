/*
 * Measures a chain of points by arc length: it finds the point at a distance along the chain, and
 * the nearest point or distance along the chain for a position. Build must run first, as it fills
 * the lengths and directions that the queries read. Segment i runs from point i - 1 to point i, so
 * index 0 belongs to no segment and keeps a zero length and direction. Segments of no length stay
 * in the arrays but are skipped by the searches.
 */
#include "Objects/CPathPolyline.h"

#include <cmath>
#include <limits>

using vantor::core::vector3df;

void CPathPolyline::Build(const std::vector<vector3df>& points, float width, bool closed) {
    m_width = width;
    m_closed = closed;
    m_points = points;
    // Repeating the first point makes the closing stretch an ordinary segment: three waypoints
    // give four points and three segments.
    if (closed && !points.empty()) {
        m_points.push_back(points.front());
    }
    const size_t count = m_points.size();
    m_lengths.assign(count, 0.0f);
    m_directions.assign(count, vector3df());
    m_totalLength = 0.0f;
    for (size_t i = 1; i < count; ++i) {
        const vector3df d = m_points[i] - m_points[i - 1];
        const float length = d.getLength();
        m_lengths[i] = length;
        // Two waypoints in one place: no direction (it stays zero).
        if (length > 0.0f) {
            m_directions[i] = d / length;
        }
        m_totalLength += length;
    }
}

// Writes segment only when it interpolates within one; the returns before the loop leave the
// caller's value as it was.
vector3df CPathPolyline::GetPointAt(float s, int& segment) const {
    const int count = GetPointCount();
    if (count == 0) {
        return {};
    }
    if (m_closed) {
        // A loop of no length has one place only.
        if (!(m_totalLength > 0.0f)) {
            return m_points.front();
        }
        // A distance of more than one lap is brought back into the lap: 70 on a loop of 30 becomes
        // 10.
        s = std::fmod(s, m_totalLength);
    } else if (s < 0.0f) {
        return m_points.front();
    } else if (s >= m_totalLength) {
        return m_points.back();
    }
    for (int i = 1; i < count; ++i) {
        const float length = m_lengths[static_cast<size_t>(i)];
        // Skipped because s / length would divide by zero.
        if (length <= 0.0f) {
            continue;
        }
        // With lengths 10 and 20 and s = 15, the first segment takes 10 and the remaining 5 falls
        // at 5 / 20 = 0.25 of the second.
        if (s <= length) {
            segment = i;
            const vector3df& a = m_points[static_cast<size_t>(i - 1)];
            return a + (m_points[static_cast<size_t>(i)] - a) * (s / length);
        }
        s -= length;
    }
    return {};
}

vector3df CPathPolyline::ClosestOnSegment(int i, const vector3df& q, float& h) const {
    const vector3df& a = m_points[static_cast<size_t>(i - 1)];
    const vector3df& u = m_directions[static_cast<size_t>(i)];
    const float length = m_lengths[static_cast<size_t>(i)];
    // The direction has unit length, so the dot product is the distance along the segment from its
    // start. It is then clamped to the segment's ends.
    h = (q - a).dotProduct(u);
    if (h < 0.0f) {
        h = 0.0f;
        return a;
    }
    if (h > length) {
        h = length;
        return m_points[static_cast<size_t>(i)];
    }
    return a + u * h;
}

// Returns 0 and leaves closest and h untouched when no segment has a length, so callers set both
// beforehand.
int CPathPolyline::FindClosestSegment(const vector3df& q, vector3df& closest, float& h) const {
    float best = std::numeric_limits<float>::max();
    int bestSegment = 0;
    for (int i = 1; i < GetPointCount(); ++i) {
        if (m_lengths[static_cast<size_t>(i)] <= 0.0f) {
            continue;
        }
        float along = 0.0f;
        const vector3df point = ClosestOnSegment(i, q, along);
        const float distance = (q - point).getLength();
        // Strictly smaller: of two equally close segments the earlier stays.
        if (distance < best) {
            best = distance;
            bestSegment = i;
            closest = point;
            h = along;
        }
    }
    return bestSegment;
}

vector3df CPathPolyline::GetClosestPoint(const vector3df& q, vector3df& direction, float& distance,
                                         int& segment) const {
    if (GetPointCount() < 2) {
        return {};
    }
    // Stays the answer when all points coincide; segment 0 then supplies a zero direction.
    vector3df closest = m_points.front();
    float h = 0.0f;
    const int best = FindClosestSegment(q, closest, h);
    direction = m_directions[static_cast<size_t>(best)];
    // Measured from the edge of the path's width, so it is negative within it: 3 from the line
    // with a width of 5 gives -2.
    distance = (closest - q).getLength() - m_width;
    segment = best;
    return closest;
}

float CPathPolyline::GetClosestArcLength(const vector3df& q) const {
    if (GetPointCount() < 2) {
        return 0.0f;
    }
    vector3df closest;
    float h = 0.0f;
    const int best = FindClosestSegment(q, closest, h);
    float before = 0.0f;
    // Adds the segments before the closest one: with lengths 10 and 20, a point 5 into the second
    // gives 15.
    for (int i = 1; i < best; ++i) {
        before += m_lengths[static_cast<size_t>(i)];
    }
    return before + h;
}
