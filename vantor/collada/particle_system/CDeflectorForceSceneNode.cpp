/*
 * Fills a deflector's parameter block from its database record and moves the same seven values to
 * and from an attribute set. It also decides which node's matrix the deflector reads.
 */
#include "vantor/collada/particle_system/CDeflectorForceSceneNode.h"

#include "vantor/io/IAttributes.h"

namespace vantor::collada::particle_system {

namespace {
// Paired by index with the value arrays of serializeValues and deserializeValues, so all three
// must keep the same order; a swap in one would silently store values under the wrong name.
constexpr const char* kNames[] = {"bounce", "variation", "chaos", "friction", "inheritVelocity", "width", "length"};
} // namespace

CDeflectorForceSceneNode::CDeflectorForceSceneNode(const CColladaDatabase& database, const TResRef<SForceField>& entry)
    : TForceSceneNode(database, entry) {
    const TResRef<SDeflectorForceValues> values = entry.get(SForceField::deflectorValues);
    m_parameters.bounce = values.get(SDeflectorForceValues::bounce);
    m_parameters.variation = values.get(SDeflectorForceValues::variation);
    m_parameters.chaos = values.get(SDeflectorForceValues::chaos);
    m_parameters.friction = values.get(SDeflectorForceValues::friction);
    m_parameters.inheritVelocity = values.get(SDeflectorForceValues::inheritVelocity);
    m_parameters.width = values.get(SDeflectorForceValues::width);
    m_parameters.length = values.get(SDeflectorForceValues::length);
    pointMatrix();
}

const core::matrix4* CDeflectorForceSceneNode::selectMatrix() {
    // With another node as source the isAbsolute flag is not consulted. With this node as its own
    // source, the flag chooses between its relative (true) and absolute (false) transformation.
    return m_transformSource != this ? &m_transformSource->getRelativeTransformation() : matrixByIsAbsolute();
}

void CDeflectorForceSceneNode::serializeValues(io::IAttributes& out) const {
    const float values[] = {m_parameters.bounce,   m_parameters.variation,       m_parameters.chaos,
                            m_parameters.friction, m_parameters.inheritVelocity, m_parameters.width,
                            m_parameters.length};
    for (int i = 0; i < 7; ++i) {
        out.addFloat(kNames[i], values[i]);
    }
}

void CDeflectorForceSceneNode::deserializeValues(const io::IAttributes& in) {
    // Pointers to the members, so the loop writes straight into the block that the forces read.
    float* values[] = {&m_parameters.bounce,   &m_parameters.variation,       &m_parameters.chaos,
                       &m_parameters.friction, &m_parameters.inheritVelocity, &m_parameters.width,
                       &m_parameters.length};
    for (int i = 0; i < 7; ++i) {
        *values[i] = in.getFloat(kNames[i]);
    }
}

} // namespace vantor::collada::particle_system
