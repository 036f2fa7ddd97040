#pragma once

#include "Screens/CMenuGameState.h"
#include "Screens/StateTypeIds.h"

#include <cstdint>

// The online hub, where every online activity starts: the quick match, the room list, a new room, the
// leaderboard, the kill signature, the match history, the armory and the tournaments. "PopState" leaves
// the online layer: the lobby client and the match services go with the hub.
class COnlineHubState : public CMenuGameState {
public:
    static constexpr int kTypeId = StateTypeId::kOnlineHub;
    static constexpr int32_t kAvatarPicture = 150095;
    static constexpr int32_t kAvatarPlaceholder = 245189;
    static constexpr int32_t kTournamentsButton = 150099;
    static constexpr int32_t kSignatureScreen = 150778;
    static constexpr int32_t kHistoryScreen = 8006;
    static constexpr int32_t kArmoryScreen = 150108;
    static constexpr int32_t kNoTournamentsScreen = 8118;
    static constexpr int32_t kTournamentsScreen = 150750;

    bool IsType(int typeId) const override { return typeId == kTypeId; }
    void Exit() override {}
    void Update() override;

private:
    // The number of tournaments the match services know.
    static int32_t TournamentCount();
    void LeaveOnlineLayer();
};
