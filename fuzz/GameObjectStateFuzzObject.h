#pragma once

// The object whose save record the game-object fuzz target reads, shared with its seed writer: three
// components whose records are an int, an int and a string, and a count of further ints, a health
// component whose record is its dead byte, and a weapon of two fire modes (clip and reserve per mode,
// then two factors). Also the player's weapon manager, whose record is a current index and per weapon an
// owned byte and the weapon's clips, reserves and factors. And the player's special powers, whose record is
// the item counts and factors, the powers' types and locks and the selection.
// And the local player, whose record is the player behaviour's checkpoint record.
#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Objects/CGameObject.h"
#include "Objects/CGameObjectManager.h"
#include "Objects/IComponent.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentPowerManager.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Objects/Records/CComponentWeaponManager.h"
#include "Objects/Records/RegisterComponentRecords.h"
#include "Player/CHealthComponent.h"
#include "Player/CPlayerPowersComponent.h"
#include "Player/CWeaponComponent.h"
#include "Player/CWeaponManager.h"
#include "Player/PlayerComponent.h"
#include "Player/RegisterPlayerComponents.h"
#include "tools/objects/CObjectLibraryWriter.h"

#include "vantor/core/stringc.h"

#include <memory>

class FuzzComponent : public IComponent {
public:
    FuzzComponent(CGameObject* owner, int32_t typeId) : IComponent(owner), m_typeId(typeId) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return m_typeId; }
    void SaveState(CDataStream& stream) override {
        stream.WriteInt(value);
        stream.WriteString(text.c_str());
        stream.WriteInt(2);
        stream.WriteInt(7);
        stream.WriteInt(8);
    }
    // Reads what the data says, however much that is: the object must keep the stream in step.
    void LoadState(CDataStream& stream) override {
        value = stream.ReadInt();
        stream.ReadString(&text);
        const int count = stream.ReadCount(4);
        for (int i = 0; i < count; ++i) {
            value = static_cast<int>(static_cast<unsigned>(value) + static_cast<unsigned>(stream.ReadInt()));
        }
    }

    int value = 0;
    vantor::core::stringc text;

private:
    int32_t m_typeId;
};

// The fuzz weapon's data: two fire modes, clip 10, reserve 30.
inline CComponentWeapon& FuzzWeaponData() {
    static CComponentWeapon data = [] {
        CComponentWeapon weapon;
        weapon.ClipSize = 10;
        weapon.MaxReserve = 30;
        weapon.FireModes.resize(2);
        return weapon;
    }();
    return data;
}

// Type ids 50, 51, 50 (a repeated type exercises the search from the end of the list), then health (17)
// and the weapon (71).
inline std::unique_ptr<CGameObject> MakeFuzzObject(bool savesTransform) {
    auto object = std::make_unique<CGameObject>(1);
    for (int32_t typeId : {50, 51, 50}) {
        object->AddComponent(new FuzzComponent(object.get(), typeId));
    }
    object->AddComponent(new CHealthComponent(object.get()));
    auto* weapon = new CWeaponComponent(object.get());
    weapon->SetData(&FuzzWeaponData());
    weapon->Setup();
    weapon->ResetWeapon();
    object->AddComponent(weapon);
    auto* record = new CComponentBase;
    record->id = 3;
    record->savesTransform = savesTransform;
    object->ApplyBaseRecord(record, true);
    return object;
}

// The local player's object: its record is the player behaviour's checkpoint record (without weapons or
// powers, which come with the player's data).
inline std::unique_ptr<CGameObject> MakeFuzzPlayer() {
    auto object = std::make_unique<CGameObject>(15);
    object->AddComponent(new PlayerComponent(object.get()));
    return object;
}

// A weapon manager over an object library of two player weapons (templates 10 and 20, one fire mode each,
// clip 10, reserve 30) whose data lists both; the level builds from the library, which outlives the manager.
struct FuzzWeapons {
    std::unique_ptr<CGameObjectManager> library;
    std::unique_ptr<CWeaponManager> manager;
    // Two item slots and three power slots, from the library's template 2571.
    std::unique_ptr<CSpecialPowersComponent> powers;
};
inline FuzzWeapons MakeFuzzWeapons(CLevel& level) {
    static const bool registered = [] {
        RegisterComponentRecords();
        RegisterPlayerComponents();
        return true;
    }();
    (void)registered;
    CObjectLibraryWriter writer;
    CComponentWeaponManager data;
    for (const int32_t id : {10, 20}) {
        CComponentWeapon weapon;
        weapon.StartEnabled = true;
        weapon.ClipSize = 10;
        weapon.MaxReserve = 30;
        weapon.FireModes.resize(1);
        writer.AddTemplate(id).Add(weapon, true);
        CContainerWeapons_ record;
        record.weaponId = id;
        record.flag1 = true;
        record.flag2 = id == 10;
        data.weapons.push_back(record);
    }
    data.slotCount = 2;
    writer.AddTemplate(CWeaponManager::kDataTemplate).Add(data, true);
    CComponentPowerManager powers;
    powers.itemSlotCount = 2;
    powers.items.resize(2);
    powers.items[0].type = CSpecialPowersComponent::kItemGrenade;
    powers.items[0].maxCount = 3;
    powers.items[1].type = CSpecialPowersComponent::kItemMine;
    powers.items[1].maxCount = -1;
    powers.powerSlotCount = 3;
    powers.powers.resize(3);
    for (size_t i = 0; i < powers.items.size(); ++i) {
        powers.items[i].templateId = -1;
    }
    for (size_t i = 0; i < powers.powers.size(); ++i) {
        powers.powers[i].type = static_cast<int32_t>(i) + CSpecialPowersComponent::kPowerSlow;
        powers.powers[i].templateId = -1;
    }
    writer.AddTemplate(CSpecialPowersComponent::kMultiplayerTemplate).Add(powers, true);
    FuzzWeapons weapons;
    weapons.library = writer.BuildManager();
    level.SetObjectManager(weapons.library.get());
    weapons.manager = std::make_unique<CWeaponManager>(nullptr, -1);
    weapons.manager->Init();
    weapons.powers =
        std::make_unique<CSpecialPowersComponent>(nullptr, CSpecialPowersComponent::kMultiplayerTemplate);
    weapons.powers->Init();
    return weapons;
}
