// The tutorial steps a level script starts: what each points at, what it waits for, its time limit, and the
// one EvTutorialStepEnded of its end, against a player with weapons and powers in a level with its interface.
#include "Events/EventIds.h"
#include "Events/EventRecord.h"
#include "HUD/CActionTutorial.h"
#include "HUD/CButtonSpr.h"
#include "HUD/CChangeWeaponTutorial.h"
#include "HUD/CHud.h"
#include "HUD/CLevelInterfaceNormal.h"
#include "HUD/CLevelUi.h"
#include "HUD/CMoveTutorial.h"
#include "HUD/CReloadTutorial.h"
#include "HUD/CRotateTutorial.h"
#include "HUD/CShieldTutorial.h"
#include "HUD/CPowerTutorial.h"
#include "HUD/CSpriteAnimPlayer.h"
#include "HUD/CSweepSelector.h"
#include "HudTestSupport.h"
#include "Level/CTutorialStep.h"
#include "Objects/Records/CComponentTutorial.h"
#include "Player/CWeaponComponent.h"
#include "Screens/CGameSettings.h"
#include "Script/CScriptManager.h"

#include "tests/src/Player/PowersTestWorld.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Kind = CTutorialStep::EKind;

// Counts the EvTutorialStepEnded the global manager delivers.
class StepEndRecorder : public IEventRecv {
public:
    void OnEvent(const EventRecord* event, EventManager* /*sender*/) override {
        ends += event->id == EVENT_TUTORIAL_STEP_ENDED ? 1 : 0;
    }
    int ends = 0;
};

// Notes the sounds played by name and the stops of the page voice.
class TutorialSounds : public CSoundManager {
public:
    int64_t PlaySoundByName(const std::string& name, int /*loop*/, int /*fadeInMs*/) override {
        played.push_back(name);
        return 1;
    }
    void StopStreamGroups() override { ++voiceStops; }
    std::vector<std::string> played;
    int voiceStops = 0;
};

class TutorialStepTest : public tests::PowersWorldTest {
protected:
    static constexpr int32_t kFacingId = 700;
    static constexpr float kMoveDistance = 3.0f;
    static constexpr int32_t kTurnAngle = 45;
    static constexpr float kFrameMs = 16.7f;

    void AddLibraryTemplates(CObjectLibraryWriter& writer) const override {
        CComponentTutorial data;
        data.moveDistance = kMoveDistance;
        data.facingObjectId = kFacingId;
        data.firstAngle = 30;
        data.secondAngle = 10;
        data.turnAngle = kTurnAngle;
        data.targetIds = {701, 702, 703};
        writer.AddTemplate(CPopup::kTutorialTemplateId).Add(data, true);
    }
    void SetUp() override {
        PowersWorldTest::SetUp();
        level.SetUi(CLevelUi::Create(level));
        level.CreateInterfaces();
        global.AddReceiver(EVENT_TUTORIAL_STEP_ENDED, &recorder);
        global.Update();
    }

public:
    CLevelUi& Ui() { return *dynamic_cast<CLevelUi*>(level.GetUi()); }
    CLevelInterfaceNormal& Normal() { return *Ui().GetNormalView(); }
    CControlScheme& Scheme() { return *Normal().GetControlScheme(); }
    template <class T = CTutorialStepPopup> T* Start(Kind kind, int32_t value = 0, bool variant = false) {
        return dynamic_cast<T*>(level.StartTutorialStep(kind, value, variant));
    }
    // One frame of the level's current popup, as the level runs it.
    void Frame(float ms = kFrameMs) {
        if (ILevelPopup* current = level.GetCurrentTutorialStep()) {
            current->Update(ms);
        }
    }
    void Frames(int count, float ms = kFrameMs) {
        for (int i = 0; i < count; ++i) {
            Frame(ms);
        }
    }
    // The step ends delivered so far.
    int Ends() {
        global.Update();
        return recorder.ends;
    }
    void Act(int32_t action) { Normal().SetTutorialFlag(action, true); }
    static void Press(CButton& control) {
        static const int finger = 0;
        control.OnTouchBegan({static_cast<int16_t>(control.GetX()), static_cast<int16_t>(control.GetY())}, &finger);
    }
    // An object of the player's zone with that id, ahead of the player by the offset.
    CGameObject& Landmark(int32_t id, const vantor::core::vector3df& offset) {
        CGameObject& object = Bystander(2, playerObject->GetPosition() + offset);
        object.SetId(id);
        return object;
    }
    // The object goes from its zone and is destroyed.
    void Destroy(CGameObject& object) {
        object.SetZone(nullptr);
        zone->ApplyPendingObjects();
        std::erase_if(objects, [&object](const std::unique_ptr<CGameObject>& owned) { return owned.get() == &object; });
    }

    ScreenSizeScope screen{480, 320};
    CGameSettings settings;
    CSpriteManager sprites;
    TutorialSounds sounds;
    StepEndRecorder recorder;
};

// Each step that waits for an action: what the action is (the normal interface's flag, or the rush control
// held).
struct SActionCase {
    Kind kind;
    bool variant;
    std::function<void(TutorialStepTest&)> act;
    const char* name;
};

std::vector<SActionCase> ActionCases() {
    const auto flag = [](int32_t action) {
        return [action](TutorialStepTest& test) { test.Normal().SetTutorialFlag(action, true); };
    };
    using N = CLevelInterfaceNormal;
    return {
        {CTutorialStep::KIND_CHANGE_WEAPON, false, flag(N::ACTION_WEAPON_CHANGED), "change weapon"},
        {CTutorialStep::KIND_GRENADE, false, flag(N::ACTION_GRENADE_THROWN), "grenade thrown"},
        {CTutorialStep::KIND_GRENADE, true, flag(N::ACTION_GRENADE_CHANGED), "grenade changed"},
        {CTutorialStep::KIND_JUMP, false, flag(N::ACTION_JUMPED), "jump"},
        {CTutorialStep::KIND_RELOAD, false, flag(N::ACTION_RELOAD), "reload (clip full)"},
        {CTutorialStep::KIND_SHOOT, false, flag(N::ACTION_FIRED), "shoot"},
        {CTutorialStep::KIND_RUSH, false,
         [](TutorialStepTest& test) { TutorialStepTest::Press(*test.Scheme().GetRushControl()); }, "rush"},
        {CTutorialStep::KIND_IRON_SIGHT, false, flag(N::ACTION_IRON_SIGHT), "iron sight"},
        {CTutorialStep::KIND_SPECIAL_POWER, false, flag(N::ACTION_POWER_USED), "power used"},
        {CTutorialStep::KIND_SPECIAL_POWER, true, flag(N::ACTION_POWER_CHANGED), "power changed"},
        {CTutorialStep::KIND_JEEP_MACHINE_GUN, false, flag(N::ACTION_JEEP_GUN), "jeep machine gun"},
        {CTutorialStep::KIND_JEEP_ROCKET, false, flag(N::ACTION_JEEP_ROCKET), "jeep rocket"},
        {CTutorialStep::KIND_MECH_MACHINE_GUN, false, flag(N::ACTION_MECH_GUN), "mech machine gun"},
        {CTutorialStep::KIND_MECH_ROCKET, false, flag(N::ACTION_MECH_ROCKET), "mech rocket"},
        {CTutorialStep::KIND_DETONATE, false, flag(N::ACTION_DETONATION), "detonate"},
    };
}

// Without a time limit a step waits for its action alone; with 1000 ms at 16.7 ms frames its time left is
// truncated each frame (983, 966, ...) and it ends on the 59th frame, the first to reach 0 or less. Each end
// is one EvTutorialStepEnded, and the level forgets the step as its current popup.
TEST_F(TutorialStepTest, EveryStepEndsByItsActionOrItsTimeWithOneEvent) {
    int ends = 0;
    for (const SActionCase& c : ActionCases()) {
        SCOPED_TRACE(c.name);
        CTutorialStepPopup* step = Start(c.kind, 0, c.variant);
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->GetKind(), c.kind);
        Frames(120);
        EXPECT_EQ(level.GetCurrentTutorialStep(), step) << "no action, no limit: it waits";
        EXPECT_EQ(Ends(), ends);
        c.act(*this);
        Frame();
        EXPECT_EQ(level.GetCurrentTutorialStep(), nullptr);
        EXPECT_EQ(Ends(), ++ends);
        Frames(3);
        EXPECT_EQ(Ends(), ends) << "a finished step is no longer run";
        Scheme().GetRushControl()->Reset();

        step = Start(c.kind, 1000, c.variant);
        EXPECT_EQ(step->GetTimeLeft(), 1000);
        const int32_t expected[] = {983, 966, 949};
        for (const int32_t left : expected) {
            Frame();
            EXPECT_EQ(step->GetTimeLeft(), left);
        }
        Frames(55);
        EXPECT_EQ(level.GetCurrentTutorialStep(), step) << "14 ms left after 58 frames";
        EXPECT_EQ(step->GetTimeLeft(), 14);
        Frame();
        EXPECT_EQ(level.GetCurrentTutorialStep(), nullptr);
        EXPECT_LE(step->GetTimeLeft(), 0);
        EXPECT_EQ(Ends(), ++ends);
    }
}

// The detonator step's stop by the level only stops the page voice: no event, and it stays current.
TEST_F(TutorialStepTest, TheDetonatorStepsStopOnlyStopsTheVoice) {
    ILevelPopup* step = Start(CTutorialStep::KIND_DETONATE);
    const int stops = sounds.voiceStops;
    step->Stop();
    EXPECT_EQ(sounds.voiceStops, stops + 1);
    EXPECT_EQ(Ends(), 0);
    EXPECT_EQ(level.GetCurrentTutorialStep(), step);
}

// A reload of a full clip ends the step at once; a clip short of rounds ends it only once it is full again.
TEST_F(TutorialStepTest, TheReloadStepEndsWithAFullClip) {
    CWeaponComponent& weapon = *Weapons().GetCurrentWeapon();
    ASSERT_EQ(weapon.GetClip(weapon.GetMode()), weapon.GetClipCapacity());
    Start(CTutorialStep::KIND_RELOAD);
    Act(CLevelInterfaceNormal::ACTION_RELOAD);
    Frame();
    EXPECT_EQ(level.GetCurrentTutorialStep(), nullptr);
    EXPECT_EQ(Ends(), 1);

    weapon.TakeRound();
    Start(CTutorialStep::KIND_RELOAD);
    Act(CLevelInterfaceNormal::ACTION_RELOAD);
    Frames(10);
    EXPECT_NE(level.GetCurrentTutorialStep(), nullptr) << "reloading, not yet full";
    weapon.RefillClip(weapon.GetMode());
    Frame();
    EXPECT_EQ(level.GetCurrentTutorialStep(), nullptr);
    EXPECT_EQ(Ends(), 2);
}

// From full, the shield drains 7.5 points a 100 ms frame down to 2, the low-shield sound once as it passes half,
// then refills 2 points an update to the maximum, and the step ends with it full.
TEST_F(TutorialStepTest, TheShieldDrainsToTwoWarnsOnceAndRefills) {
    playerObject->SetHealth(100.0f);
    auto* step = Start<CShieldTutorial>(CTutorialStep::KIND_SHIELD);
    ASSERT_NE(step, nullptr);
    float lowest = 100.0f;
    int updates = 0;
    for (; updates < 200 && level.GetCurrentTutorialStep() != nullptr; ++updates) {
        // Longer frames count as 100 ms.
        Frame(250.0f);
        lowest = std::min(lowest, playerObject->GetHealth());
        if (updates == 0) {
            EXPECT_FLOAT_EQ(playerObject->GetHealth(), 92.5f);
        }
    }
    EXPECT_FLOAT_EQ(lowest, 2.0f);
    EXPECT_EQ(sounds.played, std::vector<std::string>{CShieldTutorial::kLowShieldSound});
    EXPECT_FLOAT_EQ(playerObject->GetHealth(), 100.0f);
    // 14 updates down (the 14th stops at 2), 49 up by 2 and the one that passes the maximum.
    EXPECT_EQ(updates, 14 + 50);
    EXPECT_EQ(Ends(), 1);
}

// The move step turns the player to the tutorial's facing object; its hint on the move control goes at the
// player's first move, the step only once the player is the tutorial's distance from where it started.
TEST_F(TutorialStepTest, TheMoveStepsHintGoesAtTheFirstMoveAndItEndsAtTheDistance) {
    Landmark(kFacingId, {10.0f, 0.0f, 0.0f});
    auto* step = Start<CMoveTutorial>(CTutorialStep::KIND_MOVE);
    const vantor::core::vector3df& facing = playerObject->GetForwardAxis();
    EXPECT_NEAR(facing.X, 1.0f, 1e-4f);
    EXPECT_NEAR(facing.Y, 0.0f, 1e-4f);
    ASSERT_NE(step->GetHint(), nullptr);
    EXPECT_EQ(step->GetHint()->x, Scheme().GetMoveControl()->GetX());
    EXPECT_EQ(step->GetHint()->y, Scheme().GetMoveControl()->GetY());

    step->Draw();
    EXPECT_NE(step->GetHint(), nullptr);
    const vantor::core::vector3df start = playerObject->GetPosition();
    playerObject->SetPosition(start + vantor::core::vector3df(1.0f, 0.0f, 0.0f));
    Act(CLevelInterfaceNormal::ACTION_MOVED);
    Frame();
    step->Draw();
    EXPECT_EQ(step->GetHint(), nullptr) << "gone at the first move";
    EXPECT_EQ(level.GetCurrentTutorialStep(), step);
    playerObject->SetPosition(start + vantor::core::vector3df(kMoveDistance, 0.0f, 0.0f));
    Frame();
    EXPECT_EQ(level.GetCurrentTutorialStep(), step) << "the distance itself is not past it";
    playerObject->SetPosition(start + vantor::core::vector3df(kMoveDistance + 0.1f, 0.0f, 0.0f));
    Frame();
    EXPECT_EQ(level.GetCurrentTutorialStep(), nullptr);
    EXPECT_EQ(Ends(), 1);
}

// The rotate step's hint: over three quarters of the screen's width with control kind 5, on the rotate control
// with kind 2.
TEST_F(TutorialStepTest, TheRotateStepsHintFollowsTheControlKind) {
    settings.controlScheme = 5;
    auto* step = Start<CRotateTutorial>(CTutorialStep::KIND_ROTATE);
    Frame();
    ASSERT_NE(step->GetHint(), nullptr);
    EXPECT_EQ(step->GetHint()->x, 480 * 3 / 4);
    EXPECT_EQ(step->GetHint()->y, 160);
    EXPECT_EQ(step->GetHint()->GetAnim(), CRotateTutorial::kScreenHintAnimation);

    Normal().SetControlScheme(2);
    step = Start<CRotateTutorial>(CTutorialStep::KIND_ROTATE);
    Frame();
    ASSERT_NE(step->GetHint(), nullptr);
    EXPECT_EQ(step->GetHint()->x, Scheme().GetRotateControl()->GetX());
    EXPECT_EQ(step->GetHint()->GetAnim(), CRotateTutorial::kControlHintAnimation);
}

// Without a target the player must turn by the tutorial's angle; with one, face it within both angles.
TEST_F(TutorialStepTest, TheRotateStepEndsByATurnOrByFacingItsTarget) {
    Start(CTutorialStep::KIND_ROTATE);
    Frame();
    playerObject->RotateZ(static_cast<float>(kTurnAngle) - 5.0f);
    Frame();
    EXPECT_NE(level.GetCurrentTutorialStep(), nullptr);
    playerObject->RotateZ(10.0f);
    Frame();
    EXPECT_EQ(level.GetCurrentTutorialStep(), nullptr);
    EXPECT_EQ(Ends(), 1);

    Landmark(kFacingId, {10.0f, 0.0f, 0.0f});
    playerObject->SetRotation(0.0f, 0.0f, 0.0f);
    auto* step = Start<CRotateTutorial>(CTutorialStep::KIND_ROTATE);
    Frame();
    EXPECT_FALSE(step->IsFirstAngleReached()) << "90 degrees off";
    playerObject->RotateZ(-70.0f);
    Frame();
    EXPECT_TRUE(step->IsFirstAngleReached());
    EXPECT_FALSE(step->IsSecondAngleReached());
    playerObject->RotateZ(-20.0f);
    Frame();
    EXPECT_EQ(level.GetCurrentTutorialStep(), nullptr);
    EXPECT_EQ(Ends(), 2);
}

// A target destroyed after the set-up is missing from then on: nothing reads it, and the plain turn counts from
// where the player looked when it went.
TEST_F(TutorialStepTest, ARotateTargetDestroyedAfterTheSetUpReadsAsMissing) {
    CGameObject& target = Landmark(kFacingId, {10.0f, 0.0f, 0.0f});
    Start(CTutorialStep::KIND_ROTATE);
    Frame();
    Destroy(target);
    Frames(3);
    EXPECT_NE(level.GetCurrentTutorialStep(), nullptr);
    playerObject->RotateZ(static_cast<float>(kTurnAngle) + 1.0f);
    Frame();
    EXPECT_EQ(level.GetCurrentTutorialStep(), nullptr);
    EXPECT_EQ(Ends(), 1);
}

// Where the whole screen shoots (control kind 2) the shoot step's hint is at the screen's centre; elsewhere on
// the shoot control, which it hides while it shows.
TEST_F(TutorialStepTest, TheShootStepsHintIsAtTheCentreForKindTwo) {
    auto* step = Start<CActionTutorial>(CTutorialStep::KIND_SHOOT);
    ASSERT_NE(step->GetHint(), nullptr);
    EXPECT_EQ(step->GetHint()->x, Scheme().GetShootControl()->GetX());
    EXPECT_FALSE(Scheme().GetShootControl()->IsVisible());
    Act(CLevelInterfaceNormal::ACTION_FIRED);
    Frame();
    EXPECT_TRUE(Scheme().GetShootControl()->IsVisible());

    Normal().SetControlScheme(2);
    step = Start<CActionTutorial>(CTutorialStep::KIND_SHOOT);
    EXPECT_EQ(step->GetHint()->x, 240);
    EXPECT_EQ(step->GetHint()->y, 160);
}

// With the variant the power step waits for a change and leaves the selector as it is; without it, it waits for
// a use and hides the selector, unsweepable, until it ends.
TEST_F(TutorialStepTest, ThePowerStepTeachesTheChangeOrTheUse) {
    auto& selector = dynamic_cast<CSweepSelector&>(*Scheme().GetPowersControl());
    auto* change = Start<CSpecialPowerTutorial>(CTutorialStep::KIND_SPECIAL_POWER, 0, true);
    EXPECT_TRUE(change->HasVariant());
    EXPECT_TRUE(selector.IsVisible());
    EXPECT_TRUE(selector.IsSweepEnabled());
    Act(CLevelInterfaceNormal::ACTION_POWER_USED);
    Frame();
    EXPECT_EQ(level.GetCurrentTutorialStep(), change) << "a use does not end the change lesson";
    Act(CLevelInterfaceNormal::ACTION_POWER_CHANGED);
    Frame();
    EXPECT_EQ(level.GetCurrentTutorialStep(), nullptr);

    auto* use = Start<CSpecialPowerTutorial>(CTutorialStep::KIND_SPECIAL_POWER, 0, false);
    EXPECT_EQ(use->GetHint()->GetAnim(), 1) << "the selected power is the slow";
    EXPECT_FALSE(selector.IsVisible());
    EXPECT_FALSE(selector.IsSweepEnabled());
    Act(CLevelInterfaceNormal::ACTION_POWER_CHANGED);
    Frame();
    EXPECT_EQ(level.GetCurrentTutorialStep(), use);
    EXPECT_FALSE(selector.IsSweepEnabled());
    Act(CLevelInterfaceNormal::ACTION_POWER_USED);
    Frame();
    EXPECT_EQ(level.GetCurrentTutorialStep(), nullptr);
    EXPECT_TRUE(selector.IsVisible());
    EXPECT_TRUE(selector.IsSweepEnabled());
    EXPECT_EQ(Ends(), 2);

    // The repel is none of the named powers.
    Powers().SetSelectedPower(REPEL);
    EXPECT_EQ(CSpecialPowerTutorial::UseHintAnimation(&Powers()), 0);
    Powers().SetSelectedPower(SLOW);
    EXPECT_EQ(CSpecialPowerTutorial::UseHintAnimation(&Powers()), 1);
}

// A level script starts the move step and waits for "TutorialStepEnded": standing still keeps it waiting, and a
// walk of the tutorial's distance, one tenth of a unit a frame, ends the wait on the frame that passes it.
TEST_F(TutorialStepTest, ALevelScriptWaitsForTheMoveStepToEnd) {
    CScriptManager::CreateInstance();
    CScriptManager& scripts = *CScriptManager::GetInstance();
    const std::string lesson = "function Lesson()\n"
                               "  StartMoveTutorial()\n"
                               "  WaitForEvent('TutorialStepEnded')\n"
                               "  lessonDone = true\n"
                               "end\n";
    ASSERT_EQ(scripts.LoadChunk(lesson.data(), lesson.size(), "lesson", true), 0);
    const ScriptRef ref = scripts.GetFunctionRef("Lesson");
    ASSERT_EQ(scripts.StartThread(ref.Get(), 0, nullptr, -1), CScriptManager::START_STARTED);
    const auto lessonDone = [&scripts] {
        lua_getglobal(scripts.GetState(), "lessonDone");
        const bool done = lua_toboolean(scripts.GetState(), -1) != 0;
        lua_pop(scripts.GetState(), 1);
        return done;
    };
    // One frame of the level: its current popup, the events, then the scripts.
    const auto levelFrame = [&] {
        Frame();
        global.Update();
        scripts.Update(17);
    };
    ASSERT_NE(level.GetCurrentTutorialStep(), nullptr);
    for (int frame = 0; frame < 120; ++frame) {
        levelFrame();
    }
    EXPECT_FALSE(lessonDone()) << "standing still";

    const vantor::core::vector3df start = playerObject->GetPosition();
    int steps = 0;
    while (!lessonDone() && steps < 100) {
        ++steps;
        playerObject->SetPosition(start + vantor::core::vector3df(0.1f * static_cast<float>(steps), 0.0f, 0.0f));
        levelFrame();
    }
    EXPECT_TRUE(lessonDone());
    EXPECT_EQ(steps, 31) << "3.1 units from the start";
    CScriptManager::DestroyInstance();
}

// The blinking parts turn every 200 ms of frames: the grenade step's HUD button, then shown for good at its end,
// and the change-weapon step's arrows.
TEST_F(TutorialStepTest, TheBlinkingPartsTurnEvery200Ms) {
    const CHud& hud = Ui().GetHud();
    Start(CTutorialStep::KIND_GRENADE, 0, false);
    EXPECT_TRUE(hud.IsGrenadeButtonShown());
    Frames(11);
    EXPECT_TRUE(hud.IsGrenadeButtonShown()) << "183 ms";
    Frame();
    EXPECT_FALSE(hud.IsGrenadeButtonShown()) << "200 ms";
    Frames(12);
    EXPECT_TRUE(hud.IsGrenadeButtonShown());
    Frames(12);
    EXPECT_FALSE(hud.IsGrenadeButtonShown());
    Act(CLevelInterfaceNormal::ACTION_GRENADE_THROWN);
    Frame();
    EXPECT_TRUE(hud.IsGrenadeButtonShown()) << "shown at the end";

    auto* change = Start<CChangeWeaponTutorial>(CTutorialStep::KIND_CHANGE_WEAPON);
    EXPECT_TRUE(change->IsBlinkOn());
    Frames(12);
    EXPECT_FALSE(change->IsBlinkOn());
    Frames(12);
    EXPECT_TRUE(change->IsBlinkOn());
}

} // namespace
