#pragma once

#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

// The in-game pause screen, pushed over the level being played (CLevel::OpenPauseMenu). So far it holds the
// game below it until it is told to resume; its menu (options, restart, quit) comes with the front end's screens.
class CPauseMenuState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kPauseMenu;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    void Update() override {}
    void Paint() override {}
    // "resume": the sounds the pause held go on and the screen leaves at the frame's safe point (once).
    void OnCommand(const vantor::core::stringc& command) override;

    bool IsResuming() const { return m_resuming; }

private:
    bool m_resuming = false;
};
