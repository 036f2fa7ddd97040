#pragma once

#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

// The chat-board panel's screen over a running match. So far it only answers its type id, which the
// application and the multiplayer frame test to know a match screen is on top; its panel comes later.
class CChatBoardPanelState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kChatBoardPanel;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    void Update() override {}
    void Paint() override {}
};
