// The texts of a match over the level: the aimed-at player's name, the server's text, the join and leave
// notices, the game mode's status lines, the start countdown and the score strip of game mode 7.
#include "HUD/CInGameInterface.h"

#include "Device/ScreenSize.h"
#include "Game/GameFonts.h"
#include "GameThread/GameThreadState.h"
#include "GameThread/GameTime.h"
#include "HUD/CFont.h"
#include "HUD/CPainter2D.h"
#include "HUD/CSpriteManager.h"
#include "HUD/LayoutScale.h"
#include "HUD/MatchTexts.h"
#include "HUD/WorldMarkers.h"
#include "Level/CLevel.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/MpPlayer.h"
#include "Multiplayer/RemotePlayerComponent.h"
#include "Objects/CGameObject.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Render/CVeskSceneManager.h"

#include "bkf/DataTextFormat.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr int32_t kTextFontLarge = 0;
constexpr int32_t kTextFontMedium = 1;
constexpr int32_t kTextFontSmall = 2;
constexpr int32_t kTextOpaque = 255;
// Passed as the length argument of DrawString in place of the text's exact size.
constexpr int kWholeMatchText = 0x10000;
constexpr int32_t kTextCentred = 0x22;
constexpr uint32_t kTagFriend = 0xFF00FF00u;
constexpr uint32_t kTagFoe = 0xFF0000FFu;
constexpr int32_t kServerTextMs = 5000;
constexpr int32_t kNoticeMs = 4000;
// The step is compared with "greater than", so the count drops 951 ms after the previous step at
// the earliest.
constexpr int32_t kCountdownStepMs = 950;
constexpr int32_t kSpectatorCountMs = 3000;
constexpr int32_t kAvatarShownState = 2;
constexpr int32_t kJoinText = 812;
constexpr int32_t kLeaveText = 813;
constexpr int32_t kTeamOneLeaveText = 1193;
constexpr int32_t kTeamTwoLeaveText = 1194;

// A null font draws nothing, which lets callers hand over the result of GetCachedFont unchecked.
void DrawMatchText(CFont* font, const std::string& text, int32_t x, int32_t y, int32_t anchor = kTextCentred) {
    if (font != nullptr) {
        font->DrawString(text.c_str(), x, y, anchor, kTextOpaque, 0, kWholeMatchText, nullptr, false);
    }
}

// "<before> n <after>" of the respawn and second countdowns.
std::string CountdownLine(int32_t number) {
    return GetLevelHostText(1085) + " " + std::to_string(number) + " " + GetLevelHostText(1086);
}

void ViewportSize(int32_t& width, int32_t& height) { GetLayoutViewportSize(width, height); }

} // namespace

// Follows the chain from the level's player component to its weapon manager, the aimed-at object
// and the session's player for that object. A missing link ends the call without a tag, as does an
// inactive player or one with a linked vehicle.
void CInGameInterface::DrawTargetName() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    CFont* font = CSpriteManager::GetCachedFont(kTextFontSmall);
    if (session == nullptr || font == nullptr || m_level == nullptr) {
        return;
    }
    const PlayerComponent* walker = m_level->GetPlayerComponent();
    const CWeaponManager* weapons = walker != nullptr ? walker->GetWeaponManager() : nullptr;
    const CGameObject* target = weapons != nullptr ? weapons->GetAimTarget() : nullptr;
    const MpPlayer* player = target != nullptr ? session->GetMpPlayerForObject(target) : nullptr;
    if (player == nullptr || !session->IsPlayerActive(player->playerIndex) || player->linkedVehicle != 0) {
        return;
    }
    const MpPlayer* me = session->GetMyMpPlayer();
    // The friend colour needs a team mode, equal teams and friendly fire switched off. With
    // friendly fire on, a team mate gets the foe colour.
    const bool friendly = session->IsTeamGameMode() && me != nullptr && player->team == me->team &&
                          !session->IsFriendlyFire();
    vantor::core::vector3df point = target->GetPosition();
    // Raises the point by the target's collision height plus 0.2 before projecting, so the gap
    // shrinks with distance like the target itself.
    point.Z += target->GetCollisionHeight() + 0.2f;
    const CVeskSceneManager* scene = GetVeskSceneManager();
    int32_t x = -1;
    int32_t y = -1;
    // Behind the camera there is no tag.
    if (scene == nullptr || !scene->ProjectToScreen(point, x, y)) {
        return;
    }
    // The font comes from the cache and is shared, so its colour is saved here and put back after
    // the name; otherwise later texts in this font would take on the tag colour.
    const uint32_t saved = font->GetColor();
    font->SetColor(friendly ? kTagFriend : kTagFoe);
    DrawMatchText(font, player->name, x, y - font->GetLineHeight(), 0x42);
    font->SetColor(saved);
}

void CInGameInterface::DrawServerMessage() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return;
    }
    SMatchHudData& hud = session->GetMatchHud();
    const int32_t now = GetTimeMs();
    // The flag is consumed on the first frame that draws, and the time starts there instead of at
    // the text's arrival. A new text that arrives while another is showing gets its full time
    // again.
    if (hud.serverTextNew) {
        hud.serverTextNew = false;
        hud.serverTextStampMs = now;
    }
    // A stamp of 0 means that no text has been shown yet. At an age of 4999 ms the text is still
    // drawn, at 5000 ms it is not.
    if (hud.serverTextStampMs == 0 || now - hud.serverTextStampMs >= kServerTextMs) {
        return;
    }
    CFont* font = CSpriteManager::GetCachedFont(kTextFontLarge);
    if (font == nullptr) {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    ViewportSize(width, height);
    // Wrapping only turns blanks into line breaks: the text's own size (and its end) is room enough.
    std::string wrapped(hud.serverText.size() + 1, '\0');
    // The text is centred, so taking 40 off the width leaves a margin of at least 20 on each side.
    font->WrapText(hud.serverText.c_str(), wrapped.data(), wrapped.size(), width - 40, ' ');
    // Going through c_str() ends the text at its first zero byte, which drops the unused rest of
    // the buffer.
    DrawMatchText(font, wrapped.c_str(), width / 2, height / 2 - 50);
}

// Goes through the notice slots in order, frees the expired ones and draws the others as lines
// without gaps. Expiry does not depend on the font, so slots are freed even when nothing can be
// drawn.
void CInGameInterface::DrawPlayerNotices() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return;
    }
    CFont* font = CSpriteManager::GetCachedFont(kTextFontSmall);
    const float aspect = NoticeAspectFactor(ScreenWidth, ScreenHeight);
    const ILevelHost* host = GetLevelHost();
    const auto lineHeight = static_cast<float>(GetFontSize(kTextFontSmall, host != nullptr ? host->GetLanguage() : 0, true));
    // The smaller of the two layout scales sets the top: with an aspect factor of 1 and scales of
    // 1.5 and 1.25 the first line starts at 150.
    const float top = aspect * std::min(GetLayoutScaleX(), GetLayoutScaleY()) * 120.0f;
    const int32_t now = GetTimeMs();
    SMatchHudData& hud = session->GetMatchHud();
    int32_t line = 0;
    for (int32_t slot = 0; slot < SMatchHudData::kNoticeSlots; ++slot) {
        const SMatchHudData::SNotice& notice = hud.notices[static_cast<size_t>(slot)];
        if (notice.kind == SMatchHudData::kFreeNotice) {
            continue;
        }
        // The notice is a reference into the slot that is cleared here, so it must not be read
        // after the call.
        if (now - notice.stampMs >= kNoticeMs) {
            // Expired: the lines below move up in this same frame.
            hud.ClearNotice(slot);
            continue;
        }
        if (font != nullptr) {
            // Kind 1 is a leave notice; any other kind that is not free is drawn as a join.
            int32_t textId = notice.kind == 1 ? kLeaveText : kJoinText;
            if (session->IsTeamGameMode() && notice.kind == 1 && notice.playerIndex != -1) {
                const MpPlayer* player = session->FindPlayer(notice.playerIndex);
                textId = player != nullptr && player->team == 1 ? kTeamOneLeaveText : kTeamTwoLeaveText;
            }
            // The name is a player's own text: it fills the one text field and is never read as a format.
            const std::string text = bkf::FormatDataTextString(GetLevelHostText(textId), notice.name);
            DrawMatchText(font, text, 5, static_cast<int32_t>(static_cast<float>(line) * lineHeight + top), 0x21);
        }
        ++line;
    }
}

// At most one of the mode branches runs, chosen by the session's game mode. The player's own
// respawn countdown after them is separate and can appear in any mode, together with a mode's
// text.
void CInGameInterface::DrawModeStatus() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    CFont* small = CSpriteManager::GetCachedFont(kTextFontSmall);
    if (session == nullptr || small == nullptr || m_level == nullptr) {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    ViewportSize(width, height);
    const int32_t now = GetTimeMs();
    const MpPlayer* me = session->GetMyMpPlayer();
    const int32_t mySlot = session->GetMyPlayerId();
    const std::vector<MpPlayer>& players = session->GetPlayers();
    if (session->IsGameMode2()) {
        // Despite its name this collects the greatest age in milliseconds, so the oldest of the
        // stamps decides the number. It stays at -1 when there is no stamp, which the range check
        // below rejects.
        int32_t latest = -1;
        if (me != nullptr && me->mode2Flag) {
            DrawMatchText(small, GetLevelHostText(927), width / 2, height / 20 + 25);
            for (const int32_t stamp : me->slotStampsMs) {
                if (stamp != 0) {
                    latest = std::max(latest, now - stamp);
                }
            }
        }
        // The reverse direction: above, the stamps in the player's own record are read, here the
        // entry for the player's own slot in each active player's record. The slot is checked
        // against 0 to 11 before it is used as an index.
        for (const MpPlayer& player : players) {
            if (session->IsPlayerActive(player.playerIndex) && mySlot >= 0 && mySlot < 12 &&
                player.slotStampsMs[mySlot] != 0) {
                latest = std::max(latest, now - player.slotStampsMs[mySlot]);
            }
        }
        // Counts 3, 2, 1: an age of 1 gives 2999 / 1000 + 1 = 3, an age of 1001 gives 2, and ages
        // from 2001 to 3000 give 1. The lower bound matters because an age of 0 would show a 4.
        if (latest >= 1 && latest <= kSpectatorCountMs) {
            DrawMatchText(CSpriteManager::GetCachedFont(kTextFontLarge),
                          std::to_string((kSpectatorCountMs - latest) / 1000 + 1), width / 2, height / 20 + 40);
        }
    } else if (session->IsGameMode3()) {
        bool teamOneCarries = false;
        bool otherCarries = false;
        for (const MpPlayer& player : players) {
            // Only team 1 is told apart; a carrier with any other team value counts for the other
            // side.
            if (session->IsPlayerActive(player.playerIndex) && player.carriedFlagId > 0) {
                (player.team == 1 ? teamOneCarries : otherCarries) = true;
            }
        }
        const int32_t team = me != nullptr ? me->team : 0;
        // Text 939 appears when the opposing side carries, text 938 when the player's own side
        // does. Both can be true at once, so they are separate checks with different heights.
        // Without an own record the team is 0 and neither is drawn.
        if ((teamOneCarries && team == 2) || (otherCarries && team == 1)) {
            DrawMatchText(small, GetLevelHostText(939), width / 2, height / 20 + 40);
        }
        if ((teamOneCarries && team == 1) || (otherCarries && team == 2)) {
            DrawMatchText(small, GetLevelHostText(938), width / 2, height / 20 + 25);
        }
    } else if (session->IsGameMode7()) {
        // This record is looked up through the level's player object, not through the session's
        // own player as in the other branches, and may be null separately from it.
        const MpPlayer* mine = session->GetMpPlayerForObject(m_level->GetPlayer());
        if (mine != nullptr && mine->respawnWait) {
            const int32_t number = RespawnNumber(now, mine->deathTimeMs);
            if (number <= 10000) {
                DrawMatchText(CSpriteManager::GetCachedFont(kTextFontMedium), CountdownLine(number), width / 2,
                              height - 40);
            }
        }
    }
    if (me != nullptr && me->respawnCountdownMs > 0) {
        // Adding 1 after the division keeps the number from reaching 0 while time is left: 2500 ms
        // shows 3 and 999 ms shows 1. The line sits about five sevenths down, at 514 for a height
        // of 720.
        DrawMatchText(CSpriteManager::GetCachedFont(kTextFontMedium), CountdownLine(me->respawnCountdownMs / 1000 + 1),
                      width / 2, static_cast<int32_t>(static_cast<float>(height) * 0.71428573f));
    }
}

// Besides drawing, this moves the match's countdown on and sets the avatars of the remote players.
// The avatar part runs even when no countdown is shown, so the call is needed outside the start
// phase too.
void CInGameInterface::DrawStartCountdown() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return;
    }
    CFont* font = CSpriteManager::GetCachedFont(kTextFontSmall);
    SMatchHudData& hud = session->GetMatchHud();
    if (hud.countdownShown) {
        const int32_t now = GetTimeMs();
        // One call takes off at most one step, and the stamp is set to the current time, not moved
        // on by 950. After a gap of 3000 ms the count is therefore just one lower. This comes
        // before the font check, so the count goes on without a font.
        if (hud.countdown > 0 && static_cast<uint32_t>(now - hud.countdownDecrementMs) > kCountdownStepMs) {
            --hud.countdown;
            hud.countdownDecrementMs = now;
        }
        if (font != nullptr) {
            int32_t width = 0;
            int32_t height = 0;
            ViewportSize(width, height);
            // The box covers the middle half of the width and reaches 20 above and below the
            // centre. The number is drawn at 40 below the centre, outside the box, and is left out
            // once the count is 0.
            CPainter2D::Get().FillRect2D(0x7F000000u, {width / 4, height / 2 - 20, 3 * width / 4, height / 2 + 20});
            DrawMatchText(font, GetLevelHostText(487), width / 2, height / 2);
            if (hud.countdown > 0) {
                DrawMatchText(font, std::to_string(hud.countdown), width / 2, height / 2 + 40);
            }
        }
    }
    for (const MpPlayer& player : session->GetPlayers()) {
        if (player.playerIndex >= GameMpManager::kParticipantSlots || !session->IsPlayerActive(player.playerIndex) ||
            player.gameObject == nullptr) {
            continue;
        }
        // The avatar is switched on every call from the player's state: on for state 2, off for
        // any other. Objects without a remote player component are passed over by the cast.
        if (auto* remote = dynamic_cast<RemotePlayerComponent*>(player.gameObject->GetComponent(COMPONENT_REMOTE_PLAYER))) {
            remote->SetAvatarActive(player.state == kAvatarShownState);
        }
    }
}

void CInGameInterface::DrawScoreStrip() {
    GameMpManager* session = GameMpManager::GetMultiplayerGame();
    if (session == nullptr) {
        return;
    }
    // The two lists run in parallel: an index into the scores is also the index of the player. The
    // pointers lead into the session's own list, so that list must not change during this call.
    std::vector<const MpPlayer*> players;
    std::vector<int32_t> scores;
    for (const MpPlayer& player : session->GetPlayers()) {
        if (session->IsPlayerActive(player.playerIndex)) {
            players.push_back(&player);
            scores.push_back(player.score);
        }
    }
    if (players.empty()) {
        return;
    }
    // Looks for a neighbouring pair with unequal scores, which exists exactly when the scores are
    // not all the same: 5, 5, 7 gives true; 5, 5 or a single player gives false.
    const bool differ = std::adjacent_find(scores.begin(), scores.end(), std::not_equal_to<>()) != scores.end();
    const auto bottom = static_cast<int32_t>(GetLayoutScaleY() * 50.0f);
    // The start assumes 28 per box: three players on a width of 1280 start at 640 - 42 = 598. The
    // real widths are added up while drawing, so wider boxes extend the strip to the right.
    int32_t x = ScreenWidth / 2 - static_cast<int32_t>(players.size()) * 28 / 2;
    bool leader = true;
    // The ranking gives positions in the lists above, not player indices. The first one is laid
    // out as the leader, even when the scores are equal.
    for (const size_t position : RankScoreStrip(scores)) {
        const MpPlayer& player = *players[position];
        const std::string text = std::to_string(player.score);
        // The layout is asked twice because the box width depends on the text width, and that
        // depends on the font the layout chooses. This first call, with a width of 0, serves only
        // to get the font.
        const SScoreBox layout = ScoreBoxLayout(leader, differ, 0);
        CFont* font = CSpriteManager::GetCachedFont(layout.fontKind);
        int textWidth = 0;
        int textHeight = 0;
        if (font != nullptr) {
            font->GetTextSize(text.c_str(), textWidth, textHeight, nullptr);
        }
        const SScoreBox box = ScoreBoxLayout(leader, differ, textWidth);
        // The boxes share their bottom edge and grow upwards, to a height of at least 25: a text
        // 18 high still gets a box of 25. Without a font the measured size is 0 and the box is
        // painted without its number.
        CPainter2D::Get().FillRect2D(ScoreStripColour(player.playerIndex),
                                     {x, bottom - std::max(textHeight, 25), x + box.width, bottom});
        DrawMatchText(font, text, x + box.textOffsetX, bottom - box.lift, 0x41);
        x += box.width;
        leader = false;
    }
}
