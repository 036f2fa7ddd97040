/*
 * Drives a real CGame one UpdateFrame at a time against fakes that write the calls they receive
 * into a shared log, then checks the log, the frame's deltas and the state stack. A typical test
 * creates its fakes and pushes its states first, moves the clock with AdvanceMs, runs the frame
 * and compares the log. Because the comparison is often exact, an additional fake adds lines that
 * the expected list must contain. Tests of pause and resume go through RunResumedFrames, which
 * needs the game marked as running before it pauses.
 */
#include "GameFrameFakes.h"

#include "HUD/TouchEventRing.h"
#include "Objects/Records/CComponentConsumablesData.h"
#include "Progress/CConsumableInventory.h"
#include "bkf/DebugOutput.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>

namespace gametest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::Not;

TEST_F(GameFrameTest, AFrameStartingAfterTwoHundredFiftyMillisecondsAdvancesTheGameByOneHundred) {
    PushState("menu", {CGame::STATE_MAIN_MENU});
    // The 250 ms gap is cut to a 100 ms step. The last frame time is still expected to be the
    // present clock, so the other 150 ms are lost and do not leak into the next frame.
    AdvanceMs(250);
    EXPECT_EQ(game->UpdateFrame(), 0);
    EXPECT_EQ(game->GetFrameRealDelta(), 100);
    EXPECT_EQ(game->GetFrameGameDelta(), 100);
    EXPECT_EQ(game->GetGameTime(), 100);
    EXPECT_EQ(game->GetLastFrameTime(), GetTimeMs());
    EXPECT_EQ(game->GetFrameCounter(), 2);
}

TEST_F(GameFrameTest, AClockThatWentBackwardsIsClampedLikeALongFrame) {
    PushState("level", {CGame::STATE_IN_GAME});
    game->SetSlowMotion(0.5f, 1000);
    // Puts the last frame 5 ms in the future, so the elapsed time is -5. It must come out as the
    // 100 ms cap, not as zero or a negative step. The slow motion has 1000 ms left and must end at
    // 0. Taking off the capped 100 would leave 900, so more than the capped delta is charged to
    // it.
    game->SetLastFrameTime(GetTimeMs() + 5);
    game->UpdateFrame();
    EXPECT_EQ(game->GetFrameRealDelta(), 100);
    EXPECT_EQ(game->GetFrameGameDelta(), 100);
    EXPECT_EQ(game->GetSlowMotionTimeLeft(), 0); // the slow motion is used up, not overflowed
    EXPECT_EQ(game->GetSlowMotionFactor(), 1.0f);
}

// One row of the table: the first fields after the name set up a single frame, and the fields from
// realDelta on are what it must leave behind. timeScale goes into the gameSpeed setting, and
// realDelta is expected after that scaling, so 40 ms at 0.5 gives 20.
struct SlowMotionCase {
    const char* name;
    int kind;
    float timeScale;
    float factor;
    int32_t timeLeft;
    int frameMs;
    int32_t realDelta;
    int32_t gameDelta;
    int32_t timeLeftAfter;
    float factorAfter;
    float pitchScale;
};

class SlowMotion : public GameFrameTest, public ::testing::WithParamInterface<SlowMotionCase> {};

TEST_P(SlowMotion, ScalesTheGameDeltaWhileTimeIsLeft) {
    const SlowMotionCase& c = GetParam();
    // The sound fake gets a log of its own, because this test compares numbers and not calls.
    CallLog soundLog;
    FakeSound sound(soundLog);
    PushState("state", {c.kind});
    game->GetSettings().gameSpeed = c.timeScale;
    game->SetSlowMotion(c.factor, c.timeLeft);
    AdvanceMs(c.frameMs);
    game->UpdateFrame();
    EXPECT_EQ(game->GetFrameRealDelta(), c.realDelta);
    EXPECT_EQ(game->GetFrameGameDelta(), c.gameDelta);
    // A single frame has run, so the total game time must equal that frame's game delta.
    EXPECT_EQ(game->GetGameTime(), c.gameDelta);
    EXPECT_EQ(game->GetSlowMotionTimeLeft(), c.timeLeftAfter);
    EXPECT_FLOAT_EQ(game->GetSlowMotionFactor(), c.factorAfter);
    EXPECT_FLOAT_EQ(sound.GetPitchScale(), c.pitchScale);
}

// First row: 40 ms at speed 0.5 is a real delta of 20; the factor 0.25 makes it 5 of game time,
// the time left drops by the real 20 to 980, and the pitch is 0.5 * 0.25 = 0.125. In the second
// row 10 ms left is less than 20, so the whole frame runs unslowed and the factor returns to 1.
// With exactly 40 left for a 40 ms frame, the factor still applies and stays set. In the main menu
// neither the time left nor the pitch changes.
INSTANTIATE_TEST_SUITE_P(
    Frames, SlowMotion,
    ::testing::Values(
        SlowMotionCase{"MoreThanTheFrameLeft", CGame::STATE_IN_GAME, 0.5f, 0.25f, 1000, 40, 20, 5, 980, 0.25f, 0.125f},
        SlowMotionCase{"EndsInThisFrame", CGame::STATE_IN_GAME, 0.5f, 0.25f, 10, 40, 20, 20, 0, 1.0f, 0.5f},
        SlowMotionCase{"ExactlyUsedUpKeepsTheFactor", CGame::STATE_IN_GAME, 1.0f, 0.5f, 40, 40, 40, 20, 0, 0.5f, 0.5f},
        SlowMotionCase{"OutsideALevelNothingSlows", CGame::STATE_MAIN_MENU, 0.5f, 0.25f, 1000, 40, 20, 20, 1000, 0.25f,
                       1.0f}),
    [](const ::testing::TestParamInfo<SlowMotionCase>& info) { return std::string(info.param.name); });

// The frame steps that follow the resume of a paused game, one line per frame.
CallLog RunResumedFrames(CGame& game, CallLog& log, int frames) {
    CallLog steps;
    // Pause has no effect while the game is not running, so this must come before it.
    SetGameRunning(true);
    game.Pause();
    platform::app::RunLoopClock::advance(5.0); // the paused interval
    game.Resume();
    for (int frame = 1; frame <= frames; ++frame) {
        // Empties the log before the frame so that the lines kept below belong to this frame
        // number. In the first round it also drops the sound.Resume that game.Resume() itself
        // logged.
        log.clear();
        const int32_t gameTime = game.GetGameTime();
        game.UpdateFrame();
        // rfind with position 0 is a prefix test. The "level." prefix also matches calls of a
        // state that is named "level", so a test with such a state gets its updates and paints in
        // the result too.
        for (const std::string& call : log) {
            if (call.rfind("level.", 0) == 0 || call.rfind("sound.Play", 0) == 0 ||
                call.find("Resume") != std::string::npos) {
                steps.push_back(std::to_string(frame) + ": " + call);
            }
        }
        // The clock has not moved since Resume, so the first frame must add nothing. If the 5
        // seconds counted, even the capped step would move the game time by 100.
        if (frame == 1) {
            EXPECT_EQ(game.GetGameTime(), gameTime) << "the paused interval does not count";
        }
    }
    return steps;
}

TEST_F(GameFrameTest, TheConsumablesCoolDownByTheGameTimeOnlyWhileALevelPlays) {
    CConsumableInventory consumables;
    CComponentConsumablesData definitions;
    // The definition is in seconds and the cooldown in milliseconds: 30 becomes 30000.
    definitions.value1 = 30; // seconds
    consumables.SetDefinitions(&definitions);
    consumables.Use(2);
    ASSERT_EQ(consumables.GetCooldown(2), 30000);
    PushState("level", {CGame::STATE_IN_GAME});
    // Ten seconds of slow motion outlast both frames, so the factor 0.5 still holds in the second
    // one.
    game->SetSlowMotion(0.5f, 10000);
    AdvanceMs(60);
    game->UpdateFrame();
    EXPECT_EQ(consumables.GetCooldown(2), 30000) << "no level";
    // The state on the stack was a level state in the first frame already; what changes for the
    // second is that a level object exists. Its 80 ms are halved to 40, so the cooldown falls to
    // 29960.
    FakeLevel level(log);
    AdvanceMs(80);
    game->UpdateFrame();
    EXPECT_EQ(game->GetFrameGameDelta(), 40);
    EXPECT_EQ(consumables.GetCooldown(2), 30000 - 40) << "the slowed game time";
}

TEST_F(GameFrameTest, AfterAResumeInALevelThePauseMenuOpensOnTheSecondFrame) {
    FakeSound sound(log);
    FakeLevel level(log);
    PushState("level", {CGame::STATE_IN_GAME});
    const CallLog steps = RunResumedFrames(*game, log, 25);
    // Contains and not an exact list, since the level's ordinary calls of all 25 frames are in the
    // steps as well. The count below makes sure that the menu opens once in that frame.
    EXPECT_THAT(steps, ::testing::Contains("2: level.OpenPauseMenu"));
    EXPECT_THAT(steps, ::testing::Each(::testing::Not(::testing::HasSubstr("sound.Play"))));
    EXPECT_EQ(std::count(steps.begin(), steps.end(), "2: level.OpenPauseMenu"), 1);
    // Zero means the resume sequence has run out; Pause sets the step to 1.
    EXPECT_EQ(game->GetResumeStep(), 0);
}

// The main menu (60) and the title splash (37) get the title music back after a resume; no screen answers 4.
class TitleMusicOnResume : public GameFrameTest, public ::testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(TitleMusicOnResume, RestartsOnceInTheMainMenuAndTheTitleSplash) {
    const auto [kind, plays] = GetParam();
    FakeSound sound(log);
    PushState("menu", {kind});
    const CallLog steps = RunResumedFrames(*game, log, 25);
    // The first frame skips the pause-menu step outside a level, so the music step comes a frame early.
    if (plays) {
        // An exact list over 25 frames, so a second start of the music in a later frame would fail
        // as well.
        EXPECT_THAT(steps, ElementsAre("19: sound.Play m_title.wav loop 1"));
    } else {
        EXPECT_TRUE(steps.empty());
    }
    EXPECT_EQ(game->GetResumeStep(), 0);
}

INSTANTIATE_TEST_SUITE_P(StateKinds, TitleMusicOnResume,
                         ::testing::Values(std::pair{CGame::STATE_MAIN_MENU, true}, std::pair{CGame::STATE_TITLE, true},
                                           std::pair{4, false}));

TEST_F(GameFrameTest, AResumableStateIsResumedOnTheFirstFrame) {
    PushState("lobby", {CGame::STATE_RESUMABLE});
    const CallLog steps = RunResumedFrames(*game, log, 2);
    EXPECT_THAT(steps, ElementsAre("1: lobby.Resume"));
}

TEST_F(GameFrameTest, PauseTwicePausesOnceAndResumeWithoutPauseDoesNothing) {
    FakeSound sound(log);
    // The tracker writes into a separate log, so the sound calls can be compared exactly without
    // fixing their order relative to SaveQueues.
    CallLog trackerLog;
    FakeTracker tracker(trackerLog);
    SetGameRunning(true);
    // Resume comes before the first Pause here and must leave no trace.
    game->Resume();
    EXPECT_TRUE(log.empty());
    game->Pause();
    game->Pause();
    EXPECT_THAT(log, ElementsAre("sound.Suspend"));
    EXPECT_THAT(trackerLog, ElementsAre("tracker.SaveQueues"));
    EXPECT_TRUE(IsGamePaused());
    EXPECT_EQ(game->GetResumeStep(), 1);
    game->Resume();
    game->Resume();
    EXPECT_THAT(log, ElementsAre("sound.Suspend", "sound.Resume"));
    EXPECT_FALSE(IsGamePaused());
}

TEST_F(GameFrameTest, ResumeReportsThePlayTimeInWholeSecondsAndStartsItAgain) {
    FakeTracker tracker(log);
    PushState("menu", {CGame::STATE_MAIN_MENU});
    AdvanceMs(60);
    game->UpdateFrame(); // 60 ms of play
    SetGameRunning(true);
    game->Pause();
    game->Resume();
    // ASSERT and not EXPECT, because the next line reads element 0 of the queue.
    ASSERT_EQ(tracker.GetQueuedEvents().size(), 1u);
    const bkot::TrackingManager::Event& event = tracker.GetQueuedEvents()[0];
    EXPECT_EQ(event.type, CGame::TRACK_RETURN_TO_FOREGROUND);
    EXPECT_EQ(event.values[1], 1); // 60 ms rounded up
    // The play time starts from zero after the report, so the same 60 ms are not reported twice.
    EXPECT_EQ(game->GetPlayTimeSinceReport(), 0);
    EXPECT_TRUE(tracker.GetFlushBatches());
}

TEST_F(GameFrameTest, WhileNotRunningPauseAndResumeDoNothing) {
    FakeSound sound(log);
    // Nothing here marks the game as running, so Pause must neither suspend the sound nor set the
    // resume step.
    game->Pause();
    EXPECT_FALSE(IsGamePaused());
    EXPECT_EQ(game->GetResumeStep(), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(GameFrameTest, AStatePushedDuringTheUpdateDefersDrawingPresentationAndPops) {
    FakeState* menu = PushState("menu", {CGame::STATE_MAIN_MENU});
    menu->onUpdate = [this] { game->GetStateStack().PushState(new FakeState(log, "popup", {})); };
    // If this pop ran in the same frame as the push, it would remove the popup that was just
    // pushed, not the menu.
    game->AddPendingPops(1);
    game->SetSavesChanged();

    // The result 1 tells that the stack changed during the update. Painting is skipped, and the
    // pending pop and the changed saves wait for the next full frame.
    EXPECT_EQ(game->UpdateFrame(), 1);
    EXPECT_THAT(log, ElementsAre("menu.Update"));
    EXPECT_TRUE(game->IsPresentationHeld());
    EXPECT_EQ(game->GetPendingPops(), 1);
    EXPECT_TRUE(game->AreSavesChanged());
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 1);

    log.clear();
    menu->onUpdate = nullptr;
    EXPECT_EQ(game->UpdateFrame(), 0);
    // The popup is painted before it is popped, and the menu gets its Resume once it is uncovered.
    EXPECT_THAT(log, ElementsAre("popup.Update", "popup.Paint", "menu.Resume"));
    EXPECT_FALSE(game->IsPresentationHeld());
    EXPECT_EQ(game->GetPendingPops(), 0);
    EXPECT_FALSE(game->AreSavesChanged());
    EXPECT_EQ(game->GetStateStack().GetTop(), menu); // the popup was popped after drawing
}

// Pops asked for during the update ("Menu_PopState" twice) happen after the frame was drawn, not under the update.
TEST_F(GameFrameTest, TwoPendingPopsLeaveTheStackTwoShorterAfterTheFrame) {
    PushState("menu", {CGame::STATE_MAIN_MENU});
    PushState("options", {});
    FakeState* page = PushState("page", {});
    page->onUpdate = [this] {
        game->AddPendingPops(2);
        // Logged after the pops were requested: index 2 shows that all three states are still on
        // the stack while the update runs.
        log.push_back("depth " + std::to_string(game->GetStateStack().GetTopIndex()));
    };
    EXPECT_EQ(game->UpdateFrame(), 0);
    // The pops happen one by one, so options is resumed for a moment before it is popped too.
    EXPECT_THAT(log, ElementsAre("page.Update", "depth 2", "page.Paint", "options.Resume", "menu.Resume"));
    EXPECT_EQ(game->GetStateStack().GetTopIndex(), 0);
    EXPECT_EQ(game->GetPendingPops(), 0);
}

// A state whose update clears the stack (as leaving a match does): it is destroyed once its update returned,
// and the frames of the empty stack paint nothing and say so once.
TEST_F(GameFrameTest, AStackClearedDuringTheUpdateLeavesFramesUnpaintedAndLoggedOnce) {
    FakeState* match = PushState("match", {});
    match->onUpdate = [this] {
        game->GetStateStack().Clear();
        log.push_back("match still updating");
    };
    // The expected line is debug output, so it has to be switched on for the capture. The former
    // setting is put back afterwards for the tests that follow.
    const bool wasEnabled = bkf::SetDebugOutputEnabled(true);
    testing::internal::CaptureStdout();
    EXPECT_EQ(game->UpdateFrame(), 1);
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(game->UpdateFrame(), 0);
    }
    // A painted frame between the two empty periods makes the message due again, hence two lines
    // in total.
    PushState("menu", {CGame::STATE_MAIN_MENU});
    game->UpdateFrame();
    game->GetStateStack().Clear();
    game->UpdateFrame();
    const std::string output = testing::internal::GetCapturedStdout();
    bkf::SetDebugOutputEnabled(wasEnabled);
    EXPECT_THAT(log, ElementsAre("match.Update", "match still updating", "menu.Update", "menu.Paint"));
    const std::string line = "[game] no state on the stack: frame left unpainted\n";
    // The stack's own lines (each new top) aside.
    std::string gameLines;
    for (size_t at = 0; at < output.size();) {
        // If the last line has no line feed, find returns npos and the minimum falls back to the
        // last character, so end becomes output.size() and the loop ends. Empty output never
        // enters the loop, so size() - 1 cannot wrap.
        const size_t end = std::min(output.find('\n', at), output.size() - 1) + 1;
        if (output.compare(at, 9, "[states] ") != 0) {
            gameLines += output.substr(at, end - at);
        }
        at = end;
    }
    EXPECT_EQ(gameLines, line + line) << "once for each time the stack became empty";
}

TEST_F(GameFrameTest, TheSocialStateIsUpdatedButNotDrawn) {
    PushState("social", {CGame::STATE_SOCIAL});
    // The frame still counts as complete, with result 0, although nothing is painted.
    EXPECT_EQ(game->UpdateFrame(), 0);
    EXPECT_THAT(log, ElementsAre("social.Update"));
}

// Every neighbour the frame calls, recording into one log.
struct Neighbours {
    explicit Neighbours(CallLog& log)
        : sound(log), multiplayer(log, 7), level(log), tilt(log), motion(log), root(log), physics(log), effects(log),
          hub(log), conclave(log), tracker(log), probe(log) {
        // Done in the body, when all members exist. The event manager is a real one that takes no
        // log, so a receiver and a waiting event are needed for its update to show up in the log.
        events.AddReceiver(EventProbe::kEventId, &probe);
        events.PostEvent(EventRecord(sizeof(EventRecord), EventProbe::kEventId));
    }

    FakeSound sound;
    FakeMultiplayer multiplayer;
    FakeLevel level;
    FakeTilt tilt;
    FakeMotion motion;
    FakeRootZone root;
    FakePhysics physics;
    GlobalEventManager events;
    FakeEffects effects;
    FakeHub hub;
    FakeConclave conclave;
    FakeTracker tracker;
    EventProbe probe;
};

TEST_F(GameFrameTest, OneFrameCallsItsNeighboursInTheFixedOrder) {
    Neighbours neighbours(log);
    SetEngineDevice(new FakeDevice(log));
    game->SetStoreGlue(std::make_unique<FakeStore>(log));
    PushState("level", {CGame::STATE_IN_GAME});
    // The tracker's line in the expected list carries this number, which also shows that it is
    // passed the frame's time.
    AdvanceMs(33);

    EXPECT_EQ(game->UpdateFrame(), 0);
    // The whole order is fixed: input and events first, then incoming messages, the level's
    // update, the outgoing messages that follow from it, and drawing last. A call added to the
    // frame or moved within it has to be changed here as well.
    EXPECT_THAT(log, ElementsAreArray({
                         "device.step",
                         "mp.ResetOutgoingPacket",
                         "mp.ClearNPCCommands",
                         "sound.SetPitchScale",
                         "level.PreUpdate",
                         "tilt.BeginFrame",
                         "motion.BeginFrame",
                         "touch.Dispatch",
                         "physics.WaitStep",
                         "events.Update",
                         "effects.Update",
                         "mp.UpdateTransport",
                         "hub.Update",
                         "conclave.Update",
                         "store.ProcessDeliveries",
                         "tracker.Update 33",
                         "mp.HandleincomingMessages",
                         "level.Update",
                         "mp.MP_ServerSendShotCounters",
                         "mp.MP_ServerSendForwardedMessages",
                         "mp.ResetPlayerPackets",
                         "mp.MP_SendCommandsMessage",
                         "mp.SendNPCCommands",
                         "driver.beginScene 0",
                         "driver.clearBuffers 2",
                         "level.Paint",
                         "driver.endScene",
                         "driver.swapBuffers 0",
                     }));
}

TEST_F(GameFrameTest, AnExternalDisplayIsDrawnFirstWithTheColourCleared) {
    auto* device = new FakeDevice(log);
    SetEngineDevice(device);
    ASSERT_TRUE(device->getVideoDriver()->attachScreen(1, {1280, 720}));
    // A value to recognise later: drawing the external display may change the orientation, and the
    // main display needs this one back.
    device->getVideoDriver()->setOrientation(2);
    PushState("menu", {CGame::STATE_MAIN_MENU});
    game->UpdateFrame();
    // One update serves both displays: the menu is painted twice, first on screen 1 and then on
    // screen 0.
    EXPECT_THAT(log, ElementsAre("device.step", "menu.Update", "driver.beginScene 1", "driver.clearBuffers 3",
                                 "menu.Paint", "driver.endScene", "driver.swapBuffers 1", "driver.beginScene 0",
                                 "driver.clearBuffers 3", "menu.Paint", "driver.endScene", "driver.swapBuffers 0"));
    EXPECT_EQ(device->getVideoDriver()->getClearColor(), vantor::video::SColor(0xFF000000u));
    EXPECT_EQ(device->getVideoDriver()->getOrientation(), 2); // restored after the external display
    EXPECT_EQ(game->GetRenderedDisplay(), 0);
}

// Only the cooperative host sends NPC commands, but every session drops the frame's queue, so that it never grows
// for a whole match of another mode.
TEST_F(GameFrameTest, OutsideTheCooperativeModeTheNpcCommandsAreDroppedUnsent) {
    Neighbours neighbours(log);
    neighbours.multiplayer.SetGameMode(3);
    SetEngineDevice(new FakeDevice(log));
    PushState("level", {CGame::STATE_IN_GAME});
    AdvanceMs(33);
    game->UpdateFrame();
    EXPECT_THAT(log, Contains("mp.ClearNPCCommands"));
    EXPECT_THAT(log, Not(Contains("mp.SendNPCCommands")));
}

TEST_F(GameFrameTest, WithoutAMultiplayerStateTheSessionsPacketIsLeftAlone) {
    FakeMultiplayer multiplayer(log, 0);
    PushState("menu", {CGame::STATE_MAIN_MENU});
    game->UpdateFrame();
    // With 0 as its state the session still has its transport updated, but no packet is reset and
    // no messages are handled or sent.
    EXPECT_THAT(log, ElementsAre("mp.UpdateTransport", "menu.Update", "menu.Paint"));
}

TEST_F(GameFrameTest, TouchesQueuedBeforeAStackChangeNeverReachTheNewScreen) {
    FakeRootZone root(log);
    PushState("menu", {CGame::STATE_MAIN_MENU});
    PushTouchEvent(0, 10, 20, nullptr);
    game->GetStateStack().PushState(new FakeState(log, "popup", {}));
    // Queued after the popup was pushed, so this touch is the one that arrives; the one at 10,20
    // was meant for the menu and is dropped.
    PushTouchEvent(0, 30, 40, nullptr);
    game->UpdateFrame();
    EXPECT_THAT(log, ElementsAre("touch.Dispatch", "touch.Began 30,40", "popup.Update", "popup.Paint"));
}

TEST_F(GameFrameTest, AFastForwardRunsOneExtraMutedStepOfTwoHundredMilliseconds) {
    FakeSound sound(log);
    FakeLevel level(log);
    level.SetSkipRequest(1);
    level.SetSkipMode(2);
    FakeState* state = PushState("level", {CGame::STATE_IN_GAME});
    // Starts as true so that the test fails if the update never runs.
    bool playAllowedInStep = true;
    int updates = 0;
    state->onUpdate = [&] {
        // The first of the two updates is the extra step, so the sound and the flag are sampled
        // there and not in the second.
        if (++updates == 1) {
            playAllowedInStep = sound.IsPlayAllowed() && !g_fastForward;
        }
    };
    AdvanceMs(16);
    const int32_t stamp = game->GetStateStack().GetChangeStamp();
    game->UpdateFrame();
    EXPECT_EQ(updates, 2);
    EXPECT_FALSE(playAllowedInStep);
    EXPECT_TRUE(sound.IsPlayAllowed());
    EXPECT_FALSE(g_fastForward);
    // The frame itself took 16 ms, yet the delta left behind is that of the fast forward.
    EXPECT_EQ(game->GetFrameGameDelta(), CGame::kFastForwardDeltaMs);
    EXPECT_EQ(level.GetSkipRequest(), 0);
    // The change stamp moves although no state was pushed or popped by the test.
    EXPECT_NE(game->GetStateStack().GetChangeStamp(), stamp);
}

TEST_F(GameFrameTest, TheDebugLinesShowTheFrameRate) {
    SetEngineDevice(new FakeDevice(log));
    g_showFrameRate = true;
    PushState("menu", {CGame::STATE_MAIN_MENU});
    game->UpdateFrame();
    EXPECT_EQ(game->GetFrameRateLine(), "FPS: 60");
}

} // namespace
} // namespace gametest
