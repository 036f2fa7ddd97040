#pragma once

#include "Objects/IComponent.h"

#include <cstdint>

// The behaviour of component type id 156, on the local player's object in a match: each frame it records where
// the player is drawn, at the match time, for the positions this device sends. Its record's one number is
// not used.
class CPlayerMultiplayerComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 156;

    explicit CPlayerMultiplayerComponent(CGameObject* owner) : IComponent(owner) {}
    ~CPlayerMultiplayerComponent() override = default;

    void Update(int elapsedMs) override;
    int32_t GetTypeId() const override { return kTypeId; }
};
