#pragma once

#include "HUD/OverlayEntries.h"
#include "Level/CLevel.h"

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <string>
#include <string_view>

class CFont;
class CLevel;
class CLevelUi;
class CRotatedQuad;

// The operations of the in-game overlay on the running level's overlay state: the multiplayer code, the level,
// the achievement and consumable code add messages; the level's update ages them once a frame.
class CInGameInterface {
public:
    // Lifetimes of the entries, milliseconds.
    static constexpr int32_t kKillLifetimeMs = 2000;
    static constexpr int32_t kMessageLifetimeMs = 3000;
    // Screen areas of the lists.
    static constexpr int32_t kKillArea = 0;
    static constexpr int32_t kChatArea = 1;
    static constexpr int32_t kSignatureArea = 2;
    static constexpr int32_t kActionArea = 3;

    // The state is the running level's overlay; the level (null in tests of the lists alone) is the one drawn.
    explicit CInGameInterface(SOverlayState& state, CLevel* level = nullptr) : m_state(state), m_level(level) {}

    // --- The level's frame (CInGameInterfaceFrame.cpp, CInGameInterfaceOverlay.cpp) ------------------------

    // Screen states that show the running level with its HUD and overlay behind them.
    static constexpr int kControlsCustomizeType = 18;
    static constexpr int kInGameScreenType = 75;
    static constexpr int32_t kMatchMessageSize = 200;

    // The whole frame of the level on the display being drawn: the 3-D world or the menu background, the HUD
    // and the overlay. Under another screen than the game play and the two in-game screens, only the world and
    // the screen fade.
    void DrawFrame();
    // Right after the scene: the camera's view reset and the frame's light lists emptied.
    void FinishSceneDraw();
    // Every 2-D layer of the running level in its fixed order, inside one 2-D block.
    void DrawOverlay();
    // The HUD step of the overlay with the level's HUD alpha, by the display's roles: controls (2), HUD layers
    // (3) and aim HUD (6). Jetpack flight hides the gauges, the grenade warnings and the health values unless
    // the level's HUD refresh flag is set; the aim HUD, the popup and the animation player always.
    void DrawHud(int32_t alpha);
    // The aim HUD of what the player controls: the vehicle the player rides draws its own (the mounted gun
    // first, then the mech, then the jeep, the jeep in a session only for its driver); on foot the current
    // weapon's crosshair while the shoot control is enabled and no post effect of type 1 runs. Nothing in
    // jetpack flight or when the aim role is not shown.
    void DrawAimHud(int32_t alpha, bool aimRoleShown);
    // The aim label step: while the player mans a mounted gun (and runs no scripted sequence), the gun's range
    // label and sight colour for the frame.
    void DrawAimLabel();
    enum class EAimHud { kNone, kVehicle, kCrosshair };
    // The aim HUD's choice for the frame; a ridden vehicle decides alone, even when it then draws nothing.
    static EAimHud ChooseAimHud(bool aimRoleShown, bool jetpackFlight, bool riding, int32_t postEffectType,
                                bool shootEnabled);
    // The warnings of watched grenades near the player on a ring around the screen centre; a watched template
    // without an object pool ends the pass.
    void DrawGrenadeIndicators();
    // The health bar's value: empty at 30 % of the maximum and below, full at the maximum, health / maximum
    // above it.
    static float HealthBarValue(float health, float maximum);
    // The countdown texts of a match start; longer texts are cut to the 199 bytes the message holds.
    void SetMatchMessage(std::string_view text);
    // The level clock in a half-transparent box at the top centre.
    void DrawMatchTimer(CFont* font, int32_t alpha);
    void DrawMatchMessage();

    // The overlay's arithmetic, as the frame uses it.
    // Height of each cinematic bar (pixels) for the bars' current, target and start values.
    static float LetterboxHeight(int32_t current, int32_t target, int32_t start);
    // The script fade's alpha for the time left, the duration and the mode (1 from the colour, 2 to it); a
    // holding fade of no duration covers fully.
    static int32_t ScriptFadeAlpha(int32_t timeLeftMs, int32_t durationMs, int32_t mode);
    static int32_t SavedNoticeAlpha(int32_t timeLeftMs);
    // Minutes and seconds without a separator: "0507" at 5 min 7 s, "1000" at ten minutes.
    static std::string FormatMatchTimer(int32_t levelTimeMs);

    // --- World markers of a match (CInGameInterfaceWorldMarkers.cpp) ----------------------------------------

    // Game mode 7: an arrow on the screen edge for each other player off screen, and the respawn count of a
    // waiting player beside its marker.
    void DrawPlayerMarkers();
    // Game mode 3: each flag's marker, at home (within 1.0 of its home), away or carried; none for the flag the
    // local player carries.
    void DrawFlagMarkers();
    // Game mode 4: a labelled marker over each capture point, the holding team's countdown, and the row of
    // capture icons with their sweeps at the top.
    void DrawCapturePoints();

    // --- Texts of a match (CInGameInterfaceMatchTexts.cpp) ---------------------------------------------------

    // Game mode 7: the active players' score boxes ranked by score, the leader's larger while the scores differ.
    void DrawScoreStrip();
    // The start countdown panel, falling one step about every 950 ms while shown; every frame each remote
    // player's avatar shows while its state is 2.
    void DrawStartCountdown();
    // The name of the player under the crosshair, green for a team-mate without friendly fire, else red.
    void DrawTargetName();
    // The game mode's status lines (modes 2, 3 and 7, the first that matches) and the second countdown.
    void DrawModeStatus();
    // The join and leave notices, one line each for 4,000 ms, stacked from 120 layout units down.
    void DrawPlayerNotices();
    // The server's text for 5,000 ms from the frame that first saw it.
    void DrawServerMessage();

    // --- Status and perk icons (CInGameInterfaceStatusIcons.cpp) ------------------------------------------

    // Both icon rows rebuilt from the local player's rewards and perks: at most five each, newest first, no
    // frame twice, none while the player is dead.
    void UpdateStatusIcons();
    // The rows as two arcs at the top, the left one mirrored; on a second display at its fixed places.
    void DrawStatusIcons();
    // The perks shown on the players, in a row above each head, popping up as they start.
    void DrawPlayerPerkIcons();
    // A perk icon's size for its age: growing to twice over 100 ms, back within the next 50, then normal.
    static float PerkPopScale(int32_t ageMs);

    // --- Radar and capture gauge (CInGameInterfaceRadar.cpp) ------------------------------------------------

    // Ages every active player's radar timers and starts the blip's fade as it crosses the radar's range.
    void UpdateRadarFades(int32_t elapsedMs);
    // The radar plate turned to the local player's heading, and the other players as blips within the range or
    // arrows on the rim.
    void DrawRadar();
    // While the local player stands in a capture point: the gauge with the point's balance.
    void DrawCaptureGauge();
    // The heading (degrees) the radar turns to for a facing direction in the ground plane.
    static float RadarHeading(float facingX, float facingY);
    // A blip's alpha: faded in or out over 500 ms, and hidden in the even 200 ms steps of its blink.
    static int32_t RadarBlipAlpha(int32_t fadeInMs, int32_t fadeOutMs, int32_t blinkMs);

    // --- Message lists (CInGameInterfaceEntries.cpp) -------------------------------------------------------

    // The head of the list (and in the chat area the second entry) with its fades.
    void DrawEntryList(const OverlayEntryList& list, int32_t area);
    void DrawEntry(const SOverlayEntry& entry, int32_t area, float offsetX, float offsetY, int32_t alpha,
                   float progress);

    // A kill-feed entry; nothing when either player's name is unknown.
    void AddKillMessage(int32_t killerId, int32_t victimId, int32_t weaponId, int32_t damageKind, bool specialFlag,
                        int32_t specialKind);
    // A signature entry for the killer of the local player, and the signature's announcer line; nothing when
    // the killer's name is unknown or its signature is not in the session's table.
    void AddKillSignature(int32_t killerId);
    // A chat entry with the phrase's text.
    void AddChatMessage(int32_t playerId, int32_t phraseStringId);
    // A game-action pop-up: the local value over a local connection, else the online one; the text is filled
    // with formatArgument when that is 1 or more.
    void AddGameAction(int32_t stringId, int32_t onlineValue, int32_t localValue, int32_t formatArgument);
    void AddKillchainNotice(int32_t stringId, int32_t killchainIndex);
    void AddNoticeText(std::string_view text);
    void AddFormattedNotice(int32_t stringId, int32_t value);
    // Nothing for string id -1; the text is filled with the value unless that is -1.
    void AddAchievementNotice(int32_t stringId, int32_t value);

    // Ages the four lists; the action list waits while a kill signature is queued on screens under 640 pixels
    // high, where both share one place.
    void UpdateMessages(int32_t elapsedMs);
    // Ages the head of the list (and the second chat entry) faster the longer the queue is, and lets at most
    // the head leave.
    static void AgeEntryList(OverlayEntryList& list, int32_t elapsedMs, int32_t area);

    // Shows a world target (a waypoint, a tracked object) with its distance from the local player: at its place
    // on screen, or pinned to the screen edge toward it when it is off screen or behind the camera.
    static void DrawTargetMarker(const vantor::core::vector3df& target);

    // Paints the quad's picture as a clockwise dial swept over the angle in degrees (a cool-down or progress
    // dial): the saved quad is one quarter of the dial, turned into place once per quarter; the last quarter
    // is cut along the sweep line, picture and all. 360 or more paints the whole dial. The quad is left in its
    // last placed and cut state; the next call restores it first.
    static void DrawRadialSweep(float degrees, CRotatedQuad& quad);

    // The objectives panel of the running level: aged by the game's frame time and drawn while it shows.
    static void DrawObjectives();
    // One frame of the panel's fade: 500 ms in while its display timer runs, 500 ms out after it, when the
    // objectives flagged for removal go. True when the panel is drawn this frame.
    static bool AgeObjectives(CLevel::SObjectives& panel, int32_t elapsedMs);
    // The panel at its alpha in the upper left corner: the title with its icon, each objective with its check
    // box, the hint line when flagged; texts from the level's table.
    static void PaintObjectives(const CLevel::SObjectives& panel);

private:
    // The 3-D world of the level from the active camera; false when there is nothing to look through.
    bool DrawWorld();
    // The menu background scaled to cover the screen.
    static void DrawMenuBackground();
    void DrawLetterbox(bool upper, int32_t width, int32_t height);
    void DrawScriptFade(int32_t width, int32_t height);
    void DrawWhiteFlash(int32_t width, int32_t height);
    void DrawInterfaceLayers();
    void DrawMultiplayerLayers();
    void DrawTimedText();
    void DrawSavedNotice(int32_t width, int32_t height);
    void DrawStatusLine(int32_t width, int32_t height);
    // Parts of the HUD step (CInGameInterfaceHud.cpp).
    void DrawObjectiveMarkers();
    void DrawCooldownGauges();
    void UpdateHealthValues();
    void DrawHitMarker();
    void DrawDamageDirection();
    void DrawLevelButtons(CLevelUi& ui);

    // Game actions and notices overtake the queued entries of lower rank; the head is never overtaken.
    void InsertAction(STimedOverlayEntry&& entry);

    SOverlayState& m_state;
    CLevel* m_level = nullptr;
};
