/*
 * Turns force entries and node instances into records of a scene database through the caller's
 * writer. One function builds the table of entries, lets a helper add the value block that fits
 * each entry's kind, and hooks the table to the root. The other gives a node a table of instances
 * that name entries by text. Nothing here compares the two sides, so the names given to a node
 * have to match those of the entries.
 */
#include "tools/bdae/ForceFieldDatabase.h"

namespace tools {

using namespace vantor::collada;

namespace {

// The kind alone picks the block, and the floats are read by position, so the indices have to keep
// the order the header gives. A kind other than gravity, wind or deflector takes the vortex
// layout, the one that uses all twelve floats.
CBdaeWriter::SPlace WriteValues(CBdaeWriter& writer, const SForceFieldEntry& entry) {
    const auto& f = entry.floats;
    switch (entry.kind) {
    case SForceField::kGravity: {
        const auto values = writer.add<SGravityForceValues>();
        writer.set(values, SGravityForceValues::strength, f[0]);
        writer.set(values, SGravityForceValues::decay, f[1]);
        writer.set(values, SGravityForceValues::type, entry.type);
        return values;
    }
    case SForceField::kWind: {
        const auto values = writer.add<SWindForceValues>();
        writer.set(values, SWindForceValues::strength, f[0]);
        writer.set(values, SWindForceValues::decay, f[1]);
        // The integer type has no slot in the float array, so the floats go on with turbulence at
        // f[2].
        writer.set(values, SWindForceValues::type, entry.type);
        writer.set(values, SWindForceValues::turbulence, f[2]);
        writer.set(values, SWindForceValues::frequency, f[3]);
        writer.set(values, SWindForceValues::scale, f[4]);
        return values;
    }
    case SForceField::kDeflector: {
        using V = SDeflectorForceValues;
        const auto values = writer.add<V>();
        writer.set(values, V::bounce, f[0]);
        writer.set(values, V::variation, f[1]);
        writer.set(values, V::chaos, f[2]);
        writer.set(values, V::friction, f[3]);
        writer.set(values, V::inheritVelocity, f[4]);
        writer.set(values, V::width, f[5]);
        writer.set(values, V::length, f[6]);
        return values;
    }
    default: {
        using V = SVortexForceValues;
        const auto values = writer.add<V>();
        writer.set(values, V::axialDrop, f[0]);
        writer.set(values, V::adRange, f[1]);
        writer.set(values, V::adFalloff, f[2]);
        writer.set(values, V::adDamping, f[3]);
        writer.set(values, V::orbitalSpeed, f[4]);
        writer.set(values, V::osRange, f[5]);
        writer.set(values, V::osFalloff, f[6]);
        writer.set(values, V::osDamping, f[7]);
        writer.set(values, V::omAngularVelocity, f[8]);
        writer.set(values, V::omRange, f[9]);
        writer.set(values, V::omFalloff, f[10]);
        writer.set(values, V::omDamping, f[11]);
        writer.set(values, V::orbitalMotionType, entry.orbitalMotionType);
        writer.set(values, V::clockwise, entry.clockwise ? 1 : 0);
        writer.set(values, V::limitedRange, entry.limitedRange ? 1 : 0);
        return values;
    }
    }
}

} // namespace

void AddForceFields(CBdaeWriter& writer, const std::vector<SForceFieldEntry>& entries) {
    // The table gets its full size first and is then filled by index; an empty list still gives
    // the root a table, with no entries.
    const auto table = writer.addTable<SForceField>(static_cast<int32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SForceFieldEntry& entry = entries[i];
        const auto record = table[static_cast<int32_t>(i)];
        writer.set(record, SForceField::name, entry.name);
        writer.set(record, SForceField::uid, entry.uid);
        writer.set(record, SForceField::kind, entry.kind);
        writer.set(record, SForceField::isAbsolute, entry.isAbsolute ? 1 : 0);
        // The value block is added to the writer while its entry is being filled, and the entry
        // keeps just the block's place.
        writer.set(record, SForceField::values, WriteValues(writer, entry));
    }
    writer.set(writer.root(), SResRoot::forceFields, table);
}

void SetForceInstances(CBdaeWriter& writer, CBdaeWriter::TRecord<SNode> node, const std::vector<std::string>& names) {
    const auto instances = writer.addTable<SInstance>(static_cast<int32_t>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto data = writer.add<SObjectInstance>();
        // Entries carry the bare name and instances put "#" before it: "wind1" in the table is
        // "#wind1" here.
        writer.set(data, SObjectInstance::reference, "#" + names[i]);
        writer.set(instances[static_cast<int32_t>(i)], SInstance::kind, kForceFieldInstance);
        writer.set(instances[static_cast<int32_t>(i)], SInstance::data, data.place);
    }
    writer.set(node, SNode::instances, instances);
}

} // namespace tools
