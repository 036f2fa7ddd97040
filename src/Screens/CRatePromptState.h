#pragma once

#include "Screens/CButtonGroup.h"
#include "Screens/gxGameState.h"

#include <cstdint>

class CFont;
class CSprite;

// The prompt over the end of a level or a match that asks the player to rate the game: the screen below dimmed,
// a panel with a title and three buttons (rate now, never, later). The answer is reported as a tracking event and
// recorded in the rating flags, then the whole stack makes way for the next screen: the menus' loading, or the
// loading of the catalogue's current level. During a match the match goes on under the prompt.
class CRatePromptState : public gxGameState {
public:
    static constexpr int32_t kConsumedEvent = 77;
    static constexpr const char* kSheet = "Chatboard.bsprite";
    static constexpr int32_t kPanelFrame = 255;
    static constexpr int32_t kGlowFrame = 256;
    static constexpr int32_t kTitleTextId = 1829;
    static constexpr int32_t kButtonTextIds[3] = {451, 452, 1249};
    static constexpr int32_t kTrackingEvent = 28204;
    static constexpr int32_t kTrackingValues[3] = {28455, 28456, 28457};
    enum EButton : int { BUTTON_RATE = 0, BUTTON_NEVER = 1, BUTTON_LATER = 2 };
    // The dim colour word (bytes red, green, blue, alpha in memory): black at alpha 180.
    static constexpr uint32_t kDimColour = 0xB4000000u;

    // multiplayer: from a match's results; toMenus: leave to the menus (menuOption goes to their loading) rather
    // than to the current level.
    CRatePromptState(bool multiplayer, bool toMenus, bool menuOption);

    // The prompt takes the one event it is asked about and lets every other pass.
    int HandleEvent(int code) override { return code == kConsumedEvent ? 1 : 0; }
    int Enter() override;
    void Exit() override;
    void Update() override;
    void Paint() override;

    float GetScale() const { return m_scale; }
    int32_t GetOffsetX() const { return m_offsetX; }
    int32_t GetOffsetY() const { return m_offsetY; }
    int32_t GetPanelX() const { return m_panelX; }
    int32_t GetPanelY() const { return m_panelY; }
    const CButtonGroup& GetButtons() const { return m_buttons; }

private:
    // Records the answer and replaces the whole stack with the next screen; this state is gone after it.
    void Leave(int button);

    CSprite* m_sheet = nullptr;
    CFont* m_font = nullptr;
    CButtonGroup m_buttons;
    struct SBox {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
    } m_titleBox;
    float m_scale = 1.0f;
    int32_t m_panelX = 0;
    int32_t m_panelY = 0;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
    // The centring offsets last applied to the buttons.
    int32_t m_buttonShiftX = 0;
    int32_t m_buttonShiftY = 0;
    bool m_multiplayer = false;
    bool m_toMenus = false;
    bool m_menuOption = false;
};
