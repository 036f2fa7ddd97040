#include "Objects/CSpawnManager.h"

#include "AI/CAIController.h"
#include "AI/CAIGroup.h"
#include "Events/GameEvents.h"
#include "GameThread/GameTime.h"
#include "Level/CWayPointObject.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/ComponentFactory.h"
#include "Objects/ComponentTypeId.h"
#include "Objects/Records/CComponentAIController.h"
#include "Objects/Records/CComponentEnemyGroup.h"
#include "Objects/Records/CComponentHealth.h"
#include "Objects/Records/CComponentSpawnManager.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Player/CHealthComponent.h"
#include "Player/CTargetableComponent.h"

#include "ComponentWorldFixture.h"
#include "TestComponent.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include "platform/app/RunLoopClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

constexpr int32_t kSoldier = 900;
constexpr int32_t kDrone = 901;
// The behaviour that hears an enemy's orders in place of its actor: a type whose record the object
// library can carry (a library template of an id without a record is refused).
constexpr int32_t kActorTypeId = CComponentAIController::kTypeId;

// A session of the given side.
class SessionManager : public GameMpManager {
public:
    explicit SessionManager(bool server) {
        m_transport = std::make_unique<Comms>(server);
        m_myPlayerId = server ? 0 : 1;
    }
};

class CSpawnManagerTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        platform::app::RunLoopClock::useVirtualTime(100.0);
        ResetTimeMs();
        GetTimeMs();
        level.GetZoneManager()->AddWaypoint(&pointA);
        level.GetZoneManager()->AddWaypoint(&pointB);
        level.GetZoneManager()->AddWaypoint(&target);
        global.AddReceiver(EVENT_SPAWN_END, &ends);
        global.Update();
        // The pools build the enemies (a health behaviour, an actor that records its orders and the enemy
        // group behaviour on the template's record of group 0) and the teleport effect objects from this
        // library.
        RegisterComponent<CHealthComponent>(COMPONENT_HEALTH);
        RegisterComponent<CTargetableComponent>(COMPONENT_TARGETABLE);
        RegisterComponent(kActorTypeId, [](CGameObject* owner) -> IComponent* {
            auto* orders = new TestComponent(owner, kActorTypeId);
            owner->AddMessageListener(orders);
            return orders;
        });
        CObjectLibraryWriter writer;
        for (const int32_t enemy : {kSoldier, kDrone}) {
            writer.AddTemplate(enemy)
                .Add(CComponentHealth{}, false)
                .Add(CComponentTargetable{}, false)
                .Add(CComponentAIController{}, false)
                .Add(CComponentEnemyGroup{}, true);
        }
        writer.AddTemplate(CSpawnManager::kTeleportEffectTemplateId);
        library = writer.BuildManager();
        level.SetObjectManager(library.get());
    }
    void TearDown() override {
        level.DestroyPools();
        level.SetObjectManager(level.GetObjectLibrary());
        library.reset();
        platform::app::RunLoopClock::useSystemTime();
        ResetTimeMs();
        ComponentWorldTest::TearDown();
    }
    // Three waves at two spawn points (a waypoint and a waypoint with a script):
    //   wave 0 (threshold 1): a soldier at A after 600 ms running to the target, nothing at B;
    //   wave 1 (threshold 2): drones at A after 0 ms and at B after 400 ms;
    //   wave 2 (threshold 1): a soldier at B after 1000 ms.
    CComponentSpawnManager Waves(bool loop = false) {
        CComponentSpawnManager record;
        record.SpawnPointIds = {{pointA.GetId()}, {pointB.GetId()}};
        record.Waves.resize(3);
        record.Waves[0].Enemies = {{kSoldier, 600, target.GetId()}, {-1, 0, -1}};
        record.Waves[0].StartThreshold = 1;
        record.Waves[0].EnemyGroupId = 4;
        record.Waves[1].Enemies = {{kDrone, 0, -1}, {kDrone, 400, -1}};
        record.Waves[1].StartThreshold = 2;
        record.Waves[2].Enemies = {{-1, 0, -1}, {kSoldier, 1000, -1}};
        record.Waves[2].StartThreshold = 1;
        record.Loop = loop;
        record.EnemyKindMask = 1 << 3;
        record.DropPickups = false;
        return record;
    }
    CSpawnManager* MakeSpawner(const CComponentSpawnManager& record) {
        spawner = &MakeObject(98);
        spawner->SetId(77);
        auto* manager = AddComponent<CSpawnManager>(*spawner, CSpawnManager::kTypeId, &Keep(record));
        spawner->Init(nullptr);
        spawner->SetActive(true);
        return manager;
    }
    // Frames of the given length until the time (ms after the start) is reached.
    void RunUntil(CSpawnManager& manager, int32_t untilMs, int32_t frameMs = 20) {
        while (now < untilMs) {
            platform::app::RunLoopClock::advance(frameMs / 1000.0);
            now += frameMs;
            if (manager.GetOwner()->IsActive()) {
                manager.Update(frameMs);
            }
            global.Update();
            Observe(manager);
        }
    }
    // Records when each spawn record first took an object and when that object became active; an active
    // enemy counts itself with the AI controller, as its actor does in the game.
    void Observe(const CSpawnManager& manager) {
        for (const CSpawnManager::TEnemySpawn& spawn : manager.GetSpawns()) {
            CGameObject* enemy = spawn.object.Get();
            if (enemy != nullptr && taken.count(enemy) == 0) {
                taken[enemy] = now;
                takenInOrder.push_back(enemy);
            }
            if (enemy != nullptr && enemy->IsActive() && activated.count(enemy) == 0) {
                activated[enemy] = now;
                CountAsEnemy(enemy);
            }
        }
    }
    // The script commands the enemy's actor heard.
    static int Orders(CGameObject& enemy) {
        const auto& messages = static_cast<TestComponent*>(enemy.GetComponent(kActorTypeId))->messages;
        return static_cast<int>(std::count(messages.begin(), messages.end(), SScriptCommand::kMessage));
    }
    // Every active enemy counts with the kind of the mask.
    void CountAsEnemy(CGameObject* enemy) {
        enemy->SetTargetClass(3);
        ai.AddActiveEnemy(enemy);
    }

    std::unique_ptr<CGameObjectManager> library;
    CAIController ai;
    // The level's from SetUp on.
    CWayPointObject& pointA = *new CWayPointObject{601, {1.0f, 0.0f, 0.0f}};
    CWayPointObject& pointB = *new CWayPointObject{602, {2.0f, 0.0f, 0.0f}, 9};
    CWayPointObject& target = *new CWayPointObject{603, {9.0f, 9.0f, 0.0f}};
    tests::EventLog ends;
    CGameObject* spawner = nullptr;
    int32_t now = 0;
    std::map<CGameObject*, int32_t> taken;
    std::map<CGameObject*, int32_t> activated;
    std::vector<CGameObject*> takenInOrder;
};

TEST_F(CSpawnManagerTest, ThreeWavesRunOnTheClockWithTheirThresholds) {
    std::vector<std::pair<int32_t, int32_t>> scripts;
    SetWaypointScriptStarter([&](int32_t key, int32_t id) { scripts.emplace_back(key, id); });
    CSpawnManager* manager = MakeSpawner(Waves());

    // Wave 0 starts in the first frame (at 20 ms); its soldier is taken at about 600 - 520 ms after that
    // and becomes active 260 ms later, running to the target.
    RunUntil(*manager, 200);
    ASSERT_EQ(manager->GetCurrentWave(), 0);
    CGameObject* soldier = manager->GetSpawns()[0].object.Get();
    ASSERT_NE(soldier, nullptr);
    CGameObject other(5);
    CountAsEnemy(&other);
    RunUntil(*manager, 2500);
    EXPECT_NEAR(taken[soldier], 20 + 80, 40);
    EXPECT_NEAR(activated[soldier], 20 + 340, 40);
    EXPECT_EQ(soldier->GetPosition(), pointA.GetPosition());
    EXPECT_EQ(soldier->GetSpareInt1(), 77);
    EXPECT_GE(soldier->GetId(), CGameObject::kFirstUniqueId);
    EXPECT_FALSE(static_cast<CHealthComponent*>(soldier->GetComponent(COMPONENT_HEALTH))->GetDropFlag());
    EXPECT_NE(manager->GetSpawns()[0].effect.Get(), nullptr);
    EXPECT_EQ(manager->GetSpawns()[1].object.Get(), nullptr); // no enemy at B in wave 0
    EXPECT_EQ(Orders(*soldier), 1);
    EXPECT_TRUE(manager->IsWaveDone());

    // The soldier and the other enemy, two counted enemies, hold wave 1 back (threshold 2).
    EXPECT_EQ(manager->GetCurrentWave(), 0);
    ai.RemoveActiveEnemy(&other);
    const int32_t waveOne = now + 20;
    RunUntil(*manager, 4000);
    ASSERT_EQ(manager->GetCurrentWave(), 1);
    CGameObject* droneA = manager->GetSpawns()[0].object.Get();
    CGameObject* droneB = manager->GetSpawns()[1].object.Get();
    ASSERT_NE(droneA, nullptr);
    ASSERT_NE(droneB, nullptr);
    EXPECT_NEAR(taken[droneA], waveOne + 20, 20); // a delay of 0 is taken at the step after the start
    EXPECT_NEAR(activated[droneB], waveOne + 400 - 260, 40);
    EXPECT_TRUE(scripts.empty()); // no enemy of these waves runs to a waypoint with a script

    // Wave 2 needs fewer than one counted enemy.
    RunUntil(*manager, 5000);
    EXPECT_EQ(manager->GetCurrentWave(), 1);
    ai.RemoveActiveEnemy(soldier);
    ai.RemoveActiveEnemy(droneA);
    ai.RemoveActiveEnemy(droneB);
    RunUntil(*manager, 7000);
    EXPECT_EQ(manager->GetCurrentWave(), 2);
    EXPECT_TRUE(manager->IsFinished());
    EXPECT_FALSE(spawner->IsActive());
    ASSERT_EQ(ends.ids, std::vector<int32_t>{EVENT_SPAWN_END});
    EXPECT_EQ(ends.As<EvSpawnEnd>(0).objectId, 77);
    SetWaypointScriptStarter(nullptr);
}

TEST_F(CSpawnManagerTest, TheEnemiesOfAWaveFightInTheWavesGroup) {
    CComponentSpawnManager record = Waves();
    record.Waves.resize(1);
    record.Waves[0].Enemies = {{kSoldier, 0, -1}, {kDrone, 100, -1}};
    record.Waves[0].EnemyGroupId = 5;
    CSpawnManager* manager = MakeSpawner(record);
    RunUntil(*manager, 1000);
    ASSERT_TRUE(manager->IsWaveDone());
    ASSERT_EQ(activated.size(), 2u);

    const CAIGroup* wave = ai.FindGroup(5);
    const CAIGroup* templates = ai.FindGroup(0);
    ASSERT_NE(wave, nullptr);
    ASSERT_NE(templates, nullptr);
    const auto isMember = [](const CAIGroup& group, const CGameObject* object) {
        return std::any_of(group.GetMembers().begin(), group.GetMembers().end(),
                           [object](const CAIGroup::TGroupMember& member) { return member.key == object; });
    };
    for (const auto& [enemy, at] : activated) {
        EXPECT_TRUE(enemy->IsActive());
        EXPECT_EQ(enemy->GetEnemyGroup(), wave);
        EXPECT_TRUE(isMember(*wave, enemy));
        EXPECT_FALSE(isMember(*templates, enemy));
    }
    // Counted as active enemies, the wave's members make their group active.
    EXPECT_TRUE(wave->IsActive());
    for (const CAIGroup::TGroupMember& member : wave->GetMembers()) {
        EXPECT_NE(member.flags & CAIGroup::MEMBER_ACTIVE, 0u);
    }
    // Another soldier of the template, taken from the pool outside the wave, shares the template's record
    // and stays in its group, also after its nodes change.
    CGameObject* another = level.AcquireObject(kSoldier);
    ASSERT_NE(another, nullptr);
    EXPECT_EQ(activated.count(another), 0u);
    EXPECT_EQ(another->GetEnemyGroup(), templates);
    another->OnNodesChanged();
    EXPECT_EQ(another->GetEnemyGroup(), templates);
    EXPECT_TRUE(isMember(*templates, another));
}

TEST_F(CSpawnManagerTest, AWaypointWithAScriptStartsItInsteadOfTheRunOrder) {
    std::vector<std::pair<int32_t, int32_t>> scripts;
    SetWaypointScriptStarter([&](int32_t key, int32_t id) { scripts.emplace_back(key, id); });
    CComponentSpawnManager record = Waves();
    record.Waves[0].Enemies[0].WaypointId = pointB.GetId();
    CSpawnManager* manager = MakeSpawner(record);
    RunUntil(*manager, 1000);
    ASSERT_FALSE(takenInOrder.empty());
    CGameObject* soldier = takenInOrder.front();
    EXPECT_EQ(scripts, (std::vector<std::pair<int32_t, int32_t>>{{9, soldier->GetId()}}));
    EXPECT_EQ(Orders(*soldier), 0);
    SetWaypointScriptStarter(nullptr);
}

TEST_F(CSpawnManagerTest, WithoutWavesTheSequenceEndsOrLoopsAtOnce) {
    CComponentSpawnManager record;
    CSpawnManager* ended = MakeSpawner(record);
    RunUntil(*ended, 20);
    EXPECT_FALSE(spawner->IsActive());
    EXPECT_EQ(ends.ids.size(), 1u);

    record.Loop = true;
    CSpawnManager* looping = MakeSpawner(record);
    RunUntil(*looping, 200);
    EXPECT_TRUE(spawner->IsActive());
    EXPECT_EQ(ends.ids.size(), 1u);
}

TEST_F(CSpawnManagerTest, ResetGoesBackBeforeTheFirstWaveAndAThresholdOfZeroNeverStarts) {
    CComponentSpawnManager record = Waves();
    CSpawnManager* manager = MakeSpawner(record);
    RunUntil(*manager, 200);
    EXPECT_EQ(manager->GetCurrentWave(), 0);
    Command(*spawner, "reset");
    EXPECT_EQ(manager->GetCurrentWave(), -1);
    EXPECT_TRUE(manager->IsWaveDone());
    EXPECT_EQ(manager->GetSpawns()[0].object.Get(), nullptr);

    record.Waves[0].StartThreshold = 0;
    CSpawnManager* blocked = MakeSpawner(record);
    RunUntil(*blocked, 1000);
    EXPECT_EQ(blocked->GetCurrentWave(), -1);
}

TEST_F(CSpawnManagerTest, AnEmptyPoolStillSettlesTheSpawnPoint) {
    CComponentSpawnManager record = Waves();
    record.Waves.resize(1);
    record.Waves[0].Enemies[0].TemplateId = 999; // nothing in this pool
    CSpawnManager* manager = MakeSpawner(record);
    RunUntil(*manager, 1500);
    EXPECT_EQ(manager->GetSpawns()[0].object.Get(), nullptr);
    EXPECT_EQ(manager->GetSpawns()[0].state, CSpawnManager::TEnemySpawn::DONE);
    EXPECT_TRUE(manager->IsFinished());
}

TEST_F(CSpawnManagerTest, AWaveListingFewerEntriesThanSpawnPointsPlacesNothingAtTheOthers) {
    CComponentSpawnManager record = Waves();
    record.Waves.resize(1);
    record.Waves[0].Enemies.resize(1); // a soldier at A, no entry for B
    CSpawnManager* manager = MakeSpawner(record);
    RunUntil(*manager, 1500);
    EXPECT_NE(takenInOrder.size(), 0u);
    EXPECT_EQ(manager->GetSpawns()[1].object.Get(), nullptr);
    EXPECT_TRUE(manager->IsFinished());
}

TEST_F(CSpawnManagerTest, TheServerAnnouncesSpawnsThatTheClientReplays) {
    CComponentSpawnManager record = Waves();
    {
        SessionManager server(true);
        CSpawnManager* manager = MakeSpawner(record);
        RunUntil(*manager, 400);
        const std::vector<uint8_t>& packet = server.GetBroadcastPacket();
        ASSERT_EQ(packet.size(), 12u);
        const int32_t waveStart = manager->GetWaveStart();
        const uint8_t expected[] = {79,
                                    0,
                                    0,
                                    0,
                                    77,
                                    12, // the first networked object's id
                                    0,
                                    0,
                                    static_cast<uint8_t>(waveStart >> 24),
                                    static_cast<uint8_t>(waveStart >> 16),
                                    static_cast<uint8_t>(waveStart >> 8),
                                    static_cast<uint8_t>(waveStart)};
        EXPECT_EQ(packet, std::vector<uint8_t>(std::begin(expected), std::end(expected)));
    }
    SessionManager client(false);
    CSpawnManager* manager = MakeSpawner(record);
    level.GetZoneManager()->AddGlobalObject(spawner);
    RunUntil(*manager, 1000); // a client never starts a wave
    EXPECT_EQ(manager->GetCurrentWave(), -1);
    EXPECT_FALSE(manager->IsFinished());

    const int32_t waveStart = client.GetSessionTime() - 700;
    const uint8_t message[] = {79,
                               0,
                               0,
                               0,
                               77,
                               5,
                               0,
                               0,
                               static_cast<uint8_t>(waveStart >> 24),
                               static_cast<uint8_t>(waveStart >> 16),
                               static_cast<uint8_t>(waveStart >> 8),
                               static_cast<uint8_t>(waveStart)};
    ASSERT_TRUE(client.HandleSpawnEnemyMessage(message, sizeof message));
    CGameObject* soldier = manager->GetSpawns()[0].object.Get();
    ASSERT_NE(soldier, nullptr);
    EXPECT_TRUE(soldier->IsActive()); // 700 ms after the wave start it is past its delay of 600
    EXPECT_EQ(client.GetNpcNetworkId(soldier), 5);
    EXPECT_EQ(Orders(*soldier), 1);

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"cut short", {79, 0, 0, 0, 77, 5, 0}},
        {"another type", {80, 0, 0, 0, 77, 5, 0, 0, 0, 0, 0, 0}},
        {"an unknown spawner", {79, 0, 0, 0, 78, 5, 0, 0, 0, 0, 0, 0}},
        {"a wave the record lacks", {79, 0, 0, 0, 77, 5, 3, 0, 0, 0, 0, 0}},
        {"a spawn point the record lacks", {79, 0, 0, 0, 77, 5, 0, 2, 0, 0, 0, 0}},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(client.HandleSpawnEnemyMessage(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(manager->GetCurrentWave(), 0) << c.what;
        EXPECT_EQ(manager->GetSpawns()[0].object.Get(), soldier) << c.what;
    }
}

} // namespace
