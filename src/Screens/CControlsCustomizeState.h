#pragma once

#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <memory>

class CButtonSpr;
class CLevelInterface;

// The controls editor, pushed by the pause screen's controls page over the running level: the player drags
// the level's on-screen controls to new places. It draws two buttons over the game: defaults puts every
// control back in its place, done writes the layout file and closes the editor. Only done writes.
class CControlsCustomizeState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kControlsCustomize;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    // The two buttons; the level's controls become movable and three HUD buttons go away meanwhile.
    int Enter() override;
    void Exit() override;
    void Update() override;
    // The game two below with the controls being moved, then the buttons.
    void Paint() override;

    CButtonSpr* GetDefaultsButton() const { return m_defaultsButton.get(); }
    CButtonSpr* GetDoneButton() const { return m_doneButton.get(); }

private:
    // The running level's interface being edited; null without one.
    static CLevelInterface* EditedInterface();

    std::unique_ptr<CButtonSpr> m_defaultsButton;
    std::unique_ptr<CButtonSpr> m_doneButton;
};
