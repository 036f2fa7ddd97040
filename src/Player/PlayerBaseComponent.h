#pragma once

#include "Objects/IComponent.h"

#include <cstdint>

// The behaviour of component type id 41 on the player object: regeneration, hit reactions and the
// low-health warning. So far it knows the warning's sound and stops it; the rest comes with the player.
class PlayerBaseComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 41;
    static constexpr const char* kLowHealthSound = "sfx_shield_low";

    explicit PlayerBaseComponent(CGameObject* owner) : IComponent(owner) {}

    void Init() override;
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    // Stops every emitter of the low-health warning.
    void StopLowHealthSound();

private:
    int32_t m_lowHealthSoundId = -1;
};
