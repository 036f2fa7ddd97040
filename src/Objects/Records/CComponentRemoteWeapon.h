#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// One fire sound of a remote player's weapon; the avatar plays them in turn, one per replayed shot.
struct CContainerFireSound {
    vantor::core::stringc Sound;

    static constexpr auto Fields() { return RecordFields<&CContainerFireSound::Sound>(); }
};

// Type id 43: the third-person weapon model another player's avatar holds. Times in ms; a negative template
// id is none.
class CComponentRemoteWeapon : public TComponentData<CComponentRemoteWeapon, 43> {
public:
    // The muzzle-flash object, hung under the muzzle node
    int32_t FlashTemplate = -1;
    vantor::core::stringc MuzzleNode;
    vantor::core::stringc SecondName;
    // How long a flash or fire effect stays on
    int32_t FlashTime = 0;
    int32_t Value = 0;
    std::vector<CContainerFireSound> FireSounds;
    vantor::core::stringc ReloadSound;
    // Played while firing goes on
    vantor::core::stringc FireLoopSound;
    vantor::core::stringc SpareSound;
    // Played when the weapon becomes current
    vantor::core::stringc DrawSound;

    static constexpr auto Fields() {
        using C = CComponentRemoteWeapon;
        return RecordFields<&C::FlashTemplate, &C::MuzzleNode, &C::SecondName, &C::FlashTime, &C::Value,
                            &C::FireSounds, &C::ReloadSound, &C::FireLoopSound, &C::SpareSound, &C::DrawSound>();
    }
};
