#pragma once

// Where the sample courtyard's particle effects (tools/level/SampleCourtyardEffects.h) show in a frame of the player's
// view from the start: each effect's box projected with the start camera onto the landscape screen.

#include "tools/level/SampleCourtyardEffects.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace gametest {

// A box's projection on the screen, in pixels from the top left.
struct SScreenBox {
    float left = 0, right = 0, top = 0, bottom = 0;

    // Within the box grown by `grow` pixels on every side (a pixel counts by its centre).
    bool Holds(int x, int y, float grow = 0.0f) const {
        const float cx = static_cast<float>(x) + 0.5f;
        const float cy = static_cast<float>(y) + 0.5f;
        return cx >= left - grow && cx <= right + grow && cy >= top - grow && cy <= bottom + grow;
    }
    float Area() const { return (right - left) * (bottom - top); }
};

// Projects the world box from the start camera onto a landscape screen of width x height pixels: its corners'
// hull. The game's camera keeps the horizontal field of view and narrows the vertical one by the screen's height
// over its width. Every corner lies in front of the camera.
inline SScreenBox ProjectFromStart(const vantor::core::aabbox3df& box, int width, int height) {
    using vantor::core::vector3df;
    const tools::SSampleStartCamera camera = tools::SampleStartCamera();
    const vector3df right = camera.look.crossProduct(camera.up);
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float verticalFov = camera.horizontalFovDegrees * h / w * std::numbers::pi_v<float> / 180.0f;
    const float focal = h * 0.5f / std::tan(verticalFov * 0.5f);
    SScreenBox screen{1e9f, -1e9f, 1e9f, -1e9f};
    for (int corner = 0; corner < 8; ++corner) {
        const vector3df point((corner & 1) != 0 ? box.MaxEdge.X : box.MinEdge.X,
                              (corner & 2) != 0 ? box.MaxEdge.Y : box.MinEdge.Y,
                              (corner & 4) != 0 ? box.MaxEdge.Z : box.MinEdge.Z);
        const vector3df toPoint = point - camera.eye;
        const float depth = std::max(toPoint.dotProduct(camera.look), camera.zNear);
        const float x = w * 0.5f + focal * toPoint.dotProduct(right) / depth;
        const float y = h * 0.5f - focal * toPoint.dotProduct(camera.up) / depth;
        screen.left = std::min(screen.left, x);
        screen.right = std::max(screen.right, x);
        screen.top = std::min(screen.top, y);
        screen.bottom = std::max(screen.bottom, y);
    }
    return screen;
}

// Every effect's box as the start view shows it, by the effect's UID.
inline std::vector<std::pair<std::string, SScreenBox>> CourtyardEffectsFromStart(int width, int height) {
    std::vector<std::pair<std::string, SScreenBox>> boxes;
    for (const tools::SSampleEffectBox& effect : tools::SampleCourtyardEffectBoxes()) {
        boxes.emplace_back(effect.uid, ProjectFromStart(effect.box, width, height));
    }
    return boxes;
}

} // namespace gametest
