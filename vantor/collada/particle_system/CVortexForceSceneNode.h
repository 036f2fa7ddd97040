#pragma once

#include "vantor/collada/particle_system/TForceSceneNode.h"
#include "vantor/ps/PVortex.h"

namespace vantor::collada::particle_system {

// A swirl about the node's Z axis: an axial drop, an orbital speed and an orbital motion, each with its range,
// falloff and damping.
class CVortexForceSceneNode : public TForceSceneNode<ps::PVortex> {
public:
    // The entry's values must be readable (the factory checks them).
    CVortexForceSceneNode(const CColladaDatabase& database, const TResRef<SForceField>& entry);

protected:
    void serializeValues(io::IAttributes& out) const override;
    void deserializeValues(const io::IAttributes& in) override;
};

} // namespace vantor::collada::particle_system
