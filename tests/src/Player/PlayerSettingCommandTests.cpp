// The level-script commands that switch the local player's settings, its arms' distortion blend and the
// quick-time event's shot.
#include "Device/DeviceOptions.h"
#include "Objects/Records/CComponentPlayerBaseComponent.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/PlayerComponent.h"
#include "Script/CScriptManager.h"

#include "WeaponManagerTestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs level-script commands as text and checks what they change on the local player's behaviours
// and on the weapon in hand. SetUp prepares the script manager and a library with one pistol but
// makes no local player, so a test that needs one calls MakeLocalPlayer before Run. After that the
// test reads the result back through walker, base or the weapon manager.
class PlayerSettingCommandTest : public tests::WeaponManagerWorldTest {
protected:
    void SetUp() override {
        WeaponManagerWorldTest::SetUp();
        RegisterPlayerComponents();
        scripts = CScriptManager::GetInstance();
        // A fatal failure here makes gtest skip the test body, so Run can use the pointer
        // unchecked.
        ASSERT_NE(scripts, nullptr);
        // One pistol, owned and drawn.
        BuildLibrary({{10, Weapon("pistol")}}, Data({Record(10, true, true)}, 1));
    }
    void TearDown() override {
        // The level lets go of the player first, while the object still exists, and only then is
        // the base world torn down.
        level.SetPlayer(nullptr);
        WeaponManagerWorldTest::TearDown();
    }
    // The local player with its base behaviour and its weapons.
    void MakeLocalPlayer() {
        CGameObject& object = MakeObject(15);
        base = AddComponent<PlayerBaseComponent>(object, PlayerBaseComponent::kTypeId,
                                                 &Keep(CComponentPlayerBaseComponent{}));
        CComponentPlayerComponent data;
        data.WeaponSetup = CWeaponManager::kDataTemplate;
        walker = AddComponent<PlayerComponent>(object, COMPONENT_PLAYER, &Keep(data));
        // WeaponSetup above names the template that gives the player its weapon manager, so Init
        // has to follow AddComponent.
        walker->GetWeaponManager()->Init();
        MakePlayer(object);
    }
    void Run(const std::string& text) {
        // A failed ASSERT leaves only this helper, not the calling test, whose later checks still
        // run. The chunk's text is printed to show which commands failed.
        ASSERT_EQ(scripts->LoadChunk(text.data(), text.size(), "test", true), 0) << text;
    }

    CScriptManager* scripts = nullptr;
    PlayerComponent* walker = nullptr;
    PlayerBaseComponent* base = nullptr;
};

// The check sits in Run: the chunk must return 0 although the commands have no player to act on.
TEST_F(PlayerSettingCommandTest, WithoutAPlayerTheCommandsDoNothing) {
    Run("EnableSafeJump() EnterUnderwater() ExitUnderwater() PlayerSetJumpLimit(3) PlayerSetJumpDamageFactor(2) "
        "PlayerEnableRush(false) EnablePlayerJetpackAcc(false) EnablePlayerDamageBlood(false) "
        "Test_distort_start() Test_distort_stop() Test_change_blend(0.3, 0) QTE_Fire(true)");
    SUCCEED();
}

TEST_F(PlayerSettingCommandTest, SettingsReachThePlayersBehaviours) {
    MakeLocalPlayer();
    // The starting values are asserted first, so that the opposite values further down can only
    // come from the commands.
    ASSERT_FALSE(walker->IsSafeJump());
    ASSERT_TRUE(walker->IsSprintAllowed());
    ASSERT_TRUE(walker->IsJetpackThrustEnabled());
    ASSERT_TRUE(base->IsBloodEnabled());
    Run("EnableSafeJump() PlayerSetJumpLimit(3.5) PlayerSetJumpDamageFactor(0.25) PlayerEnableRush(false) "
        "EnablePlayerJetpackAcc(false) EnablePlayerDamageBlood(false)");
    EXPECT_TRUE(walker->IsSafeJump());
    EXPECT_FLOAT_EQ(walker->GetJumpLimit(), 3.5f);
    EXPECT_FLOAT_EQ(walker->GetJumpDamageFactor(), 0.25f);
    EXPECT_FALSE(walker->IsSprintAllowed());
    EXPECT_FALSE(walker->IsJetpackThrustEnabled());
    EXPECT_FALSE(base->IsBloodEnabled());
    // Switching back on shows that these three commands follow their argument and do not merely
    // clear the setting.
    Run("PlayerEnableRush(true) EnablePlayerJetpackAcc(true) EnablePlayerDamageBlood(true)");
    EXPECT_TRUE(walker->IsSprintAllowed());
    EXPECT_TRUE(walker->IsJetpackThrustEnabled());
    EXPECT_TRUE(base->IsBloodEnabled());
}

TEST_F(PlayerSettingCommandTest, ChangeBlendBelowOneMillisecondSetsTheBlendAtOnce) {
    MakeLocalPlayer();
    Run("Test_change_blend(0.3, 0)");
    EXPECT_FLOAT_EQ(walker->GetDistortBlend(), 0.3f);
    // No frame runs between this command and the check, so the 500 ms blend towards 0.9 still
    // stands at 0.3.
    Run("Test_change_blend(0.9, 500)");
    EXPECT_FLOAT_EQ(walker->GetDistortBlend(), 0.3f) << "a timed blend moves with the frames";
}

TEST_F(PlayerSettingCommandTest, DistortStartTakesTheWeaponInHandOnlyWhereTheDeviceShowsItAndStopForgetsIt) {
    MakeLocalPlayer();
    CGameObject* arms = walker->GetWeaponManager()->GetCurrentWeaponObject();
    ASSERT_NE(arms, nullptr);
    DeviceOptions* options = DeviceOptions::GetInstance();
    ASSERT_NE(options, nullptr);
    // The options are shared beyond this test, so the flag is put back at the end. Only EXPECTs
    // stand in between, so a failed check still reaches that line.
    const bool saved = options->postEffectsRefractedObjects;
    options->postEffectsRefractedObjects = false;
    Run("Test_distort_start()");
    EXPECT_EQ(walker->GetDistortedObject(), nullptr);
    // With the option off the command leaves the blend alone too, not just the object.
    EXPECT_FLOAT_EQ(walker->GetDistortBlend(), 0.0f);
    options->postEffectsRefractedObjects = true;
    Run("Test_distort_start()");
    EXPECT_EQ(walker->GetDistortedObject(), arms);
    EXPECT_FLOAT_EQ(walker->GetDistortBlend(), -0.3f) << "the distortion starts from its opening blend";
    Run("Test_distort_stop()");
    EXPECT_EQ(walker->GetDistortedObject(), nullptr);
    options->postEffectsRefractedObjects = saved;
}

TEST_F(PlayerSettingCommandTest, QteFireTakesOneRoundFromTheWeaponInHandDownToEmpty) {
    MakeLocalPlayer();
    CWeaponComponent* pistol = walker->GetWeaponManager()->GetCurrentWeapon();
    ASSERT_NE(pistol, nullptr);
    const int clip = pistol->GetClip(0);
    const int reserve = pistol->GetReserve(0);
    // With more than one round the first shot can't empty the clip: 8 rounds, for example, would
    // go to 7, which keeps this case apart from the empty one below.
    ASSERT_GT(clip, 1);
    Run("QTE_Fire(true)");
    EXPECT_EQ(pistol->GetClip(0), clip - 1);
    EXPECT_EQ(pistol->GetReserve(0), reserve) << "the reserve is not touched";
    pistol->EmptyClip(0);
    // Firing on an empty clip must leave it at 0 and not count down to -1.
    Run("QTE_Fire(false)");
    EXPECT_EQ(pistol->GetClip(0), 0);
}

} // namespace
