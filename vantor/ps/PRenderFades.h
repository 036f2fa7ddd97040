#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"
#include "vantor/ps/AlphaSort.h"

#include <algorithm>
#include <cstdint>

namespace vantor::ps {

// Distance fades of the render data: particles nearer than FadeInStart or farther than FadeOutEnd are
// invisible, and fade linearly (in squared distance) across the two bands.
struct SRenderFades {
    // The square root of the largest float: squares of distances up to it stay finite.
    static constexpr float kViewDistanceLimit = 1.8446743e19f;

    float FadeInStart = 0.0f;
    float FadeInEnd = 0.0f;
    float FadeOutStart = kViewDistanceLimit;
    float FadeOutEnd = kViewDistanceLimit;

    // Fade-out distances past the limit or negative become the limit (done at every reset).
    void clampToLimit() {
        if (FadeOutStart > kViewDistanceLimit || FadeOutStart < 0.0f) {
            FadeOutStart = kViewDistanceLimit;
        }
        if (FadeOutEnd > kViewDistanceLimit || FadeOutEnd < 0.0f) {
            FadeOutEnd = kViewDistanceLimit;
        }
    }

    bool active() const { return FadeInEnd > 0.0f || FadeOutStart < kViewDistanceLimit; }

    // The alpha (0..255) of a particle of alpha `alpha` at squared distance d from the camera.
    uint8_t apply(float d, uint8_t alpha) const {
        if (!active()) {
            return alpha;
        }
        const float inStart = FadeInStart * FadeInStart;
        const float inEnd = FadeInEnd * FadeInEnd;
        const float outStart = FadeOutStart * FadeOutStart;
        const float outEnd = FadeOutEnd * FadeOutEnd;
        if (d < inStart || d > outEnd) {
            return 0;
        }
        if (d < inEnd) {
            return static_cast<uint8_t>(static_cast<int>((d - inStart) * alpha * (1.0f / (inEnd - inStart))));
        }
        if (d > outStart) {
            return static_cast<uint8_t>(static_cast<int>((d - outEnd) * alpha * (1.0f / (outStart - outEnd))));
        }
        return alpha;
    }

    // The colour word with its alpha (highest byte) faded; the particle's own colour is left as it is, so a
    // particle that stays in a band keeps the same faded alpha frame after frame.
    uint32_t applyToColor(float d, uint32_t color) const {
        return (color & 0x00FFFFFFu) | (static_cast<uint32_t>(apply(d, static_cast<uint8_t>(color >> 24))) << 24);
    }
};

// The camera position of a view matrix: the point the view transform takes to the origin.
inline core::vector3df cameraPositionOf(const core::matrix4& view) {
    core::vector3df c;
    float* out[3] = {&c.X, &c.Y, &c.Z};
    for (int i = 0; i < 3; ++i) {
        *out[i] = view[4 * i + 3] - (view[12] * view[4 * i] + view[13] * view[4 * i + 1] + view[14] * view[4 * i + 2]);
    }
    return c;
}

// The per-update work of the render data: each particle's squared distance to the camera (given in the
// particles' space), the bounding box of the run, and the run sorted far to near for blending.
template <class Particle>
core::aabbox3df measureAndSort(Particle* first, Particle* last, const core::vector3df& camera) {
    core::aabbox3df box(core::vector3df(3.4028235e38f), core::vector3df(-3.4028235e38f));
    for (Particle* particle = first; particle != last; ++particle) {
        particle->cameraDistanceSq = camera.getDistanceFromSQ(particle->position);
        extendBoundingBox(box, *particle);
    }
    std::sort(first, last, AlphaSort{});
    return box;
}

} // namespace vantor::ps
