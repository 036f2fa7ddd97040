// The multiplayer radar in the upper left corner and the capture gauge at the right edge.
#include "HUD/CInGameInterface.h"

#include "Device/ScreenSize.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "Level/CLevel.h"
#include "Multiplayer/CCapturePointComponent.h"
#include "Multiplayer/CMPKillchainsComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Physics/CPlayerJeepComponent.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns the players' ground positions into blips on a dial that rotates with the local player's
// view, and a capture point's progress into a marker offset. UpdateRadarFades works on time: it
// counts down the timers stored in each active MpPlayer and starts a fade when a player crosses
// the radar range. DrawRadar reads those timers later, through RadarBlipAlpha, and changes none of
// them. Without regular updates the fades and blinking would therefore freeze. Both drawing
// methods need an active local player and the shared sprite sheet.
constexpr const char* kRadarSheet = "Chatboard.bsprite";
constexpr int32_t kRadarFadeMs = 500;
constexpr int32_t kBlinkPhaseMs = 200;
constexpr int32_t kRadarPlateFrame = 113;
constexpr int32_t kRadarHeadingFrame = 115;
constexpr int32_t kGaugeFrame = 116;
constexpr int32_t kGaugeMarkerFrame = 117;
constexpr int32_t kTeammateBlipFrame = 118;
constexpr int32_t kEnemyBlipFrame = 119;
constexpr int32_t kTeammateArrowFrame = 143;
constexpr int32_t kEnemyArrowFrame = 135;
constexpr int32_t kRadarSlots = 12;
constexpr float kHalfSqrt2 = 0.70710677f;
constexpr float kRadarDegreesPerRadian = 57.29578f;
// Killchain 0 shows every enemy on the radar; killchain 1 hides its player from enemies.
constexpr int kRevealKillchain = 0;
constexpr int kHiddenKillchain = 1;

// Height is left out, so a player on another floor directly above counts as being at distance 0.
float GroundDistance(const CGameObject& a, const CGameObject& b) {
    const float dx = a.GetPosition().X - b.GetPosition().X;
    const float dy = a.GetPosition().Y - b.GetPosition().Y;
    return std::sqrt(dx * dx + dy * dy);
}

// A zero vector is left as it is instead of being divided by zero, so two players on the same spot
// cause no invalid numbers.
void Normalise(float& x, float& y) {
    const float length = std::sqrt(x * x + y * y);
    if (length > 0.0f) {
        x /= length;
        y /= length;
    }
}

// A killchain counts when it is in stock or when it is running on the player's object; a player
// without an object is judged by the stock alone.
bool HasKillchain(const MpPlayer& player, int index) {
    if (player.killchainStock[index] >= 1) {
        return true;
    }
    const auto* killchains =
        player.gameObject != nullptr
            ? static_cast<const CMPKillchainsComponent*>(player.gameObject->GetComponent(CMPKillchainsComponent::kTypeId))
            : nullptr;
    return killchains != nullptr && killchains->IsKillchainActive(index);
}

// The signed angle (degrees) from the facing to the direction, both of unit length or zero.
float SignedAngle(float dx, float dy, float fx, float fy) {
    const float cosine = std::clamp(dx * fx + dy * fy, -1.0f, 1.0f);
    const float sign = dx * fy - dy * fx < 0.0f ? -1.0f : 1.0f;
    return sign * std::acos(cosine) * kRadarDegreesPerRadian;
}

// The way the local player looks: while driving, the jeep's view; on foot, the player object's facing.
vantor::core::vector3df RadarFacing(const CLevel* level, const CGameObject& local) {
    const auto* jeep =
        level != nullptr ? dynamic_cast<const CPlayerJeepComponent*>(level->GetPlayerJeepComponent()) : nullptr;
    if (jeep != nullptr && jeep->IsEnabled() && jeep->GetVehicle() != nullptr) {
        return jeep->GetViewDirection();
    }
    return local.GetForwardAxis();
}

} // namespace

// Measures the reversed facing against the diagonal (1, 1), so a facing along (-1, -1) gives 0
// degrees, (1, 0) gives 135 and (0, 1) gives -135. The caller passes the facing unreversed,
// because the reversal happens here.
float CInGameInterface::RadarHeading(float facingX, float facingY) {
    float fx = facingX;
    float fy = facingY;
    Normalise(fx, fy);
    fx = -fx;
    fy = -fy;
    // Rounding can push the product slightly beyond 1, where acos would return NaN; the clamp
    // prevents that.
    const float cosine = std::clamp((fx + fy) * kHalfSqrt2, -1.0f, 1.0f);
    const float sign = (fy - fx) * kHalfSqrt2 < 0.0f ? -1.0f : 1.0f;
    return sign * std::acos(cosine) * kRadarDegreesPerRadian;
}

// A fade-in takes precedence over a fade-out. With 125 of the 500 ms left, the first gives 191 and
// the second 63.
int32_t CInGameInterface::RadarBlipAlpha(int32_t fadeInMs, int32_t fadeOutMs, int32_t blinkMs) {
    int32_t alpha = 255;
    if (fadeInMs >= 1) {
        alpha = (kRadarFadeMs - fadeInMs) * 255 / kRadarFadeMs;
    } else if (fadeOutMs >= 1) {
        alpha = fadeOutMs * 255 / kRadarFadeMs;
    }
    // Even 200 ms phases hide the blip, whatever the fade says: 400 to 599 ms left is hidden, 200
    // to 399 is shown, and 1 to 199 is hidden again before the blinking ends.
    if (blinkMs > 0 && blinkMs / kBlinkPhaseMs % 2 == 0) {
        alpha = 0;
    }
    return alpha;
}

void CInGameInterface::UpdateRadarFades(int32_t elapsedMs) {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr || !session->IsPlayerActive(session->GetMyPlayerId())) {
        return;
    }
    const CGameObject* local = session->GetPlayer(session->GetMyPlayerId()).gameObject;
    const auto range = static_cast<float>(session->GetRadarRange());
    const auto count = static_cast<int32_t>(session->GetPlayers().size());
    for (int32_t slot = 0; slot < count; ++slot) {
        if (!session->IsPlayerActive(slot)) {
            continue;
        }
        MpPlayer& player = session->GetPlayer(slot);
        // The timers are reduced before the crossing tests, so a fade started below keeps its full
        // 500 ms until the next update. They also run while an object is missing.
        player.radarFadeInMs = std::max(player.radarFadeInMs - elapsedMs, 0);
        player.radarFadeOutMs = std::max(player.radarFadeOutMs - elapsedMs, 0);
        player.radarBlinkMs = std::max(player.radarBlinkMs - elapsedMs, 0);
        if (local == nullptr || player.gameObject == nullptr) {
            continue;
        }
        const float distance = GroundDistance(*player.gameObject, *local);
        // The old distance may equal the range but the new one must be inside it. A player moving
        // from 1005 to 1000 to 990 with range 1000 thus starts the fade-in at the third position.
        // Clearing the opposite timer keeps one fade running at a time.
        if (player.radarLastDistance >= range && distance < range) {
            player.radarFadeOutMs = 0;
            player.radarFadeInMs = kRadarFadeMs;
        }
        if (player.radarLastDistance <= range && distance > range) {
            player.radarFadeInMs = 0;
            player.radarFadeOutMs = kRadarFadeMs;
        }
        // Stored after both comparisons, which need the distance of the previous update.
        player.radarLastDistance = distance;
    }
}

void CInGameInterface::DrawRadar() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    CSprite* sheet = CSpriteManager::GetCachedSprite(kRadarSheet);
    if (session == nullptr || sheet == nullptr || !session->IsPlayerActive(session->GetMyPlayerId())) {
        return;
    }
    const MpPlayer& me = session->GetPlayer(session->GetMyPlayerId());
    const CGameObject* local = me.gameObject;
    if (local == nullptr) {
        return;
    }
    const vantor::core::vector3df facing = RadarFacing(m_level, *local);
    float fx = facing.X;
    float fy = facing.Y;
    // The heading must be taken before the vector is reversed below, since RadarHeading reverses
    // it itself. The blip angles are then measured from the player's back.
    const float heading = RadarHeading(fx, fy);
    Normalise(fx, fy);
    fx = -fx;
    fy = -fy;
    const auto cx = static_cast<float>(LayoutToScreenX(39));
    const auto cy = static_cast<float>(LayoutToScreenY(87));
    // The smaller of the two scales keeps the blip area round and inside the plate's proportions
    // on stretched layouts.
    const auto radius = static_cast<float>(static_cast<int32_t>(22.0f * std::min(GetLayoutScaleX(), GetLayoutScaleY())));
    const auto range = static_cast<float>(session->GetRadarRange());
    sheet->PaintFrame(kRadarPlateFrame, cx, cy, 0, 255);
    sheet->PaintFrameRotated(kRadarHeadingFrame, heading, cx, cy, 0, 255);

    const bool showAll = HasKillchain(me, kRevealKillchain);
    const bool teams = session->IsTeamGameMode();
    const auto count = std::min<int32_t>(kRadarSlots, static_cast<int32_t>(session->GetPlayers().size()));
    for (int32_t slot = 0; slot < count; ++slot) {
        if (slot == session->GetMyPlayerId() || !session->IsPlayerActive(slot)) {
            continue;
        }
        const MpPlayer& player = session->GetPlayer(slot);
        if (player.gameObject == nullptr) {
            continue;
        }
        const int32_t alpha = RadarBlipAlpha(player.radarFadeInMs, player.radarFadeOutMs, player.radarBlinkMs);
        const float distance = GroundDistance(*player.gameObject, *local);
        const bool fading = player.radarFadeInMs > 0 || player.radarFadeOutMs > 0;
        // A fading blip is still treated as in range up to 1.2 times the range, so it can fade
        // just past the rim instead of vanishing or turning into an arrow.
        const bool inRange = distance < range || (fading && distance < 1.2f * range);
        const bool alive = !player.dead || player.radarFadeOutMs > 0;
        const bool sameTeam = teams && player.team == me.team;
        bool visible = sameTeam || alive || showAll;
        // Comes after the other visibility rules so that it overrules them, including the local
        // player's own reveal killchain. Teammates are exempt.
        if (HasKillchain(player, kHiddenKillchain) && !sameTeam) {
            visible = false;
        }
        // A dead player remains on the radar while the fade-out runs, and then goes, teammates
        // included.
        if ((player.dead && player.radarFadeOutMs < 1) || !visible || !(inRange || showAll || sameTeam)) {
            continue;
        }
        float dx = player.gameObject->GetPosition().X - local->GetPosition().X;
        float dy = player.gameObject->GetPosition().Y - local->GetPosition().Y;
        Normalise(dx, dy);
        const float angle = SignedAngle(dx, dy, fx, fy);
        const double radians = static_cast<double>(angle) / static_cast<double>(kRadarDegreesPerRadian);
        // In range the distance is scaled to the dial: 500 of 1000 with radius 22 gives 11 pixels.
        // Out of range, the remaining cases are teammates and revealed players, who sit on the
        // rim. The range test also avoids a division by zero.
        const float rho = (inRange || (!showAll && !sameTeam)) && range > 0.0f ? distance * radius / range : radius;
        // Angle 0 lies below the centre and 180 above it, so a player straight ahead appears at
        // the top; at 90 degrees the blip is to the left.
        const auto x = static_cast<int32_t>(cx - rho * static_cast<float>(std::sin(radians)));
        const auto y = static_cast<int32_t>(cy + rho * static_cast<float>(std::cos(radians)));
        if (inRange) {
            sheet->PaintFrame(sameTeam ? kTeammateBlipFrame : kEnemyBlipFrame, static_cast<float>(x),
                              static_cast<float>(y), 0, alpha);
        } else {
            // The half turn makes the arrow point outwards: straight ahead, the angle of 180
            // becomes a full turn.
            sheet->PaintFrameRotated(sameTeam ? kTeammateArrowFrame : kEnemyArrowFrame, angle + 180.0f,
                                     static_cast<float>(x), static_cast<float>(y), 0, alpha);
        }
    }
}

void CInGameInterface::DrawCaptureGauge() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    CSprite* sheet = CSpriteManager::GetCachedSprite(kRadarSheet);
    if (session == nullptr || sheet == nullptr || !session->IsPlayerActive(session->GetMyPlayerId())) {
        return;
    }
    // A capture point gone, or one without its component, shows no gauge.
    const CGameObject* point = session->GetPlayer(session->GetMyPlayerId()).currentCapturePoint.Get();
    const auto* capture = point != nullptr ? static_cast<const CCapturePointComponent*>(
                                                 point->GetComponent(CCapturePointComponent::kTypeId))
                                           : nullptr;
    if (capture == nullptr) {
        return;
    }
    const float sx = GetLayoutScaleX();
    const auto x = static_cast<int32_t>(static_cast<float>(ScreenWidth) - 5.0f * sx);
    const int32_t y = ScreenHeight / 2;
    sheet->PaintFrame(kGaugeFrame, static_cast<float>(x), static_cast<float>(y), 0, 255);
    // Progress 50 puts the marker on the gauge's own position, and each point moves it by one
    // layout unit: progress 30 at scale 2 is 40 pixels to the left.
    const float marker = static_cast<float>(x) + sx * static_cast<float>(static_cast<int32_t>(capture->GetProgress()) - 50);
    sheet->PaintFrame(kGaugeMarkerFrame, marker, static_cast<float>(y), 0, 255);
}
