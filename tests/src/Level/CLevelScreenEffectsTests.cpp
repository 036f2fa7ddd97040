// The level's timed screen effects, slow motion, cut-scene mode, pause screen, HUD overlay values, colour
// grading, heat haze and lock-on, on a post-effect manager
// without a video driver whose slots hold the effects the level drives.
#include "Level/CLevel.h"
#include "Objects/Records/CComponentLevelProperties.h"

#include "Device/DeviceOptions.h"
#include "Level/ILevelHost.h"
#include "Objects/CGameObject.h"
#include "Player/PlayerComponent.h"
#include "Render/CPostEffectManager.h"
#include "Render/PostEffects/CPostEffectBlend2.h"
#include "Render/PostEffects/CPostEffectColorCorrection.h"
#include "Render/PostEffects/CPostEffectColorLevels.h"
#include "Render/PostEffects/CPostEffectFlash.h"
#include "Render/PostEffects/CPostEffectGray.h"
#include "Render/PostEffects/CPostEffectHeatHaze.h"
#include "Render/PostEffects/CPostEffectHurt.h"
#include "Render/PostEffects/CPostEffectPhoto.h"
#include "Render/PostEffects/CPostEffectSepia.h"
#include "Render/PostEffects/CPostEffectShockWave.h"
#include "Sound/CSoundManager.h"

#include "GameThread/GameThreadState.h"
#include "vantor/scene/CCameraSceneNode.h"
#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/scene/CSceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Manager = CPostEffectManager;

// Notes the sounds played by name (recording them in cut-scene mode as a real manager does), the sounds
// stopped, the stream groups stopped and the pauses.
class EffectSounds : public CSoundManager {
public:
    int64_t PlaySoundByName(const std::string& name, int /*loop*/, int /*fadeInMs*/) override {
        played.push_back(name);
        const int32_t id = static_cast<int32_t>(played.size());
        RecordCutsceneSound(id, id);
        return id;
    }
    void StopSound(int32_t soundId, int64_t /*emitter*/, int /*fadeMs*/) override { stopped.push_back(soundId); }
    void StopStreamGroups() override { ++streamGroupStops; }
    void PauseAllSounds() override { ++pauses; }
    void PlayMusic(const std::string& name, int /*loop*/, int fadeInMs) override {
        music.push_back(name + ":" + std::to_string(fadeInMs));
    }
    int Count(const std::string& name) const { return static_cast<int>(std::count(played.begin(), played.end(), name)); }

    std::vector<std::string> played;
    std::vector<int32_t> stopped;
    std::vector<std::string> music;
    int streamGroupStops = 0;
    int pauses = 0;
};

// The game's time scale and state stack as the level sees them.
class ScaleHost : public ILevelHost {
public:
    void LoadLevelSprites() override {}
    void ApplyDeviceMotionSetting() override {}
    void UnloadTutorialSprites() override {}
    void UnloadLevelResources() override {}
    bool IsTopStateOfKind(int32_t kind) const override { return kind == topKind; }
    void PushMissionCompleteState() override {}
    void PushMissionFailedState() override {}
    bool SaveLevelCheckpoint() override { return false; }
    STimeScale GetTimeScale() const override { return scale; }
    void SetTimeScale(const STimeScale& value) override { scale = value; }
    void PushPauseMenuState() override { ++pauseScreens; }

    STimeScale scale;
    int32_t topKind = 2;
    int pauseScreens = 0;
};

// A level whose HUD effects' objects are stand-ins: the test sets each effect's state and clip progress, and
// the level's state changes are noted as "effect:state:flags".
class EffectLevel : public CLevel {
public:
    struct SState {
        int32_t state = -1;
        float progress = 0.0f;
    };
    std::map<int32_t, SState> states;
    std::vector<std::string> stateSets;

protected:
    void SetHudEffectState(int32_t effectId, int32_t state, uint32_t flags) override {
        stateSets.push_back(std::to_string(effectId) + ":" + std::to_string(state) + ":" + std::to_string(flags));
        states[effectId] = {state, 0.0f};
    }
    void UpdateHudEffectObject(int32_t /*effectId*/, int32_t /*elapsedMs*/) override {}
    int32_t GetHudEffectState(int32_t effectId, float& progress) const override {
        const auto found = states.find(effectId);
        progress = found != states.end() ? found->second.progress : 0.0f;
        return found != states.end() ? found->second.state : -1;
    }
};

class CLevelScreenEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLevelHost(&host);
        manager = Manager::GetInstance(nullptr);
        manager->SetEffect(2, std::make_unique<CPostEffectPhoto>());
        manager->SetEffect(12, std::make_unique<CPostEffectShockWave>());
        manager->SetEffect(13, std::make_unique<CPostEffectGray>());
        manager->SetEffect(14, std::make_unique<CPostEffectHurt>());
        manager->SetEffect(15, std::make_unique<CPostEffectSepia>());
        manager->SetEffect(16, std::make_unique<CPostEffectColorLevels>());
        manager->SetEffect(20, std::make_unique<CPostEffectFlash>());
        manager->SetEffect(21, std::make_unique<CPostEffect>());
        manager->SetEffect(24, std::make_unique<CPostEffect>());
        level = std::make_unique<EffectLevel>();
    }
    void TearDown() override {
        level.reset();
        Manager::Release();
        SetLevelHost(nullptr);
    }
    bool On(int32_t id) const { return manager->IsEffectEnabled(id); }
    template <class T> T& Effect(int32_t id) const { return *dynamic_cast<T*>(manager->GetEffect(id)); }

    DeviceOptions profile;
    EffectSounds sound;
    ScaleHost host;
    Manager* manager = nullptr;
    std::unique_ptr<EffectLevel> level;
};

TEST_F(CLevelScreenEffectsTest, AnEffectTheMaskRefusesNeitherRunsNorAdvances) {
    profile.postEffects = ~(1u << 9);
    level->StartPostEffect(9, 1000.0f);
    EXPECT_EQ(level->GetPostEffect().type, -1);
    // The mask changes after the start: the effect holds still.
    profile.postEffects = ~0u;
    level->StartPostEffect(9, 1000.0f);
    profile.postEffects = ~(1u << 9);
    level->UpdatePostEffect(16);
    EXPECT_EQ(level->GetPostEffect().timeMs, 0);
    EXPECT_FALSE(On(14));
    // Types outside 0 to 31 and a level without a manager start nothing.
    profile.postEffects = ~0u;
    level->StopPostEffect();
    for (const int32_t type : {-1, 32, 40, 1 << 30}) {
        level->StartPostEffect(type, 0.0f);
        EXPECT_EQ(level->GetPostEffect().type, -1) << type;
    }
    Manager::Release();
    level->StartPostEffect(9, 1000.0f);
    EXPECT_EQ(level->GetPostEffect().type, -1);
}

TEST_F(CLevelScreenEffectsTest, TheHurtEffectWithoutDurationLastsOneSecondFromItsFullStrength) {
    level->StartPostEffect(CLevel::kScreenEffectHurt, -1.0f);
    // The level's frame runs it.
    level->Update(0);
    EXPECT_TRUE(On(14));
    EXPECT_FLOAT_EQ(Effect<CPostEffectHurt>(14).intensity, 0.2f);
    level->Update(500);
    level->Update(16);
    EXPECT_FLOAT_EQ(Effect<CPostEffectHurt>(14).intensity, 0.1f);
    EXPECT_TRUE(On(14));
    level->Update(484);
    level->Update(16);
    EXPECT_FALSE(On(14));
    // The type stays until something else starts; its time keeps counting.
    EXPECT_EQ(level->GetPostEffect().type, CLevel::kScreenEffectHurt);
    EXPECT_EQ(level->GetPostEffect().timeMs, 1016);
}

TEST_F(CLevelScreenEffectsTest, AFadeStopsTheRunningEffectAndRunsFromMinusOneToOne) {
    level->StartPostEffect(CLevel::kScreenEffectHurt, 1000.0f);
    level->UpdatePostEffect(16);
    ASSERT_TRUE(On(14));
    level->StartFade(1000);
    EXPECT_FALSE(On(14));
    EXPECT_EQ(level->GetPostEffect().type, CLevel::kScreenEffectFade);
    EXPECT_FLOAT_EQ(CLevel::GetFadeDuration(), 1.0f);
    level->UpdatePostEffect(500);
    EXPECT_TRUE(On(20));
    EXPECT_FLOAT_EQ(Effect<CPostEffectFlash>(20).threshold[0], -1.0f);
    level->UpdatePostEffect(16);
    EXPECT_FLOAT_EQ(Effect<CPostEffectFlash>(20).threshold[2], 0.0f);
    level->UpdatePostEffect(484);
    EXPECT_TRUE(On(20));
    level->UpdatePostEffect(16);
    EXPECT_FALSE(On(20));

    // A fade of 0 ms turns the effect on and off in its first frame, without a division by 0.
    level->StartFade(0);
    level->UpdatePostEffect(16);
    EXPECT_FALSE(On(20));
    EXPECT_FALSE(std::isnan(Effect<CPostEffectFlash>(20).threshold[0]));

    // Without a manager the plain overlay flash runs instead: it holds for the duration, and the overlay that
    // draws it ages it (the level's update leaves it).
    Manager::Release();
    level->StartFade(400);
    EXPECT_EQ(level->GetOverlayFade().alpha, 255);
    level->Update(100);
    EXPECT_EQ(level->GetOverlayFade().alpha, 255);
    EXPECT_EQ(level->GetOverlayFade().timeLeftMs, 400);
}

// Sepia, grey and colour levels of no duration complete at once (no division by 0); their ramps and the
// pulse's wave otherwise.
TEST_F(CLevelScreenEffectsTest, TimedEffectsOfNoDurationCompleteAtOnce) {
    // Sepia fading out over 0 ms ends in its first frame.
    level->GetSepiaEffect() = {0.0f, true};
    level->StartPostEffect(CLevel::kScreenEffectSepia, 0.0f);
    level->UpdatePostEffect(16);
    EXPECT_EQ(level->GetPostEffect().type, -1);
    EXPECT_FLOAT_EQ(Effect<CPostEffectSepia>(15).timeFactor, 0.0f);
    // Sepia fading in over 2000 ms: on at the start, half way after 1000 ms.
    level->GetSepiaEffect() = {2000.0f, false};
    level->StartPostEffect(CLevel::kScreenEffectSepia, 0.0f);
    level->UpdatePostEffect(1000);
    EXPECT_TRUE(On(15));
    level->UpdatePostEffect(16);
    EXPECT_FLOAT_EQ(Effect<CPostEffectSepia>(15).timeFactor, 0.5f);
    // Grey over 0 ms stands at its end: fully grey when fading in, none when fading out; it stays on.
    for (const bool fadeIn : {true, false}) {
        level->GetGrayEffect().duration = 0.0f;
        level->GetGrayEffect().fadeIn = fadeIn;
        level->StartPostEffect(CLevel::kScreenEffectGray, 0.0f);
        level->UpdatePostEffect(16);
        EXPECT_TRUE(On(13));
        EXPECT_FLOAT_EQ(Effect<CPostEffectGray>(13).timeFactor, fadeIn ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(Effect<CPostEffectGray>(13).color_add.X, 1.0f);
    }
    // Colour levels over 0 ms: on at the start, off with the type ended in the next frame.
    level->StartPostEffect(CLevel::kScreenEffectColorLevels, 0.0f);
    level->UpdatePostEffect(16);
    EXPECT_TRUE(On(16));
    EXPECT_FLOAT_EQ(Effect<CPostEffectColorLevels>(16).whiteColor, 0.1f);
    level->UpdatePostEffect(16);
    EXPECT_FALSE(On(16));
    EXPECT_EQ(level->GetPostEffect().type, -1);
    // Colour levels over 1000 ms: 0.1 + 0.9 of the way at 500 ms.
    level->StartPostEffect(CLevel::kScreenEffectColorLevels, 1000.0f);
    level->UpdatePostEffect(500);
    level->UpdatePostEffect(16);
    EXPECT_FLOAT_EQ(Effect<CPostEffectColorLevels>(16).whiteColor, 0.55f);
    // The pulse of kind 1 lasts 1.5 s at strength 0.01.
    level->StartPostEffect(1, 0.0f);
    level->UpdatePostEffect(750);
    EXPECT_TRUE(On(2));
    level->UpdatePostEffect(16);
    EXPECT_FLOAT_EQ(Effect<CPostEffectPhoto>(2).offsetX, 0.01f);
    level->UpdatePostEffect(734);
    level->UpdatePostEffect(16);
    EXPECT_FALSE(On(2));
}

TEST_F(CLevelScreenEffectsTest, SlowMotionRampsTheTimeScaleByItsEffectsStates) {
    host.scale = {1.0f, 0x7FFFFFFF, 0.25f, 1.0f};
    level->EnterSlowMotion(CLevel::kSlowMotionPower);
    EXPECT_TRUE(On(21));
    EXPECT_EQ(level->stateSets, (std::vector<std::string>{"21:0:0"}));
    EXPECT_EQ(sound.Count("sfx_enter_slowmotion.wav"), 1);
    level->states[21].progress = 0.5f;
    level->UpdateSlowMotion(16);
    EXPECT_FLOAT_EQ(host.scale.current, 0.625f);
    // A second power while the effect runs only adds its kind again: no restart, no sound.
    level->EnterSlowMotion(CLevel::kSlowMotionPower);
    EXPECT_EQ(level->stateSets.size(), 1u);
    EXPECT_EQ(sound.Count("sfx_enter_slowmotion.wav"), 1);
    level->states[21] = {1, 0.0f};
    level->UpdateSlowMotion(16);
    EXPECT_FLOAT_EQ(host.scale.current, 0.25f);
    EXPECT_FLOAT_EQ(host.scale.start, 0.25f);
    // Leaving: back towards 1, the exit sound once per run.
    level->states[21] = {2, 0.5f};
    level->UpdateSlowMotion(16);
    level->UpdateSlowMotion(16);
    EXPECT_FLOAT_EQ(host.scale.target, 1.0f);
    EXPECT_FLOAT_EQ(host.scale.current, 0.625f);
    EXPECT_EQ(sound.Count("sfx_exit_slowmotion.wav"), 1);
    // Something switched the effect off mid-run: it starts again.
    manager->DisableEffect(21);
    level->UpdateSlowMotion(16);
    EXPECT_TRUE(On(21));
    level->states[21] = {3, 0.0f};
    level->UpdateSlowMotion(16);
    EXPECT_EQ(host.scale.bulletTimeLeftMs, 0);
    EXPECT_EQ(level->GetSlowMotionKinds(), 0u);
    EXPECT_FALSE(On(21));
}

TEST_F(CLevelScreenEffectsTest, AHurtFlashWithinItsCooldownDoesNothing) {
    level->EnterSlowMotion(CLevel::kSlowMotionHurtFlash);
    EXPECT_TRUE(On(24));
    EXPECT_EQ(level->GetHurtFlashCooldown(), 3000);
    level->UpdateSlowMotion(1000);
    level->EnterSlowMotion(CLevel::kSlowMotionHurtFlash);
    EXPECT_EQ(level->stateSets, (std::vector<std::string>{"24:0:0"}));
    // The flash ends at its state 1.
    level->states[24] = {1, 0.0f};
    level->UpdateSlowMotion(1000);
    EXPECT_FALSE(On(24));
    EXPECT_EQ(level->GetSlowMotionKinds(), 0u);
    // Past the cool-down a new flash starts; while its effect is still on it restarts its state.
    level->UpdateSlowMotion(1000);
    level->EnterSlowMotion(CLevel::kSlowMotionHurtFlash);
    level->UpdateSlowMotion(3000);
    manager->EnableEffect(24);
    level->EnterSlowMotion(CLevel::kSlowMotionHurtFlash);
    EXPECT_EQ(level->stateSets, (std::vector<std::string>{"24:0:0", "24:0:0", "24:0:1"}));
    // Without a manager nothing starts.
    Manager::Release();
    level->UpdateSlowMotion(3000);
    level->EnterSlowMotion(CLevel::kSlowMotionPower);
    EXPECT_EQ(level->GetSlowMotionKinds() & CLevel::kSlowMotionPower, 0u);
}

TEST_F(CLevelScreenEffectsTest, ACutsceneClosesTheBarsAndASkipStopsItsSounds) {
    auto player = std::make_unique<CGameObject>(15);
    auto* behaviour = new PlayerComponent(player.get());
    player->AddComponent(behaviour);
    level->SetPlayer(std::move(player));
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipped" : "played out");
        sound.played.clear();
        sound.stopped.clear();
        sound.PlaySoundByName("before.wav", -1, 0);
        level->BeginCutscene({}, 1, false);
        EXPECT_TRUE(behaviour->IsInCinematic());
        EXPECT_FALSE(level->IsHudVisible());
        sound.PlaySoundByName("line.wav", -1, 0);
        for (int frame = 0; frame < 1499 / 16; ++frame) {
            level->Update(16);
        }
        EXPECT_TRUE(level->GetLetterbox().moving);
        level->Update(1500 - (1499 / 16) * 16);
        EXPECT_EQ(level->GetLetterbox().current, 1500);
        EXPECT_FALSE(level->GetLetterbox().moving);
        // A tap shows the skip button, another hides it.
        level->ToggleSkipButton();
        EXPECT_TRUE(level->GetSkipButton().visible);
        level->ToggleSkipButton();
        EXPECT_FALSE(level->GetSkipButton().visible);
        level->SetSkipRequest(skip ? 1 : 0);
        level->SkipCutscene();
        EXPECT_FALSE(behaviour->IsInCinematic());
        EXPECT_TRUE(level->IsHudVisible());
        EXPECT_EQ(level->GetLetterbox().target, 0);
        // Only the sound started during the cut-scene stops, and only on a skip.
        EXPECT_EQ(sound.stopped, skip ? std::vector<int32_t>{2} : std::vector<int32_t>{});
        EXPECT_EQ(sound.streamGroupStops, skip ? 1 : 0);
        EXPECT_EQ(sound.Count("sfx_menu_skip_cutscene.wav"), skip ? 1 : 0);
        level->Update(1500);
        EXPECT_EQ(level->GetLetterbox().current, 0);
    }
    // A cut-scene that cannot be skipped shows no button.
    level->BeginCutscene({}, 0, false);
    level->ToggleSkipButton();
    EXPECT_FALSE(level->GetSkipButton().visible);
}

// The level plays its music at once and again 20 to 40 s later; the action music holds it off until it stops.
TEST_F(CLevelScreenEffectsTest, TheLevelMusicComesBackWhenTheActionMusicStops) {
    auto properties = std::make_unique<CComponentLevelProperties>();
    properties->ambientMusic = "env_m_level";
    level->SetLevelProperties(std::move(properties));
    level->Update(16);
    EXPECT_EQ(sound.music, std::vector<std::string>{"env_m_level:4000"});
    EXPECT_GE(level->GetMusicTimer(), 20000);
    EXPECT_LT(level->GetMusicTimer(), 40000);

    sound.CSoundManager::PlayMusic("env_m_action", nullptr, -1, 0);
    EXPECT_FALSE(level->IsMusicEnabled());
    level->SetMusicTimer(0);
    level->Update(16);
    EXPECT_EQ(sound.music.size(), 1u) << "held off while the action music plays";

    sound.StopMusic("env_m_action", 0);
    EXPECT_TRUE(level->IsMusicEnabled());
    EXPECT_EQ(level->GetMusicTimer(), 0);
    level->Update(16);
    EXPECT_EQ(sound.music.size(), 2u) << "played again at the next update";
}

TEST_F(CLevelScreenEffectsTest, ThePauseScreenPausesTheSoundsOnlyWhileTheLevelIsPlayed) {
    level->OpenPauseMenu();
    EXPECT_EQ(host.pauseScreens, 1);
    EXPECT_EQ(sound.pauses, 1);
    EXPECT_EQ(sound.Count("sfx_menu_pause.wav"), 1);
    host.topKind = 3;
    level->OpenPauseMenu();
    EXPECT_EQ(host.pauseScreens, 2);
    EXPECT_EQ(sound.pauses, 1);
    EXPECT_EQ(sound.Count("sfx_menu_pause.wav"), 1);
}

} // namespace

namespace {

TEST_F(CLevelScreenEffectsTest, TheHudFadesWithTheLetterboxBars) {
    struct SCase {
        int32_t current;
        int32_t target;
        int32_t alpha;
    };
    for (const SCase& c : {SCase{0, 0, 255}, SCase{5, 20, 191}, SCase{10, 0, 127}, SCase{20, 20, 0}}) {
        CLevel::SLetterbox& bars = level->GetLetterbox();
        bars.current = c.current;
        bars.target = c.target;
        bars.duration = 20;
        EXPECT_EQ(level->GetHudAlpha(), c.alpha) << c.current << " to " << c.target;
    }
}

TEST_F(CLevelScreenEffectsTest, TheDamageDirectionLastsASecondAtAnyFrameTime) {
    for (const int32_t frameMs : {16, 33, 7}) {
        level->SetFrameMs(frameMs);
        level->ShowDamageDirection(nullptr, 60, 90.0f, -1);
        EXPECT_EQ(level->GetDamageDirection().strength, 60);
        int32_t shownMs = 0;
        while (level->GetDamageDirection().timer >= 0.0f && shownMs < 5000) {
            level->UpdateDamageDirection();
            shownMs += frameMs;
        }
        EXPECT_GE(shownMs, 1000) << frameMs;
        EXPECT_LT(shownMs, 1000 + frameMs) << frameMs;
    }
    level->HideDamageDirection();
    EXPECT_LT(level->GetDamageDirection().timer, 0.0f);
}

TEST_F(CLevelScreenEffectsTest, ColourGradingSwitchesAtOnceOrBlendsOverItsTime) {
    manager->SetEffect(18, std::make_unique<CPostEffectColorCorrection>());
    manager->SetEffect(23, std::make_unique<CPostEffectBlend2>());
    auto& blend = Effect<CPostEffectBlend2>(23);
    level->DisableColorGrading();
    level->SetColorGrading("warm.tga", 2000);
    // Not on yet: the first table takes over at once.
    EXPECT_EQ(level->GetColorGradingTable(), "warm.tga");
    EXPECT_EQ(level->GetColorGradingBlendLeft(), 0);
    level->Update(16);
    EXPECT_TRUE(On(18));
    level->SetColorGrading("cold.tga", 2000);
    EXPECT_EQ(level->GetPreviousColorGradingTable(), "warm.tga");
    EXPECT_FLOAT_EQ(blend.factor, 1.0f);
    level->UpdateColorGrading(1000);
    EXPECT_FLOAT_EQ(blend.factor, 0.5f);
    level->UpdateColorGrading(1000);
    EXPECT_FLOAT_EQ(blend.factor, 0.0f);
    EXPECT_EQ(level->GetColorGradingBlendLeft(), 0);
    level->UpdateColorGrading(16);
    EXPECT_FLOAT_EQ(blend.factor, 0.0f);
    // A blend time of 0 switches the table at once; turned off, effect 18 goes off with the next frame.
    level->SetColorGrading("gray.tga", 0);
    EXPECT_EQ(level->GetColorGradingTable(), "gray.tga");
    EXPECT_EQ(level->GetColorGradingBlendLeft(), 0);
    level->DisableColorGrading();
    level->UpdateColorGrading(16);
    EXPECT_FALSE(On(18));
}

TEST_F(CLevelScreenEffectsTest, AHeatHazeWithoutASourceUsesItsFixedStrengths) {
    manager->SetEffect(17, std::make_unique<CPostEffectHeatHaze>());
    level->GetHeatHaze() = {0.0f, 1000.0f, false, {}};
    level->StartPostEffect(CLevel::kScreenEffectHeatHaze, 0.0f);
    level->UpdatePostEffect(1000);
    EXPECT_TRUE(On(17));
    const auto& haze = Effect<CPostEffectHeatHaze>(17);
    EXPECT_FLOAT_EQ(haze.BumpStrength, 0.84375f);
    EXPECT_FLOAT_EQ(haze.Overbright, 1.68420994f);
    EXPECT_FLOAT_EQ(haze.BlendFactor, 1.0f - 0.415f);
    // Fading out, it ends its screen effect once it is gone.
    level->GetHeatHaze().fadingOut = true;
    level->UpdatePostEffect(1000);
    EXPECT_EQ(level->GetPostEffect().type, CLevel::kScreenEffectHeatHaze);
    level->UpdatePostEffect(16);
    EXPECT_FALSE(On(17));
    EXPECT_EQ(level->GetPostEffect().type, -1);
}

TEST_F(CLevelScreenEffectsTest, ALockOnTargetThatGoesDropsTheLockAndKeepsItsLastPoint) {
    auto target = std::make_unique<CGameObject>(700);
    target->SetPosition({10.0f, 0.0f, 0.0f});
    // Without the marker template the level still keeps the point, and shows nothing.
    level->SetLockOnTarget(target.get(), {10.0f, 2.0f, 0.0f}, 1000.0f);
    EXPECT_EQ(level->GetLockOnMarker(), nullptr);
    level->LockTarget();
    EXPECT_EQ(sound.Count("sfx_rocket_target_locked.wav"), 0);
    target->SetPosition({20.0f, 0.0f, 0.0f});
    ASSERT_TRUE(level->HasLockOnTarget());
    EXPECT_EQ(level->GetLockOnPoint(), vantor::core::vector3df(20.0f, 2.0f, 0.0f));
    level->Update(16);
    target.reset();
    EXPECT_FALSE(level->HasLockOnTarget());
    EXPECT_EQ(level->GetLockOnPoint(), vantor::core::vector3df(20.0f, 2.0f, 0.0f));
    level->Update(16);
    // A cut-scene drops a fixed point's lock too.
    level->SetLockOnTarget(nullptr, {1.0f, 1.0f, 1.0f}, 0.0f);
    EXPECT_TRUE(level->HasLockOnTarget());
    level->BeginCutscene({}, 0, false);
    EXPECT_FALSE(level->HasLockOnTarget());
}

// The marker shows "target" while locking and "target_locked" once locked, with the lock sound once per lock;
// it floats on the line of sight at twice the camera's near distance, however far the target is.
TEST_F(CLevelScreenEffectsTest, TheLockOnMarkerLocksOnceAndFloatsAtTwiceTheNearDistance) {
    using vantor::Ptr;
    using vantor::scene::ISceneNode;
    vantor::scene::CSceneManager scene{nullptr, nullptr, nullptr};
    SetSceneManager(&scene);
    const Ptr<vantor::scene::CCameraSceneNode> camera(
        new vantor::scene::CCameraSceneNode(0, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 100.0f}));
    scene.setActiveCamera(camera);
    const float near = camera->getZNear();
    ASSERT_GT(near, 0.0f);

    const Ptr<ISceneNode> root(new vantor::scene::CEmptySceneNode(1));
    const Ptr<ISceneNode> targeting(new vantor::scene::CEmptySceneNode(2));
    const Ptr<ISceneNode> locked(new vantor::scene::CEmptySceneNode(3));
    targeting->setName("target");
    locked->setName("target_locked");
    root->addChild(targeting);
    root->addChild(locked);
    auto marker = std::make_unique<CGameObject>(CLevel::kLockOnMarkerTemplateId);
    marker->SetSceneNode(root);
    const CGameObject& shown = *marker;
    level->SetLockOnMarker(std::move(marker));

    auto target = std::make_unique<CGameObject>(700);
    target->SetPosition({3.0f, 4.0f, 0.0f});
    level->SetLockOnTarget(target.get(), {3.0f, 4.0f, 0.0f}, 0.0f);
    EXPECT_TRUE(targeting->isVisible());
    EXPECT_FALSE(locked->isVisible());
    level->LockTarget();
    level->LockTarget();
    EXPECT_EQ(sound.Count("sfx_rocket_target_locked.wav"), 1);
    EXPECT_TRUE(level->IsTargetLocked());
    EXPECT_FALSE(targeting->isVisible());
    EXPECT_TRUE(locked->isVisible());
    for (const float distance : {5.0f, 500.0f}) {
        target->SetPosition(vantor::core::vector3df(3.0f, 4.0f, 0.0f) * (distance / 5.0f));
        level->Update(16);
        const vantor::core::vector3df expected = vantor::core::vector3df(0.6f, 0.8f, 0.0f) * (2.0f * near);
        EXPECT_NEAR(shown.GetPosition().X, expected.X, 1e-4f) << distance;
        EXPECT_NEAR(shown.GetPosition().Y, expected.Y, 1e-4f) << distance;
        EXPECT_NEAR(shown.GetPosition().Z, 0.0f, 1e-4f) << distance;
    }
    // A new lock starts over; the next completed lock sounds again.
    level->SetLockOnTarget(target.get(), target->GetPosition(), 0.0f);
    EXPECT_FALSE(level->IsTargetLocked());
    EXPECT_TRUE(targeting->isVisible());
    EXPECT_FALSE(locked->isVisible());
    level->LockTarget();
    EXPECT_EQ(sound.Count("sfx_rocket_target_locked.wav"), 2);
    level->ClearLockOnTarget();
    EXPECT_FALSE(locked->isVisible());
    EXPECT_FALSE(level->HasLockOnTarget());
    scene.setActiveCamera(nullptr);
    SetSceneManager(nullptr);
}

} // namespace
