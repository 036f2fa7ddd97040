#pragma once

#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

// The match's results screen as it stands until the screen itself is built: it answers the results' type, so the
// screens that look for it find it, and shows the level it covers.
class CMatchResultsState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kMatchResults;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    int Enter() override { return 0; }
    void Update() override {}
    void Paint() override;
};
