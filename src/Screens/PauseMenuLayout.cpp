/*
 * Fits a 960 by 640 panel to the screen by the smaller of two scales, centres it along the other
 * axis and derives the pause menu's positions from that. The computation takes its inputs as
 * arguments; a wrapper feeds it the running game's values.
 */
#include "Screens/PauseMenuLayout.h"

#include "Device/ScreenSize.h"
#include "Game/CGame.h"

SPauseMenuLayout ComputePauseMenuLayout(float scaleX, float scaleY, int32_t screenWidth, int32_t screenHeight) {
    SPauseMenuLayout layout;
    layout.screenWidth = screenWidth;
    layout.screenHeight = screenHeight;
    if (scaleX < scaleY) {
        layout.scale = scaleX * 0.5f;
        // With scales 2 and 2.25 on a 960 by 720 screen, the scale is 1 and offsetY is (720 - 640)
        // / 2 = 40.
        layout.offsetY = static_cast<int32_t>((static_cast<float>(screenHeight) - 640.0f * layout.scale) * 0.5f);
    } else if (scaleX > scaleY) {
        layout.scale = scaleY * 0.5f;
        layout.offsetX = static_cast<int32_t>((static_cast<float>(screenWidth) - 960.0f * layout.scale) * 0.5f);
    } else {
        layout.scale = scaleX * 0.5f;
    }
    layout.rowStep = layout.Length(72);
    layout.listX = layout.X(150);
    layout.listY = layout.Y(132);
    layout.mainListX = layout.X(520);
    layout.mainListY = layout.Y(132);
    // Centred on the screen, not on the panel: on a wide screen this lies offsetX right of the panel's centre.
    layout.titleX = layout.offsetX + screenWidth / 2;
    layout.titleY = layout.Y(76);
    layout.backX = layout.X(118);
    layout.backY = layout.Y(516);
    layout.resumeX = layout.X(504);
    layout.resumeY = layout.backY;
    layout.resumeMainX = layout.X(565);
    layout.resumeMainY = layout.backY;
    layout.pageClip = {layout.X(100), layout.Y(118), layout.X(848), layout.Y(490)};
    // Reuses pageClip's bottom, so pageClip has to be set first.
    layout.mainClip = {layout.X(450), layout.Y(122), layout.X(950), layout.pageClip.bottom};
    return layout;
}

SPauseMenuLayout ComputeCurrentPauseMenuLayout() {
    const CGame* game = GetGameIfCreated();
    // Without a game both scales are 1, giving a panel scale of 0.5.
    const float scaleX = game != nullptr ? game->GetScaleX() : 1.0f;
    const float scaleY = game != nullptr ? game->GetScaleY() : 1.0f;
    return ComputePauseMenuLayout(scaleX, scaleY, ScreenWidth, ScreenHeight);
}
