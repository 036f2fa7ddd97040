#pragma once

#include "vantor/collada/particle_system/TForceSceneNode.h"
#include "vantor/ps/PGravity.h"

namespace vantor::collada::particle_system {

// A pull along the node's Z axis (type 0) or toward its position, fading with distance by its decay.
class CGravityForceSceneNode : public TForceSceneNode<ps::PGravity> {
public:
    // The entry's values must be readable (the factory checks them).
    CGravityForceSceneNode(const CColladaDatabase& database, const TResRef<SForceField>& entry);

protected:
    void serializeValues(io::IAttributes& out) const override;
    void deserializeValues(const io::IAttributes& in) override;
};

} // namespace vantor::collada::particle_system
