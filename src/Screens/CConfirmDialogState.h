#pragma once

#include "Screens/CButtonGroup.h"
#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <cstdint>

// The yes/no question asked over a running level before an action that throws progress away: restart the
// level, restart from the checkpoint, or quit to the menus. Pushed by the pause menu and the mission-failed
// screen with a message and a kind; cancel pops it, confirm carries out the kind's action. In a multiplayer
// session the game under it keeps running.
class CConfirmDialogState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kMessageNotice;
    static constexpr int kCancelButton = 0;
    static constexpr int kConfirmButton = 1;
    enum EKind : int32_t { KIND_RESTART_LEVEL = 0, KIND_RESTART_CHECKPOINT = 1, KIND_QUIT = 2 };
    static constexpr int32_t kNoMessage = -1;

    CConfirmDialogState(int32_t messageId, int32_t kind);

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    // The cancel and confirm buttons on the chat board sheet.
    int Enter() override;
    void Exit() override;
    // The game below (in a session), the buttons, then the chosen action.
    void Update() override;
    // The game two below, dimmed, the dialog frame, the message and the buttons.
    void Paint() override;
    void Resume() override {}

    int32_t GetMessageId() const { return m_messageId; }
    int32_t GetKind() const { return m_kind; }
    CButtonGroup& GetButtons() { return m_buttons; }

private:
    // Leaves the level for the menus; the clearing of the stack deletes this state, so nothing runs after it.
    void Quit();
    // The state the session keeps updating under the dialog: the ranks screen right below, else the game two
    // below; null outside a session.
    gxGameState* GetRunningStateBelow() const;

    CButtonGroup m_buttons;
    int32_t m_messageId = kNoMessage;
    int32_t m_kind = KIND_RESTART_LEVEL;
};
