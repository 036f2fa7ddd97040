#pragma once

// The world of the special powers' and power-ups' tests: the weapon manager's world with a player of health
// 50 (team 1) in a zone of the level, its pistol (template 10, owned) and rail gun (20, not owned) in slots
// 0 and 1, and the powers' data under template 2571:
//   items (4 slots): grenade (max 3, throws template 500, sprite "grenade.bsprite"), mine (max 2, a sprite
//   file that does not exist), health kit (max 1), cure (unlimited);
//   powers (6 slots): 0 slow (cost 80, scale 0.25, selected), 1 super jump (cost 50), 2 invisibility
//   (cost 49, 3000 ms, cooldown 700), 3 melee (cost 5, reach 3, 300 per second, cooldown 500), 4 repel
//   (strength 7.5), 5 lift (locked at start).
#include "Anim/CStatesSetComponent.h"
#include "Level/CZone.h"
#include "Level/CZoneManager.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentPlayerComponent.h"
#include "Objects/Records/CComponentPowerManager.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/PlayerComponent.h"

#include "WeaponManagerTestWorld.h"

#include <gtest/gtest.h>

namespace tests {

class PowersWorldTest : public WeaponManagerWorldTest {
protected:
    static constexpr int32_t kPowersTemplate = 2571;
    static constexpr int32_t kGrenadeTemplate = 500;
    static constexpr const char* kGrenadeSprite = "grenade.bsprite";
    enum EPowerSlot : int { SLOW = 0, SUPER_JUMP, INVISIBILITY, MELEE, REPEL, LIFT };

    static CContainerPowers Item(int32_t type, int32_t maxCount, int32_t templateId = -1) {
        CContainerPowers item;
        item.type = type;
        item.maxCount = maxCount;
        item.templateId = templateId;
        item.actionName = "Throw";
        return item;
    }
    static CContainerPowers_ Power(int32_t type, int32_t cost, bool unlocked = true) {
        CContainerPowers_ power;
        power.type = type;
        power.cost = cost;
        power.templateId = -1;
        power.unlockedAtStart = unlocked;
        power.actionName = "Power";
        return power;
    }
    static CComponentPowerManager PowerData() {
        CComponentPowerManager data;
        data.itemSlotCount = 4;
        data.items = {Item(CSpecialPowersComponent::kItemGrenade, 3, kGrenadeTemplate),
                      Item(CSpecialPowersComponent::kItemMine, 2), Item(CSpecialPowersComponent::kItemHealthKit, 1),
                      Item(CSpecialPowersComponent::kItemCure, -1)};
        data.items[0].spriteName = kGrenadeSprite;
        data.items[1].spriteName = "missing.bsprite";
        data.powerSlotCount = 6;
        data.powers = {Power(CSpecialPowersComponent::kPowerSlow, 80),
                       Power(CSpecialPowersComponent::kPowerSuperJump, 50),
                       Power(CSpecialPowersComponent::kPowerInvisibility, 49),
                       Power(CSpecialPowersComponent::kPowerMelee, 5), Power(CSpecialPowersComponent::kPowerRepel, 0),
                       Power(CSpecialPowersComponent::kPowerLift, 0, false)};
        data.powers[SLOW].floatValue = 0.25f;
        data.powers[SLOW].selectedAtStart = true;
        data.powers[INVISIBILITY].intValue = 3000;
        data.powers[INVISIBILITY].cooldownMs = 700;
        data.powers[MELEE].intValue = 3;
        data.powers[MELEE].floatValue = 300.0f;
        data.powers[MELEE].cooldownMs = 500;
        data.powers[REPEL].floatValue = 7.5f;
        return data;
    }

    // The powers' data the world's player gets; suites may add to it.
    virtual CComponentPowerManager MakePowerData() const { return PowerData(); }
    // The weapons of the world's library by template id: a pistol (10) and a rail gun (20); suites may change
    // them.
    virtual std::map<int32_t, CComponentWeapon> MakeWeapons() const {
        return {{10, Weapon("pistol")}, {20, Weapon("RailGun")}};
    }
    // Further templates of the world's library; suites may add them.
    virtual void AddLibraryTemplates(CObjectLibraryWriter& /*writer*/) const {}

    void SetUp() override {
        WeaponManagerWorldTest::SetUp();
        const CComponentPowerManager powers = MakePowerData();
        BuildLibrary(MakeWeapons(),
                     Data({Record(10, true, true), Record(20, false)}, 2), CWeaponManager::kDataTemplate,
                     [this, powers](CObjectLibraryWriter& writer) {
                         writer.AddTemplate(kPowersTemplate).Add(powers, true);
                         writer.AddTemplate(kGrenadeTemplate).Add(CComponentBase{}, true);
                         AddLibraryTemplates(writer);
                     });
        zone = new CZone;
        zone->SetId(1);
        level.GetZoneManager()->AddZone(zone);
        playerData.WeaponSetup = -1;
        playerData.PowersSetup = kPowersTemplate;
        CGameObject& object = MakeObject(15);
        object.SetTeam(1);
        component = AddComponent<PlayerComponent>(object, COMPONENT_PLAYER, &Keep(playerData));
        for (const CWeaponManager::TWeapon& entry : Weapons().GetInventory()) {
            if (entry.object != nullptr) {
                const vantor::Ptr<vantor::scene::ISceneNode> node(new BoxNode({{-1, -1, 0}, {1, 1, 2}}));
                const vantor::Ptr<vantor::scene::ISceneNode> root(new vantor::scene::CEmptySceneNode(-1));
                root->setName("root");
                node->addChild(root);
                entry.object->AttachSceneNode(node);
            }
        }
        Weapons().Init();
        Powers().Init();
        MakeHealthy(HealthData(100.0f), &object);
        object.SetHealth(50.0f);
        object.SetZone(zone);
        MakePlayer(object);
        playerObject = &object;
    }
    void TearDown() override {
        playerObject->SetZone(nullptr);
        WeaponManagerWorldTest::TearDown();
    }

    CWeaponManager& Weapons() { return *component->GetWeaponManager(); }
    CSpecialPowersComponent& Powers() { return *component->GetSpecialPowers(); }
    int Slot(int32_t itemType) { return Powers().FindItemSlot(itemType); }
    int32_t Count(int32_t itemType) { return Powers().GetItemCount(Slot(itemType)); }
    // Puts the player's weapon in hand into its idle state.
    void MakeIdle() {
        CWeaponComponent* weapon = Weapons().GetCurrentWeapon();
        ASSERT_NE(weapon, nullptr);
        auto* states = static_cast<CStatesSetComponent*>(weapon->GetOwner()->GetComponent(COMPONENT_STATE_SET));
        for (int row = 0; row < states->GetStateCount(); ++row) {
            if (states->GetState(row)->index == CWeaponComponent::kStateIdle) {
                states->SetState(0, row, 0, -1);
            }
        }
        ASSERT_TRUE(Weapons().IsCurrentWeaponIdle());
    }
    // A living object of the team at the position, listed in the player's zone.
    CGameObject& Bystander(uint8_t team, const vantor::core::vector3df& position) {
        CGameObject& object = MakeObject(30);
        MakeHealthy(HealthData(100.0f), &object);
        object.SetTeam(team);
        object.SetPosition(position);
        object.SetActive(true);
        object.SetZone(zone);
        zone->ApplyPendingObjects();
        return object;
    }

    CComponentPlayerComponent playerData;
    PlayerComponent* component = nullptr;
    CGameObject* playerObject = nullptr;
    CZone* zone = nullptr;
};

} // namespace tests
