#pragma once

#include <array>
#include <cstdint>
#include <string>

class GameMpManager;

// What a match's loading screen shows over its picture: the map's title and the mode's name at the top left, the
// six setting lines of the match from two fifths of the screen down, and the chosen tip near the bottom.
class MatchLoadingPanel {
public:
    static constexpr size_t kSettingLineCount = 6;
    // Texts: the time limit, the most players and the on/off texts of weapons staying, aim assistance and team
    // balance.
    static constexpr int32_t kTimeLimitTextId = 665;
    static constexpr int32_t kMaxPlayersTextId = 600;
    static constexpr int32_t kWeaponsStayOnTextId = 420;
    static constexpr int32_t kWeaponsStayOffTextId = 421;
    static constexpr int32_t kAimAssistOnTextId = 1173;
    static constexpr int32_t kAimAssistOffTextId = 1172;
    static constexpr int32_t kTeamBalanceOnTextId = 422;
    static constexpr int32_t kTeamBalanceOffTextId = 423;
    // Anchors: left and top; left and vertically centred.
    static constexpr int kHeadingAnchor = 17;
    static constexpr int kSettingAnchor = 65;
    // The tip's room, terminator included.
    static constexpr size_t kTipCapacity = 1024;

    // The six lines in the current language: the time limit, the goal (its label by mode) and the most players
    // with their numbers, then the three options' on or off texts.
    static std::array<std::string, kSettingLineCount> SettingLines(const GameMpManager& session);

    // Draws the panel on a width x height screen within an open 2-D scene; a missing font leaves out what it
    // draws. A tip of 0 draws none.
    static void Paint(const GameMpManager& session, int32_t titleTextId, int32_t tipTextId, int32_t width,
                      int32_t height);
};
