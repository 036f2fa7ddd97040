#pragma once

#include <cstdint>
#include <string>

// Where a world target's marker goes on screen: the on-screen frame at the target's place, or an edge frame
// pinned to the screen's border along the line from the screen centre toward the target, with the distance
// text beside it.
struct STargetMarkerSizes {
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t markerWidth = 0;      // the on-screen frame
    int32_t markerHeight = 0;
    int32_t leftWidth = 0;        // the left edge frame
    int32_t rightWidth = 0;       // the right edge frame
    int32_t topHeight = 0;        // the top edge frame
    int32_t bottomHeight = 0;     // the bottom edge frame
    int32_t lineHeight = 0;       // of the distance text's font
};

struct STargetMarkerPlace {
    // Frames of "Chatboard.bsprite".
    static constexpr int32_t kLeftFrame = 222;
    static constexpr int32_t kRightFrame = 223;
    static constexpr int32_t kTopFrame = 224;
    static constexpr int32_t kBottomFrame = 225;
    static constexpr int32_t kOnScreenFrame = 226;

    int32_t frame = kOnScreenFrame;
    int32_t frameX = 0;
    int32_t frameY = 0;
    int32_t textX = 0;
    int32_t textY = 0;
    int32_t textAnchor = 0;
};

// The marker of a target projected to (x, y); a point behind the camera projects below the screen and so
// pins to the bottom edge.
STargetMarkerPlace PlaceTargetMarker(int32_t x, int32_t y, const STargetMarkerSizes& sizes);

// The distance text: metres are half a world unit, feet 1.621271 of one; French and Italian (languages 1 and 4)
// put a blank between the number and the unit.
std::string FormatTargetDistance(float worldDistance, bool metric, int32_t language, const std::string& unit);
