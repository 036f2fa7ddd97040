/*
 * Builds the sprite players for on-screen hints, taking the sheet from the sprite cache and the
 * place from coordinates or from a control.
 */
#include "HUD/HintAnimation.h"

#include "HUD/CButton.h"
#include "HUD/CSpriteAnimPlayer.h"
#include "HUD/CSpriteManager.h"

std::unique_ptr<CSpriteAnimPlayer> MakeHintAnimation(const char* sheet, int animation, int32_t x, int32_t y,
                                                     bool loop) {
    auto hint = std::make_unique<CSpriteAnimPlayer>(x, y, CSpriteManager::GetCachedSprite(sheet));
    hint->SetAnim(animation);
    if (loop) {
        // Or-ed in, so other flags the player already has survive; without loop the flag is left
        // as constructed.
        hint->flags |= CSpriteAnimPlayer::kLoop;
    }
    return hint;
}

std::unique_ptr<CSpriteAnimPlayer> MakeHintAnimationOn(const char* sheet, int animation, const CButton* control,
                                                       bool loop) {
    return control != nullptr ? MakeHintAnimation(sheet, animation, control->GetX(), control->GetY(), loop) : nullptr;
}
