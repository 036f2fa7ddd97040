#pragma once

#include "Screens/gxGameState.h"

#include "vantor/core/stringc.h"

#include <cstdint>
#include <vector>

// Base of the front-end states whose picture and touches come entirely from the menu system: its
// update runs the menu manager's frame and its paint draws the menus. Menu scripts send it command
// names (OnCommand), which the derived state works through after the menus' update, matching each
// name exactly.
class CMenuGameState : public gxGameState {
public:
    // The menu manager's frame with the frame's own elapsed time.
    void Update() override;
    void Paint() override;
    void Suspend() override {}
    void Resume() override {}
    // Queued for the derived state's next update.
    void OnCommand(const vantor::core::stringc& command) override;

    const std::vector<vantor::core::stringc>& GetPendingCommands() const { return m_pendingCommands; }

    // The online states' check at the start of each update. A lobby error that ends the connection (-2, 40,
    // 41, 50, 16464), or Wi-Fi gone whatever the lobby says, ends the multiplayer game and puts the
    // connection-lost screen in place of the top state: kind 3 for Wi-Fi, 5 for 16464, else 0. Returns 1 when
    // it did so; this state is deleted then, and the caller returns at once without touching it.
    int CheckConnectionLost();
    // The connection-lost screen's kind for a lobby error, or -1 when the error leaves the connection alone.
    static int32_t ConnectionLostKind(int32_t lobbyError, bool wifiConnected);

protected:
    // The queued names, taken out of the state: a command that leaves the state drops those behind it.
    std::vector<vantor::core::stringc> TakePendingCommands();

private:
    std::vector<vantor::core::stringc> m_pendingCommands;
};

// The menu-driven states that menu scripts push by name, so far answering only "PopState" (the state
// pops itself); their screens' own commands come with the screens.
class CMenuDrivenState : public CMenuGameState {
public:
    void Update() override;

protected:
    // Works through the queue: "PopState" pops the state and drops the commands behind it; the others are
    // dropped.
    void PopOnCommand();
};

// The online ones check the connection first, as every online menu state does.
class COnlineMenuDrivenState : public CMenuDrivenState {
public:
    void Update() override;
};
