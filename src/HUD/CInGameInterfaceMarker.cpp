// The overlay's target marker: projection, placement and the distance text.
#include "HUD/CInGameInterface.h"

#include "Device/ScreenSize.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/TargetMarker.h"
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Objects/CGameObject.h"
#include "Render/CVeskSceneManager.h"
#include "Screens/CGameSettings.h"

#include <cstring>

namespace {

constexpr const char* kMarkerSheet = "Chatboard.bsprite";
constexpr int32_t kMarkerFont = 1;
constexpr int32_t kMetresText = 380;
constexpr int32_t kFeetText = 381;
constexpr int32_t kOpaque = 255;

} // namespace

// The marker has two independent parts: the icon, which needs the sheet and a successful
// projection, and the distance text, which also needs a font, a player and the level host. When
// only the latter are missing, the icon is still painted.
void CInGameInterface::DrawTargetMarker(const vantor::core::vector3df& target) {
    const CVeskSceneManager* scene = GetVeskSceneManager();
    const CSpriteManager* sprites = CSpriteManager::Get();
    CSprite* sheet = sprites != nullptr ? sprites->GetSprite(kMarkerSheet) : nullptr;
    CFont* font = sprites != nullptr ? sprites->GetFont(kMarkerFont) : nullptr;
    int32_t x = -1;
    int32_t y = -1;
    if (scene == nullptr || sheet == nullptr || !scene->ProjectToScreen(target, x, y, nullptr, true)) {
        return;
    }
    STargetMarkerSizes sizes;
    sizes.screenWidth = ScreenWidth;
    sizes.screenHeight = ScreenHeight;
    sizes.markerWidth = sheet->GetFrameWidth(STargetMarkerPlace::kOnScreenFrame);
    sizes.markerHeight = sheet->GetFrameHeight(STargetMarkerPlace::kOnScreenFrame);
    sizes.leftWidth = sheet->GetFrameWidth(STargetMarkerPlace::kLeftFrame);
    sizes.rightWidth = sheet->GetFrameWidth(STargetMarkerPlace::kRightFrame);
    sizes.topHeight = sheet->GetFrameHeight(STargetMarkerPlace::kTopFrame);
    sizes.bottomHeight = sheet->GetFrameHeight(STargetMarkerPlace::kBottomFrame);
    // Without a font the line height is 0, so the placement can still be worked out for the icon
    // alone.
    sizes.lineHeight = font != nullptr ? font->GetLineHeight() : 0;
    // The frame is chosen inside this call, which is why the sizes of the edge frames are
    // collected beforehand, whichever one ends up painted.
    const STargetMarkerPlace place = PlaceTargetMarker(x, y, sizes);
    sheet->PaintFrame(place.frame, static_cast<float>(place.frameX), static_cast<float>(place.frameY), 0, kOpaque);

    const CLevel* level = GetLevel();
    const CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    const ILevelHost* host = GetLevelHost();
    if (font == nullptr || player == nullptr || host == nullptr) {
        return;
    }
    const CGameSettings* settings = CGameSettings::Get();
    const bool metric = settings != nullptr && settings->metricUnits;
    // The distance is measured in the level from the player to the target, not on the screen. One
    // flag goes to the formatter and also picks the unit text, 380 or 381, so both must change
    // together. Without settings the flag is false and text 381 is used.
    const std::string text = FormatTargetDistance(static_cast<float>(player->GetPosition().getDistanceFrom(target)),
                                                  metric, host->GetLanguage(),
                                                  host->GetText(metric ? kMetresText : kFeetText));
    font->DrawString(text.c_str(), place.textX, place.textY, place.textAnchor, kOpaque, 0,
                     static_cast<int>(text.size()), nullptr, false);
}
