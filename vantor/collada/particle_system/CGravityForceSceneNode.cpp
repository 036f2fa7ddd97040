/*
 * Fills the force's parameters from a gravity entry of the scene database, and writes the same
 * three values to an attribute set or reads them back.
 */
#include "vantor/collada/particle_system/CGravityForceSceneNode.h"

#include "vantor/io/IAttributes.h"

namespace vantor::collada::particle_system {

CGravityForceSceneNode::CGravityForceSceneNode(const CColladaDatabase& database, const TResRef<SForceField>& entry)
    : TForceSceneNode(database, entry) {
    const TResRef<SGravityForceValues> values = entry.get(SForceField::gravityValues);
    m_parameters.strength = values.get(SGravityForceValues::strength);
    m_parameters.decay = values.get(SGravityForceValues::decay);
    m_parameters.type = values.get(SGravityForceValues::type);
    pointMatrix();
}

void CGravityForceSceneNode::serializeValues(io::IAttributes& out) const {
    out.addFloat("decay", m_parameters.decay);
    out.addFloat("strength", m_parameters.strength);
    out.addInt("type", m_parameters.type);
}

// Overwrites the copies made by the constructor and leaves the database entry as it was. The names
// must match those in serializeValues, or a saved node would not read back its own values.
void CGravityForceSceneNode::deserializeValues(const io::IAttributes& in) {
    m_parameters.decay = in.getFloat("decay");
    m_parameters.strength = in.getFloat("strength");
    m_parameters.type = in.getInt("type");
}

} // namespace vantor::collada::particle_system
