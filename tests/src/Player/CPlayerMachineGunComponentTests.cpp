// The player's mounted gun fires the gun's weapon and moves its spread: up while firing, down once the
// fire has cooled; its range label tells the aimed distance and its sight turns red on a target.
#include "Physics/CPlayerMachineGunComponent.h"

#include "AI/CMachineGunAIComponent.h"
#include "Device/ScreenSize.h"
#include "Events/EventIds.h"
#include "Events/GameEvents.h"
#include "HUD/CInGameInterface.h"
#include "HUD/CPainter2D.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentPlayerMachineGunComponent.h"
#include "Physics/CPlayerMechComponent.h"
#include "Physics/IPlayerVehicleHud.h"
#include "Player/PlayerComponent.h"
#include "WeaponTestWorld.h"

#include "tests/src/Navigation/StaticWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using vantor::core::vector3df;

class PlayerMachineGunFireTest : public tests::WeaponWorldTest {
protected:
    // The pistol on a gun object, and a player mounted on it with spread 0..1, rising 10 and falling 5 per s.
    void Mount() {
        weapon = &MakeWeapon(Pistol());
        CGameObject& gun = *weapon->GetOwner();
        gun.AddComponent(new CMachineGunAIComponent(&gun));
        CComponentPlayerMachineGunComponent& record = Keep(CComponentPlayerMachineGunComponent{});
        record.values = {1.0f, 10.0f, 5.0f};
        CGameObject& player = MakeObject(15);
        mount = new CPlayerMachineGunComponent(&player);
        mount->SetData(&record);
        player.AddComponent(mount);
        mount->Init();
        mount->AttachToGun(&gun, -1);
        mount->SetEnabled(true);
        weapon->SetSpread(0.0f);
    }

    // A frame of the gun, then of its weapon, then the events.
    void Frame(int ms = 33) {
        mount->Update(ms);
        weapon->GetOwner()->Update(ms);
        global.Update();
    }

    CWeaponComponent* weapon = nullptr;
    CPlayerMachineGunComponent* mount = nullptr;
};

TEST_F(PlayerMachineGunFireTest, ATapFiresAndRaisesTheSpreadWhichFallsOnlyAfter300Ms) {
    Mount();
    mount->firePressed = true;
    mount->Update(33);
    EXPECT_FALSE(mount->firePressed);
    EXPECT_EQ(StateName(), "Attack");
    EXPECT_NEAR(weapon->GetSpread(), 0.033f * 10.0f, 1e-5f);
    EXPECT_EQ(mount->GetFireCooldown(), CPlayerMachineGunComponent::kFireCooldownMs);
    // 297 ms without a shot: still cooling.
    for (int i = 0; i < 9; ++i) {
        mount->Update(33);
    }
    EXPECT_NEAR(weapon->GetSpread(), 0.33f, 1e-5f);
    mount->Update(33);
    EXPECT_NEAR(weapon->GetSpread(), 0.33f - 0.033f * 5.0f, 1e-5f);
    // It never falls below 0 nor rises above the ceiling.
    for (int i = 0; i < 10; ++i) {
        mount->Update(33);
    }
    EXPECT_FLOAT_EQ(weapon->GetSpread(), 0.0f);
    for (int i = 0; i < 5; ++i) {
        mount->firePressed = true;
        mount->Update(100);
    }
    EXPECT_FLOAT_EQ(weapon->GetSpread(), 1.0f);
}

// The HUD follows the first enabled of the mounted gun and the mech; the gun's gauge reads its weapon's
// recharge within 0..1, the mech (whose cockpit weapon is not built) reads none.
TEST_F(PlayerMachineGunFireTest, TheHudFollowsTheMountedGunBeforeTheMechAndReadsTheGunsRecharge) {
    Mount();
    CGameObject& player = *mount->GetOwner();
    auto* mech = new CPlayerMechComponent(&player);
    player.AddComponent(mech);
    mech->SetEnabled(false);
    struct Case {
        bool gunOn;
        bool mechOn;
        IPlayerVehicleHud* expected;
    };
    const Case cases[] = {
        {true, false, mount},
        {true, true, mount},
        {false, true, mech},
        {false, false, nullptr},
    };
    for (const Case& c : cases) {
        mount->IComponent::SetEnabled(c.gunOn);
        mech->IComponent::SetEnabled(c.mechOn);
        EXPECT_EQ(FindPlayerVehicleHud(&player), c.expected) << c.gunOn << c.mechOn;
    }
    EXPECT_EQ(FindPlayerVehicleHud(nullptr), nullptr);
    EXPECT_FLOAT_EQ(mech->GetRechargeFraction(1), 0.0f);

    mount->IComponent::SetEnabled(true);
    EXPECT_FLOAT_EQ(mount->GetRechargeFraction(0), 0.0f);
    mount->firePressed = true;
    mount->Update(33);
    ASSERT_GT(weapon->GetCooldown(0), 0);
    EXPECT_FLOAT_EQ(mount->GetRechargeFraction(0), static_cast<float>(weapon->GetCooldown(0)) / 100.0f);
    // A mode the gun does not have reads 0.
    EXPECT_FLOAT_EQ(mount->GetRechargeFraction(3), 0.0f);
}

// A faster fire rate starts a cool-down longer than the data's interval, and the cool-down runs past 0 at its
// end: the gauge still reads 1 and then 0.
TEST_F(PlayerMachineGunFireTest, TheGunsRechargeStaysWithinZeroAndOne) {
    Mount();
    EXPECT_FLOAT_EQ(VehicleGunRechargeFraction(nullptr, 0), 0.0f);
    weapon->SetFireRateFactor(0.5f);
    mount->firePressed = true;
    mount->Update(33);
    ASSERT_GT(weapon->GetCooldownFraction(0), 1.0f);
    EXPECT_FLOAT_EQ(mount->GetRechargeFraction(0), 1.0f);
    weapon->Update(weapon->GetCooldown(0) - 1);
    weapon->Update(50);
    ASSERT_LT(weapon->GetCooldownFraction(0), 0.0f);
    EXPECT_FLOAT_EQ(mount->GetRechargeFraction(0), 0.0f);
}

// A hold on a mode that is not automatic fires only the tap; a tap and a hold in one frame are one shot with
// one bark, and on an automatic mode the hold goes on firing without barking.
TEST_F(PlayerMachineGunFireTest, AHoldRepeatsOnlyAnAutomaticModeAndOnlyATapBarks) {
    BuildLibrary(Bullet());
    tests::EventLog barks;
    global.AddReceiver(EVENT_BARK, &barks);
    global.Update();
    for (const bool automatic : {false, true}) {
        SCOPED_TRACE(automatic);
        barks.ids.clear();
        barks.records.clear();
        CComponentWeapon data = Pistol();
        data.FireModes[0].Automatic = automatic;
        weapon = &MakeWeapon(data);
        CGameObject& gun = *weapon->GetOwner();
        gun.AddComponent(new CMachineGunAIComponent(&gun));
        CGameObject& player = MakeObject(15);
        mount = new CPlayerMachineGunComponent(&player);
        mount->SetData(&Keep(CComponentPlayerMachineGunComponent{}));
        player.AddComponent(mount);
        mount->Init();
        mount->AttachToGun(&gun, -1);
        mount->SetEnabled(true);
        mount->firePressed = true;
        mount->fireHeld = true;
        for (int frame = 0; frame < 20; ++frame) {
            Frame();
        }
        const int fired = weapon->GetClipCapacity() - weapon->GetClip(0);
        if (automatic) {
            EXPECT_GT(fired, 1);
        } else {
            EXPECT_EQ(fired, 1);
        }
        ASSERT_EQ(barks.ids.size(), 1u);
        EXPECT_EQ(barks.As<EvBark>(0).kind, CPlayerMachineGunComponent::kFireBarkKind);
    }
    global.RemoveReceiver(EVENT_BARK, &barks);
}

// A painter that keeps the texts drawn.
class TextLog : public CPainter2D {
public:
    void FillRect2D(uint32_t /*color*/, const SClipRect& /*rect*/) override {}
    void DrawText(int fontKind, const char* text, int32_t x, int32_t y, int32_t /*anchor*/) override {
        texts.push_back({fontKind, text, x, y});
    }
    struct SText {
        int font;
        std::string text;
        int32_t x;
        int32_t y;
    };
    std::vector<SText> texts;
};

// The gun on a level with an active interface: the player (the level's) on a gun at the origin that aims along
// +y from the player's eye, its weapon's range 625; walls across the aim at chosen distances.
class MountedGunAimTest : public tests::StaticWorld<PlayerMachineGunFireTest> {
protected:
    void SetUp() override {
        StaticWorld::SetUp();
        CPainter2D::Install(&painter);
        level.SetInterfaceActive(true);
    }
    void TearDown() override {
        CPainter2D::Install(nullptr);
        level.SetPlayer(nullptr);
        StaticWorld::TearDown();
    }
    void MountOnLevel() {
        CComponentWeapon data = Pistol();
        data.Range = 625.0f;
        weapon = &MakeWeapon(data);
        CGameObject& gun = *weapon->GetOwner();
        gun.AddComponent(new CMachineGunAIComponent(&gun));
        CGameObject& player = MakeObject(15);
        player.SetTeam(1);
        mount = new CPlayerMachineGunComponent(&player);
        mount->SetData(&Keep(CComponentPlayerMachineGunComponent{}));
        player.AddComponent(mount);
        mount->Init();
        mount->AttachToGun(&gun, -1);
        mount->SetEnabled(true);
        MakePlayer(player);
        eye = player.GetPosition() + vector3df(0.0f, 0.0f, player.GetCollisionHeight());
    }
    // A wall across the aim, its near face at the distance from the eye.
    CGameObject& MakeWall(float distance) {
        // A square facing the eye, off centre so that the aim crosses no edge of its triangles.
        const float y = eye.Y + distance;
        const vector3df a(-5.0f, y, -40.0f), b(7.0f, y, -40.0f), c(7.0f, y, 60.0f), d(-5.0f, y, 60.0f);
        SColTriGroup group;
        group.triangles = {{a, b, c}, {a, c, d}, {c, b, a}, {d, c, a}};
        group.surfaceTypes.assign(4, 3);
        const std::string name = "props/wall" + std::to_string(++walls);
        WriteData(name + ".col", WriteCollisionMesh({group}));
        CComponentCollision& record = Keep(CComponentCollision{});
        record.modelFile = (name + ".bdae").c_str();
        record.isStatic = true;
        CGameObject& wall = MakeObject(2);
        AddComponent<CCollisionComponent>(wall, COMPONENT_COLLISION, &record);
        wall.Init(nullptr);
        wall.LoadSceneNode();
        return wall;
    }
    void Remove(const CGameObject& object) {
        std::erase_if(objects, [&object](const std::unique_ptr<CGameObject>& o) { return o.get() == &object; });
    }
    // The texts the overlay's aim label step draws this frame.
    std::vector<std::string> LabelStep() {
        painter.texts.clear();
        SOverlayState overlay;
        CInGameInterface hud(overlay, &level);
        hud.DrawAimLabel();
        std::vector<std::string> texts;
        for (const TextLog::SText& text : painter.texts) {
            EXPECT_EQ(text.font, 1);
            EXPECT_EQ(text.x, ScreenWidth / 2);
            EXPECT_EQ(text.y, ScreenHeight / 2 + 64);
            texts.push_back(text.text);
        }
        return texts;
    }

    TextLog painter;
    vector3df eye;
    int walls = 0;
};

// The label: the distance in whole units, truncated; red (the colour code) beyond the range or when the aim met
// nothing; exactly at the range is within it. None while the player runs a scripted sequence or is off the gun.
TEST_F(MountedGunAimTest, TheRangeLabelTellsTheAimedDistanceInItsRangesColour) {
    BuildWorld(2000.0f, 3, {});
    MountOnLevel();
    // The wall at the range (a sixteenth of the aim's 10000 units) is met exactly there.
    const struct {
        float wall; // 0: none
        bool outOfRange;
        const char* label;
    } cases[] = {
        {37.6f, false, "37"}, {625.0f, false, "625"}, {700.5f, true, "#FF0000#700##"}, {0.0f, true, "#FF0000#10000##"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wall);
        CGameObject* wall = c.wall > 0.0f ? &MakeWall(c.wall) : nullptr;
        Frame();
        EXPECT_EQ(mount->IsOutOfRange(), c.outOfRange);
        EXPECT_EQ(LabelStep(), std::vector<std::string>{c.label});
        EXPECT_EQ(weapon->GetRangeLabel(), c.label);
        if (wall != nullptr) {
            Remove(*wall);
        }
    }

    // Off the gun, and in a scripted sequence: no label.
    mount->IComponent::SetEnabled(false);
    EXPECT_TRUE(LabelStep().empty());
    mount->IComponent::SetEnabled(true);
    auto* walker =
        AddComponent<PlayerComponent>(*mount->GetOwner(), COMPONENT_PLAYER, &Keep(CComponentPlayerComponent{}));
    walker->SetState(PlayerComponent::kStateSequence);
    EXPECT_TRUE(LabelStep().empty());
    walker->SetState(0);
    EXPECT_EQ(LabelStep().size(), 1u);
}

} // namespace
