// The weapon's crosshair, scope bars and distance label, painted by the HUD's sprites and 2-D painter.
#include "Player/CWeaponComponent.h"

#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"
#include "HUD/CPainter2D.h"
#include "HUD/CSpriteManager.h"
#include "Level/CLevel.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Render/CVeskSceneManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using vantor::core::vector3df;

namespace {

// The crosshair's frames: the centre, then the four corners.
constexpr int32_t kCrosshairCentre = 4;
// The scoped distance label: its text, font kind, drop below the centre and anchor (centred).
constexpr const char* kLabelFormat = "#FF0000#%0.2fm##";
constexpr int kLabelFont = 1;
constexpr int32_t kLabelDrop = 64;
constexpr int32_t kLabelAnchor = 2;
// A vehicle's range label: the distance in whole units, in the font's own colour within the weapon's range and
// in red beyond it or when the aim met nothing. The aim ray reaches 10000 units: a squared distance that far is
// a ray that met nothing.
constexpr const char* kRangeLabelInRange = "%d";
constexpr const char* kRangeLabelOutOfRange = "#FF0000#%d##";
constexpr float kRangeLabelReach = 10000.0f;

} // namespace

void CWeaponComponent::UpdateRangeLabel(const THitRecord& /*aim*/, bool outOfRange, float distanceSq) {
    m_rangeLabel.clear();
    // No aim yet (or a broken value): no label.
    if (!(distanceSq > 0.0f)) {
        // The negated test also catches NaN, which a plain "<= 0" would let through to the square
        // root.
        return;
    }
    // For example 62500 is a hit 250 units away and prints "250", while 100000000 or more counts
    // as a miss and prints a red "10000".
    const bool nothingHit = distanceSq >= kRangeLabelReach * kRangeLabelReach;
    // The cap also keeps an infinite distance from reaching the cast to int, which could not hold
    // it.
    const float distance = std::min(std::sqrt(distanceSq), kRangeLabelReach);
    char label[48];
    std::snprintf(label, sizeof label, outOfRange || nothingHit ? kRangeLabelOutOfRange : kRangeLabelInRange,
                  static_cast<int>(distance));
    // The text is stored before the interface test, so it is up to date even on frames that draw
    // nothing.
    m_rangeLabel = label;
    const CLevel* level = GetLevel();
    if (level != nullptr && level->HasActiveInterface()) {
        CPainter2D::Get().DrawText(kLabelFont, m_rangeLabel.c_str(), ScreenWidth / 2, ScreenHeight / 2 + kLabelDrop,
                                   kLabelAnchor);
    }
}

CSprite* CWeaponComponent::GetCrosshairSprite() {
    const CComponentWeapon* data = GetWeaponData();
    CSpriteManager* sprites = CSpriteManager::Get();
    if (data == nullptr || sprites == nullptr || data->CrosshairSprite.empty()) {
        return nullptr;
    }
    // The sheet is loaded with the weapon's first use and stays cached for the level.
    if (!m_crosshairLoaded) {
        // The flag is set by a result of 1 alone, so a failed load is tried again on the next
        // call.
        m_crosshairLoaded = sprites->LoadSprite(data->CrosshairSprite.c_str(), false, true, 0, -1) == 1;
    }
    return sprites->GetSprite(data->CrosshairSprite.c_str());
}

void CWeaponComponent::DrawCrosshairCentre(int32_t x, int32_t y, uint32_t tint, int alpha) {
    CSprite* sprite = GetCrosshairSprite();
    const CLevel* level = GetLevel();
    if (sprite == nullptr || level == nullptr || !level->HasActiveInterface()) {
        return;
    }
    // The sprite belongs to the sprite manager, so its colour is changed for this one frame and
    // then put back for whoever paints with it next.
    const uint32_t savedColor = sprite->color;
    sprite->color = tint;
    sprite->PaintFrame(kCrosshairCentre, static_cast<float>(x), static_cast<float>(y), 0, alpha);
    sprite->color = savedColor;
}

// Draws in a fixed order: fade and alpha cap, screen position, scope bars, tint, the five
// crosshair frames, then the scoped distance label. The bars come before the frames so that the
// crosshair lies on top of them.
void CWeaponComponent::DrawCrosshair(const THitRecord& aim, bool enemyFlag, const vector3df& aimPoint, int maxAlpha) {
    const CComponentWeapon* data = GetWeaponData();
    CSprite* sprite = GetCrosshairSprite();
    CLevel* level = GetLevel();
    if (sprite == nullptr || level == nullptr || !level->HasActiveInterface()) {
        return;
    }
    // The data needs no null test here: GetCrosshairSprite returns null without it, and that case
    // has already left. Unscoped weapons update their fade on each call, while scoped ones show a
    // crosshair only while aiming.
    if (!data->Scoped) {
        UpdateCrosshairFade(*data);
    } else if (!m_aiming) {
        return;
    }
    // The capped alpha is stored back in the member, and before the next exit, so the cap holds
    // even on calls that draw nothing.
    m_crosshairAlpha = std::min(m_crosshairAlpha, maxAlpha);
    if (GetStateId() == kStateBlock || m_lockTimer >= 0) {
        return;
    }

    const int32_t width = ScreenWidth;
    const int32_t height = ScreenHeight;
    int32_t x = width / 2;
    int32_t y = height / 2;
    // The screen centre is the fallback. Each axis is replaced on its own, and one still at -1
    // after the projection keeps its centre value.
    if (auto* scene = dynamic_cast<CVeskSceneManager*>(GetSceneManager())) {
        int32_t screenX = -1;
        int32_t screenY = -1;
        if (scene->ProjectToScreen(aimPoint, screenX, screenY)) {
            if (screenX != -1) {
                x = screenX;
            }
            if (screenY != -1) {
                y = screenY;
            }
        }
    }

    CPainter2D& painter = CPainter2D::Get();
    const bool scopeView = data->Scoped && m_aiming;
    // The bars black out what the centre frame leaves uncovered. With a 400 x 400 frame centred on
    // a 960 x 640 screen, the side bars cover 0 to 280 and 680 to 960 at full height, and the top
    // and bottom bars fill 280 to 680 above 120 and below 520.
    if (scopeView) {
        const int32_t halfW = sprite->GetFrameWidth(kCrosshairCentre) / 2;
        const int32_t halfH = sprite->GetFrameHeight(kCrosshairCentre) / 2;
        const int32_t right = x + halfW;
        const int32_t left = x - halfW;
        if (right < width) {
            painter.FillRect2D(kScopeBarColor, {right, 0, width, height});
        }
        if (left > 0) {
            painter.FillRect2D(kScopeBarColor, {0, 0, left, height});
        }
        // The side bars already cover the corners, so these two span just the frame's width, cut
        // to the screen when the frame reaches past an edge.
        const int32_t from = std::max(left, 0);
        const int32_t to = std::min(right, width);
        if (y + halfH < height) {
            painter.FillRect2D(kScopeBarColor, {from, y + halfH, to, height});
        }
        if (y - halfH > 0) {
            painter.FillRect2D(kScopeBarColor, {from, 0, to, y - halfH});
        }
    }

    // The tint: what the crosshair rests on.
    uint32_t tint = kCrosshairNeutral;
    const CGameObject* aimed = aim.object;
    const uint32_t enemy = enemyFlag ? kCrosshairEnemyFlagged : kCrosshairEnemy;
    // A hidden, inactive or invisible object keeps the neutral tint, so the crosshair does not
    // give it away.
    if (aimed != nullptr && aimed->IsVisible() && aimed->IsActive() && !aimed->IsInvisible()) {
        const uint8_t team = aimed->GetTeam();
        if (!GameMpManager::IsMultiplayerGame()) {
            // Outside multiplayer team 1 is the ally, and any other team number gets the enemy
            // tint.
            tint = team == 1 ? kCrosshairAlly : enemy;
        } else {
            const CGameObject* player = level->GetPlayer();
            // The top bit is masked off both teams before they are compared, so 0x82 and 0x02 are
            // the same team. Team 0 is tested first and stays neutral even when the player's own
            // value is 0 too.
            const uint8_t own = player != nullptr ? static_cast<uint8_t>(player->GetTeam() & 0x7F) : 0;
            const uint8_t theirs = static_cast<uint8_t>(team & 0x7F);
            tint = theirs == 0 ? kCrosshairNeutral : theirs == own ? kCrosshairAlly : enemy;
        }
    }
    const uint32_t savedColor = sprite->color;
    sprite->color = tint;

    // The opening follows the spread (0 with a maximum of 0) and the pulse draws it in.
    const float scale = static_cast<float>(height) / 320.0f;
    const float maximum = m_spreadFactor * (m_aiming ? data->AimSpreadMax : data->HipSpreadMax);
    // The guard avoids dividing by a maximum of zero, and the crosshair then stays closed.
    const float spreadPart = std::fabs(maximum) > 1e-6f ? m_spread / maximum : 0.0f;
    // At a height of 640 the scale is 2: half the maximum spread with a size of 20 opens it by 20,
    // and a pulse of 1 takes off 6, leaving 14.
    const int32_t o = static_cast<int32_t>(spreadPart * static_cast<float>(data->CrosshairSize) * scale +
                                           m_crosshairPulse * -3.0f * scale);
    // The frames may be drawn anywhere on the screen, so the clip is widened for them and the
    // caller's rectangle is put back afterwards.
    const SClipRect saved = SpriteClipRect;
    SetClipRect(0, 0, width, height);
    const auto paint = [sprite](int frame, int32_t px, int32_t py, int alpha) {
        sprite->PaintFrame(frame, static_cast<float>(px), static_cast<float>(py), 0, alpha);
    };
    // With an opening of 14 around (480, 320), frame 5 goes to (466, 306) here and to (480, 306)
    // when upright. The centre keeps the full maxAlpha in this layout, while in the upright one it
    // fades with the other four.
    if (!data->CrosshairUpright) {
        paint(kCrosshairCentre, x, y, maxAlpha);
        paint(5, x - o, y - o, m_crosshairAlpha);
        paint(6, x + o, y - o, m_crosshairAlpha);
        paint(7, x + o, y + o, m_crosshairAlpha);
        paint(8, x - o, y + o, m_crosshairAlpha);
    } else {
        paint(kCrosshairCentre, x, y, m_crosshairAlpha);
        paint(5, x, y - o, m_crosshairAlpha);
        paint(6, x + o, y, m_crosshairAlpha);
        paint(7, x, y + o, m_crosshairAlpha);
        paint(8, x - o, y, m_crosshairAlpha);
    }
    SetClipRectFrom(saved);
    sprite->color = savedColor;

    if (scopeView) {
        const CGameObject* player = level->GetPlayer();
        // Without a player the distance is 0, which also suppresses the label.
        const float distance = player != nullptr ? player->GetPosition().getDistanceFrom(aimPoint) : 0.0f;
        if (distance > 0.0f) {
            char label[48];
            std::snprintf(label, sizeof label, kLabelFormat, static_cast<double>(distance));
            // The label stays below the screen centre even when the crosshair has followed the
            // projected aim point. A distance of 12.5 reads "12.50m".
            painter.DrawText(kLabelFont, label, width / 2, height / 2 + kLabelDrop, kLabelAnchor);
        }
    }
}
