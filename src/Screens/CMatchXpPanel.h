#pragma once

#include "HUD/CButton.h"
#include "Multiplayer/GamePlayerDescription.h"
#include "Screens/PauseMenuLayout.h"

#include <cstdint>

class CFont;
class CSprite;
class GameMpManager;
struct SMatchPlayerProgress;
struct MpPlayer;

// The XP tab of a multiplayer match's results: the match's best player and the local player with their ranks,
// the best player's loadout and, online, what the match earned the local player (XP, coins, the team bonuses)
// with the XP bar of the player's level. It reads the session at paint time and takes no touches; its owner
// sets the XP earned and paints it once a frame.
class CMatchXpPanel : public CButton {
public:
    // The frame of an empty loadout slot, shown for an id outside its table too.
    static constexpr int32_t kEmptySlotFrame = 167;
    // Where the XP-gain table keeps the XP for winning and for being the best of a winning or a losing team.
    static constexpr int32_t kWinGainEntry = 28;
    static constexpr int32_t kBestOfWinnersGainEntry = 29;
    static constexpr int32_t kBestOfLosersGainEntry = 30;

    // bestPlayerId: the match's top player (GameMpManager::BuildPlayerStats).
    CMatchXpPanel(const Rect& rect, int32_t bestPlayerId, bool online);
    ~CMatchXpPanel() override;

    // The panel keeps no clock and plays no sound.
    void Update() override {}
    void Paint(int32_t alpha) override;

    void SetXpEarned(int32_t xp) { m_xpEarned = xp; }
    int32_t GetXpEarned() const { return m_xpEarned; }
    int32_t GetBestPlayerId() const { return m_bestPlayerId; }

    // The icon frame of a loadout slot (1 to 9) holding the id; the empty slot's frame for an id below 1 or
    // outside its table.
    static int32_t GetLoadoutIconFrame(const GameMpManager& session, int32_t slot, int32_t id);

    // The XP bar of an XP total: whether it shows, its segments of frame 87 (out of the frame-50 modules less
    // two), and the "total / next" text's presence.
    struct SXpBar {
        bool shown = false;
        int32_t segments = 0;
        bool totalText = false;
        int32_t total = 0;
        int32_t high = 0;
    };
    static SXpBar ComputeXpBar(const GameMpManager& session, int32_t total, int32_t barModules);
    // The team bonus lines for the local player: the best-of-team XP (-1 when the player is not its team's best)
    // and the win XP (-1 when its team did not win).
    struct SBonusLines {
        int32_t bestOfTeam = -1;
        int32_t win = -1;
    };
    static SBonusLines ComputeBonusLines(const GameMpManager& session);

private:
    int32_t X(float x) const;
    int32_t Y(float y) const;
    void PaintAvatar(float x, float y);
    // The insignia at the point and the lines beside it; the score line only with withScore.
    void PaintPlayerBlock(const MpPlayer& player, const SMatchPlayerProgress& details, float y, float insigniaY,
                          bool withScore);
    void PaintLoadout(const GamePlayerDescription::Loadout& loadout);
    void PaintSummary(GameMpManager& session);
    void PaintXpBar(GameMpManager& session);
    void DrawText(CFont* font, const char* text, float x, float y, int32_t anchor, uint32_t colour);

    CFont* m_smallFont = nullptr;
    CFont* m_mediumFont = nullptr;
    CSprite* m_sheet = nullptr;
    CSprite* m_ranks = nullptr;
    SPauseMenuLayout m_layout;
    int32_t m_shiftX = 0;
    int32_t m_shiftY = 0;
    int32_t m_bestPlayerId = -1;
    bool m_online = false;
    int32_t m_xpEarned = 0;
};
