// The awareness of an AI actor: sight (instant near, after the noticing time far, never through a wall,
// never behind), hearing of shots, the four entries and which one a newcomer replaces, alerts spread
// through the AI director, hits, the awareness hook of a run-script object (message 22), spotted barks,
// and an enemy that goes back to its pool while the actor knows it.
#include "AI/CAwarenessComponent.h"

#include "AI/CActorsCollisionComponent.h"
#include "Events/GameEvents.h"
#include "Level/CGameObjectPool.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/CRunScriptComponent.h"
#include "Objects/Records/CComponentActorsCollision.h"
#include "Objects/Records/CComponentAwareness.h"
#include "Objects/Records/CComponentRunScript.h"
#include "Player/TDamageInfo.h"
#include "Script/CScriptManager.h"
#include "Sound/CSoundManager.h"

#include "tests/src/AI/AITestWorld.h"
#include "tests/src/Navigation/StaticWorld.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

// The script hook is found by this number: the Lua function in the hook test is named
// Templ81_OnAware.
constexpr int32_t kWatcherTemplate = 81;
constexpr int32_t kPooledEnemyTemplate = 620;
constexpr uint8_t kWatcherTeam = 3;

// Knows the names "bark0" to "bark9" as ids 10 to 19, records what plays and says which ids still play.
class BarkSounds : public CSoundManager {
public:
    // The length is checked first, so reading name[4] is in range. "bark1" gives 11; a name
    // outside the pattern gives -1, which the awareness leaves out of its list.
    int32_t GetSoundId(const std::string& name) const override {
        return name.size() == 5 && name.rfind("bark", 0) == 0 && name[4] >= '0' && name[4] <= '9' ? 10 + name[4] - '0'
                                                                                                  : -1;
    }
    int64_t PlaySound3D(int32_t soundId, const vector3df& /*position*/, int /*loop*/, int /*flags*/) override {
        played.push_back(soundId);
        return CSoundManager::kNoEmitter;
    }
    bool IsSoundIdPlaying(int32_t soundId) const override { return soundId == playing; }

    std::vector<int32_t> played;
    int32_t playing = -1;
};

// Counts the messages 20 and 21 it hears.
class AwarenessListener : public IComponent {
public:
    AwarenessListener() : IComponent(nullptr) {}
    void Update(int) override {}
    int32_t GetTypeId() const override { return 78; }
    // The parameter is read as three floats, the place of the alert, and copied at once, so the
    // list does not depend on how long the sender's memory lasts.
    void OnMessage(int message, void* parameter) override {
        if (message == CAwarenessComponent::kAlertMessage) {
            const auto* position = static_cast<const float*>(parameter);
            alerts.emplace_back(position[0], position[1], position[2]);
        }
    }
    std::vector<vector3df> alerts;
};

// Each watcher is given the address of the one record and the one capsule below, so a test changes
// them before it calls Watcher.
class AwarenessTest : public tests::StaticWorld<tests::AIWorldTest> {
protected:
    void SetUp() override {
        StaticWorld::SetUp();
        // The random stream is static and would carry its state from one test into the next;
        // seeding it here makes each test draw the same.
        CAwarenessComponent::SeedRandomStream(1);
        record.team = kWatcherTeam;
        // Bit 1 of the mask makes team 1 the enemy, so the player and the hostile targets get team
        // 1, while team 3 marks a mate.
        record.enemyMask = 1 << 1;
        record.viewRange = 20.0f;
        // Angles span the whole cone: 90 reaches 45 degrees to either side, a cosine of 0.707, and
        // the alerted 180 reaches 90, a cosine of 0.
        record.viewAngle = 90.0f;
        record.alertedViewRange = 30.0f;
        // Up to this distance sight counts at once; from there to the view range the time needed
        // grows evenly to noticingTimeMs, so at 12 it is 1000 x 7 / 15 = 467 ms.
        record.instantNoticeDistance = 5.0f;
        record.noticingTimeMs = 1000;
        record.alertedViewAngle = 180.0f;
        record.hearingRange = 8.0f;
        record.closeDistance = 6.0f;
        record.sendCloseMessage = true;
        record.eyeHeightPercent = 80.0f;
        capsule.radiusScale = 0.5f;
        capsule.heightScale = 2.0f;
        player->SetTeam(1);
        player->SetActive(true);
        AddComponent(*player, COMPONENT_ACTORS_COLLISION, &capsule);
    }
    void TearDown() override {
        // Pools go first, as their objects were made from the library. The level is then pointed
        // back at its own library before this one is freed, or it would keep a pointer to a dead
        // manager.
        level.DestroyPools();
        if (library != nullptr) {
            level.SetObjectManager(level.GetObjectLibrary());
            library.reset();
        }
        StaticWorld::TearDown();
    }

    // An actor with the awareness record at the position, facing +Y (or the yaw in degrees).
    CAwarenessComponent& Watcher(const vector3df& position, float yaw = 0.0f) {
        CGameObject& object = MakeObject(kWatcherTemplate);
        object.SetPosition(position);
        object.SetRotation(0.0f, 0.0f, yaw);
        Healthy(object);
        AddComponent(object, COMPONENT_ACTORS_COLLISION, &capsule);
        auto* awareness = AddComponent<CAwarenessComponent>(object, COMPONENT_AWARENESS, &record);
        object.Init(nullptr);
        object.SetActive(true);
        Subscribe(object);
        return *awareness;
    }
    // Runs the awareness in steps of 100 ms for the time; the milliseconds after which the player's
    // entry was first visible, -1 when it never was.
    int FirstSeen(CAwarenessComponent& awareness, int totalMs) {
        // The check comes after each step, so the answer is a multiple of 100: 966 ms of sight
        // shows up at 1000 at the earliest. The entry is looked up anew each time because Update
        // may fill or replace entries.
        for (int elapsed = 100; elapsed <= totalMs; elapsed += 100) {
            awareness.Update(100);
            const CAwarenessComponent::TAwarenessEntry* entry = awareness.FindTargetEntry(player);
            if (entry != nullptr && (entry->flags & CAwarenessComponent::ENTRY_VISIBLE) != 0) {
                return elapsed;
            }
        }
        return -1;
    }
    // A plain target without awareness of its own. It is not reported to the AI director here; a
    // test that wants the scan to find it calls AddActiveEnemy.
    CGameObject& Other(const vector3df& position, uint8_t team) {
        CGameObject& object = MakeObject(90);
        object.SetPosition(position);
        object.SetTeam(team);
        object.SetActive(true);
        Healthy(object);
        return object;
    }

    CComponentAwareness record;
    CComponentActorsCollision capsule;
    std::unique_ptr<CGameObjectManager> library;
};

TEST_F(AwarenessTest, TheRecordGivesTheOwnerItsTeamAndEnemiesAndTheCalmView) {
    CAwarenessComponent& awareness = Watcher({0, 0, 0});
    CGameObject& owner = *awareness.GetOwner();
    // Bit 0x80 is outside the team number and must survive: CreateData replaces only the team,
    // giving 0x80 | 3 = 0x83.
    owner.SetTeam(0x80);
    awareness.CreateData(nullptr);
    EXPECT_EQ(owner.GetTeam(), 0x80 | kWatcherTeam);
    EXPECT_EQ(owner.GetTargetKindMask(), 1u << 1);
    EXPECT_NEAR(awareness.GetViewConeCosine(), std::cos(0.25f * 3.14159265f), 1e-5f);
    EXPECT_EQ(awareness.GetViewRange(), 20.0f);
    EXPECT_EQ(awareness.GetHearingRange(), 8.0f);

    SScriptCommand command;
    command.name = "set_aware";
    command.params.resize(3);
    // Full view angle, view range and hearing range, in this order. 120 degrees is 60 to either
    // side, and cos(60) = 0.5.
    command.params[0].intValue = 120;
    command.params[1].intValue = 40;
    command.params[2].intValue = 12;
    owner.SendMessage(SScriptCommand::kMessage, &command);
    EXPECT_NEAR(awareness.GetViewConeCosine(), 0.5f, 1e-5f);
    EXPECT_EQ(awareness.GetViewRange(), 40.0f);
    EXPECT_EQ(awareness.GetHearingRange(), 12.0f);
    // The command changes only the running values; OnNodesChanged brings back those of the record,
    // so the range of 40 falls back to 20.
    awareness.OnNodesChanged();
    EXPECT_EQ(awareness.GetViewRange(), 20.0f);
}

TEST_F(AwarenessTest, ThePlayerIsSeenNearAtOnceFarAfterTheNoticingTimeNeverBehindAWallOrTheOwner) {
    // A wall across x -2 to 2 at y 9 to 10.
    BuildWorld(60.0f, 1, {{{-2, 9, 0}, {2, 10, 4}}});
    // Second case: the distance is sqrt(25 + 355.25) = 19.5, and at the wall's Y of 9 to 10 the
    // line of sight is at X 2.4 to 2.7, just past its edge at 2. Last case: atan(15 / 10) is 56
    // degrees, outside the 45 of the calm cone, though 18 away is within range.
    struct Case {
        const char* what;
        vector3df player;
        // The first visible time in ms, or -1; with a range for the far case
        int earliest;
        int latest;
        // Separate from being visible: the player 6 behind the owner is within the hearing range
        // of 8 and known without being seen. The far player is seen but not aware, as the flag is
        // read right after FirstSeen stops.
        bool aware;
    };
    // At 19.5 of a view range of 20 with the instant distance 5: 1000 x 14.5 / 15 = 966 ms of sight.
    const Case cases[] = {
        {"within the instant distance, in the cone", {1, 4, 0}, 100, 100, true},
        {"at the view range, beside the wall", {5, 18.8481f, 0}, 966, 1200, false},
        {"behind the wall", {0, 12, 0}, -1, -1, false},
        {"behind the owner, within hearing", {0, -6, 0}, -1, -1, true},
        {"outside the cone", {-15, 10, 0}, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->SetPosition(c.player);
        CAwarenessComponent& awareness = Watcher({0, 0, 0});
        const int seen = FirstSeen(awareness, 2000);
        if (c.earliest < 0) {
            EXPECT_EQ(seen, -1);
        } else {
            EXPECT_GE(seen, c.earliest);
            EXPECT_LE(seen, c.latest);
        }
        const CAwarenessComponent::TAwarenessEntry* entry = awareness.FindTargetEntry(player);
        ASSERT_NE(entry, nullptr) << "the scan gives the player an entry";
        EXPECT_EQ((entry->flags & CAwarenessComponent::ENTRY_AWARE) != 0, c.aware);
        awareness.GetOwner()->SetActive(false);
    }
}

TEST_F(AwarenessTest, AShotPassingWithinHearingAlertsTheOwnerAndTheEnemiesThatDoNotSeeTheirTarget) {
    player->SetPosition({0, -12, 0});
    CAwarenessComponent& awareness = Watcher({0, 0, 0});
    CAwarenessComponent& ally = Watcher({30, 0, 0});
    CAwarenessComponent& busy = Watcher({-30, 0, 0});
    for (CAwarenessComponent* each : {&awareness, &ally, &busy}) {
        ai->AddActiveEnemy(each->GetOwner());
    }
    CGameObject& other = Other({-30, 3, 0}, 1);
    tests::AddEntry(busy, &other, CAwarenessComponent::ENTRY_VISIBLE);
    busy.BecomeAware(&other);
    AwarenessListener listener;
    awareness.GetAlertListeners().Add(&listener);

    EvBulletTravel shot;
    const auto store = [](float(&out)[3], const vector3df& v) {
        out[0] = v.X;
        out[1] = v.Y;
        out[2] = v.Z;
    };
    // Far from the owner: nothing.
    store(shot.start, {20, -12, 1});
    // A line along X 20: it stays 20 from the owner and 10 from ally, more than the hearing range
    // of 8 for both.
    store(shot.end, {20, 12, 1});
    shot.shooter = player->GetHandle().ToNumber();
    global.SendEvent(shot);
    EXPECT_FALSE(awareness.IsAlerted());

    store(shot.start, {0, -12, 1});
    // This line crosses Y 0 at X 1.6, well within 8 of the owner but some 28 from ally, which can
    // therefore only learn of it through the director.
    store(shot.end, {3, 10, 1});
    global.SendEvent(shot);
    EXPECT_TRUE(awareness.IsAlerted());
    EXPECT_NEAR(awareness.GetViewConeCosine(), 0.0f, 1e-5f);
    EXPECT_EQ(awareness.GetViewRange(), 30.0f);
    ASSERT_EQ(listener.alerts.size(), 1u);
    // The place is that of the shooter at height 0, not the start of the shot at height 1.
    EXPECT_EQ(listener.alerts[0], vector3df(0, -12, 0));
    const CAwarenessComponent::TAwarenessEntry* entry = awareness.FindTargetEntry(player);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->flags & CAwarenessComponent::ENTRY_RECENT, 0u);
    EXPECT_TRUE(ally.IsAlerted());
    EXPECT_FALSE(busy.IsAlerted());
    // Heard, not seen: the player stands behind the owner.
    EXPECT_EQ(FirstSeen(awareness, 1000), -1);
}

TEST_F(AwarenessTest, ANewcomerReplacesTheLeastInterestingUnlockedEntry) {
    CAwarenessComponent& awareness = Watcher({0, 0, 0});
    std::vector<CGameObject*> known;
    for (const float y : {2.0f, 3.0f, 4.0f, 5.0f}) {
        known.push_back(&Other({0, y, 0}, 1));
        ASSERT_NE(awareness.GetOrCreateEntry(known.back(), false), nullptr);
    }
    awareness.FindTargetEntry(known[0])->interest = 0.5f;
    // Asks for room and reports which index of known lost its entry, then writes the newcomer
    // there, so that known keeps matching the four entries; -1 means nobody was replaced.
    const auto replaced = [&](CGameObject& newcomer) {
        CAwarenessComponent::TAwarenessEntry* entry = awareness.GetOrCreateEntry(&newcomer, false);
        for (size_t i = 0; i < known.size(); ++i) {
            if (entry != nullptr && entry->Get() == &newcomer && awareness.FindTargetEntry(known[i]) == nullptr) {
                known[i] = &newcomer;
                return static_cast<int>(i);
            }
        }
        return -1;
    };
    // Without interest, the last one farther than the newcomer (3.5) goes: the one at 5.
    EXPECT_EQ(replaced(Other({0, 3.5f, 0}, 1)), 3);
    // Locked, it stays; the one at 4 goes.
    awareness.LockTarget(known[3], true);
    // The distances are now 2, 3, 4 and a locked 3.5, and only the one at 4 is farther than 3.6.
    // For the next newcomer, at 9, nobody is farther; known[0] has interest 0.5, so known[1], the
    // first with none, goes.
    EXPECT_EQ(replaced(Other({0, 3.6f, 0}, 1)), 2);
    // Nobody farther: the least interest, the first without any.
    EXPECT_EQ(replaced(Other({0, 9, 0}, 1)), 1);
    // All locked: no room unless forced, and the object's own entry is found again.
    for (CGameObject* object : known) {
        awareness.LockTarget(object, true);
    }
    EXPECT_EQ(awareness.GetOrCreateEntry(&Other({0, 1, 0}, 1), false), nullptr);
    EXPECT_EQ(awareness.GetOrCreateEntry(known[2], false), awareness.FindTargetEntry(known[2]));
    EXPECT_EQ(awareness.GetOrCreateEntry(nullptr, true), nullptr);
}

TEST_F(AwarenessTest, HitsByEnemiesAddInterestAndTeamMatesChangeNothing) {
    CAwarenessComponent& awareness = Watcher({0, 0, 0});
    CGameObject& mate = Other({2, 0, 0}, kWatcherTeam);
    CGameObject& enemy = Other({4, 0, 0}, 1);
    TDamageInfo hit;
    hit.amount = 10.0f;
    hit.source = &mate;
    // A mate's hit must leave no entry at all, or the owner could turn on its own team.
    EXPECT_FALSE(awareness.ReportHit(&hit));
    EXPECT_EQ(awareness.FindTargetEntry(&mate), nullptr);
    hit.source = nullptr;
    EXPECT_FALSE(awareness.ReportHit(&hit));
    hit.source = &enemy;
    EXPECT_TRUE(awareness.ReportHit(&hit));
    const CAwarenessComponent::TAwarenessEntry* entry = awareness.FindTargetEntry(&enemy);
    ASSERT_NE(entry, nullptr);
    EXPECT_FLOAT_EQ(entry->interest, 1.0f);
    EXPECT_NE(entry->flags & CAwarenessComponent::ENTRY_RECENT, 0u);
    // Interest fades by 1.0 a second; the current target is not chosen anew.
    awareness.Update(500);
    EXPECT_NEAR(awareness.FindTargetEntry(&enemy)->interest, 0.5f, 1e-5f);
    awareness.BecomeAware(&enemy);
    EXPECT_FALSE(awareness.ReportHit(&hit));
}

TEST_F(AwarenessTest, CloseEnemiesAreTheOnesSeenOrKnownOutOfViewWithinTheRadiusAndNotIgnored) {
    player->SetPosition({0, 3, 0});
    CAwarenessComponent& awareness = Watcher({0, 0, 0});
    CGameObject& behind = Other({0, -3, 0}, 1);
    CGameObject& far = Other({0, 15, 0}, 1);
    CGameObject& ignored = Other({1, 2, 0}, 1);
    CGameObject& mate = Other({-1, 2, 0}, kWatcherTeam);
    for (CGameObject* enemy : {&behind, &far, &ignored, &mate}) {
        ai->AddActiveEnemy(enemy);
    }
    awareness.IgnoreTarget(&ignored, true);
    // One step is enough: the player is within the instant distance, and behind is within hearing.
    // far is in the cone but beyond the radius of 10, and ignored would qualify by its distance
    // alone.
    awareness.Update(100);
    std::vector<CGameObject*> close;
    EXPECT_TRUE(awareness.CollectEnemiesWithin(10.0f, close));
    EXPECT_EQ(close, (std::vector<CGameObject*>{player, &behind}));
    close.clear();
    EXPECT_FALSE(awareness.CollectEnemiesWithin(1.0f, close));
    EXPECT_TRUE(close.empty());
}

TEST_F(AwarenessTest, TheAwarenessHookOfARunScriptObjectRunsWhenThePlayerIsFirstSeenClose) {
    CScriptManager* scripts = CScriptManager::GetInstance();
    ASSERT_NE(scripts, nullptr);
    const std::string hooks = "hooks = ''\nfunction Templ81_OnAware(id) hooks = hooks .. 'aware:' .. id .. ';' end\n";
    scripts->LoadChunk(hooks.c_str(), hooks.size(), "hooks", true);
    CComponentRunScript script;
    player->SetPosition({0, 12, 0});
    // Built by hand rather than with Watcher, because the script component has to be on the object
    // before Init.
    CGameObject& object = MakeObject(kWatcherTemplate);
    object.SetId(55);
    Healthy(object);
    AddComponent(object, COMPONENT_ACTORS_COLLISION, &capsule);
    auto* awareness = AddComponent<CAwarenessComponent>(object, COMPONENT_AWARENESS, &record);
    AddComponent(object, CRunScriptComponent::kTypeId, &script);
    object.Init(nullptr);
    object.SetActive(true);
    object.OnNodesChanged();
    const auto hookLog = [&] {
        lua_State* state = scripts->GetState();
        lua_getglobal(state, "hooks");
        // The text is copied before the pop, since Lua may free a string once it has left the
        // stack; the pop keeps the stack level for the next call.
        std::string text = lua_tostring(state, -1);
        lua_pop(state, 1);
        return text;
    };
    // Seen, but beyond the close distance: no hook.
    EXPECT_NE(FirstSeen(*awareness, 2000), -1);
    EXPECT_EQ(hookLog(), "");
    // Within it: the next perception (200 ms later, with no target chosen) runs the hook.
    player->SetPosition({0, 4, 0});
    awareness->Update(100);
    awareness->Update(100);
    // FirstSeen stopped at a step that perceived, so the wait counts from there: after 200 ms
    // nothing has happened yet, and the third step brings the perception.
    EXPECT_EQ(hookLog(), "");
    awareness->Update(100);
    EXPECT_EQ(hookLog(), "aware:55;");
    // A dead owner's body perceives nothing: the hook never runs again.
    static_cast<CHealthComponent*>(object.GetComponent(COMPONENT_HEALTH))->Kill();
    ASSERT_TRUE(object.IsDead());
    for (int step = 0; step < 30; ++step) {
        awareness->Update(100);
    }
    EXPECT_EQ(hookLog(), "aware:55;");
}

TEST_F(AwarenessTest, TakingThePlayerPlaysOneSpottedBarkNeverTheLastOneNorOverAPlayingOne) {
    BarkSounds sounds;
    record.spottedSounds = {{"bark0"}, {"unknown"}, {"bark1"}};
    CAwarenessComponent& awareness = Watcher({0, 0, 0});
    EXPECT_EQ(awareness.GetSpottedSounds(), (std::vector<int32_t>{10, 11}));
    CAwarenessComponent& second = Watcher({5, 0, 0});

    awareness.BecomeAware(player);
    ASSERT_EQ(sounds.played.size(), 1u);
    // The last bark is kept by the director and not by the actor, so one actor will not repeat
    // what another has just said.
    EXPECT_EQ(ai->GetLastSpottedBark(), sounds.played[0]);
    // Already the target: no bark.
    awareness.BecomeAware(player);
    EXPECT_EQ(sounds.played.size(), 1u);
    // Another actor while the bark plays: none.
    sounds.playing = sounds.played[0];
    second.BecomeAware(player);
    EXPECT_EQ(sounds.played.size(), 1u);
    // Whatever the draws, never the last bark twice in a row.
    sounds.playing = -1;
    // With two sounds, not repeating the last one means strict turns. The actor gives up its
    // target first, as taking the one it already has plays nothing.
    for (int i = 0; i < 6; ++i) {
        CAwarenessComponent& actor = i % 2 == 0 ? second : awareness;
        actor.BecomeAware(nullptr);
        actor.BecomeAware(player);
        ASSERT_EQ(sounds.played.size(), static_cast<size_t>(i + 2));
        EXPECT_NE(sounds.played[sounds.played.size() - 1], sounds.played[sounds.played.size() - 2]);
    }
    EXPECT_EQ(awareness.GetTarget(), player);
}

TEST_F(AwarenessTest, AnEnemyPooledWhileSeenIsDroppedAtTheNextPerception) {
    CComponentHealth health;
    health.maxHealth = 50.0f;
    CObjectLibraryWriter writer;
    writer.AddTemplate(kPooledEnemyTemplate).Add(health, false);
    library = writer.BuildManager();
    level.SetObjectManager(library.get());
    CGameObject* enemy = level.AcquireObject(kPooledEnemyTemplate);
    ASSERT_NE(enemy, nullptr);
    enemy->SetTeam(1);
    enemy->SetPosition({0, 3, 0});
    enemy->SetActive(true);
    player->SetPosition({0, -40, 0});
    CAwarenessComponent& awareness = Watcher({0, 0, 0});
    ai->AddActiveEnemy(enemy);
    awareness.Update(100);
    const CAwarenessComponent::TAwarenessEntry* entry = awareness.FindTargetEntry(enemy);
    ASSERT_NE(entry, nullptr);
    EXPECT_NE(entry->flags & CAwarenessComponent::ENTRY_VISIBLE, 0u);
    awareness.BecomeAware(enemy);

    // The object goes back to its pool and is not deleted, so the pointer alone does not show that
    // it is out of play; the awareness has to find that out itself.
    enemy->ReturnToPool();
    // Perception does not run on each update, so a few steps are given before the entry must be
    // gone.
    for (int i = 0; i < 3; ++i) {
        awareness.Update(100);
    }
    EXPECT_EQ(awareness.GetTarget(), nullptr);
    EXPECT_FALSE(awareness.HasAwareTarget());
    for (const CAwarenessComponent::TAwarenessEntry& each : awareness.GetEntries()) {
        EXPECT_EQ(each.Get() == nullptr || each.Get() == player, true);
    }
}

} // namespace
