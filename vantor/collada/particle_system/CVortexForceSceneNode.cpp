/*
 * Copies a vortex entry of the scene database into the force's parameters and moves them to and
 * from an attribute set. The float values go through tables of names paired by index with arrays
 * of values, while the motion type and the two flags are handled one by one. Writing and reading
 * share the tables, so both use the same names.
 */
#include "vantor/collada/particle_system/CVortexForceSceneNode.h"

#include "vantor/io/IAttributes.h"

namespace vantor::collada::particle_system {

namespace {
// The float attributes before and after "orbitalMotionType", in attribute order.
constexpr const char* kFirstNames[] = {"axialDrop",    "adRange", "adFalloff", "adDamping",
                                       "orbitalSpeed", "osRange", "osFalloff", "osDamping"};
// Each name belongs to the value at the same index in both methods below: entry 0 here goes with
// last[0], omAngularVelocity. Reordering a table without its arrays would store values under wrong
// names, and a new entry also needs the loop counts raised.
constexpr const char* kLastNames[] = {"omAngularVelocity", "omRange", "omFalloff", "omDamping"};
} // namespace

CVortexForceSceneNode::CVortexForceSceneNode(const CColladaDatabase& database, const TResRef<SForceField>& entry)
    : TForceSceneNode(database, entry) {
    const TResRef<SVortexForceValues> values = entry.get(SForceField::vortexValues);
    using V = SVortexForceValues;
    m_parameters.axialDrop = values.get(V::axialDrop);
    m_parameters.adRange = values.get(V::adRange);
    m_parameters.adFalloff = values.get(V::adFalloff);
    m_parameters.adDamping = values.get(V::adDamping);
    m_parameters.orbitalSpeed = values.get(V::orbitalSpeed);
    m_parameters.osRange = values.get(V::osRange);
    m_parameters.osFalloff = values.get(V::osFalloff);
    m_parameters.osDamping = values.get(V::osDamping);
    m_parameters.omAngularVelocity = values.get(V::omAngularVelocity);
    m_parameters.omRange = values.get(V::omRange);
    m_parameters.omFalloff = values.get(V::omFalloff);
    m_parameters.omDamping = values.get(V::omDamping);
    m_parameters.orbitalMotionType = values.get(V::orbitalMotionType);
    // The entry stores the flags as numbers, and any nonzero value counts as true: 0 gives false,
    // 1 and 2 both give true.
    m_parameters.clockwise = values.get(V::clockwise) != 0;
    m_parameters.limitedRange = values.get(V::limitedRange) != 0;
    pointMatrix();
}

void CVortexForceSceneNode::serializeValues(io::IAttributes& out) const {
    const ps::SVortexParameters& p = m_parameters;
    const float first[] = {p.axialDrop,    p.adRange, p.adFalloff, p.adDamping,
                           p.orbitalSpeed, p.osRange, p.osFalloff, p.osDamping};
    for (int i = 0; i < 8; ++i) {
        out.addFloat(kFirstNames[i], first[i]);
    }
    // Written between the two float groups to keep the attribute order, which is why the names are
    // split into two tables.
    out.addInt("orbitalMotionType", p.orbitalMotionType);
    const float last[] = {p.omAngularVelocity, p.omRange, p.omFalloff, p.omDamping};
    for (int i = 0; i < 4; ++i) {
        out.addFloat(kLastNames[i], last[i]);
    }
    out.addBool("clockwise", p.clockwise);
    out.addBool("limitedRange", p.limitedRange);
}

void CVortexForceSceneNode::deserializeValues(const io::IAttributes& in) {
    ps::SVortexParameters& p = m_parameters;
    // Holds addresses instead of values, so that the loop writes straight into m_parameters. The
    // order has to follow the array in serializeValues.
    float* first[] = {&p.axialDrop,    &p.adRange, &p.adFalloff, &p.adDamping,
                      &p.orbitalSpeed, &p.osRange, &p.osFalloff, &p.osDamping};
    for (int i = 0; i < 8; ++i) {
        *first[i] = in.getFloat(kFirstNames[i]);
    }
    p.orbitalMotionType = in.getInt("orbitalMotionType");
    float* last[] = {&p.omAngularVelocity, &p.omRange, &p.omFalloff, &p.omDamping};
    for (int i = 0; i < 4; ++i) {
        *last[i] = in.getFloat(kLastNames[i]);
    }
    p.clockwise = in.getBool("clockwise");
    p.limitedRange = in.getBool("limitedRange");
}

} // namespace vantor::collada::particle_system
