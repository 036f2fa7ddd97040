// The wait, timer, save and level-end commands and the actor handle commands, run by script threads of a
// running level; and hostile arguments, which every command takes without harm or refuses as a script error.
#include "AI/CAIController.h"
#include "Device/DeviceOptions.h"
#include "Render/CPostEffectManager.h"
#include "Events/GameEvents.h"
#include "Events/GlobalEventManager.h"
#include "Level/CLevel.h"
#include "Level/CZone.h"
#include "Level/ILevelHost.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Objects/CGameObject.h"
#include "Objects/CSpawnManager.h"
#include "Objects/Records/CComponentLevelProperties.h"
#include "Objects/Records/CComponentPlayerLimitedControlComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/CPlayerControlledFlyComponent.h"
#include "Player/CPlayerLimitedControlComponent.h"
#include "Player/PlayerComponent.h"
#include "Script/CScriptManager.h"
#include "Sound/CSoundManager.h"

#include "ScriptHostFixture.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace scripttest {
namespace {

// The application's side as the commands see it: the top state's kind, the pushed screens and the
// checkpoint saves.
class ScriptCommandLevelHost : public ILevelHost {
public:
    void LoadLevelSprites() override {}
    void ApplyDeviceMotionSetting() override {}
    void UnloadTutorialSprites() override {}
    void UnloadLevelResources() override {}
    // Answers yes for one kind at a time. With the default of 2 EndLevel may push its screens;
    // tests set another kind to keep it from doing so.
    bool IsTopStateOfKind(int32_t kind) const override { return kind == topKind; }
    void PushMissionCompleteState() override { pushed.emplace_back("complete"); }
    void PushMissionFailedState() override { pushed.emplace_back("failed"); }
    // Counts the attempt before answering, so a save that fails is still seen as having been asked
    // for.
    bool SaveLevelCheckpoint() override {
        ++saves;
        return saveSucceeds;
    }

    int32_t topKind = 2;
    std::vector<std::string> pushed;
    int saves = 0;
    bool saveSucceeds = true;
};

class ScriptCommandSound : public CSoundManager {
public:
    // Keeps the name in order of playing and returns 1 in place of a real sound's number, so tests
    // can compare the whole list.
    int64_t PlaySoundByName(const std::string& name, int /*loop*/, int /*fadeInMs*/) override {
        played.push_back(name);
        return 1;
    }
    std::vector<std::string> played;
};

// A multiplayer session in which this device is the server or a client.
class ScriptCommandSession : public GameMpManager {
public:
    // Puts the transport in place directly, with the flag deciding between server and client, so
    // no connection has to be made.
    explicit ScriptCommandSession(bool server) { m_transport = std::make_unique<Comms>(server); }
};

// A running level whose script host is the fixture's, with a zone that runs and one that sleeps.
class LevelScriptCommandTest : public ScriptHostTest {
protected:
    // The order matters: the base class starts the script host, the level host is set before the
    // level exists, and only then is the level built. The assertion makes sure that building it
    // kept the fixture's script host as the current one.
    void SetUp() override {
        ScriptHostTest::SetUp();
        SetLevelHost(&levelHost);
        level = new CLevel;
        ASSERT_EQ(CScriptManager::GetInstance(), host.get());
        level->GetZoneManager()->AddZone(&activeZone);
        level->GetZoneManager()->AddZone(&sleepingZone);
        // The reference is what makes this zone run. The other zone gets none and so stays asleep,
        // although both belong to the level.
        activeZone.AddActiveRef();
    }
    void TearDown() override {
        // Deletes whatever level is current, since a test may have replaced the first one. It goes
        // before the level host and the script host, which are both still in place while the level
        // is torn down.
        delete GetLevel();
        SetLevelHost(nullptr);
        ScriptHostTest::TearDown();
    }

    // An object with that id in the zone, listed at once; with health 0 it is dead. The zone owns it:
    // the level's teardown deletes it.
    CGameObject& Place(int32_t id, CZone& zone, float health = 100.0f) {
        CGameObject& object = *new CGameObject(1);
        object.SetId(id);
        auto* component = new CHealthComponent(&object);
        component->SetHealth(health);
        object.AddComponent(component);
        object.SetZone(&zone);
        // Runs after the id, the component and the zone are set, so that commands can find the
        // object by its id without waiting for a frame.
        level->PreUpdate();
        return object;
    }
    const CScriptThread& Slot(int index) { return host->GetThread(index); }

    GlobalEventManager global;
    ScriptCommandLevelHost levelHost;
    // Holds objects that are put in no zone, which the level's teardown would therefore not
    // delete.
    std::vector<std::unique_ptr<CGameObject>> objects;
    // Owned by the level's zone manager once added, which deletes them with the level.
    CZone& activeZone = *new CZone;
    CZone& sleepingZone = *new CZone;
    CLevel* level = nullptr;
};

// The level chunk is not a script thread, so it has nothing to suspend and Wait ends it with a run
// error. What it assigned before stays, the rest is not run, and the same Lua state takes the next
// chunk normally.
TEST_F(LevelScriptCommandTest, WaitInTheLevelChunkFailsOnlyThatChunk) {
    EXPECT_EQ(Run("before = 1 Wait(100) after = 1", "level"), CScriptManager::kStatusRunError);
    EXPECT_EQ(Number("before"), 1);
    EXPECT_EQ(Type("after"), LUA_TNIL);
    EXPECT_FALSE(Slot(0).IsBusy());
    EXPECT_EQ(Run("fine = true function Later() Wait(10) later = true end"), 0);
    Start("Later");
    // An update of exactly the wait's length is enough to end it.
    host->Update(10);
    EXPECT_EQ(Type("later"), LUA_TBOOLEAN);
}

// Each case starts one thread and reads from its slot whether it was suspended and on which event
// ids. A wait whose condition already holds must not suspend, because the event it waits for may
// not come again.
TEST_F(LevelScriptCommandTest, WaitForEventGoesOnAtOnceWhenItsEventHasHappened) {
    CGameObject& enemy = Place(5, activeZone);
    CGameObject& finishedSpawner = Place(12, activeZone);
    finishedSpawner.AddComponent(new CSpawnManager(&finishedSpawner));
    CGameObject& sleepingSpawner = Place(14, sleepingZone);
    // Has the same component as the spawner with id 12, so the differing results of the two cases
    // come from the sleeping zone alone.
    sleepingSpawner.AddComponent(new CSpawnManager(&sleepingSpawner));
    struct SCase {
        // Pasted into the script as Lua source, which is why the texts carry their own quotes and
        // nil can stand without them.
        const char* name;
        bool activeEnemy;
        bool waits;
        std::vector<int32_t> awaited;
        int32_t waitValue;
    };
    const SCase cases[] = {
        {"'AllEnemiesDead'", false, false, {}, 0},
        {"'AllEnemiesDead'", true, true, {46}, 0},
        {"'SpawnEnd_12'", false, false, {}, 0},
        {"'SpawnEnd_14'", false, true, {48}, 14},
        {"'SpawnEnd_13'", false, true, {48}, 13},
        {"'MessageEnd'", false, true, {69}, 0},
        {"nil", false, true, {}, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        // AllEnemiesDead asks the AI controller's list, not the level's objects: object 5 is alive
        // in the first case too, yet the wait goes on at once because it is not listed there.
        if (c.activeEnemy) {
            GetAIController()->AddActiveEnemy(&enemy);
        }
        // Clears went_on for each case, or the result of an earlier thread would pass for this
        // one's.
        ASSERT_EQ(Run(std::string("went_on = nil function Waiter() WaitForEvent(") + c.name + ") went_on = true end"),
                  0);
        Start("Waiter");
        EXPECT_EQ(Slot(0).IsBusy(), c.waits);
        EXPECT_EQ(Type("went_on") == LUA_TBOOLEAN, !c.waits);
        EXPECT_EQ(Slot(0).GetAwaitedEventIds(), c.awaited);
        // A 0 in the table means the wait value is not checked. For the spawner events it is the
        // number at the end of the name: SpawnEnd_14 gives 14, and 13 is waited for although no
        // object has that id.
        if (c.waitValue != 0) {
            EXPECT_EQ(Slot(0).GetWaitValue(), c.waitValue);
        }
        // Frees slot 0, where the next case expects its thread, and takes the enemy off the list
        // again so that cases do not affect each other.
        host->StopAllThreads();
        GetAIController()->RemoveActiveEnemy(&enemy);
    }
}

TEST_F(LevelScriptCommandTest, WaitForEnemiesDeadWaitsForTheLivingObjectsOfActiveZonesOnly) {
    Place(5, activeZone);
    Place(6, activeZone, 0.0f);
    Place(8, sleepingZone);
    // Of Mixed's arguments just 5 is kept: 6 is dead, 7, -1 and 2^31 - 1 name no object, and a
    // text is no id. Dead and None keep nothing and so do not suspend.
    ASSERT_EQ(Run("function Dead() WaitForEnemiesDead(6, 7, 8) dead_done = true end\n"
                  "function None() WaitForEnemiesDead() none_done = true end\n"
                  "function Mixed() local name = WaitForEnemiesDead(6, 5, 7, -1, 2^31 - 1, 'text') woke = name end"),
              0);
    Start("Dead");
    Start("None");
    EXPECT_EQ(Type("dead_done"), LUA_TBOOLEAN) << "dead, missing and sleeping objects are not waited for";
    EXPECT_EQ(Type("none_done"), LUA_TBOOLEAN);
    Start("Mixed");
    EXPECT_EQ(Slot(0).GetState(), CScriptThread::STATE_WAIT_EVENTS);
    EXPECT_EQ(Slot(0).GetTargets(), std::vector<int32_t>{5});
    global.Update();
    // The death of an object that is not among the targets leaves the thread waiting, although its
    // id was passed to the command.
    global.SendEvent(EvTargetDead(6));
    EXPECT_EQ(Type("woke"), LUA_TNIL);
    global.SendEvent(EvTargetDead(5));
    // The wait returns the name of the event that ended it to the script.
    EXPECT_EQ(Text("woke"), "TargetableDied");
}

// The command is shorthand for yielding request 4 with the same arguments. Both forms must end up
// with equal targets and event ids, and wake on the same event.
TEST_F(LevelScriptCommandTest, WaitForMultipleEventsWaitsAsTheSameRequestWithNumbers) {
    ASSERT_EQ(Run("function Texts() WaitForMultipleEvents('NpcCmdFinished', 12, -1) texts = true end\n"
                  "function Numbers() coroutine.yield(4, 'NpcCmdFinished', 12, -1) numbers = true end\n"
                  "function Nothing() WaitForMultipleEvents() end\n"
                  "function Odd() WaitForMultipleEvents(nil, {}, true, 'MessageEnd') odd = true end"),
              0);
    Start("Texts");
    Start("Numbers");
    // The first thread is still waiting when the second starts, so they hold slots 0 and 1.
    for (int slot = 0; slot < 2; ++slot) {
        EXPECT_EQ(Slot(slot).GetTargets(), (std::vector<int32_t>{12, -1})) << slot;
        EXPECT_EQ(Slot(slot).GetAwaitedEventIds(), std::vector<int32_t>{65}) << slot;
    }
    global.Update();
    EvNpcCmdFinished finished;
    // The actor matches target 12 and the command is 3 where the wait gave -1, so the flag is the
    // one thing still keeping the threads waiting.
    finished.actorId = 12;
    finished.command = 3;
    global.SendEvent(finished);
    EXPECT_TRUE(Slot(0).IsBusy());
    EXPECT_TRUE(Slot(1).IsBusy());
    // The same event with its flag set wakes both threads, so -1 in the wait accepts command 3.
    finished.flag = 1;
    global.SendEvent(finished);
    EXPECT_EQ(Type("texts"), LUA_TBOOLEAN);
    EXPECT_EQ(Type("numbers"), LUA_TBOOLEAN);

    // Both earlier threads have ended, so this one takes slot 0. It waits with an empty list of
    // events and stays there, which puts the next thread in slot 1.
    Start("Nothing");
    EXPECT_EQ(Slot(0).GetState(), CScriptThread::STATE_WAIT_EVENTS);
    EXPECT_TRUE(Slot(0).GetAwaitedEventIds().empty());
    Start("Odd");
    // The nil, the table and the boolean are passed over, and the text after them still counts; a
    // nil in front does not cut the list short.
    EXPECT_EQ(Slot(1).GetAwaitedEventIds(), std::vector<int32_t>{69});
}

// Crosses the argument, the kind of the top state and the session. Success in a session pushes no
// screen: the server marks the end of the match and a client does nothing. Failure pushes its
// screen in each of the three session kinds.
TEST_F(LevelScriptCommandTest, EndLevelPushesTheMissionsEndOverTheLevelBeingPlayed) {
    enum ESession { SINGLE, SERVER, CLIENT };
    struct SCase {
        const char* call;
        int32_t topKind;
        ESession session;
        std::vector<std::string> pushed;
        bool endOfMatch;
    };
    // No argument means success, but an explicit nil means failure, so the command tells a missing
    // argument from nil. 0 counts as success because it is true in Lua. With kinds 3 and 36 on top
    // nothing is pushed.
    const SCase cases[] = {
        {"EndLevel()", 2, SINGLE, {"complete"}, false},
        {"EndLevel(true)", 2, SINGLE, {"complete"}, false},
        {"EndLevel(0)", 2, SINGLE, {"complete"}, false},
        {"EndLevel(false)", 2, SINGLE, {"failed"}, false},
        {"EndLevel(nil)", 2, SINGLE, {"failed"}, false},
        {"EndLevel()", 3, SINGLE, {}, false},
        {"EndLevel(false)", 36, SINGLE, {}, false},
        {"EndLevel()", 2, SERVER, {}, true},
        {"EndLevel()", 2, CLIENT, {}, false},
        {"EndLevel(false)", 2, SERVER, {"failed"}, false},
        {"EndLevel(false)", 2, CLIENT, {"failed"}, false},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " over kind " + std::to_string(c.topKind) + " session " +
                     std::to_string(c.session));
        levelHost.pushed.clear();
        levelHost.topKind = c.topKind;
        // Lives for one case, so a session made for one row is gone before the next one runs.
        std::unique_ptr<ScriptCommandSession> session;
        if (c.session != SINGLE) {
            session = std::make_unique<ScriptCommandSession>(c.session == SERVER);
        }
        ASSERT_EQ(Run(c.call), 0);
        EXPECT_EQ(levelHost.pushed, c.pushed);
        // The null check comes first because single-player cases have no session to ask.
        EXPECT_EQ(session != nullptr && session->IsEndOfMatch(), c.endOfMatch);
    }
}

TEST_F(LevelScriptCommandTest, TheEndLevelEffectKeepsItsSettingsAndStartsItsScreenEffect) {
    DeviceOptions profile;
    // Screen effects run on the post-effect manager (one without a video driver has no effects of its own).
    ASSERT_NE(CPostEffectManager::GetInstance(nullptr), nullptr);
    // A profile without the effect's bit keeps the settings but starts nothing.
    profile.postEffects &= ~(1u << 8);
    ASSERT_EQ(Run("StartEndLevelEffect(2.5)"), 0);
    // The speed is stored even though the effect was not allowed to start; the type of -1 below
    // says that none is running.
    EXPECT_EQ(level->GetEndLevelEffect().speed, 2.5f);
    EXPECT_FALSE(level->GetEndLevelEffect().flag);
    EXPECT_EQ(level->GetPostEffect().type, -1);

    profile.postEffects |= 1u << 8;
    // The negative speed is replaced by 1, while the next three numbers and the flag are kept as
    // given.
    ASSERT_EQ(Run("StartEndLevelEffect(-3, 0.5, 2, 3, true)"), 0);
    const CLevel::SEndLevelEffect& effect = level->GetEndLevelEffect();
    EXPECT_EQ(effect.speed, 1.0f);
    EXPECT_EQ(effect.values[0], 0.5f);
    EXPECT_EQ(effect.values[1], 2.0f);
    EXPECT_EQ(effect.values[2], 3.0f);
    EXPECT_TRUE(effect.flag);
    // The effect's type is the number of the bit that was cleared and set in the profile above.
    EXPECT_EQ(level->GetPostEffect().type, 8);
    EXPECT_EQ(level->GetPostEffect().duration, -1.0f);
    // Types outside the mask's 32 bits start nothing.
    level->StartPostEffect(-1, 0.0f);
    level->StartPostEffect(32, 0.0f);
    // Shifting a 32-bit mask by -1 or by 32 is undefined in C++, so both ends of the range are
    // tried; the effect started before must still be the current one.
    EXPECT_EQ(level->GetPostEffect().type, 8);
    // The manager is shared by the whole process, so it is released here and not left for the
    // tests that follow.
    CPostEffectManager::Release();
}

TEST_F(LevelScriptCommandTest, SaveGameSavesTheCheckpointAtTheSpawnPointOfItsId) {
    ScriptCommandSound sound;
    auto player = std::make_unique<CGameObject>(15);
    player->AddComponent(new PlayerComponent(player.get()));
    level->SetPlayer(std::move(player));
    struct SCase {
        const char* call;
        bool multiplayer;
        bool saveSucceeds;
        int saves;
        int32_t checkpoint;
        int32_t noticeMs;
    };
    // The text '9' is taken as the number 9. With 0, a negative id or a session nothing is saved
    // and the checkpoint stays at -1. When the save itself fails the checkpoint number has moved
    // to 7 all the same, but there is no notice.
    const SCase cases[] = {
        {"SaveGame(7)", false, true, 1, 7, 800},   {"SaveGame(7)", false, false, 1, 7, 0},
        {"SaveGame('9')", false, true, 1, 9, 800}, {"SaveGame(0)", false, true, 0, -1, 0},
        {"SaveGame(-4)", false, true, 0, -1, 0},   {"SaveGame(7)", true, true, 0, -1, 0},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.call + std::string(c.multiplayer ? " in a session" : ""));
        std::unique_ptr<ScriptCommandSession> session;
        if (c.multiplayer) {
            session = std::make_unique<ScriptCommandSession>(true);
        }
        // Puts back the values that mean untouched, so a case in which nothing should happen
        // cannot pass on what an earlier case left.
        level->SetCheckpointNumber(-1);
        level->SetProgressSavedTime(0);
        levelHost.saves = 0;
        levelHost.saveSucceeds = c.saveSucceeds;
        sound.played.clear();
        ASSERT_EQ(Run(c.call), 0);
        EXPECT_EQ(levelHost.saves, c.saves);
        EXPECT_EQ(level->GetCheckpointNumber(), c.checkpoint);
        EXPECT_EQ(level->GetProgressSavedTime(), c.noticeMs);
        // The sound and the 800 ms notice go together: both follow a save that succeeded, and
        // neither comes without one.
        EXPECT_EQ(sound.played,
                  c.noticeMs > 0 ? std::vector<std::string>{"sfx_save_progress"} : std::vector<std::string>{});
    }
}

TEST_F(LevelScriptCommandTest, TheCountdownRunsOnlyWithTheLevelInterface) {
    // -1 stands for a countdown that is off. While the level interface is inactive the two calls
    // below leave both it and the pause flag as they were.
    EXPECT_EQ(CLevel::GetLevelTimer(), -1.0f);
    ASSERT_EQ(Run("StartTimer(30) PauseTimer(true)"), 0);
    EXPECT_EQ(CLevel::GetLevelTimer(), -1.0f);
    EXPECT_FALSE(CLevel::IsLevelTimerPaused());
    level->SetInterfaceActive(true);
    // The seconds are taken as a whole number, so 30.9 becomes 30.
    ASSERT_EQ(Run("StartTimer(30.9) PauseTimer(true)"), 0);
    EXPECT_EQ(CLevel::GetLevelTimer(), 30.0f);
    EXPECT_TRUE(CLevel::IsLevelTimerPaused());
    // The error in StartTimer ends the chunk, so PauseTimer is not reached: the timer stays at 30
    // and the pause stays on.
    EXPECT_NE(Run("StartTimer(1e300) PauseTimer()"), 0) << "a number past the integers is refused";
    EXPECT_EQ(CLevel::GetLevelTimer(), 30.0f);
    EXPECT_TRUE(CLevel::IsLevelTimerPaused());
    // The largest 32-bit integer is still accepted. As a float it is rounded, and the float
    // literal it is compared with is rounded the same way. PauseTimer without an argument releases
    // the countdown.
    ASSERT_EQ(Run("StartTimer(2^31 - 1) PauseTimer()"), 0);
    EXPECT_EQ(CLevel::GetLevelTimer(), 2147483647.0f);
    EXPECT_FALSE(CLevel::IsLevelTimerPaused());

    // The next level starts with the countdown off and released.
    ASSERT_EQ(Run("PauseTimer(true)"), 0);
    // The timer and its pause are static and would outlive the level unless they were reset. The
    // old level takes both zones with it, so neither may be used after this line, and TearDown
    // deletes the new level.
    delete level;
    level = new CLevel;
    EXPECT_EQ(CLevel::GetLevelTimer(), -1.0f);
    EXPECT_FALSE(CLevel::IsLevelTimerPaused());
}

// A script holds an object as a plain number. The number is looked up each time it is used, so a
// stale or made-up one yields nil instead of reaching memory that belongs to something else.
TEST_F(LevelScriptCommandTest, ActorHandlesNameLiveObjectsOnly) {
    CGameObject& object = Place(5, activeZone);
    CGameObject& outside = *new CGameObject(1); // the zone manager owns it once added
    outside.SetId(6);
    // This puts the object under the zone manager but in no zone. Looking up id 6 therefore gives
    // 0, and asking for the id behind 0 gives nil.
    level->GetZoneManager()->AddGlobalObject(&outside);
    ASSERT_EQ(Run("handle = Actor_GetPtrFromID(5) id = Actor_GetIDFromPtr(handle)\n"
                  "outside = Actor_GetIDFromPtr(Actor_GetPtrFromID(6))\n"
                  "missing = Actor_GetPtrFromID(999) forged = Actor_GetIDFromPtr(12345)"),
              0);
    EXPECT_EQ(Number("handle"), static_cast<double>(object.GetHandle().ToNumber()));
    // The bound is 2^53. Below it a double holds each whole number exactly, so a handle comes back
    // from Lua unchanged.
    EXPECT_LT(Number("handle"), 9007199254740992.0);
    EXPECT_EQ(Number("id"), 5);
    EXPECT_EQ(Type("outside"), LUA_TNIL) << "the level finds objects by id in its zones only";
    EXPECT_EQ(Number("missing"), 0);
    EXPECT_EQ(Type("forged"), LUA_TNIL);
    // The object's memory is still there; marking it free is enough to make the old handle miss.
    object.MarkPoolFree();
    ASSERT_EQ(Run("stale = Actor_GetIDFromPtr(handle)"), 0);
    EXPECT_EQ(Type("stale"), LUA_TNIL) << "an object back in its pool is no longer found by its old handle";
}

// One thread feeds twelve odd values through the commands in twelve rounds, then calls seven
// commands with four numbers that must be refused. The counters it leaves behind show that it
// reached the end and not just that nothing crashed.
TEST_F(LevelScriptCommandTest, HostileArgumentsAreHarmlessToEveryCommand) {
    // With this kind on top EndLevel pushes nothing for any of the values, which the last check
    // relies on.
    levelHost.topKind = 0;
    auto player = std::make_unique<CGameObject>(15);
    player->AddComponent(new PlayerComponent(player.get()));
    level->SetPlayer(std::move(player));
    CGameObject& pooled = *objects.emplace_back(std::make_unique<CGameObject>(1));
    pooled.SetActive(false);
    // Taken before the object is marked free, so it was a valid handle once and is stale by the
    // time the script uses it.
    const ObjectHandle stale = pooled.GetHandle();
    pooled.MarkPoolFree();
    // The twelfth value is the stale handle. It goes to the parameters that take a handle or any
    // value, while those that take an id get 0 in that round. In the second part pcall catches
    // each error, and a plus is added only if the message names the command called.
    ASSERT_EQ(
        Run("function Hostile(stale)\n"
            "  local values = {12345, -1, -2^31, 2^31 - 1, -0.5, 'text', '', {}, true, '0x10', ' 7 ', stale}\n"
            "  for i = 1, 12 do\n"
            "    local v = values[i]\n"
            "    local id = i < 12 and v or 0\n"
            "    results = (results or '') .. tostring((Actor_GetIDFromPtr(v))) .. tostring(Actor_GetPtrFromID(id))\n"
            "    StartTimer(id) PauseTimer(v) SaveGame(id) EndLevel(v) StartEndLevelEffect(id, id, id, id, id)\n"
            "    WaitForEnemiesDead(id, id) WaitForEvent(v)\n"
            "    Wait(id)\n"
            "    coroutine.yield(3, 5, v)\n"
            "    rounds = i\n"
            "  end\n"
            "  refused = ''\n"
            "  for _, v in ipairs({0/0, 1e300, -1/0, -1e300}) do\n"
            "    for _, name in ipairs({'Actor_GetIDFromPtr', 'Actor_GetPtrFromID', 'StartTimer', 'SaveGame',\n"
            "                           'StartEndLevelEffect', 'WaitForEnemiesDead', 'Wait'}) do\n"
            "      local ok, message = pcall(_G[name], v, v, v, v, v)\n"
            "      if not ok and message:find(\"to '\" .. name .. \"'\", 1, true) then refused = refused .. '+' end\n"
            "    end\n"
            "  end\n"
            "end"),
        0);
    const ScriptArg args[] = {ScriptArg::Handle(stale.ToNumber())};
    keys.push_back(host->GetFunctionRef("Hostile"));
    ASSERT_EQ(host->StartThread(keys.back().Get(), 1, args, -1), CScriptManager::START_STARTED);
    // A name that is no text waits for nothing: each round's WaitForEvent is a wait a stop would end, so
    // the thread is resumed by hand there.
    CScriptThread& thread = host->GetThread(0);
    // The limit of 100 frames turns a wait that never ends into a failed check instead of a test
    // that hangs.
    for (int frame = 0; frame < 100 && thread.IsBusy(); ++frame) {
        if (thread.GetState() == CScriptThread::STATE_WAIT_EVENTS) {
            thread.Resume(0);
        }
        // The largest step lets even Wait(2^31 - 1) run out in a single update.
        host->Update(INT_MAX);
    }
    EXPECT_FALSE(thread.IsBusy()) << Log();
    EXPECT_EQ(Number("rounds"), 12) << Log();
    std::string results;
    // Each round adds nil for the handle lookup and 0 for the id lookup, so twelve rounds give
    // "nil0" twelve times.
    for (int i = 0; i < 12; ++i) {
        results += "nil0";
    }
    EXPECT_EQ(Text("results"), results) << "no handle and no id names an object";
    // Four numbers through seven commands make 28 refusals; a missing plus means a command
    // accepted the number or its error did not name it.
    EXPECT_EQ(Text("refused"), std::string(28, '+')) << "numbers no command can take are errors naming it";
    EXPECT_FALSE(pooled.IsActive()) << "a stale wait object activates nothing";
    EXPECT_TRUE(levelHost.pushed.empty());
}

// A number the game cannot take fails the call with an error that names the command, before the command
// changes anything; an id that names nothing changes nothing either, and the log names the command.
TEST_F(LevelScriptCommandTest, BadNumbersAreErrorsNamingTheCommandAndChangeNothing) {
    auto player = std::make_unique<CGameObject>(15);
    // The player and the object stand at different places, so a command that moved the wrong one
    // would be noticed.
    player->SetPosition({1.0f, 2.0f, 3.0f});
    CGameObject& playerObject = *player;
    level->SetPlayer(std::move(player));
    CGameObject& object = Place(5, activeZone);
    object.SetPosition({4.0f, 5.0f, 6.0f});
    const auto* health = static_cast<const CHealthComponent*>(object.GetComponent(COMPONENT_HEALTH));
    // The rows cover each position of the bad argument and numbers given as text. 1e39 is finite
    // as a double but past the largest float, about 3.4e38, so it has its own message. The rows
    // calling through a local and through pcall show that the name comes from the bound command,
    // not from how the script spelled the call.
    const struct {
        const char* call;
        // Whether the call fails (a bad number) or only finds nothing.
        bool fails;
        // What the log says, naming the command.
        const char* logged;
    } cases[] = {
        {"PlayerSetPosition(0/0, 0, 0)", true, "to 'PlayerSetPosition' (finite number expected, got nan)"},
        {"PlayerSetPosition(1, 1/0, 1)", true, "to 'PlayerSetPosition' (finite number expected, got inf)"},
        {"PlayerSetPosition(1, 1, -1/0)", true, "to 'PlayerSetPosition' (finite number expected, got -inf)"},
        {"PlayerSetPosition(1e39, 1, 1)", true, "to 'PlayerSetPosition' (number out of range, got 1e+39)"},
        {"PlayerSetPosition('nan', 1, 1)", true, "#1 to 'PlayerSetPosition'"},
        {"Object_SetPosition(5, 0/0, 0, 0)", true, "#2 to 'Object_SetPosition'"},
        {"Object_SetPosition(5, 1, 1, 1/0)", true, "#4 to 'Object_SetPosition'"},
        {"Object_SetPosition(5, 1, '-inf', 1)", true, "#3 to 'Object_SetPosition'"},
        {"Object_SetPosition(2^31, 1, 1, 1)", true, "to 'Object_SetPosition' (integer out of range, got 2147483648)"},
        {"SetHealth(5, 0/0)", true, "to 'SetHealth'"},
        {"SetHealth(5, 1/0)", true, "to 'SetHealth'"},
        {"SetHealth(5, -1/0)", true, "to 'SetHealth'"},
        {"SetHealth(2^31, 50)", true, "to 'SetHealth' (integer out of range"},
        {"SetHealth(-2^31 - 1, 50)", true, "to 'SetHealth' (integer out of range"},
        {"local f = SetHealth f(5, 0/0)", true, "to 'SetHealth'"},
        {"pcall(SetHealth, 5, 0/0) error(select(2, pcall(SetHealth, 5, 0/0)))", true, "to 'SetHealth'"},
        {"SetHealth(-1, 50)", false, "[script] SetHealth: argument 1 names no object (-1)"},
        {"SetHealth(77, 50)", false, "[script] SetHealth: argument 1 names no object (77)"},
        {"Object_SetPosition(-1, 1, 1, 1)", false, "[script] Object_SetPosition: argument 1 names no spawn point (-1)"},
        {"PlayerMoveToSpawnpoint(-1)", false, "[script] PlayerMoveToSpawnpoint: argument 1 names no spawn point (-1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Emptied for each row, so a message found below was written by this call.
        log->messages.clear();
        const int status = Run(c.call, "bad");
        EXPECT_EQ(status != 0, c.fails) << Log();
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        if (c.fails) {
            // The chunk was run under the name bad, so the error also tells the script's author
            // where the call stands.
            EXPECT_NE(Log().find("[string \"bad\"]"), std::string::npos) << Log();
        }
        EXPECT_EQ(playerObject.GetPosition(), vantor::core::vector3df(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(object.GetPosition(), vantor::core::vector3df(4.0f, 5.0f, 6.0f));
        // Place gave the object a health of 100, so any other number means a refused call had
        // already written something.
        EXPECT_EQ(health->GetHealth(), 100.0f);
    }
}

TEST_F(LevelScriptCommandTest, ThePlayerSwitchesBetweenWalkingAndTheControlledDescent) {
    // Without a player the switches change nothing.
    EXPECT_EQ(Run("SwitchToPlayerControlledFly() SwitchToPlayerOnFoot()"), 0) << Log();
    auto owned = std::make_unique<CGameObject>(15);
    CGameObject& player = *owned;
    auto* walking = new PlayerComponent(&player);
    player.AddComponent(walking);
    auto* fly = new CPlayerControlledFlyComponent(&player);
    player.AddComponent(fly);
    level->SetPlayer(std::move(owned));
    // Walking is switched on by hand, so that the first command has a mode to switch off and the
    // check on it means something.
    walking->SetEnabled(true);
    ASSERT_EQ(Run("SwitchToPlayerControlledFly()"), 0) << Log();
    EXPECT_TRUE(fly->IsEnabled());
    EXPECT_FALSE(walking->IsEnabled());
    // The way back must undo both halves: one component goes off and the other comes on, so that
    // the two never drive the player together.
    ASSERT_EQ(Run("SwitchToPlayerOnFoot()"), 0) << Log();
    EXPECT_FALSE(fly->IsEnabled());
    EXPECT_TRUE(walking->IsEnabled());
}

TEST_F(LevelScriptCommandTest, ScriptsSwitchAndDriveTheLimitedControlWhereTheLevelAllowsIt) {
    // There is no player yet. The calls must pass without an error and find nothing to change.
    EXPECT_EQ(
        Run("SwitchToPlayerLimitedControl() SetLimitedControlStrafeSpeed(3) PlayerLimitedControlUseGravity(false)"), 0)
        << Log();
    auto owned = std::make_unique<CGameObject>(15);
    CGameObject& player = *owned;
    auto* walking = new PlayerComponent(&player);
    player.AddComponent(walking);
    auto* limited = new CPlayerLimitedControlComponent(&player);
    // The component works on this record by address: the limit commands write into values[1] and
    // values[2], where the checks below read them. Both start at 30, so 10 and 20 can only have
    // come from the commands.
    CComponentPlayerLimitedControlComponent record;
    record.values = {1.0f, 30.0f, 30.0f};
    limited->SetData(&record);
    player.AddComponent(limited);
    level->SetPlayer(std::move(owned));
    walking->SetEnabled(true);
    // Without the level's permission the walking player is switched off but the mode stays off.
    ASSERT_EQ(Run("SwitchToPlayerLimitedControl()"), 0) << Log();
    EXPECT_FALSE(limited->IsEnabled());
    auto properties = std::make_unique<CComponentLevelProperties>();
    properties->limitedControlAllowed = true;
    // The level takes over the properties. The permission is looked up when the command runs, so
    // the same call that was turned down before works from here on.
    level->SetLevelProperties(std::move(properties));
    ASSERT_EQ(
        Run("SwitchToPlayerLimitedControl() SetLimitedControlStrafeSpeed(3) PlayerLimitedControlUseGravity(false) "
            "PlayerLimitedControlSetLimitYaw(10) PlayerLimitedControlSetLimitPitch(20)"),
        0)
        << Log();
    EXPECT_TRUE(limited->IsEnabled());
    EXPECT_FALSE(walking->IsEnabled());
    // The speed and the gravity setting are read from the component, unlike the two limits, which
    // are found in the record.
    EXPECT_FLOAT_EQ(limited->GetStrafeSpeed(), 3.0f);
    EXPECT_FALSE(limited->UsesGravity());
    EXPECT_FLOAT_EQ(record.values[1], 10.0f);
    EXPECT_FLOAT_EQ(record.values[2], 20.0f);
    ASSERT_EQ(Run("SwitchToPlayerOnFoot()"), 0) << Log();
    EXPECT_FALSE(limited->IsEnabled());
    EXPECT_TRUE(walking->IsEnabled());
    level->SetLevelProperties(nullptr);
}

} // namespace
} // namespace scripttest
