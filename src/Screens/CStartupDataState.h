#pragma once

#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

// The one-update state between the logo movie and the menu loading: it hands the game's global data to
// their services and reports the game to the cross-promotion service, then replaces itself by the menu
// loading state with the title splash to follow (or, asked for on the command line, by that level's
// loading state).
class CStartupDataState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kStartupData;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    int Enter() override { return 1; }
    void Update() override;
    void Paint() override {}

private:
    // A level asked for and missing ends the run while this state stays on top: it acts once only.
    bool m_done = false;
};
