#pragma once

#include "Screens/CButtonGroup.h"
#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <cstdint>

// The screen over a lost mission: pushed by the level being played when its player has died, and by the
// level script's "EndLevel" with false. It darkens the frozen game for a second, then plays the mission-failed
// music and offers two buttons: restart from the last checkpoint, or quit.
class CMissionFailedState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kMissionFailed;
    static constexpr int kRestartButton = 0;
    static constexpr int kQuitButton = 1;
    static constexpr float kFadeMs = 1000.0f;
    // The question of the quit's confirmation.
    static constexpr int32_t kQuitMessage = 434;
    // The overlay at the end of the fade, ARGB.
    static constexpr uint32_t kEndColour = 0xC8141414u;

    CMissionFailedState();

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    // Builds the two buttons, both disabled until the fade ends.
    int Enter() override;
    void Exit() override;
    // Step with the application's frame time.
    void Update() override;
    // One update of elapsedMs: the buttons, the fade and, once it is over, the music and the buttons enabled;
    // the restart chosen leaves this screen and restarts the level at its checkpoint.
    void Step(int32_t elapsedMs);
    // The frozen game below, the overlay of the fade, the buttons.
    void Paint() override;
    void Resume() override { m_buttons.Reset(); }
    // "restart" and "quit" press that button for the next update (the menu code's way to choose).
    void OnCommand(const vantor::core::stringc& command) override;

    float GetFadeMs() const { return m_fadeMs; }
    // The overlay colour (ARGB) of the fade's present point.
    uint32_t GetOverlayColour() const;
    const CButtonGroup& GetButtons() const { return m_buttons; }
    // The restart was chosen.
    bool IsLeaving() const { return m_leaving; }

private:
    CButtonGroup m_buttons;
    float m_fadeMs = kFadeMs;
    int32_t m_musicId = -1;
    // The restart was chosen: the state leaves at the frame's safe point and does nothing more.
    bool m_leaving = false;
};
