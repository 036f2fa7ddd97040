#pragma once

#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <string>
#include <utility>

// The screen over a campaign mission that was won, pushed by the level script's "EndLevel". So far it
// holds its text and answers its state kind; the score sheet, the pay-out and the way on to the next
// level come with the front end's screens.
class CMissionCompleteState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kMissionComplete;

    explicit CMissionCompleteState(std::string text) : m_text(std::move(text)) {}

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    void Update() override {}
    void Paint() override {}

    const std::string& GetText() const { return m_text; }

private:
    std::string m_text;
};
