#pragma once

#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <cstdint>

// Stands on the stack while the social feature's views cover the screen: it opens the feature, draws nothing,
// and once the views have closed it clears the stack and loads the menus afresh.
class CKelvoState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kKelvo;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    // Every sound stops; the feature opens in the game's language.
    int Enter() override;
    // The status bar goes back to the application's orientation.
    void Exit() override;
    // Once the views have closed: the stack is cleared (this state with it) and the menus load again.
    void Update() override;
    void Paint() override {}

    // The feature's language code of a game language: the same, except Spanish (3) and Italian (4)
    // exchanged, and 0 for anything outside 1 to 9.
    static int32_t FeatureLanguage(int32_t language);
    bool IsPortrait90() const { return m_portrait90; }

private:
    bool m_portrait90 = false;
};
