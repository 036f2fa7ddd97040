#pragma once

#include "vantor/core/vector3d.h"

#include <algorithm>
#include <limits>

namespace vantor::core {

// Axis-aligned box given by its minimum and maximum corners.
template <class T> class aabbox3d {
public:
    vector3d<T> MinEdge;
    vector3d<T> MaxEdge;

    // The empty box: minimum at the largest value, maximum at its negative, so that
    // adding any point makes the box exactly that point.
    static constexpr aabbox3d empty() {
        constexpr T largest = std::numeric_limits<T>::max();
        return aabbox3d(vector3d<T>(largest), vector3d<T>(-largest));
    }

    constexpr aabbox3d() = default;
    constexpr aabbox3d(const vector3d<T>& minEdge, const vector3d<T>& maxEdge) : MinEdge(minEdge), MaxEdge(maxEdge) {}

    constexpr bool operator==(const aabbox3d& other) const = default;

    constexpr bool isEmpty() const { return MinEdge.X > MaxEdge.X || MinEdge.Y > MaxEdge.Y || MinEdge.Z > MaxEdge.Z; }

    constexpr void addInternalPoint(const vector3d<T>& p) {
        MinEdge.set(std::min(MinEdge.X, p.X), std::min(MinEdge.Y, p.Y), std::min(MinEdge.Z, p.Z));
        MaxEdge.set(std::max(MaxEdge.X, p.X), std::max(MaxEdge.Y, p.Y), std::max(MaxEdge.Z, p.Z));
    }

    // Widens the box by the other box's corners; an empty (invalid) other box changes nothing.
    constexpr void extendByBox(const aabbox3d& other) {
        if (!other.isEmpty()) {
            addInternalPoint(other.MinEdge);
            addInternalPoint(other.MaxEdge);
        }
    }

    // Makes the box the single point.
    constexpr void reset(const vector3d<T>& point) {
        MinEdge = point;
        MaxEdge = point;
    }

    // The eight corners of the box, index bit 0 choosing the x bound, bit 1 the y bound and bit 2 the z bound
    // (clear: the minimum).
    constexpr vector3d<T> getCorner(int index) const {
        return {(index & 1) ? MaxEdge.X : MinEdge.X, (index & 2) ? MaxEdge.Y : MinEdge.Y,
                (index & 4) ? MaxEdge.Z : MinEdge.Z};
    }

    constexpr bool isPointInside(const vector3d<T>& p) const {
        return p.X >= MinEdge.X && p.X <= MaxEdge.X && p.Y >= MinEdge.Y && p.Y <= MaxEdge.Y && p.Z >= MinEdge.Z &&
               p.Z <= MaxEdge.Z;
    }
};

using aabbox3df = aabbox3d<float>;

} // namespace vantor::core
