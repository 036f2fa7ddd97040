#pragma once

#include "HUD/OverlayEntries.h"
#include "Level/CLevel.h"

#include "vantor/core/vector3d.h"

#include <cstdint>
#include <string_view>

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

    explicit CInGameInterface(SOverlayState& state) : m_state(state) {}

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

    // The objectives panel of the running level: aged by the game's frame time and drawn while it shows.
    static void DrawObjectives();
    // One frame of the panel's fade: 500 ms in while its display timer runs, 500 ms out after it, when the
    // objectives flagged for removal go. True when the panel is drawn this frame.
    static bool AgeObjectives(CLevel::SObjectives& panel, int32_t elapsedMs);
    // The panel at its alpha in the upper left corner: the title with its icon, each objective with its check
    // box, the hint line when flagged; texts from the level's table.
    static void PaintObjectives(const CLevel::SObjectives& panel);

private:
    // Game actions and notices overtake the queued entries of lower rank; the head is never overtaken.
    void InsertAction(STimedOverlayEntry&& entry);

    SOverlayState& m_state;
};
