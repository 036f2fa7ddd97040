#pragma once

#include "Objects/ComponentTypeId.h"
#include "Objects/IComponent.h"

#include "vantor/core/vector3d.h"

// The behaviour of component type id 20: an animated object's motion on the navigation mesh. So far it
// answers the AI director's question about the end of the path it follows; it stays idle (no path) until
// its movement modes come with it.
class CMotionComponent : public IComponent {
public:
    explicit CMotionComponent(CGameObject* owner) : IComponent(owner) {}

    void Update(int /*elapsedMs*/) override {}
    int32_t GetTypeId() const override { return COMPONENT_MOTION; }

    // The end point of the path being followed; false when no path is followed.
    virtual bool GetPathEnd(vantor::core::vector3df& /*out*/) const { return false; }
};
