/*
 * Each recording class takes a reference to one CallLog and appends a short text per call, so a
 * test can compare the order of calls across services as a single list of strings. Many overrides
 * log and do nothing else, while a few also run the base version so that its state stays real. The
 * fixture owns the log and sets up the clock and the game; a test creates the fakes it needs and
 * installs them itself, apart from states, which PushState creates and stacks. The log has to
 * outlive every fake bound to it.
 */
#pragma once

// Recording stand-ins for the services the game's frame calls, and a fixture that drives CGame frame
// by frame on a clock the test sets.

#include "Events/EventRecord.h"
#include "Events/GlobalEventManager.h"
#include "Events/IEventRecv.h"
#include "Game/CGame.h"
#include "GameThread/GameThreadState.h"
#include "GameThread/GameTime.h"
#include "HUD/CGameTiltProcessor.h"
#include "HUD/CRootTouchZone.h"
#include "IO/Network/ConclaveManager/ConclaveManager.h"
#include "Level/CLevel.h"
#include "Multiplayer/COnlineHub.h"
#include "Multiplayer/Comms.h"
#include "Multiplayer/GameMpManager.h"
#include "Physics/CPhysicsWorld.h"
#include "Render/CEffectsManager.h"
#include "Screens/gxGameState.h"
#include "Sound/CMotionProcessor.h"
#include "Sound/CSoundManager.h"
#include "Store/CInAppStoreController.h"
#include "bkot/TrackingManager.h"
#include "tests/support/QuietDevice.h"

#include "platform/app/RunLoopClock.h"
#include "vantor/CDevice.h"
#include "vantor/video/CNullDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gametest {

using CallLog = std::vector<std::string>;

// A state of the given kinds that logs its calls; onUpdate runs inside Update.
class FakeState : public gxGameState {
public:
    // The kinds are copied into a set because the array behind an initializer_list does not
    // outlive the call; duplicates collapse.
    FakeState(CallLog& log, std::string name, std::initializer_list<int> kinds)
        : m_log(log), m_name(std::move(name)), m_kinds(kinds) {}

    // One fake can pass as several kinds of state at once, since each listed id answers true.
    bool IsType(int typeId) const override { return m_kinds.count(typeId) != 0; }
    void Update() override {
        // Logged before the callback, so whatever onUpdate causes appears after this entry.
        m_log.push_back(m_name + ".Update");
        // Calling an empty std::function throws, so a state without a callback skips it.
        if (onUpdate) {
            onUpdate();
        }
    }
    void Paint() override { m_log.push_back(m_name + ".Paint"); }
    void Resume() override { m_log.push_back(m_name + ".Resume"); }

    // Left empty by the constructor; a test sets it through the pointer that PushState returns.
    std::function<void()> onUpdate;

private:
    CallLog& m_log;
    std::string m_name;
    std::set<int> m_kinds;
};

class FakeDriver : public vantor::video::CNullDriver {
public:
    explicit FakeDriver(CallLog& log) : CNullDriver(nullptr, {960, 640}), m_log(log) {}
    bool beginScene(int screen) override {
        m_log.push_back("driver.beginScene " + std::to_string(screen));
        // The qualified call goes straight to IVideoDriver and bypasses CNullDriver's own version,
        // if it has one; endScene does the same.
        return IVideoDriver::beginScene(screen);
    }
    bool endScene() override {
        m_log.push_back("driver.endScene");
        return IVideoDriver::endScene();
    }
    bool swapBuffers(int screen) override {
        m_log.push_back("driver.swapBuffers " + std::to_string(screen));
        return true;
    }
    // The mask is logged in decimal: a mask of 3 gives "driver.clearBuffers 3".
    void clearBuffers(uint32_t mask) override { m_log.push_back("driver.clearBuffers " + std::to_string(mask)); }

private:
    CallLog& m_log;
};

class FakeDevice : public tests::QuietDevice {
public:
    // The driver shares the device's log, so scene calls and device steps interleave in their true
    // order.
    explicit FakeDevice(CallLog& log) : m_log(log) { m_videoDriver = new FakeDriver(log); }

    bool run() override {
        // The text says "device.step" although the method is run, so expectations must use the
        // logged text.
        m_log.push_back("device.step");
        return true;
    }

private:
    CallLog& m_log;
};

class FakeSound : public CSoundManager {
public:
    explicit FakeSound(CallLog& log) : m_log(log) {}
    // Every sound gets the same handle, 1, so handles cannot tell two sounds apart; the name and
    // loop value in the log can. The last argument is not recorded.
    int64_t PlaySoundByName(const std::string& name, int loop, int) override {
        m_log.push_back("sound.Play " + name + " loop " + std::to_string(loop));
        return 1;
    }
    // Answering false for every name means a caller that asks before starting a sound is not held
    // back by an earlier one.
    bool IsSoundNamePlaying(const std::string&) const override { return false; }
    void SetPitchScale(float scale) override {
        m_log.push_back("sound.SetPitchScale");
        // Forwarded so that the base keeps the scale; the log shows that the call happened but not
        // its value.
        CSoundManager::SetPitchScale(scale);
    }
    void Suspend() override { m_log.push_back("sound.Suspend"); }
    void Resume() override { m_log.push_back("sound.Resume"); }

private:
    CallLog& m_log;
};

// A multiplayer session on this device as its server, in the given game mode.
class FakeMultiplayer : public GameMpManager {
public:
    // The game mode goes through the inherited setter, so code that reads it back meets the real
    // logic, while the overrides below handle and send no messages.
    FakeMultiplayer(CallLog& log, int32_t gameMode) : m_log(log) {
        m_transport = std::make_unique<Comms>(true);
        SetGameMode(gameMode);
    }
    void ResetOutgoingPacket() override { m_log.push_back("mp.ResetOutgoingPacket"); }
    void ClearNPCCommands() override { m_log.push_back("mp.ClearNPCCommands"); }
    void HandleincomingMessages() override { m_log.push_back("mp.HandleincomingMessages"); }
    void MP_SendCommandsMessage() override { m_log.push_back("mp.MP_SendCommandsMessage"); }
    void MP_ServerSendShotCounters() override { m_log.push_back("mp.MP_ServerSendShotCounters"); }
    void MP_ServerSendForwardedMessages() override { m_log.push_back("mp.MP_ServerSendForwardedMessages"); }
    void ResetPlayerPackets() override { m_log.push_back("mp.ResetPlayerPackets"); }
    void SendNPCCommands() override { m_log.push_back("mp.SendNPCCommands"); }
    void UpdateTransport() override { m_log.push_back("mp.UpdateTransport"); }

private:
    CallLog& m_log;
};

// Two calls are replaced by log entries; everything else a frame asks of the level runs CLevel's
// own code.
class FakeLevel : public CLevel {
public:
    explicit FakeLevel(CallLog& log) : m_log(log) {}
    void PreUpdate() override { m_log.push_back("level.PreUpdate"); }
    void OpenPauseMenu() override { m_log.push_back("level.OpenPauseMenu"); }

private:
    CallLog& m_log;
};

class FakeTilt : public CGameTiltProcessor {
public:
    explicit FakeTilt(CallLog& log) : m_log(log) {}
    void BeginFrame() override { m_log.push_back("tilt.BeginFrame"); }

private:
    CallLog& m_log;
};

class FakeMotion : public CMotionProcessor {
public:
    explicit FakeMotion(CallLog& log) : m_log(log) {}
    void BeginFrame() override { m_log.push_back("motion.BeginFrame"); }

private:
    CallLog& m_log;
};

class FakeRootZone : public CRootTouchZone {
public:
    explicit FakeRootZone(CallLog& log) : m_log(log) {}
    // Logged as "touch.Dispatch", not under the method's name; the base's per-frame work is not
    // run.
    void OnFrame() override { m_log.push_back("touch.Dispatch"); }
    void OnTouchBegan(Point point, const void*) override {
        // The position is recorded, but the pointer that comes with the touch is left out.
        m_log.push_back("touch.Began " + std::to_string(point.x) + "," + std::to_string(point.y));
    }

private:
    CallLog& m_log;
};

class FakePhysics : public CPhysicsWorld {
public:
    explicit FakePhysics(CallLog& log) : m_log(log) {}
    // Returns at once without waiting for a physics step, so the log shows where in the frame the
    // wait falls.
    void WaitStep() override { m_log.push_back("physics.WaitStep"); }

private:
    CallLog& m_log;
};

class FakeEffects : public CEffectsManager {
public:
    explicit FakeEffects(CallLog& log) : m_log(log) {}
    void Update() override { m_log.push_back("effects.Update"); }

private:
    CallLog& m_log;
};

class FakeHub : public COnlineHub {
public:
    explicit FakeHub(CallLog& log) : m_log(log) {}
    void Update() override { m_log.push_back("hub.Update"); }

private:
    CallLog& m_log;
};

class FakeConclave : public ConclaveManager {
public:
    explicit FakeConclave(CallLog& log) : m_log(log) {}
    void Update() override { m_log.push_back("conclave.Update"); }

private:
    CallLog& m_log;
};

class FakeStore : public CInAppStoreController {
public:
    explicit FakeStore(CallLog& log) : m_log(log) {}
    // Neither override reaches the base, so no store is started and no purchase is delivered.
    void InitStore() override { m_log.push_back("store.InitStore"); }
    void ProcessDeliveries() override { m_log.push_back("store.ProcessDeliveries"); }

private:
    CallLog& m_log;
};

class FakeTracker : public bkot::TrackingManager {
public:
    explicit FakeTracker(CallLog& log) : m_log(log) {}
    // Every event the game queued, also those a frame has drained since.
    void AddEvent(int32_t eventType, int32_t urgent, std::initializer_list<int32_t> values) override {
        // The base must queue the event first, because the next line copies the newest entry from
        // the back of that queue.
        TrackingManager::AddEvent(eventType, urgent, values);
        added.push_back(GetQueuedEvents().back());
    }
    void Update(int32_t elapsedMs) override {
        // The elapsed time is part of the text, so 16 ms reads "tracker.Update 16"; the base then
        // runs and may drain its queue, which leaves the copies in added untouched.
        m_log.push_back("tracker.Update " + std::to_string(elapsedMs));
        TrackingManager::Update(elapsedMs);
    }
    void SaveQueues() override { m_log.push_back("tracker.SaveQueues"); }

    std::vector<Event> added;

private:
    CallLog& m_log;
};

// Logs the delivery of the game events posted before the frame.
class EventProbe : public IEventRecv {
public:
    // The id for a test to register the probe and post under; OnEvent does not check it.
    static constexpr int32_t kEventId = 5;

    explicit EventProbe(CallLog& log) : m_log(log) {}
    // One entry is added per delivery, so two delivered events log "events.Update" twice.
    void OnEvent(const EventRecord*, EventManager*) override { m_log.push_back("events.Update"); }

private:
    CallLog& m_log;
};

// CGame on a clock the test sets, with a 1000 ms start; every global the frame reads is reset after.
class GameFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order matters: the virtual clock comes first so that ResetTimeMs starts from it, and
        // the last frame time is taken after the reset. The first frame's elapsed time then covers
        // just what the test has advanced.
        platform::app::RunLoopClock::useVirtualTime(1000.0);
        ResetTimeMs();
        game = GetGame();
        game->SetLastFrameTime(GetTimeMs());
    }

    void TearDown() override {
        // The game goes first, while the device and the log still exist, because the states on its
        // stack hold references to the log.
        DestroyGame();
        SetEngineDevice(nullptr);
        SetGamePaused(false);
        SetGameRunning(false);
        g_showFrameRate = false;
        g_showNpcList = false;
        // Real time is restored before the reset, so the next time base is not taken from the
        // virtual clock.
        platform::app::RunLoopClock::useSystemTime();
        ResetTimeMs();
    }

    // The clock counts in seconds, so 16 ms becomes 0.016; dividing by the integer 1000 would give
    // 0.
    static void AdvanceMs(int milliseconds) { platform::app::RunLoopClock::advance(milliseconds / 1000.0); }

    // Pushes a state of these kinds and answers it (the stack owns it).
    FakeState* PushState(std::string name, std::initializer_list<int> kinds) {
        // The state is bound to the fixture's log. The returned pointer is for setting onUpdate
        // and must not be used once the stack has dropped the state.
        auto* state = new FakeState(log, std::move(name), kinds);
        game->GetStateStack().PushState(state);
        return state;
    }

    // Set in SetUp and valid until TearDown destroys the game.
    CGame* game = nullptr;
    // GoogleTest builds a new fixture object for each test, so the log starts empty every time.
    CallLog log;
};

} // namespace gametest
