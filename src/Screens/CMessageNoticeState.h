#pragma once

#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <cstddef>
#include <memory>

class CButtonSpr;

// A message from the multiplayer code shown over the game with an OK button, which pops it; the state below
// then goes on. The game two below keeps running under it, unless the ranks screen is right below.
class CMessageNoticeState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kMessageNotice;
    // The text is kept up to this many bytes with its terminator; a longer one is cut.
    static constexpr size_t kTextCapacity = 1024;

    explicit CMessageNoticeState(const char* text);
    ~CMessageNoticeState() override;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    // The OK button on the chat board.
    int Enter() override;
    void Exit() override;
    // The game two below (unless the ranks screen is right below), then the OK button while on top.
    void Update() override;
    // The game two below, the veil, the dialog frame, the title, the text and the OK button.
    void Paint() override;
    void Suspend() override {}
    void Resume() override {}

    const char* GetText() const { return m_text; }
    CButtonSpr* GetOkButton() const { return m_okButton.get(); }

private:
    std::unique_ptr<CButtonSpr> m_okButton;
    char m_text[kTextCapacity] = {};
};
