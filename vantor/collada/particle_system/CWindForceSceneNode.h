#pragma once

#include "vantor/collada/particle_system/TForceSceneNode.h"
#include "vantor/ps/PWind.h"

namespace vantor::collada::particle_system {

// A push along the node's Z axis (type 0) or away from its position, with turbulence.
class CWindForceSceneNode : public TForceSceneNode<ps::PWind> {
public:
    // The entry's values must be readable (the factory checks them).
    CWindForceSceneNode(const CColladaDatabase& database, const TResRef<SForceField>& entry);

protected:
    void serializeValues(io::IAttributes& out) const override;
    void deserializeValues(const io::IAttributes& in) override;
};

} // namespace vantor::collada::particle_system
