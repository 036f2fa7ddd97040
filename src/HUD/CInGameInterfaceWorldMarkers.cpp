// The multiplayer world markers: the other players in game mode 7, the two flags in game mode 3, the capture
// points with their status row and team countdown in game mode 4. Each projects its world points and pins them
// inside the screen with ClampMarkerToScreen.
#include "HUD/CInGameInterface.h"

#include "Device/ScreenSize.h"
#include "GameThread/GameThreadState.h"
#include "GameThread/GameTime.h"
#include "HUD/CFont.h"
#include "HUD/CSprite.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "HUD/WorldMarkers.h"
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Menu/CRotatedQuad.h"
#include "Multiplayer/CCapturePointComponent.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpPlayer.h"
#include "Objects/CFlagComponent.h"
#include "Objects/CGameObject.h"
#include "Render/CVeskSceneManager.h"

#include "bkf/DataTextFormat.h"
#include "vantor/CDevice.h"

#include <algorithm>
#include <string>
#include <vector>

using vantor::core::vector3df;

namespace {

// The three draw methods share this sheet and ask the cache for it on every call, drawing nothing
// when it is null.
constexpr const char* kWorldMarkerSheet = "Chatboard.bsprite";
constexpr int32_t kPlayerArrowFrame = 118;
constexpr int32_t kCaptureMarkerFrame = 242;
constexpr int32_t kCountdownPlateFrame = 244;
constexpr int32_t kMarkerOpaque = 255;
constexpr int32_t kMarkerFontSmall = 2;
constexpr int32_t kMarkerFontMedium = 1;
constexpr int32_t kCentred = 0x22;
constexpr int kWholeMarkerText = 0x10000;
// A carried flag's frame: the first's, the second's.
constexpr int32_t kCarriedFlagFrames[2] = {239, 238};
constexpr int32_t kTeamCountdownText = 1090;
constexpr int32_t kTeamOneName = 1192;
constexpr int32_t kTeamTwoName = 1191;

// The world point on screen, the camera looking from behind wrapped onto the lower edge; false without a scene.
bool ProjectMarker(const vector3df& point, SMarkerPlace& place) {
    // On failure place is left as it was, so a caller must skip the marker. The -1 starting values
    // never reach the clamp, since x and y are used only after a successful projection.
    const CVeskSceneManager* scene = GetVeskSceneManager();
    int32_t x = -1;
    int32_t y = -1;
    if (scene == nullptr || !scene->ProjectToScreen(point, x, y, nullptr, true)) {
        return false;
    }
    // Besides the pinned position, the result carries the outside flag, which the player markers
    // use to decide on their arrow.
    place = ClampMarkerToScreen(static_cast<float>(x), static_cast<float>(y));
    return true;
}

// Accepts a null font, so callers hand over the cached font untested; without it the sprite still
// appears and only the text is missing.
void DrawMarkerText(CFont* font, const std::string& text, int32_t x, int32_t y) {
    if (font != nullptr) {
        font->DrawString(text.c_str(), x, y, kCentred, kMarkerOpaque, 0, kWholeMarkerText, nullptr, false);
    }
}

int32_t BesideMarker(int32_t x) { return BesideMarkerX(x, ScreenWidth); }

} // namespace

// Works in two passes: the first picks the players and their world points, the second projects and
// paints them. The sheet is tested before either, so the paint calls need no test of their own.
void CInGameInterface::DrawPlayerMarkers() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    CSprite* sheet = CSpriteManager::GetCachedSprite(kWorldMarkerSheet);
    if (session == nullptr || sheet == nullptr) {
        return;
    }
    struct SKept {
        vector3df point;
        // This points at the element in the session's player list, so that list must stay alive
        // and unchanged until the second pass has finished.
        const MpPlayer* player;
    };
    std::vector<SKept> kept;
    for (const MpPlayer& player : session->GetPlayers()) {
        // The local player gets no marker. The object test also guards the calls on gameObject
        // below.
        if (!session->IsPlayerActive(player.playerIndex) || player.playerIndex == session->GetMyPlayerId() ||
            player.gameObject == nullptr) {
            continue;
        }
        // A copy, so raising Z moves the marker and not the player's object.
        vector3df point = player.gameObject->GetPosition();
        // Over a body lying on the ground, else over the head.
        point.Z += player.dead || player.respawnWait ? 0.3f : player.gameObject->GetCollisionHeight();
        kept.push_back({point, &player});
    }
    CFont* font = CSpriteManager::GetCachedFont(kMarkerFontSmall);
    // Read once, so the respawn counts painted in one call all use the same clock value.
    const int32_t now = GetTimeMs();
    for (const SKept& marker : kept) {
        SMarkerPlace place;
        if (!ProjectMarker(marker.point, place)) {
            continue;
        }
        // The arrow only for players off screen; the respawn count for every waiting player.
        if (place.outside) {
            sheet->PaintFrame(kPlayerArrowFrame, static_cast<float>(place.x), static_cast<float>(place.y), 0,
                              kMarkerOpaque);
        }
        // Independent of the arrow: a waiting player who is on screen gets the number alone, one
        // off screen gets both at the same clamped place.
        if (marker.player->respawnWait) {
            DrawMarkerText(font, std::to_string(RespawnNumber(now, marker.player->deathTimeMs)), BesideMarker(place.x),
                           place.y);
        }
    }
}

// Each flag is shown where it lies or where its carrier is. The first pass turns both cases into a
// point and a frame, so the second needs to know nothing about flags.
void CInGameInterface::DrawFlagMarkers() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    CSprite* sheet = CSpriteManager::GetCachedSprite(kWorldMarkerSheet);
    if (session == nullptr || !session->IsGameMode3() || sheet == nullptr || m_level == nullptr) {
        return;
    }
    struct SKept {
        vector3df point;
        int32_t frame;
    };
    std::vector<SKept> kept;
    for (const int32_t team : {1, 2}) {
        const CLevel::SFlagRecord& record = m_level->GetFlagRecord(team);
        // The flag is looked up by id on each call; if the lookup finds nothing, that team has no
        // marker and the other team's is still handled.
        const CGameObject* flag = m_level->FindObject(record.objectId);
        if (flag == nullptr) {
            continue;
        }
        const auto* carried = dynamic_cast<const CFlagComponent*>(flag->GetComponent(CFlagComponent::kTypeId));
        // A negative carrier, or no flag component at all, counts as not carried. The frame then
        // depends on the team and on how far the flag lies from its home.
        if (carried == nullptr || carried->GetCarrier() < 0) {
            kept.push_back({flag->GetPosition(), FlagRestFrame(team == 1, flag->GetPosition().getDistanceFrom(record.home))});
            continue;
        }
        // The local player knows the flag it carries.
        if (carried->GetCarrier() == session->GetMyPlayerId()) {
            continue;
        }
        // A carrier who is unknown to the session or has no object leaves the flag without a
        // marker for this call.
        const MpPlayer* carrier = session->FindPlayer(carried->GetCarrier());
        if (carrier != nullptr && carrier->gameObject != nullptr) {
            // Team 1 takes index 0, frame 239; team 2 takes index 1, frame 238. The point is the
            // carrier's own position, without the height that player markers add.
            kept.push_back({carrier->gameObject->GetPosition(), kCarriedFlagFrames[team == 1 ? 0 : 1]});
        }
    }
    for (const SKept& marker : kept) {
        SMarkerPlace place;
        // Unlike the player arrow, this frame is painted on screen and off screen alike, at the
        // clamped place.
        if (ProjectMarker(marker.point, place)) {
            sheet->PaintFrame(marker.frame, static_cast<float>(place.x), static_cast<float>(place.y), 0, kMarkerOpaque);
        }
    }
}

// Draws three things in turn: the markers in the world, the team countdown and the status row. The
// first and last walk the same points list, so their order agrees. The game mode is not tested
// here; without points only the countdown can appear.
void CInGameInterface::DrawCapturePoints() {
    CSprite* sheet = CSpriteManager::GetCachedSprite(kWorldMarkerSheet);
    if (m_level == nullptr || sheet == nullptr) {
        return;
    }
    std::vector<std::pair<const CGameObject*, const CCapturePointComponent*>> points;
    // Handles are resolved once here, and the raw pointers are used only within this call.
    for (const ObjectHandle& handle : m_level->GetCapturePoints()) {
        const CGameObject* object = handle.Get();
        const auto* point = object != nullptr ? dynamic_cast<const CCapturePointComponent*>(
                                                    object->GetComponent(CCapturePointComponent::kTypeId))
                                              : nullptr;
        // Every point should carry its component; one without it is left out.
        if (point != nullptr) {
            points.emplace_back(object, point);
        }
    }
    CFont* small = CSpriteManager::GetCachedFont(kMarkerFontSmall);
    CFont* medium = CSpriteManager::GetCachedFont(kMarkerFontMedium);
    for (const auto& [object, point] : points) {
        const vantor::core::aabbox3df box = object->GetWorldBoundingBox();
        vector3df raised = object->GetPosition();
        // Lifts the marker by the box's full height above the object's position: edges at 2 and 5
        // raise it by 3.
        raised.Z += box.MaxEdge.Z - box.MinEdge.Z;
        SMarkerPlace place;
        // Skips only the world marker; the point keeps its icon in the status row.
        if (!ProjectMarker(raised, place)) {
            continue;
        }
        sheet->PaintFrame(kCaptureMarkerFrame, static_cast<float>(place.x), static_cast<float>(place.y), 0,
                          kMarkerOpaque);
        DrawMarkerText(small, point->GetName(), BesideMarker(place.x), place.y);
    }

    const float scaleX = GetLayoutScaleX();
    const float scaleY = GetLayoutScaleY();
    if (const int32_t countdown = m_level->GetCaptureHoldTimer(); countdown >= 1) {
        const std::string team = GetLevelHostText(m_level->GetCaptureHoldingTeam() == 1 ? kTeamOneName : kTeamTwoName);
        // Milliseconds become a count that never shows 0: 3500 gives 4, 1000 gives 2 and 999 gives
        // 1, after which the countdown disappears.
        const std::string text = bkf::FormatDataTextString(GetLevelHostText(kTeamCountdownText), team, countdown / 1000 + 1);
        const int32_t y = LayoutToScreenY(65);
        sheet->PaintFrame(kCountdownPlateFrame, static_cast<float>(ScreenWidth / 2), static_cast<float>(y), 0,
                          kMarkerOpaque);
        DrawMarkerText(medium, text, ScreenWidth / 2,
                       static_cast<int32_t>(static_cast<float>(y) - 2.0f * std::min(scaleX, scaleY)));
    }

    // The status row: one icon per point, its sweep showing how far the point is held, centred on W / 2.
    vantor::video::IVideoDriver* driver = GetEngineVideoDriver();
    // Only the row depends on the driver and on having points, so this return comes after the
    // markers and the countdown.
    if (driver == nullptr || points.empty()) {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    GetLayoutViewportSize(width, height);
    CRotatedQuad quad(sheet, driver);
    const auto step = static_cast<int32_t>(50.0f * scaleY);
    const auto y = static_cast<int32_t>(30.0f * scaleY);
    const auto count = static_cast<int32_t>(points.size());
    // With a width of 1000, scaleY 1 and three points: 500 - 12 - 50 * 1 = 438, so the icons start
    // at 438, 488 and 538. The horizontal step uses the vertical scale too, as do the row's other
    // sizes.
    int32_t x = width / 2 - static_cast<int32_t>(25.0f * scaleY) / 2 - step * (count / 2);
    for (const auto& [object, point] : points) {
        const SCaptureIcon icon = CaptureIconFor(point->GetProgress(), point->GetThreshold());
        sheet->PaintFrame(icon.baseFrame, static_cast<float>(x), static_cast<float>(y), 0, kMarkerOpaque);
        const int32_t frameWidth = sheet->GetFrameWidth(icon.sweepFrame);
        const int32_t frameHeight = sheet->GetFrameHeight(icon.sweepFrame);
        // The sweep and the name share this centre, taken from the sweep frame's size: a 40 wide
        // frame at x 438 is centred on 458.
        const float centreX = static_cast<float>(x + frameWidth / 2);
        const float centreY = static_cast<float>(y + frameHeight / 2);
        quad.SetUVFromModule(icon.sweepFrame, 0);
        quad.SetRectFromModule(icon.sweepFrame, 0, centreX, centreY);
        // One quad serves every point, so the saves must follow the two set calls; otherwise they
        // would keep the previous icon's positions and texture coordinates.
        quad.SavePositions();
        quad.SaveUVs();
        DrawRadialSweep(icon.degrees, quad);
        if (medium != nullptr) {
            // The offset is divided by the font's own scale only while sprite scaling is on. With
            // scaleY 2 and k 1 it is -5; with k 2 it is -2.5, cut to -2.
            const float k = SpriteScaleEnabled != 0 ? medium->GetUniformScale() : 1.0f;
            medium->SetBaselineOffset(static_cast<int>(-2.5f * scaleY / k));
            DrawMarkerText(medium, point->GetName(), static_cast<int32_t>(centreX), static_cast<int32_t>(centreY));
            // The cached font is shared, and the countdown above uses it too, so a leftover offset
            // would shift later text.
            medium->SetBaselineOffset(0);
        }
        x += step;
    }
}
