#pragma once

namespace vantor::ps {

// Depth order for drawing blended particles: the farthest from the camera first. Meant for an unstable sort
// of the whole particle vector.
struct AlphaSort {
    template <class Particle> bool operator()(const Particle& a, const Particle& b) const {
        return a.cameraDistanceSq > b.cameraDistanceSq;
    }
};

} // namespace vantor::ps
