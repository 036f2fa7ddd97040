#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>

// Type id 0: the placement of a level thing, applied by the game object itself (42 bytes).
class CComponentBase : public TComponentData<CComponentBase, 0> {
public:
    // Id of the placed thing: zone id for zones, object id for objects
    int32_t id = -1;
    vantor::core::vector3df position;
    // Euler angles in degrees
    vantor::core::vector3df rotation;
    vantor::core::vector3df scale{1.0f, 1.0f, 1.0f};
    // An object starts visible, a portal open
    bool visible = true;
    bool savesTransform = false;

    static constexpr auto Fields() {
        return RecordFields<&CComponentBase::id, &CComponentBase::position, &CComponentBase::rotation,
                            &CComponentBase::scale, &CComponentBase::visible, &CComponentBase::savesTransform>();
    }
};
