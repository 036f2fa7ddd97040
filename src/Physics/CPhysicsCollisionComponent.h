#pragma once

#include "Objects/IComponent.h"

#include <cstdint>

class CComponentPhysicsCollision;

// The behaviour of component type id 144: a marker with one flag of data (CComponentPhysicsCollision) and no
// behaviour of its own. With a stream it reads its own record (the flag is the next byte, set when not 0);
// without one it keeps the template's.
class CPhysicsCollisionComponent : public IComponent {
public:
    static constexpr int32_t kTypeId = 144;

    explicit CPhysicsCollisionComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return kTypeId; }

    // The data's flag; false without data.
    bool GetFlag() const;
};
