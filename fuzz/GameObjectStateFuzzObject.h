#pragma once

// The object whose save record the game-object fuzz target reads, shared with its seed writer: three
// components whose records are an int, an int and a string, and a count of further ints, a health
// component whose record is its dead byte, and a weapon of two fire modes (clip and reserve per mode,
// then two factors).
#include "Data/CDataStream.h"
#include "Objects/CGameObject.h"
#include "Objects/IComponent.h"
#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentWeapon.h"
#include "Player/CHealthComponent.h"
#include "Player/CWeaponComponent.h"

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
