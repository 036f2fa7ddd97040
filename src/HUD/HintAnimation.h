#pragma once

#include <cstdint>
#include <memory>

class CButton;
class CSpriteAnimPlayer;

// The animations by which the tutorial steps and the quick-time events point at a control: an animation of a
// cached sheet at a place on the screen, restarted, looping unless asked otherwise. A sheet missing from the
// cache gives a player without a sprite, which draws nothing.
std::unique_ptr<CSpriteAnimPlayer> MakeHintAnimation(const char* sheet, int animation, int32_t x, int32_t y,
                                                     bool loop = true);
// The same at the control's position; null without a control.
std::unique_ptr<CSpriteAnimPlayer> MakeHintAnimationOn(const char* sheet, int animation, const CButton* control,
                                                       bool loop = true);
