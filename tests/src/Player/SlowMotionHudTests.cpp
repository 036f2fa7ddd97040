// The slow-motion power's HUD effect with its object made by the level: the level's frame host makes the sample
// bundle's object of template 1071 for the post-effect manager, and the object's own states (entering, holding,
// leaving, done), paced by its clips, end the power and give the time scale back.
#include "Device/DeviceOptions.h"
#include "Level/ILevelHost.h"
#include "Objects/CGameObjectManager.h"
#include "Render/CPostEffectManager.h"
#include "Render/CVeskSceneManager.h"
#include "Render/ISceneFrameHost.h"
#include "Render/PostEffects/CPostEffectHudModel.h"

#include "tests/src/Player/HealthTestWorld.h"
#include "tools/level/SamplePlayer.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The game's time scale as the level sets it.
class SlowMotionHost : public ILevelHost {
public:
    void LoadLevelSprites() override {}
    void ApplyDeviceMotionSetting() override {}
    void UnloadTutorialSprites() override {}
    void UnloadLevelResources() override {}
    bool IsTopStateOfKind(int32_t /*kind*/) const override { return false; }
    void PushMissionCompleteState() override {}
    void PushMissionFailedState() override {}
    bool SaveLevelCheckpoint() override { return false; }
    STimeScale GetTimeScale() const override { return scale; }
    void SetTimeScale(const STimeScale& value) override { scale = value; }

    STimeScale scale;
};

class SlowMotionHudTest : public tests::HealthWorldTest {
protected:
    void SetUp() override {
        HealthWorldTest::SetUp();
        SetSceneManager(&scene);
        SetLevelHost(&game);
        for (const auto& [name, bytes] : tools::SamplePlayerFiles()) {
            WriteData(name, bytes);
        }
        CObjectLibraryWriter writer;
        writer.AddTemplate(CPostEffectManager::kHudSlowMotionTemplate) = tools::SampleSlowMotionHudTemplate();
        WriteData("gol.bin", writer.Build());
        ASSERT_GE(level.GetObjectLibrary()->Load(), 0);
        manager = CPostEffectManager::GetInstance(nullptr);
        manager->SetEffect(CPostEffectManager::EPE_HUD_SLOW_MOTION, std::make_unique<CPostEffectHudModel>(nullptr));
    }
    void TearDown() override {
        CPostEffectManager::Release();
        SetLevelHost(nullptr);
        SetSceneManager(nullptr);
        HealthWorldTest::TearDown();
    }

    CPostEffectHudModel& Hud() const {
        return *dynamic_cast<CPostEffectHudModel*>(manager->GetEffect(CPostEffectManager::EPE_HUD_SLOW_MOTION));
    }

    DeviceOptions profile;
    SlowMotionHost game;
    CVeskSceneManager scene{nullptr, nullptr, nullptr};
    CPostEffectManager* manager = nullptr;
};

TEST_F(SlowMotionHudTest, TheLevelMakesTheHudObjectAndItsStatesEndThePower) {
    ASSERT_EQ(GetSceneFrameHost()->GetPostEffectManager(), manager);
    manager->SetupHudEffects(nullptr);
    ASSERT_TRUE(Hud().HasHudObject());
    EXPECT_EQ(level.GetHudObjectCount(), 1u);
    EXPECT_NE(ObjectHandle::FromNumber(Hud().GetHudObjectHandle()).Get(), nullptr);
    // A template the library lacks makes nothing.
    EXPECT_EQ(GetSceneFrameHost()->CreateHudObject(CPostEffectManager::kHudRepelTemplate).node, nullptr);
    EXPECT_EQ(level.GetHudObjectCount(), 1u);

    // The power slows the game to a quarter: entering (250 ms), holding (1500 ms), leaving (250 ms), done.
    game.scale = {1.0f, 5000, 0.25f, 1.0f};
    level.EnterSlowMotion(CLevel::kSlowMotionPower);
    ASSERT_TRUE(manager->IsEffectEnabled(CPostEffectManager::EPE_HUD_SLOW_MOTION));
    float slowest = 1.0f;
    int frames = 0;
    for (; frames < 200 && (level.GetSlowMotionKinds() & CLevel::kSlowMotionPower) != 0; ++frames) {
        level.Update(33);
        slowest = std::min(slowest, game.scale.current);
    }
    EXPECT_FLOAT_EQ(slowest, 0.25f);
    // Done after the three clips, about 2000 ms, not at the frame limit.
    EXPECT_GE(frames * 33, 2000);
    EXPECT_LE(frames * 33, 2200);
    EXPECT_FALSE(manager->IsEffectEnabled(CPostEffectManager::EPE_HUD_SLOW_MOTION));
    // The bullet time ends (the game's frame then runs at full speed again) after the way back up to speed.
    EXPECT_EQ(game.scale.bulletTimeLeftMs, 0);
    EXPECT_FLOAT_EQ(game.scale.target, 1.0f);
    EXPECT_GT(game.scale.current, 0.9f);
}

} // namespace
