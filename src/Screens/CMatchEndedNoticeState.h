#pragma once

#include "Screens/gxGameState.h"

#include <cstdint>
#include <memory>

class CButtonSpr;

// Tells the player that a multiplayer game cannot go on (the connection was lost, the server quit, ...). Its
// OK button always leads back to the menus: the level and the session end, the menus load afresh.
class CMatchEndedNoticeState : public gxGameState {
public:
    // Over an online connection the lobby client is told to leave at once.
    explicit CMatchEndedNoticeState(int32_t kind);
    ~CMatchEndedNoticeState() override;

    // The OK button; the effect sounds stop.
    int Enter() override;
    void Exit() override;
    // The OK button; chosen, the tracking event of the kind and the way back to the menus.
    void Update() override;
    // The game below and the panel when dimmed, the title, the kind's message and the OK button.
    void Paint() override;

    // The message string of a kind, -1 for a kind without one.
    static int32_t MessageOf(int32_t kind);
    // The level tracking event sent when the notice is left.
    static int32_t TrackingEventOf(int32_t kind);
    int32_t GetKind() const { return m_kind; }
    bool IsDimmed() const { return m_dimBackground; }
    CButtonSpr* GetOkButton() const { return m_okButton.get(); }
    // Where the title is drawn, in screen pixels.
    int32_t GetTitleY() const;

private:
    int32_t m_kind = 0;
    bool m_dimBackground = false;
    std::unique_ptr<CButtonSpr> m_okButton;
};
