#pragma once

#include "HUD/SpriteClipRect.h"

#include <cstdint>

// Where the pause screen and the match menu put things: their panels are laid out on a 960 x 640 design
// space, drawn at half the smaller of the game's two scales (viewport against 480 x 320) and centred along
// the side left over.
struct SPauseMenuLayout {
    float scale = 1.0f;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    // Distance between the rows of a page list.
    int32_t rowStep = 0;
    // First row of the option pages and of the main page's command list.
    int32_t listX = 0;
    int32_t listY = 0;
    int32_t mainListX = 0;
    int32_t mainListY = 0;
    int32_t titleX = 0;
    int32_t titleY = 0;
    int32_t backX = 0;
    int32_t backY = 0;
    // The resume button off the main page and on it.
    int32_t resumeX = 0;
    int32_t resumeY = 0;
    int32_t resumeMainX = 0;
    int32_t resumeMainY = 0;
    SClipRect pageClip;
    SClipRect mainClip;

    // A design position in pixels.
    int32_t X(float designX) const { return offsetX + static_cast<int32_t>(designX * scale); }
    int32_t Y(float designY) const { return offsetY + static_cast<int32_t>(designY * scale); }
    // A design length in pixels.
    int32_t Length(float design) const { return static_cast<int32_t>(design * scale); }
};

// The layout for the game's scales (viewport / 480, viewport / 320) on a screen of that size (larger side,
// smaller side).
SPauseMenuLayout ComputePauseMenuLayout(float scaleX, float scaleY, int32_t screenWidth, int32_t screenHeight);
// The same for the game's current scales and the stored screen size.
SPauseMenuLayout ComputeCurrentPauseMenuLayout();
