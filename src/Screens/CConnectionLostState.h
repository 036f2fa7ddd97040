#pragma once

#include "Screens/CMenuGameState.h"

#include <cstdint>

class IMenuObject;

// The pop-up menu screen telling that a multiplayer connection ended: the menus' screen 8525 with the kind's
// message in its text box (none for kind 0 and kinds above 5) and its note, hidden for the lost network of
// kind 5. It ends only through the screen's "ReturnToMainMenu": the match kind goes back to none, the menus
// are reset and the stack pops down to the main menu; with no main menu on the stack, it is cleared and the
// menus load afresh. The other commands are dropped.
class CConnectionLostState : public CMenuGameState {
public:
    // The kind without a message: the connection simply went.
    static constexpr int32_t kKindNoMessage = 0;
    static constexpr int32_t kScreen = 8525;
    static constexpr int32_t kTextWidget = 8532;
    static constexpr int32_t kNoteWidget = 8530;
    static constexpr int32_t kNetworkLostMessage = 475;

    explicit CConnectionLostState(int32_t kind);

    // The effect sounds stop.
    int Enter() override;
    void Update() override;

    // The message string of a kind; -1 for none.
    static int32_t MessageOf(int32_t kind);
    int32_t GetKind() const { return m_kind; }

private:
    // The widgets shown as the kind says.
    void ShowMessage();
    void ReturnToMainMenu();

    int32_t m_kind = 0;
    IMenuObject* m_textWidget = nullptr;
};
