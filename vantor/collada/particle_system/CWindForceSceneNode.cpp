/*
 * Loads a wind entry of the scene database into the force's parameters and exchanges those six
 * values with an attribute set. The constructor copies the values, so attributes read later change
 * this node's force and not the database entry.
 */
#include "vantor/collada/particle_system/CWindForceSceneNode.h"

#include "vantor/io/IAttributes.h"

namespace vantor::collada::particle_system {

CWindForceSceneNode::CWindForceSceneNode(const CColladaDatabase& database, const TResRef<SForceField>& entry)
    : TForceSceneNode(database, entry) {
    const TResRef<SWindForceValues> values = entry.get(SForceField::windValues);
    m_parameters.strength = values.get(SWindForceValues::strength);
    m_parameters.decay = values.get(SWindForceValues::decay);
    m_parameters.type = values.get(SWindForceValues::type);
    m_parameters.turbulence = values.get(SWindForceValues::turbulence);
    m_parameters.frequency = values.get(SWindForceValues::frequency);
    m_parameters.scale = values.get(SWindForceValues::scale);
    pointMatrix();
}

// The type goes out as an integer and the other five as floats; deserializeValues reads each name
// back with the matching kind.
void CWindForceSceneNode::serializeValues(io::IAttributes& out) const {
    out.addInt("type", m_parameters.type);
    out.addFloat("strength", m_parameters.strength);
    out.addFloat("decay", m_parameters.decay);
    out.addFloat("turbulence", m_parameters.turbulence);
    out.addFloat("frequency", m_parameters.frequency);
    out.addFloat("scale", m_parameters.scale);
}

// All six values are replaced without a range check. A parameter added here also needs its line in
// serializeValues and in the constructor.
void CWindForceSceneNode::deserializeValues(const io::IAttributes& in) {
    m_parameters.type = in.getInt("type");
    m_parameters.strength = in.getFloat("strength");
    m_parameters.decay = in.getFloat("decay");
    m_parameters.turbulence = in.getFloat("turbulence");
    m_parameters.frequency = in.getFloat("frequency");
    m_parameters.scale = in.getFloat("scale");
}

} // namespace vantor::collada::particle_system
