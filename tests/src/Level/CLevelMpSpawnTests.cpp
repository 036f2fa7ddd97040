#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Math/GameRandom.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

using vantor::core::vector3df;

// A hosted session whose local player sits in the given slot.
class SpawnSession : public GameMpManager {
public:
    explicit SpawnSession(int32_t myIndex) {
        m_transport = std::make_unique<Comms>(true);
        m_myPlayerId = myIndex;
    }
    void SetMyIndex(int32_t index) { m_myPlayerId = index; }
};

class CLevelMpSpawnTest : public ::testing::Test {
protected:
    CZone& AddZone(int32_t id) {
        auto* zone = new CZone;
        zone->SetId(id);
        level.GetZoneManager()->AddZone(zone);
        return *zone;
    }
    // A spawn point of the zone (the zone owns it).
    void AddSpawnPoint(CZone& zone, int32_t id, const vector3df& position, int32_t team = 0, bool enabled = true) {
        auto* point = new CSpawnPointObject;
        point->SetId(id);
        point->GetTemplate().team = team;
        point->SetPositionKeepZone(position);
        point->SetActive(enabled);
        zone.AddSpawnPoint(point);
    }
    // An active participant of the slot with a body at the position.
    MpPlayer& AddPlayer(int32_t index, int32_t team, const vector3df& position) {
        bodies.push_back(std::make_unique<CGameObject>(1));
        bodies.back()->SetPositionKeepZone(position);
        MpPlayer& player = session.GetPlayer(index);
        player.playerIndex = index;
        player.active = true;
        player.team = team;
        player.gameObject = bodies.back().get();
        return player;
    }
    // The ids ChooseSpawnPoint answers over a run of seeds.
    std::set<int32_t> Choices(int32_t playerIndex, uint32_t runs = 64) {
        std::set<int32_t> ids;
        for (uint32_t seed = 1; seed <= runs; ++seed) {
            SetRandomSeed(seed * 7919u);
            ids.insert(level.ChooseSpawnPoint(playerIndex));
        }
        return ids;
    }

    GlobalEventManager global;
    CLevel level;
    SpawnSession session{0};
    std::vector<std::unique_ptr<CGameObject>> bodies;
};

TEST_F(CLevelMpSpawnTest, SpawnChoiceFollowsTheGameModesRules) {
    struct Case {
        const char* name;
        int32_t mode;
        // Teams of player 0, of player 1 and of the two spawn points.
        int32_t teams[2];
        int32_t pointTeam;
        vector3df other;
        bool lastUsedFirst;
        std::set<int32_t> expected;
    };
    const Case cases[] = {
        // An enemy far off: the last-used point 1 is skipped while point 2 passes.
        {"last used skipped", 0, {0, 0}, 0, {500, 0, 0}, true, {2}},
        // 9.9 from point 1: too close in mode 0 (10.0), far enough in mode 3 (5.0).
        {"enemy refused in mode 0", 0, {0, 0}, 0, {9.9f, 0, 0}, false, {2}},
        {"enemy accepted in mode 3", 3, {1, 2}, 1, {9.9f, 0, 0}, false, {1, 2}},
        // A living teammate in mode 2: the candidate nearest to it.
        {"nearest the teammate in mode 2", 2, {1, 1}, 0, {95, 0, 0}, false, {2}},
        // Mode 3 takes the spawn points of the own team only.
        // Mode 7 does not skip the last-used point and spawns next to the other player.
        {"mode 7 next to the other player", 7, {0, 0}, 0, {-5, 0, 0}, true, {1}},
        {"other team's points refused in mode 3", 3, {2, 1}, 1, {500, 0, 0}, false, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        level.GetZoneManager()->Clear();
        session.ClearPlayers();
        session.SetGameMode(c.mode);
        CZone& zone = AddZone(1);
        AddSpawnPoint(zone, 1, {0, 0, 0}, c.pointTeam);
        AddSpawnPoint(zone, 2, {100, 0, 0}, c.pointTeam);
        // Disabled: only the fallback list holds it.
        AddSpawnPoint(zone, 3, {300, 0, 0}, c.pointTeam, false);
        AddPlayer(0, c.teams[0], {1000, 0, 0});
        AddPlayer(1, c.teams[1], c.other);
        session.GetPlayer(0).lastSpawnPointId = c.lastUsedFirst ? 1 : -1;
        EXPECT_EQ(Choices(0), c.expected);
    }
}

TEST_F(CLevelMpSpawnTest, EveryPointBlockedFallsBackToAllAndNoneGivesMinusOne) {
    session.SetGameMode(0);
    EXPECT_EQ(level.ChooseSpawnPoint(0), -1) << "no participant";
    AddPlayer(0, 0, {1000, 0, 0});
    AddPlayer(1, 0, {0, 0, 0});
    EXPECT_EQ(level.ChooseSpawnPoint(0), -1) << "no spawn point";
    EXPECT_EQ(level.PickTeamSpawnPoint(0), -1);
    // Both enabled points are next to the enemy: every point, the disabled one too, may be chosen.
    CZone& zone = AddZone(1);
    AddSpawnPoint(zone, 1, {1, 0, 0});
    AddSpawnPoint(zone, 2, {0, 0, 1});
    AddSpawnPoint(zone, 3, {0, 0, 2}, 0, false);
    EXPECT_EQ(Choices(0), (std::set<int32_t>{1, 2, 3}));
    // The fallback list stops at 12 within a zone, but a later zone still adds its first point.
    for (int32_t id = 4; id <= 14; ++id) {
        AddSpawnPoint(zone, id, {0, 0, 0});
    }
    CZone& second = AddZone(2);
    AddSpawnPoint(second, 50, {0, 1, 0});
    AddSpawnPoint(second, 51, {0, 1, 0});
    EXPECT_EQ(Choices(0, 400), (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 50}));
}

TEST_F(CLevelMpSpawnTest, TeamListsHoldEveryEnabledPointAndATeamOutsideTheListsPicksNone) {
    session.SetGameMode(3);
    CZone& zone = AddZone(1);
    for (int32_t id = 1; id <= 70; ++id) {
        AddSpawnPoint(zone, id, {static_cast<float>(id), 0, 0}, 1);
    }
    AddSpawnPoint(zone, 100, {0, 0, 0}, 2, false);
    AddSpawnPoint(zone, 101, {0, 0, 0}, 2);
    std::set<int32_t> picked;
    for (uint32_t seed = 1; seed <= 2000 && picked.size() < 70; ++seed) {
        SetRandomSeed(seed);
        picked.insert(level.PickTeamSpawnPoint(1));
    }
    EXPECT_EQ(picked.size(), 70u) << "all 70 points of team 1 are eligible";
    EXPECT_EQ(*picked.rbegin(), 70);
    EXPECT_EQ(level.PickTeamSpawnPoint(2), 101) << "the disabled point is not in the list";
    EXPECT_EQ(level.PickTeamSpawnPoint(3), -1);
    EXPECT_EQ(level.PickTeamSpawnPoint(-1), -1);

    // Mode 7: the first point of the local player's own list; local index 3 has none.
    session.SetGameMode(7);
    EXPECT_EQ(level.PickTeamSpawnPoint(0), 1);
    session.SetMyIndex(3);
    EXPECT_EQ(level.PickTeamSpawnPoint(0), -1);
}

} // namespace
