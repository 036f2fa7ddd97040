#pragma once

#include "Multiplayer/UnlockableItem.h"
#include "Screens/StateTypeIds.h"
#include "Screens/gxGameState.h"

#include <memory>
#include <vector>

class CUnlockPanel;

// The match's results screen as it stands until the screen itself is built: it answers the results' type, so the
// screens that look for it find it, and shows the level it covers. What the match unlocked shows on the unlock
// panel over it, one unlock at a time, until the last is confirmed.
class CMatchResultsState : public gxGameState {
public:
    static constexpr int kTypeId = StateTypeId::kMatchResults;

    explicit CMatchResultsState(std::vector<UnlockableItem> unlocks = {});
    ~CMatchResultsState() override;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    int Enter() override;
    void Update() override;
    void Paint() override;

    const CUnlockPanel* GetUnlockPanel() const { return m_unlockPanel.get(); }
    const std::vector<UnlockableItem>& GetUnlocks() const { return m_unlocks; }

private:
    std::vector<UnlockableItem> m_unlocks;
    std::unique_ptr<CUnlockPanel> m_unlockPanel;
};
