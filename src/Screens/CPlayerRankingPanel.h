#pragma once

#include "HUD/CButton.h"
#include "Screens/PauseMenuLayout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CButtonSpr;
class CFont;
class CSlider;
class CSprite;
class GameMpManager;
struct MpPlayer;

// The players of a multiplayer match ordered by score: one list, or one per team with a bar between them. It
// rebuilds its order every update from the session, highlights the local player's row, scrolls with its scroll
// bar and, online, puts an add-friend button on the row of every other player who is not a friend yet. In the
// team modes it publishes each team's best player to the session. It takes no touches itself; its owner updates
// and paints it once a frame.
class CPlayerRankingPanel : public CButton {
public:
    struct TPlayerStat {
        int32_t playerId = -1;
        // The kill counter (game mode 2: the mode's first counter).
        int32_t value = 0;
    };
    enum EList { LIST_SINGLE, LIST_FIRST_TEAM, LIST_SECOND_TEAM };
    static constexpr int32_t kColumns = 8;
    static constexpr int32_t kAddFriendText = 1226;

    // rect: the panel's pixels on the stored screen (without the viewport's centring).
    CPlayerRankingPanel(const Rect& rect, bool online);
    ~CPlayerRankingPanel() override;

    void Update() override;
    // alpha goes to the local player's highlight frames only.
    void Paint(int32_t alpha) override;

    const std::vector<TPlayerStat>& GetList(EList list) const { return m_lists[list]; }
    // One button per player slot of the session once online; null past them.
    CButtonSpr* GetFriendButton(int32_t slot) const;
    int32_t GetFriendButtonCount() const { return static_cast<int32_t>(m_friendButtons.size()); }
    int32_t GetColumnX(int32_t column) const { return m_columns[static_cast<size_t>(column)]; }
    int32_t GetScrollOffset() const { return m_scrollOffset; }
    CSlider* GetScrollBar() const { return m_scrollBar.get(); }
    // Appends buttons up to the session's slots and enables each one for an active other player who is not a
    // friend.
    void SyncFriendButtons();

private:
    struct SRowPaint;
    static void InsertSorted(std::vector<TPlayerStat>& list, const TPlayerStat& stat, int32_t score,
                             const std::vector<MpPlayer>& players);
    void SendFriendRequests(GameMpManager& session);
    void PaintCaptions(int32_t shiftX, int32_t shiftY);
    int32_t PaintList(const std::vector<TPlayerStat>& list, bool secondTeam, int32_t y, int32_t& place,
                      const SRowPaint& paint);
    void PaintRow(const TPlayerStat& stat, int32_t y, int32_t shiftX);
    void PaintRowMode7(int32_t place, const TPlayerStat& stat, int32_t y, int32_t shiftX);
    void DrawNumber(int32_t value, int32_t x, int32_t y, int32_t anchor);
    int32_t ColumnPixel(int32_t column, int32_t shiftX) const;

    CFont* m_font = nullptr;
    int32_t m_lineHeight = 0;
    uint32_t m_savedColour = 0;
    SPauseMenuLayout m_layout;
    CSprite* m_sheet = nullptr;
    std::unique_ptr<CSlider> m_scrollBar;
    int32_t m_scrollOffset = 0;
    int32_t m_contentHeight = 0;
    bool m_online = false;
    bool m_mode7 = false;
    int32_t m_gameMode = 0;
    std::array<std::vector<TPlayerStat>, 3> m_lists;
    std::vector<std::unique_ptr<CButtonSpr>> m_friendButtons;
    std::array<int32_t, kColumns> m_columns{};
};
