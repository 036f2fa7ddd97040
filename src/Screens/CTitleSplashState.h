#pragma once

#include "Events/IEventRecv.h"
#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include "vantor/core/stringc.h"

#include <cstdint>

class CFont;

// The title picture above the main menu after the menus loaded at start-up, with a prompt blinking 500 ms on
// and 500 ms off, until a finger goes down anywhere; the next update pops it and the main menu is underneath.
class CTitleSplashState : public gxGameState, public IEventRecv {
public:
    static constexpr int kTypeId = StateTypeId::kTitleSplash;
    static constexpr const char* kSpriteName = "splash.bsprite";
    static constexpr int32_t kPromptTextId = 1;
    static constexpr int32_t kFooterTextId = 914;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    int Enter() override;
    void Exit() override;
    void Update() override;
    void Paint() override;
    void Resume() override {}
    // A finger going down (event 5, pressed) dismisses the splash.
    void OnEvent(const EventRecord* event, EventManager* sender) override;

    bool IsTouched() const { return m_touched; }
    // The prompt shows in the first half of every second.
    static bool IsPromptShown(int32_t elapsedMs) { return elapsedMs % 1000 < 500; }

private:
    bool m_touched = false;
    CFont* m_promptFont = nullptr;
    CFont* m_footerFont = nullptr;
    int32_t m_elapsedMs = 0;
    int32_t m_frame = 0;
    vantor::core::stringc m_spriteName = kSpriteName;
};
