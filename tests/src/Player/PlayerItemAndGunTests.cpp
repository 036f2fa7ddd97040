// The player with real weapons in hand: a use with the item weapon that waits for the item's clip, and the
// mounted gun's reactions to hits and to the player's death.
#include "AI/CMachineGunAIComponent.h"
#include "Level/CZone.h"
#include "Objects/CInteractiveComponent.h"
#include "Objects/Records/CComponentInteractive.h"
#include "Objects/Records/CComponentInteractive_Global.h"
#include "Objects/Records/CComponentPlayerBaseComponent.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentPlayerControl.h"
#include "Objects/Records/CComponentTargetable.h"
#include "Physics/CPlayerMachineGunComponent.h"
#include "Player/CHealthComponent.h"
#include "Player/CTargetableComponent.h"
#include "Player/PlayerBaseComponent.h"
#include "Player/PlayerComponent.h"
#include "Scene/NodeSearch.h"
#include "Script/CScriptManager.h"
#include "tests/src/Player/AimTargets.h"

#include "WeaponManagerTestWorld.h"
#include "tests/src/Navigation/StaticWorld.h"

#include "vantor/scene/CEmptySceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <vector>

namespace {

using vantor::core::vector3df;

class PlayerWithWeaponsTest : public tests::AimTargets<tests::StaticWorld<tests::WeaponManagerWorldTest>> {
protected:
    static constexpr int32_t kPistol = 10;
    static constexpr int32_t kItem = PlayerComponent::kItemWeaponId;
    static constexpr int32_t kGunInHand = CPlayerMachineGunComponent::kDefaultWeaponId;

    void SetUp() override {
        WeaponManagerWorldTest::SetUp();
        // The pistol is drawn; the item is owned; the gun's hand weapon, of two fire modes and a range of 100,
        // comes with the gun.
        CComponentWeapon mounted = Weapon("mounted");
        mounted.Range = 100.0f;
        mounted.FireModes.push_back(mounted.FireModes[0]);
        BuildLibrary({{kPistol, Weapon("pistol")}, {kItem, Weapon("tool")}, {kGunInHand, mounted}},
                     Data({Record(kPistol, true, true), Record(kItem, true), Record(kGunInHand, false)}, 3));
    }
    void TearDown() override {
        if (console != nullptr) {
            console->SetZone(nullptr);
            zone.ApplyPendingObjects();
        }
        level.SetPlayer(nullptr);
        WeaponManagerWorldTest::TearDown();
    }

    // The local player standing at the origin of a floor, in the zone, its weapons built from the library.
    void MakeWalker() {
        BuildWorld(20.0f, 3, {});
        CGameObject& object = MakeObject(15);
        CComponentPlayerComponent data;
        data.WeaponSetup = CWeaponManager::kDataTemplate;
        data.MoverTuning6 = 40.0f;
        data.MoverTuning7 = 60.0f;
        data.MoverVector = {0.0f, 0.0f, -20.0f};
        walker = AddComponent<PlayerComponent>(object, COMPONENT_PLAYER, &Keep(data));
        walker->config = &control;
        for (const CWeaponManager::TWeapon& entry : walker->GetWeaponManager()->GetInventory()) {
            if (entry.object != nullptr) {
                const vantor::Ptr<vantor::scene::ISceneNode> node(
                    new tests::BoxNode({{-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 2.0f}}));
                const vantor::Ptr<vantor::scene::ISceneNode> root(new vantor::scene::CEmptySceneNode(-1));
                root->setName("root");
                node->addChild(root);
                entry.object->AttachSceneNode(node);
            }
        }
        base = AddComponent<PlayerBaseComponent>(object, PlayerBaseComponent::kTypeId,
                                                 &Keep(CComponentPlayerBaseComponent{}));
        health = &MakeHealthy(HealthData(100.0f), &object);
        for (const CWeaponManager::TWeapon& entry : walker->GetWeaponManager()->GetInventory()) {
            if (entry.object != nullptr) {
                entry.object->SetActive(true);
            }
        }
        object.SetZone(&zone);
        zone.ApplyPendingObjects();
        MakePlayer(object);
        global.Update();
        Frames(5);
    }
    // A player frame: the movement, then the weapons.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            global.Update();
            walker->Update(33);
            walker->UpdateWeaponsAndPowers(33, false);
        }
    }
    CWeaponManager& Weapons() { return *walker->GetWeaponManager(); }
    std::string InHandState() {
        CWeaponComponent* weapon = Weapons().GetCurrentWeapon();
        return weapon != nullptr ? weapon->GetCurrentStateName() : std::string();
    }
    static int Uses() {
        lua_State* state = CScriptManager::GetInstance()->GetState();
        lua_getglobal(state, "uses");
        const int uses = static_cast<int>(lua_tointeger(state, -1));
        lua_pop(state, 1);
        return uses;
    }
    // A console used with the item, beside the player; its use volume takes in the player.
    void MakeItemConsole() {
        config.capsules.resize(1);
        config.capsules[0].length = 2.0f;
        config.capsules[0].radius = 1.0f;
        config.capsules[0].position = {0.0f, 0.0f, 1.0f};
        config.toolUse = true;
        console = &MakeObject(3);
        console->SetId(92);
        console->SetPosition({0.8f, 0.0f, 0.0f});
        console->GetSceneNode()->updateAbsolutePositionTree(true);
        CComponentInteractive& record = Keep(CComponentInteractive{});
        record.enabledAtStart = true;
        record.repeatable = true;
        record.script = "uses = 0\nfunction Obj92_OnEnter() uses = uses + 1 end\n";
        auto* interactive = AddComponent<CInteractiveComponent>(*console, CInteractiveComponent::kTypeId, &record);
        interactive->SetConfiguration(&config, false, nullptr);
        console->Init(nullptr);
        console->SetActive(true);
        console->SetZone(&zone);
        zone.ApplyPendingObjects();
    }

    CComponentPlayerControl control;
    CZone zone;
    CComponentInteractive_Global config;
    CGameObject* console = nullptr;
    PlayerComponent* walker = nullptr;
    PlayerBaseComponent* base = nullptr;
    CHealthComponent* health = nullptr;
};

TEST_F(PlayerWithWeaponsTest, AnItemUseWaitsForTheItemsClipToReachInteractEndThenGivesThePistolBack) {
    MakeWalker();
    MakeItemConsole();
    Frames(1);
    ASSERT_EQ(walker->GetInteractObject(), console);
    const int pistol = Weapons().FindWeapon(kPistol);
    const int item = Weapons().FindWeapon(kItem);
    ASSERT_EQ(Weapons().GetCurrentIndex(), pistol);

    walker->PressInteractive();
    EXPECT_EQ(walker->GetMovementState(), PlayerComponent::kMovementItemInteraction);
    EXPECT_EQ(Weapons().GetCurrentIndex(), item);
    // The 500 ms walk to the console, then the item plays its clip: the use waits on "Interact".
    Frames(16);
    EXPECT_EQ(walker->GetMovementState(), PlayerComponent::kMovementItemInteraction);
    EXPECT_EQ(InHandState(), "Interact");
    EXPECT_EQ(Uses(), 0);
    // Interact lasts 100 ms and moves on to InteractEnd: the use happens there and the pistol comes back.
    int frames = 0;
    for (; frames < 10 && walker->GetMovementState() == PlayerComponent::kMovementItemInteraction; ++frames) {
        Frames(1);
    }
    EXPECT_GE(frames, 2) << "not before the clip has run";
    EXPECT_EQ(walker->GetMovementState(), PlayerComponent::kMovementGround);
    EXPECT_EQ(Uses(), 1);
    EXPECT_TRUE(Weapons().GetCurrentIndex() == pistol ||
                (Weapons().IsSwitchPending() && Weapons().GetPendingIndex() == pistol));
}

TEST_F(PlayerWithWeaponsTest, OnTheGunAHitPlaysTheHitReactionAndDeathPutsTheHandWeaponDown) {
    MakeWalker();
    auto* mount = new CPlayerMachineGunComponent(walker->GetOwner());
    walker->GetOwner()->AddComponent(mount);
    mount->Init();
    CGameObject& gun = MakeObject(60);
    gun.SetPosition({0.0f, 2.0f, 0.0f});
    auto* ai = new CMachineGunAIComponent(&gun);
    gun.AddComponent(ai);
    walker->MountMachineGun(&gun, false);
    ASSERT_TRUE(mount->IsEnabled());
    ASSERT_EQ(Weapons().GetCurrentIndex(), Weapons().FindWeapon(kGunInHand));

    // A hit from behind: the reaction's direction points back.
    TDamageInfo hit = Hit(5.0f);
    hit.hitPoint = walker->GetOwner()->GetPosition() - walker->GetOwner()->GetForwardAxis() * 5.0f;
    health->TakeDamage(&hit, false, false);
    EXPECT_NEAR(base->GetLastHitAngle(), 180.0f, 1e-3f);

    Weapons().SetFireMode(1);
    ASSERT_EQ(Weapons().GetFireMode(), 1);
    const TDamageInfo fatal = Hit(500.0f);
    health->TakeDamage(&fatal, false, false);
    ASSERT_TRUE(walker->GetOwner()->IsDead());
    EXPECT_EQ(Weapons().GetFireMode(), 0);
    CWeaponComponent* inHand = Weapons().GetCurrentWeapon();
    ASSERT_NE(inHand, nullptr);
    EXPECT_EQ(inHand->GetCurrentStateName(), "Death");
    EXPECT_FALSE(inHand->IsEnabled());
}

// A mesh node of the model's kind ("daem") with materials of its own.
class MeshNode : public vantor::scene::ISceneNode {
public:
    MeshNode() : ISceneNode(0, {}, vantor::core::quaternion(), {1.0f, 1.0f, 1.0f}) {}
    uint32_t getType() const override { return vantor::scene::makeTypeCode('d', 'a', 'e', 'm'); }
    uint32_t getMaterialCount() const override { return static_cast<uint32_t>(materials.size()); }
    vantor::Ptr<vantor::video::CMaterial> getMaterial(uint32_t index) override {
        return index < materials.size() ? materials[index] : nullptr;
    }
    const vantor::core::aabbox3df& getBoundingBox() const override { return m_box; }
    vantor::Ptr<vantor::scene::ISceneNode> clone() override { return nullptr; }

    std::vector<vantor::Ptr<vantor::video::CMaterial>> materials;

private:
    vantor::core::aabbox3df m_box;
};

vantor::Ptr<vantor::video::CMaterial> MaterialWith(const std::vector<const char*>& parameterNames) {
    std::vector<vantor::video::SShaderParameterDef> parameters;
    for (const char* name : parameterNames) {
        parameters.emplace_back(name, vantor::video::ESPS_NONE, vantor::video::ESPVT_FLOAT4, 1, 0xFFFFFFFF);
    }
    const vantor::Ptr<vantor::video::CMaterialRenderer> renderer(
        new vantor::video::CMaterialRenderer("effect", parameters));
    return vantor::video::CMaterial::allocate(renderer, "material");
}

// The sight ("Ambient" of the materials of the mesh nodes under the gun's "FX") follows what the walking
// player's weapon manager aims at from the player's eye while the player is on the gun: red on a visible target,
// green on an invisible one; materials without the parameter are left alone.
TEST_F(PlayerWithWeaponsTest, TheGunsSightTurnsRedOnAVisibleTarget) {
    MakeWalker();
    auto* mount = new CPlayerMachineGunComponent(walker->GetOwner());
    walker->GetOwner()->AddComponent(mount);
    mount->Init();
    CGameObject& gun = MakeObject(60);
    gun.SetPosition({0.0f, -2.0f, 0.0f});
    gun.AddComponent(new CMachineGunAIComponent(&gun));
    const vantor::Ptr<vantor::scene::ISceneNode> fx(new vantor::scene::CEmptySceneNode(0));
    fx->setName(CPlayerMachineGunComponent::kFxNodeName);
    gun.GetSceneNode()->addChild(fx);
    const vantor::Ptr<MeshNode> sight(new MeshNode);
    sight->materials = {MaterialWith({"Diffuse", "Ambient"}), MaterialWith({"Diffuse"})};
    fx->addChild(sight);
    walker->MountMachineGun(&gun, false);
    ASSERT_TRUE(mount->IsEnabled());

    // A target of the other side ahead of the player's eye.
    const vector3df eye = walker->GetEyePoint();
    CGameObject& target = MakeUprightTarget({eye.X, eye.Y + 10.0f, eye.Z - 1.0f}, zone, 3);
    // The aim's search looks in the active zones.
    zone.AddActiveRef();

    const auto ambient = [&sight](size_t material, const char* name) {
        const uint16_t id = sight->materials[material]->getMaterialRenderer()->getParameterID(name);
        float value[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
        sight->materials[material]->getParameterVector4(id, 0, value);
        return std::vector<float>(value, value + 4);
    };
    const std::vector<float> untouched = ambient(1, "Diffuse");
    const struct {
        bool invisible;
        vantor::video::SColor sight;
    } cases[] = {{false, CPlayerMachineGunComponent::kSightOnTarget}, {true, CPlayerMachineGunComponent::kSightIdle}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.invisible);
        target.SetInvisible(c.invisible);
        // The gun's frame, then the walking player's weapons (the level runs them while the player is on the gun).
        for (int frame = 0; frame < 3; ++frame) {
            global.Update();
            mount->Update(33);
            walker->UpdateWeaponsAndPowers(33, false);
        }
        ASSERT_EQ(Weapons().GetAimedObject(), &target);
        mount->DrawRangeLabel();
        const std::vector<float> got = ambient(0, "Ambient");
        const float expected[4] = {static_cast<float>(c.sight.getRed()), static_cast<float>(c.sight.getGreen()),
                                   static_cast<float>(c.sight.getBlue()), static_cast<float>(c.sight.getAlpha())};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(got[i], expected[i] / 255.0f, 1e-6f) << i;
        }
        EXPECT_EQ(ambient(1, "Diffuse"), untouched);
    }
    EXPECT_EQ(CPlayerMachineGunComponent::kSightOnTarget, vantor::video::SColor(255, 1, 1, 255));
    EXPECT_EQ(CPlayerMachineGunComponent::kSightIdle, vantor::video::SColor(28, 75, 1, 255));
}

} // namespace
