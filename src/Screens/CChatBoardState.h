#pragma once

#include "Screens/PauseMenuLayout.h"
#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <cstdint>
#include <memory>

class CButtonSpr;
class CFont;
class CPagerControl;
class CSprite;

// The quick-chat board of a multiplayer match, pushed when the chat tab is tapped. It slides in from the screen
// edge the tab sits on and offers the fixed lines of the match's game mode (sent to the player's team) and the
// general ones (sent to everybody). Picking a line sends it, shows it on the player's own chat display and fades
// the board out; a sideways swipe or an arrow slides it out to that side without sending, and the chat tab moves
// to that side. The match below keeps running and keeps being drawn.
class CChatBoardState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kChatBoard;
    static constexpr int32_t kTitleText = 1703;

    CChatBoardState();
    ~CChatBoardState() override;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    int Enter() override;
    void Exit() override;
    // The match below, then (only while the board is on top) the board's own step by the frame's time.
    void Update() override;
    void Paint() override;

    // One step of the board's slide, fade and choices after t milliseconds.
    void Advance(int32_t t);

    CPagerControl* GetPager() const { return m_pager.get(); }
    CButtonSpr* GetLeftArrow() const { return m_leftArrow.get(); }
    CButtonSpr* GetRightArrow() const { return m_rightArrow.get(); }
    // The pager's page id of the mode's lines and of the general lines; -1 when the mode has none.
    int32_t GetModePage() const { return m_modePage.pageId; }
    int32_t GetGeneralPage() const { return m_generalPage.pageId; }
    int32_t GetBoardX() const;
    int32_t GetTargetX() const { return m_targetX; }
    int32_t GetBackgroundAlpha() const { return m_backgroundAlpha; }
    int32_t GetChannelIconFrame() const { return m_channelIcon; }
    bool IsEntering() const { return m_entering; }
    bool IsLeaving() const { return m_leaving; }
    bool IsClosing() const { return m_closing; }

protected:
    // The frame's time without slow motion, in ms.
    virtual int32_t FrameTimeMs() const;
    // The side of the level's chat tab (0 left, 1 right), and moving the tab to a side.
    virtual int32_t ChatSide() const;
    virtual void SetChatSide(int32_t side);

private:
    struct SPage {
        int32_t firstMessage = -1;
        int32_t messageCount = 0;
        int32_t pageId = -1;
    };
    void AddPage(SPage& page, int32_t x, int32_t y);
    void MoveBoard(int32_t dx);
    void SendFrom(const SPage& page, int32_t team);
    void StartLeaving(int32_t side);
    void UpdateBackgroundAlpha();

    CSprite* m_sprite = nullptr;
    CFont* m_font = nullptr;
    std::unique_ptr<CPagerControl> m_pager;
    std::unique_ptr<CButtonSpr> m_leftArrow;
    std::unique_ptr<CButtonSpr> m_rightArrow;
    SPage m_modePage;
    SPage m_generalPage;
    SPauseMenuLayout m_layout;
    int32_t m_targetX = 0;
    int32_t m_edge = 0;
    int32_t m_side = 0;
    bool m_teamMode = false;
    bool m_entering = false;
    bool m_leaving = false;
    bool m_closing = false;
    int32_t m_backgroundAlpha = 0;
    int32_t m_channelIcon = 2;
};
