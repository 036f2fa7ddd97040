// A client told that a flag was taken (message 41) announces the take once: the taker's own line, a team
// mate's, or the warning that the other team has it.
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CFlagComponent.h"
#include "Objects/CGameObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int32_t kTakenFlagId = 55;

// A client of a capture-the-flag match whose player is in slot 0, on team 1; slot 1 is on team 1, slot 2
// on team 2.
class FlagTakeClient : public GameMpManager {
public:
    FlagTakeClient() {
        m_transport = std::make_unique<Comms>(false);
        m_myPlayerId = 0;
        SetGameMode(3);
        SetMatchRunning(true);
        for (int32_t slot = 0; slot < 3; ++slot) {
            GetPlayer(slot).active = true;
            GetPlayer(slot).team = slot < 2 ? 1 : 2;
        }
    }
};

// Message 41 as the host sends a take: flag 55, taken by the player, no killer, carried, position 0, zone
// 12, not home.
std::vector<uint8_t> FlagTakenMessage(uint8_t taker) {
    return {GameMpManager::kMessageFlagState, 0, 0, 0, 55, taker, 255, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0};
}

TEST(FlagTakenAnnouncementTest, EachTakeIsAnnouncedOnce) {
    struct Case {
        const char* what;
        uint8_t taker;
        std::vector<std::pair<int32_t, int32_t>> lines;
    };
    const std::vector<Case> cases = {
        {"this device's player", 0, {{24, 0}}},
        {"a team mate", 1, {{GameMpManager::VOICE_FLAG_TAKEN_BY_OWN_TEAM, 0}}},
        {"the other team", 2, {{GameMpManager::VOICE_OWN_FLAG_TAKEN, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLevel level;
        auto* zone = new CZone;
        zone->SetId(12);
        level.GetZoneManager()->AddZone(zone);
        CGameObject flag(102);
        flag.SetId(kTakenFlagId);
        flag.SetZone(zone);
        flag.AddComponent(new CFlagComponent(&flag));
        zone->ApplyPendingObjects();
        FlagTakeClient client;
        const std::vector<uint8_t> message = FlagTakenMessage(c.taker);
        ASSERT_EQ(message.size(), GameMpManager::kFlagStateMessageSize);
        EXPECT_TRUE(client.HandleFlagStateMessage(message.data(), message.size()));
        EXPECT_EQ(client.GetPlayer(c.taker).carriedFlagId, kTakenFlagId);
        EXPECT_EQ(client.GetVoiceQueue(), c.lines);
        flag.SetZone(nullptr);
        zone->ApplyPendingObjects();
    }
}

} // namespace
