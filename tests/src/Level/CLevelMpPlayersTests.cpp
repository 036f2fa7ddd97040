#include "Data/CDataStream.h"
#include "Events/GlobalEventManager.h"
#include "GameThread/GameTime.h"
#include "Level/CLevel.h"
#include "Level/CSpawnPointObject.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Multiplayer/CMPLoadoutComponent.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Multiplayer/RegisterMultiplayerComponents.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentFactory.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentPlayerCarComponent.h"
#include "Objects/Records/CComponentPlayerJeepComponent.h"
#include "Objects/Records/CComponentPlayerMachineGunComponent.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Physics/CPlayerJeepComponent.h"
#include "Physics/CPlayerMachineGunComponent.h"
#include "Physics/CPlayerRideComponents.h"
#include "Physics/RegisterVehicleComponents.h"
#include "Player/CGameCamera.h"

#include "platform/app/RunLoopClock.h"
#include "tests/src/Level/NullLevelUi.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A session whose own player sits in the given slot.
class PlayersSession : public GameMpManager {
public:
    PlayersSession(bool hosting, bool localConnection, int32_t myIndex) {
        m_transport = std::make_unique<Comms>(hosting, localConnection);
        m_myPlayerId = myIndex;
    }
};

// Records the session notices; the rest of the interface does nothing.
class NoticeRecorder : public leveltest::NullLevelUi {
public:
    explicit NoticeRecorder(std::vector<std::vector<int32_t>>& notices) : m_notices(notices) {}
    void AddAnnouncement(int32_t playerIndex, int32_t textId) override { m_notices.push_back({playerIndex, textId}); }
    void AddGameAction(int32_t a, int32_t b, int32_t c, int32_t d) override { m_notices.push_back({a, b, c, d}); }

private:
    std::vector<std::vector<int32_t>>& m_notices;
};

// A level whose library has the participants' and the camera's templates, with one zone of spawn points:
// 10 (team 1), 11 (team 2), 12 (team 1) enabled and 13 (team 2) disabled.
class CLevelMpPlayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearComponentRegistrations();
        RegisterComponentRecords();
        RegisterMultiplayerComponents();
        RegisterVehicleComponents();
        CObjectLibraryWriter writer;
        // The own player's templates carry its rides (those with a record) and its loadout.
        for (int32_t id : {CLevel::kLocalParticipantTemplate, CLevel::kLocalCoopParticipantTemplate}) {
            writer.AddTemplate(id)
                .Add(CComponentBase{}, true)
                .Add(CComponentPlayerJeepComponent{}, true)
                .Add(CComponentPlayerCarComponent{}, true)
                .Add(CComponentPlayerMachineGunComponent{}, true)
                .AddEmpty(CMPLoadoutComponent::kTypeId, true);
        }
        for (int32_t id :
             {CLevel::kRemoteParticipantTemplate, CLevel::kRemoteCoopParticipantTemplate, CGameCamera::kTemplateId}) {
            writer.AddTemplate(id).Add(CComponentBase{}, true);
        }
        libraryBytes = writer.Build();
        level.reset();
        level = std::make_unique<CLevel>();
        CDataStream stream(libraryBytes.data(), static_cast<int>(libraryBytes.size()), false);
        ASSERT_EQ(level->GetObjectLibrary()->Load(stream), 0);
        auto* zone = new CZone;
        zone->SetId(1);
        level->GetZoneManager()->AddZone(zone);
        const struct {
            int32_t id;
            int32_t team;
            bool enabled;
        } points[] = {{10, 1, true}, {11, 2, true}, {12, 1, true}, {13, 2, false}};
        for (const auto& p : points) {
            auto* point = new CSpawnPointObject;
            point->SetId(p.id);
            point->GetTemplate().team = p.team;
            point->SetActive(p.enabled);
            zone->AddSpawnPoint(point);
        }
    }
    void TearDown() override {
        level.reset();
        ClearComponentRegistrations();
    }

    GlobalEventManager global;
    std::string libraryBytes;
    std::unique_ptr<CLevel> level;
};

TEST_F(CLevelMpPlayersTest, TheLevelStartMakesAParticipantObjectPerSlot) {
    // A host over the local network, its own player in slot 1 of three, capture the flag.
    PlayersSession session(true, true, 1);
    session.SetGameMode(3);
    session.SetServerTeam(2);
    session.SetLocalLoadout({7, 8, -1, -1, -1});
    session.GetPlayer(2);
    level->PostLoad(12);

    // One record for every player id, each with its avatar.
    ASSERT_EQ(session.GetPlayers().size(), static_cast<size_t>(MpManager::kMaxPlayers));
    for (int32_t slot = 0; slot < MpManager::kMaxPlayers; ++slot) {
        const MpPlayer& player = session.GetPlayers()[static_cast<size_t>(slot)];
        ASSERT_NE(player.gameObject, nullptr) << slot;
        EXPECT_EQ(player.playerIndex, slot);
        EXPECT_FALSE(player.gameObject->IsActive()) << slot;
        EXPECT_EQ(player.gameObject->GetTemplateId(),
                  slot == 1 ? CLevel::kLocalParticipantTemplate : CLevel::kRemoteParticipantTemplate);
        // The others wait at the last enabled spawn point; the own player at its team's only point.
        EXPECT_EQ(player.lastSpawnPointId, slot == 1 ? 11 : 12) << slot;
    }
    const MpPlayer& mine = session.GetPlayers()[1];
    EXPECT_EQ(level->GetPlayer(), mine.gameObject);
    EXPECT_EQ(mine.team, 2);
    EXPECT_EQ(mine.gameObject->GetTeam() & 0x7F, 2);
    EXPECT_NE(level->GetCamera(), nullptr);
    auto* loadout = dynamic_cast<CMPLoadoutComponent*>(mine.gameObject->GetComponent(CMPLoadoutComponent::kTypeId));
    ASSERT_NE(loadout, nullptr);
    EXPECT_EQ(loadout->GetLoadoutWeapons(), (std::array<int32_t, 5>{7, 8, -1, -1, -1}));
    EXPECT_TRUE(level->KeepsObject(session.GetPlayers()[0].gameObject));
    // The level comes into play: the other participants stay inactive.
    level->Init();
    EXPECT_FALSE(session.GetPlayers()[0].gameObject->IsActive());
    EXPECT_FALSE(session.GetPlayers()[2].gameObject->IsActive());
    // The own player never sees effects above itself; the others show them.
    session.GetPlayer(1).AddVisibleEffect(1);
    session.GetPlayer(0).AddVisibleEffect(1);
    EXPECT_TRUE(session.GetPlayers()[1].visiblePerks.empty());
    EXPECT_EQ(session.GetPlayers()[0].visiblePerks.size(), 1u);
    // The records go with the level.
    level.reset();
    EXPECT_TRUE(session.GetPlayers().empty());
}

TEST_F(CLevelMpPlayersTest, TheOwnPlayersRidesTakeTheLevelCamera) {
    PlayersSession session(false, true, 1);
    session.SetGameMode(1);
    level->CreatePlayers(2);
    CGameCamera* camera = level->GetCamera();
    ASSERT_NE(camera, nullptr);
    const CGameObject* mine = session.GetPlayers()[1].gameObject;
    ASSERT_NE(mine, nullptr);
    auto* jeep = dynamic_cast<CPlayerJeepComponent*>(mine->GetComponent(CPlayerJeepComponent::kTypeId));
    auto* car = dynamic_cast<CPlayerCarComponent*>(mine->GetComponent(CPlayerCarComponent::kTypeId));
    auto* gun = dynamic_cast<CPlayerMachineGunComponent*>(mine->GetComponent(CPlayerMachineGunComponent::kTypeId));
    ASSERT_TRUE(jeep != nullptr && car != nullptr && gun != nullptr);
    EXPECT_EQ(jeep->GetCamera(), camera);
    EXPECT_EQ(car->GetCamera(), camera);
    EXPECT_EQ(gun->GetCamera(), camera);
    // Kept by handle: a camera that goes leaves none behind.
    level->SetCamera(nullptr);
    EXPECT_EQ(jeep->GetCamera(), nullptr);
    EXPECT_EQ(car->GetCamera(), nullptr);
    EXPECT_EQ(gun->GetCamera(), nullptr);
}

TEST_F(CLevelMpPlayersTest, TemplatesAndTheOwnSpawnPointFollowTheSession) {
    const struct {
        const char* name;
        int32_t mode;
        bool hosting;
        bool localConnection;
        int32_t localTemplate;
        int32_t remoteTemplate;
        int32_t ownTeam;
        int32_t ownSpawnPoint;
    } cases[] = {
        {"client", 0, false, true, CLevel::kLocalParticipantTemplate, CLevel::kRemoteParticipantTemplate, 0, 12},
        {"online host", 3, true, false, CLevel::kLocalParticipantTemplate, CLevel::kRemoteParticipantTemplate, 0, 12},
        {"cooperative host", 7, true, true, CLevel::kLocalCoopParticipantTemplate,
         CLevel::kRemoteCoopParticipantTemplate, 1, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        PlayersSession session(c.hosting, c.localConnection, 0);
        session.SetGameMode(c.mode);
        session.SetServerTeam(1);
        level->CreatePlayers(2);
        ASSERT_EQ(session.GetPlayers().size(), 2u);
        EXPECT_EQ(session.GetPlayers()[0].gameObject->GetTemplateId(), c.localTemplate);
        EXPECT_EQ(session.GetPlayers()[1].gameObject->GetTemplateId(), c.remoteTemplate);
        EXPECT_EQ(session.GetPlayers()[0].team, c.ownTeam);
        EXPECT_EQ(session.GetPlayers()[0].lastSpawnPointId, c.ownSpawnPoint);
        TearDown();
    }
}

TEST_F(CLevelMpPlayersTest, GameActionsShowOnlyForTheOwnPlayerWhileTheMatchRuns) {
    std::vector<std::vector<int32_t>> notices;
    level->SetUi(std::make_unique<NoticeRecorder>(notices));
    PlayersSession session(false, true, 1);
    level->PostChatMessage(0, 77);
    level->AddLocalGameAction(1, 2, 3, 4, 1);
    session.SetMatchRunning(true);
    level->AddLocalGameAction(1, 2, 3, 4, 0);
    level->AddLocalGameAction(5, 6, 7, 8, 1);
    EXPECT_EQ(notices, (std::vector<std::vector<int32_t>>{{0, 77}, {5, 6, 7, 8}}));
}

TEST_F(CLevelMpPlayersTest, TheHostsFrameRecordsWhereTheActiveParticipantsStand) {
    // The match clock stands still while the frame runs.
    platform::app::RunLoopClock::useVirtualTime(100.0);
    ResetTimeMs();
    for (const bool hosting : {true, false}) {
        PlayersSession session(hosting, true, 1);
        session.GetPlayer(2);
        level->PostLoad(12);
        level->Init();
        CGameObject* other = session.GetPlayers()[0].gameObject;
        ASSERT_NE(other, nullptr);
        other->SetActive(true);
        other->SetPosition({3, 4, 5});
        // The effects shown above an active participant run down with the frame; an inactive one's wait.
        session.GetPlayer(0).active = true;
        session.GetPlayer(0).AddVisibleEffect(2);
        session.GetPlayer(2).AddVisibleEffect(2);
        // So do its effect timers, and its flags byte is worked out.
        session.GetPlayer(0).consumableTimers[0] = 100;
        session.GetPlayer(2).consumableTimers[0] = 100;
        level->Update(33);
        EXPECT_EQ(session.GetPlayers()[0].visiblePerks.at(0).remainingMs, 467);
        EXPECT_EQ(session.GetPlayers()[2].visiblePerks.at(0).remainingMs, 500);
        EXPECT_EQ(session.GetPlayers()[0].consumableTimers[0], 67);
        EXPECT_EQ(session.GetPlayers()[2].consumableTimers[0], 100);
        EXPECT_EQ(session.GetPlayers()[0].playerFlags, MpPlayer::kFlagsComputed);
        EXPECT_EQ(session.GetPlayers()[2].playerFlags, 0);
        const PlayerPositionHistory& history = session.GetPlayers()[0].positionHistory;
        ASSERT_EQ(history.GetCount(), hosting ? 1 : 0);
        if (hosting) {
            EXPECT_EQ(history.GetRecord(0).x, 3.0f);
            EXPECT_EQ(history.GetRecord(0).z, 5.0f);
            EXPECT_EQ(history.GetRecord(0).time, session.GetMatchTime());
        }
        EXPECT_EQ(session.GetPlayers()[2].positionHistory.GetCount(), 0) << "an inactive participant";
        SetUp(); // a fresh level for the next session
    }
    platform::app::RunLoopClock::useSystemTime();
    ResetTimeMs();
}

} // namespace
