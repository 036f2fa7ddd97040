#pragma once

#include <cstdint>

// A world point's marker on screen: the projected point pulled inside a 10-pixel inset of the screen along
// the line from the screen centre, and whether it lay outside that inset.
struct SMarkerPlace {
    int32_t x = 0;
    int32_t y = 0;
    bool outside = false;
};

// The projected point (px, py) on a screen of the size.
SMarkerPlace ClampMarkerToScreen(float px, float py, int32_t screenWidth, int32_t screenHeight);
// The same on the current screen (ScreenWidth x ScreenHeight).
SMarkerPlace ClampMarkerToScreen(float px, float py);

// The x of a text beside a marker at x: 10 pixels to the right, or to the left within 20 pixels of the right edge.
int32_t BesideMarkerX(int32_t markerX, int32_t screenWidth);

// The frame of a flag lying free (not carried): at home within 1.0 of its home position, else away; the first
// flag's frames are 237 and 241, the second's 236 and 240.
int32_t FlagRestFrame(bool firstFlag, float distanceFromHome);

// The seconds a waiting player has left until the respawn as the markers and the status line count them:
// 11 in the millisecond of death, 10 from 1 ms on, 1 until 10,999 ms, 0 from 11,000 ms, then below.
int32_t RespawnNumber(int32_t nowMs, int32_t deathTimeMs);

// A capture point's icon in the status row: its owner (0 none, 1 or 2), its base and sweep frames of
// "Chatboard.bsprite" and the sweep's angle in degrees from its progress (0 to 100) and threshold.
struct SCaptureIcon {
    int32_t owner = 0;
    int32_t baseFrame = 0;
    int32_t sweepFrame = 0;
    float degrees = 0.0f;
};
SCaptureIcon CaptureIconFor(float progress, float threshold);
