#pragma once

#include "Screens/CMenuGameState.h"

#include <cstdint>

// Another player's online statistics, shown once they have arrived: the rank insignia, name, level, the experience
// to the next level with the current and next rank pictures, and the profile's counters. Nothing is filled while
// the profile or the back end's statistics record is missing.
class CPlayerStatisticsState : public CMenuGameState {
public:
    int Enter() override { return 1; }
    void Exit() override {}
    void Update() override;

    static constexpr int32_t kInsigniaId = 8035;
    static constexpr int32_t kRankPictureId = 8059;
    static constexpr int32_t kNameId = 8070;
    static constexpr int32_t kLevelTextId = 8072;
    static constexpr int32_t kLevelPictureId = 8073;
    static constexpr int32_t kNextLevelPictureId = 8075;
    static constexpr int32_t kXpToGoTextId = 8076;
    // The profile's first three counters.
    static constexpr int32_t kCounterIds[] = {8078, 8080, 8082};

private:
    void Fill();
};
