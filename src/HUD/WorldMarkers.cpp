// The placement rule of the overlay's world markers, the respawn count and the capture icons.
#include "HUD/WorldMarkers.h"

#include "Device/ScreenSize.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kInset = 10;

// Where the line from c through p crosses the line through e0 and e1; false when the lines are parallel or the
// crossing is not between c and p.
bool CrossingOnSegment(float cx, float cy, float px, float py, float e0x, float e0y, float e1x, float e1y,
                       float& outX, float& outY) {
    const float dx = px - cx;
    const float dy = py - cy;
    const float ex = e1x - e0x;
    const float ey = e1y - e0y;
    const float determinant = dx * ey - dy * ex;
    if (determinant == 0.0f) {
        return false;
    }
    const float t = ((e0x - cx) * ey - (e0y - cy) * ex) / determinant;
    if (t < 0.0f || t > 1.0f) {
        return false;
    }
    outX = cx + t * dx;
    outY = cy + t * dy;
    return true;
}

} // namespace

SMarkerPlace ClampMarkerToScreen(float px, float py, int32_t screenWidth, int32_t screenHeight) {
    const auto w = static_cast<float>(screenWidth);
    const auto h = static_cast<float>(screenHeight);
    const auto cx = static_cast<float>(screenWidth / 2);
    const auto cy = static_cast<float>(screenHeight / 2);
    const auto low = static_cast<float>(kInset);
    SMarkerPlace place;
    place.outside = px < low || px > w - low || py < low || py > h - low;

    float crossX = 0.0f;
    float crossY = 0.0f;
    float y = py;
    if (px < low || px > w - low) {
        const float edge = px < low ? 0.0f : w;
        if (CrossingOnSegment(cx, cy, px, py, edge, 0.0f, edge, h, crossX, crossY) && crossY >= low &&
            crossY <= h - low) {
            y = static_cast<float>(static_cast<int32_t>(crossY));
        }
    }
    float x = px;
    if (py < low || py > h - low) {
        const float edge = py < low ? 0.0f : h;
        if (CrossingOnSegment(cx, cy, px, py, 0.0f, edge, w, edge, crossX, crossY) && crossX >= low &&
            crossX <= w - low) {
            x = static_cast<float>(static_cast<int32_t>(crossX));
        }
    }
    // Clamped while still a float: a projection far off screen (up to the int range's end) has no integer.
    place.x = static_cast<int32_t>(std::clamp(x, low, w - low));
    place.y = static_cast<int32_t>(std::clamp(y, low, h - low));
    return place;
}

SMarkerPlace ClampMarkerToScreen(float px, float py) {
    return ClampMarkerToScreen(px, py, ScreenWidth, ScreenHeight);
}

int32_t BesideMarkerX(int32_t markerX, int32_t screenWidth) {
    constexpr int32_t kBeside = 10;
    constexpr int32_t kNearRightEdge = 20;
    return screenWidth - markerX < kNearRightEdge ? markerX - kBeside : markerX + kBeside;
}

int32_t FlagRestFrame(bool firstFlag, float distanceFromHome) {
    const bool home = distanceFromHome < 1.0f;
    if (firstFlag) {
        return home ? 237 : 241;
    }
    return home ? 236 : 240;
}

int32_t RespawnNumber(int32_t nowMs, int32_t deathTimeMs) {
    return (10000 - nowMs + deathTimeMs) / 1000 + 1;
}

SCaptureIcon CaptureIconFor(float progress, float threshold) {
    SCaptureIcon icon;
    if (progress < threshold) {
        icon = {1, 173, 174, 360.0f * (threshold - progress) / threshold};
    } else if (progress > 100.0f - threshold) {
        icon = {2, 175, 176, 360.0f * (threshold - (100.0f - progress)) / threshold};
    } else {
        // A threshold of 50 leaves only the middle itself neutral: a full ring.
        const float band = 50.0f - threshold;
        icon = {0, 171, 172, band > 0.0f ? 360.0f - 360.0f * std::fabs(progress - 50.0f) / band : 360.0f};
    }
    return icon;
}
