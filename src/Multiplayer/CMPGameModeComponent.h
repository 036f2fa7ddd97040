#pragma once

#include "Objects/IComponent.h"

#include <cstdint>

// The behaviour of component type id 121: the game modes in which its object exists. In a session, an object
// whose mask lacks the match's mode has its scene node hidden once, at Init; the component never updates.
class CMPGameModeComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 121;

    explicit CMPGameModeComponent(CGameObject* owner) : IComponent(owner) {}

    void Init() override;
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    // Whether the mask holds the session's mode: bits 1 to 7 stand for modes 0, 1, 2, 5, 3, 4 and 6; mode 7 and
    // any value outside them are always in.
    bool IsInCurrentMode() const;
    static bool IsModeInMask(int32_t mode, int32_t mask);
};
