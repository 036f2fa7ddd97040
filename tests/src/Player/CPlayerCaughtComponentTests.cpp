// The player caught by an enemy: switching on and off saves and gives back the controls once, the view
// goes to the enemy's camera node only with a game camera, and death hands control back.
#include "Player/CPlayerCaughtComponent.h"

#include "Objects/Records/CComponentPlayerComponent.h"
#include "Player/CGameCamera.h"
#include "Player/CHealthComponent.h"
#include "Player/IPlayerHost.h"
#include "Player/PlayerComponent.h"

#include "tests/src/Objects/ComponentWorldFixture.h"
#include "tests/src/Player/ControlsRecordingHost.h"

#include "vantor/scene/CCameraSceneNode.h"

#include <gtest/gtest.h>

namespace {

using vantor::Ptr;
using vantor::scene::ISceneNode;

// The fixture gives one player object three components: health, the walking player component and
// the caught mode under test. Init runs last, when its siblings are already attached.
class CPlayerCaughtTest : public tests::ComponentWorldTest {
protected:
    void SetUp() override {
        ComponentWorldTest::SetUp();
        SetPlayerHost(&host);
        player = &MakeObject(15);
        health = new CHealthComponent(player);
        health->SetMaxHealth(100.0f);
        health->SetHealth(100.0f);
        player->AddComponent(health);
        walker = new PlayerComponent(player);
        walker->SetData(&playerRecord);
        player->AddComponent(walker);
        caught = new CPlayerCaughtComponent(player);
        player->AddComponent(caught);
        caught->Init();
    }
    void TearDown() override {
        // The host is a member of this fixture, so the global pointer to it is dropped before the
        // fixture goes.
        SetPlayerHost(nullptr);
        ComponentWorldTest::TearDown();
    }

    tests::ControlsRecordingHost host;
    CGameObject* player = nullptr;
    CHealthComponent* health = nullptr;
    PlayerComponent* walker = nullptr;
    CPlayerCaughtComponent* caught = nullptr;
    CComponentPlayerComponent playerRecord;
};

TEST_F(CPlayerCaughtTest, SwitchingOnTwiceSavesTheControlsOnceAndOffGivesThemBack) {
    caught->SetEnabled(true);
    caught->SetEnabled(true);
    EXPECT_TRUE(caught->IsEnabled());
    // The second switch-on finds the mode already on and pushes nothing. One push is later matched
    // by one pop, so the saved controls stay balanced.
    EXPECT_EQ(host.pushes, 1);
    EXPECT_TRUE(host.shootControl);
    caught->SetEnabled(false);
    caught->SetEnabled(false);
    EXPECT_EQ(host.pops, 1);
    // A reset switches off without a second pop.
    caught->Reset();
    EXPECT_EQ(host.pops, 1);
}

TEST_F(CPlayerCaughtTest, WithoutAGameCameraNoCameraNodeIsTakenOrRestored) {
    const Ptr<ISceneNode> enemyCamera(new vantor::scene::CEmptySceneNode(0));
    caught->SetCaughtCameraNode(enemyCamera);
    caught->SetEnabled(true);
    EXPECT_FALSE(caught->GetSavedCameraNode());
    caught->SetEnabled(false);
    // With no game camera there was no view to save, so switching off has nothing to restore. The
    // enemy's node set beforehand is kept through both switches.
    EXPECT_FALSE(caught->GetSavedCameraNode());
    EXPECT_EQ(caught->GetCaughtCameraNode(), enemyCamera);
}

TEST_F(CPlayerCaughtTest, DeathSwitchesTheModeOffAndThePlayerComponentOn) {
    // The walking component is switched off first, so that finding it on afterwards can only come
    // from the death handling.
    walker->SetEnabled(false);
    caught->SetEnabled(true);
    const auto position = player->GetPosition();
    health->SetHealth(0.0f);
    ASSERT_TRUE(player->IsDead());
    // Zero health makes the player dead at once, but it is the next Update that leaves the mode.
    // That frame also leaves the player where it stood.
    caught->Update(16);
    EXPECT_FALSE(caught->IsEnabled());
    EXPECT_TRUE(walker->IsEnabled());
    EXPECT_EQ(player->GetPosition(), position);
    EXPECT_EQ(host.pops, 1);
}

TEST_F(CPlayerCaughtTest, AFirePressIsClearedWithoutTheBlockWeapon) {
    caught->SetEnabled(true);
    // The press is set straight on the input state, with no event sent. Update has to consume it,
    // or it would still count as pressed in the next frame.
    caught->firePressed = true;
    caught->Update(16);
    EXPECT_FALSE(caught->firePressed);
    // Without a weapon manager the block asks nothing.
    caught->Block(300);
    EXPECT_TRUE(caught->IsEnabled());
}

} // namespace
