/*
 * Places a target's marker and builds its distance text. PlaceTargetMarker starts with the
 * on-screen placement and tests the left, right, top and bottom limits in that order, replacing
 * the placement whenever one is crossed. Each test works on the x and y already pinned by the
 * earlier ones, so near a corner the top or bottom frame wins over a side frame.
 */
#include "HUD/TargetMarker.h"

namespace {

constexpr int32_t kLanguageFrench = 1;
constexpr int32_t kLanguageItalian = 4;
constexpr float kMetresPerUnit = 0.5f;
constexpr float kFeetPerUnit = 1.621271f;
// The text stands this far off the frame it labels.
constexpr int32_t kTextGap = 5;

} // namespace

STargetMarkerPlace PlaceTargetMarker(int32_t x, int32_t y, const STargetMarkerSizes& sizes) {
    const int32_t width = sizes.screenWidth;
    const int32_t height = sizes.screenHeight;
    const int32_t halfW = width / 2;
    const int32_t halfH = height / 2;
    const int32_t halfMarkerW = sizes.markerWidth / 2;
    const int32_t halfMarkerH = sizes.markerHeight / 2;
    // The slope of the line from the centre to the target, taken before the marker is pinned.
    const float slope = y != halfH ? static_cast<float>(x - halfW) / static_cast<float>(y - halfH) : 0.0f;

    STargetMarkerPlace place;
    place.frame = STargetMarkerPlace::kOnScreenFrame;
    place.frameX = x;
    place.frameY = y;
    place.textX = x;
    place.textY = y - halfMarkerH - kTextGap;
    place.textAnchor = 0x42;
    if (x < halfMarkerW) {
        x = halfMarkerW;
        // The slope is x over y, so dividing the x distance by it gives the y distance. On a 480 x
        // 320 screen with a marker 20 wide, target (-100, 60) has slope 3.4, and y becomes 160 -
        // 67 = 93. A target level with the centre has slope 0 and keeps its y.
        if (slope != 0.0f) {
            y = halfH + static_cast<int32_t>(static_cast<float>(halfMarkerW - halfW) / slope);
        }
        place = {STargetMarkerPlace::kLeftFrame, 0, y, sizes.leftWidth, y, 0x21};
    }
    if (width - halfMarkerW < x) {
        x = width - halfMarkerW;
        if (slope != 0.0f) {
            y = halfH + static_cast<int32_t>(static_cast<float>(x - halfW) / slope);
        }
        place = {STargetMarkerPlace::kRightFrame, width, y, width - sizes.rightWidth, y, 0x24};
    }
    // The top limit also keeps one line of text free above the marker. Here x follows from y, so
    // the slope is multiplied instead of divided.
    if (y < sizes.lineHeight + halfMarkerH) {
        y = sizes.lineHeight + halfMarkerH;
        x = halfW + static_cast<int32_t>(slope * static_cast<float>(y - halfH));
        place = {STargetMarkerPlace::kTopFrame, x, 0, x, sizes.topHeight - kTextGap, 0x12};
    }
    if (height - halfMarkerH < y) {
        y = height - halfMarkerH;
        x = halfW + static_cast<int32_t>(slope * static_cast<float>(y - halfH));
        place = {STargetMarkerPlace::kBottomFrame, x, height, x, height - sizes.bottomHeight - kTextGap, 0x42};
    }
    return place;
}

std::string FormatTargetDistance(float worldDistance, bool metric, int32_t language, const std::string& unit) {
    const float shown = worldDistance * (metric ? kMetresPerUnit : kFeetPerUnit);
    // The fraction is cut, not rounded: a distance of 100 shows as 50 in metres and 162 in feet.
    std::string text = std::to_string(static_cast<int32_t>(shown));
    if (language == kLanguageFrench || language == kLanguageItalian) {
        text += ' ';
    }
    return text + unit;
}
