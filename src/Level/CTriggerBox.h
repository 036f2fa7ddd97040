#pragma once

#include "Level/ITriggerVolume.h"

#include "vantor/core/aabbox3d.h"
#include "vantor/core/vector3d.h"

// A box volume from an object's builtin box (size w, d, h): locally from (-w/2, -d/2, 0) to (w/2, d/2, h),
// the object's origin at the middle of its bottom face; in the world the local corners scaled and moved
// to the object's position, rotation ignored (rotated triggers test in local space). The segment's
// radius is not used. Damage zones share it.
class CTriggerBox : public ITriggerVolume {
public:
    CTriggerBox(const vantor::core::vector3df& size, const vantor::core::vector3df& position,
                const vantor::core::vector3df& scale);

    bool TestWorld(const SCapsule& segment) const override;
    bool TestLocal(const SCapsule& segment) const override;

    const vantor::core::aabbox3df& GetLocalBox() const { return m_localBox; }
    const vantor::core::aabbox3df& GetWorldBox() const { return m_worldBox; }

private:
    vantor::core::aabbox3df m_localBox;
    vantor::core::aabbox3df m_worldBox;
};
