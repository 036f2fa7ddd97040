#pragma once

#include "vantor/collada/particle_system/TForceSceneNode.h"
#include "vantor/ps/PDeflector.h"

namespace vantor::collada::particle_system {

// A rectangle in the node's XY plane that bounces the particles crossing it. Given a transform source, it
// always reads that node's relative transformation.
class CDeflectorForceSceneNode : public TForceSceneNode<ps::PDeflector> {
public:
    // The entry's values must be readable (the factory checks them).
    CDeflectorForceSceneNode(const CColladaDatabase& database, const TResRef<SForceField>& entry);

protected:
    const core::matrix4* selectMatrix() override;
    void serializeValues(io::IAttributes& out) const override;
    void deserializeValues(const io::IAttributes& in) override;
};

} // namespace vantor::collada::particle_system
