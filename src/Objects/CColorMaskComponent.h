#pragma once

#include "Objects/IComponent.h"

#include <cstdint>

class CComponentColorMask;

// The behaviour of component type 149: tints an object once. At Init it writes its colour into the named
// parameter of every material of its owner's material packs; materials whose renderer lacks the parameter
// keep theirs, and later changes of the owner's model are not tinted again.
class CColorMaskComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 149;

    explicit CColorMaskComponent(CGameObject* owner) : IComponent(owner) {}

    void Init() override;
    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    const CComponentColorMask* GetColorMaskData() const;
};
