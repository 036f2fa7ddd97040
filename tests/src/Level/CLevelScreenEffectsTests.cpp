// The level's timed screen effects, slow motion, cut-scene mode and pause screen, on a post-effect manager
// without a video driver whose slots hold the effects the level drives.
#include "Level/CLevel.h"

#include "Device/DeviceOptions.h"
#include "Level/ILevelHost.h"
#include "Objects/CGameObject.h"
#include "Player/PlayerComponent.h"
#include "Render/CPostEffectManager.h"
#include "Render/PostEffects/CPostEffectColorLevels.h"
#include "Render/PostEffects/CPostEffectFlash.h"
#include "Render/PostEffects/CPostEffectGray.h"
#include "Render/PostEffects/CPostEffectHurt.h"
#include "Render/PostEffects/CPostEffectPhoto.h"
#include "Render/PostEffects/CPostEffectSepia.h"
#include "Render/PostEffects/CPostEffectShockWave.h"
#include "Sound/CSoundManager.h"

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
        RecordCutsceneSound(id, {id, 0});
        return id;
    }
    void StopSound(int32_t soundId, const CustomEmitterHandle& /*emitter*/, int /*fadeMs*/) override {
        stopped.push_back(soundId);
    }
    void StopStreamGroups() override { ++streamGroupStops; }
    void PauseAllSounds() override { ++pauses; }
    int Count(const std::string& name) const { return static_cast<int>(std::count(played.begin(), played.end(), name)); }

    std::vector<std::string> played;
    std::vector<int32_t> stopped;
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

    // Without a manager the plain overlay fade runs instead.
    Manager::Release();
    level->StartFade(400);
    EXPECT_EQ(level->GetOverlayFade().alpha, 255);
    level->Update(100);
    EXPECT_EQ(level->GetOverlayFade().alpha, 191);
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
