/*
 * Copies plain particle-system descriptions, and the instances that refer to them, into the
 * records of a scene database through a shared writer. The two description tables are sized from
 * their input, filled record by record and then hung on the writer's root, each in a field of its
 * own, so one database can hold both sorts. Settings that live in a separate block are written to
 * a new record, which is then linked from the description. Nodes, systems, forces and materials
 * are referred to by name with "#" in front; nothing here checks that the target exists.
 */
#include "tools/bdae/ParticleSystemDatabase.h"

namespace tools {

using namespace vantor::collada;

namespace {

using D = SParticleSystem2;
using O = SParticleNodeReference2;

// Fills one orientation block and answers it unlinked; WriteSystem puts the reference to it into
// the description.
CBdaeWriter::SPlace WriteOrientation(CBdaeWriter& writer, const SGNPSOrientationSource& source) {
    const auto block = writer.add<O>();
    if (!source.meshNode.empty()) {
        writer.set(block, O::node, "#" + source.meshNode);
    }
    // The up vector and the billboard fields share their bytes, so just one of the two groups may
    // be written. A mesh node decides for the up vector even when that is {0, 0, 0}; without a
    // mesh node, a vector such as {0, 1, 0} does the same and the billboard fields of the source
    // are ignored.
    if (source.upVector != std::array<float, 3>{0, 0, 0} || !source.meshNode.empty()) {
        writer.set(block, O::upVector, source.upVector);
    } else {
        writer.set(block, O::orientationPresent, source.present);
        writer.set(block, O::orientationKind, source.kind);
        writer.set(block, O::axesLocal, source.axesLocal);
        writer.set(block, O::axisAGiven, source.axisAGiven);
        writer.set(block, O::axisBGiven, source.axisBGiven);
        writer.set(block, O::axisA, source.axisA);
        writer.set(block, O::axisB, source.axisB);
    }
    // Written for both layouts, so these two switches must lie outside the shared bytes.
    writer.set(block, O::alignUpToVelocity, source.alignUpToVelocity);
    writer.set(block, O::keepAlignUpToVelocity, source.keepAlignUpToVelocity);
    return block;
}

// Fills a record that already stands in the table. Most settings are copied as they are, with no
// range check; the emitter sizes and the orientation go to blocks of their own.
void WriteSystem(CBdaeWriter& writer, CBdaeWriter::TRecord<D> r, const SGNPSSystemSource& s) {
    writer.set(r, D::uid, s.uid);
    // A system without a name is stored under its uid, so the name field is empty only if both
    // are.
    writer.set(r, D::name, s.name.empty() ? s.uid : s.name);
    writer.set(r, D::applyNodeScale, s.applyNodeScale);
    writer.set(r, D::emitterType, s.emitterType);
    const auto sizes = writer.add<SEmitterSizes>();
    writer.set(sizes, SEmitterSizes::sizes, s.emitterSizes);
    writer.set(r, D::emitterSizes, sizes);
    writer.set(r, D::birthRate, s.birthRate);
    writer.set(r, D::birthRateVariation, s.birthRateVariation);
    writer.set(r, D::maxParticles, s.maxParticles);
    writer.set(r, D::life, s.life);
    writer.set(r, D::lifeVariation, s.lifeVariation);
    // The record's kind takes the whole flag word: 3 means mesh particles in the node's space.
    writer.set(r, D::kind, s.flags);
    // Without this switch no block is made and the reference stays unset, even if orientationBlock
    // is filled in. A mesh system needs the switch too, since its mesh node is named inside the
    // block.
    if (s.orientation) {
        writer.set(r, D::nodeReference, WriteOrientation(writer, s.orientationBlock));
    }
    writer.set(r, D::targetSize, s.targetSize);
    writer.set(r, D::sizeVariation, s.sizeVariation);
    writer.set(r, D::sizeScale, s.sizeScale);
    writer.set(r, D::sizeVariationUniform, s.sizeVariationUniform);
    writer.set(r, D::sizeScaleOverLife, s.sizeScaleOverLife);
    writer.set(r, D::speed, s.speed);
    writer.set(r, D::speedVariation, s.speedVariation);
    writer.set(r, D::speedScale, s.speedScale);
    writer.set(r, D::speedScaleOverLife, s.speedScaleOverLife);
    writer.set(r, D::direction, s.direction);
    writer.set(r, D::directionVariation, s.directionVariation);
    writer.set(r, D::startAngleType, s.startAngleType);
    writer.set(r, D::spinKeepAlignedToMotion, s.spinKeepAlignedToMotion);
    writer.set(r, D::spinPhase, s.spinPhase);
    writer.set(r, D::spinPhaseVariation, s.spinPhaseVariation);
    writer.set(r, D::spinTime, s.spinTime);
    writer.set(r, D::spinVariation, s.spinVariation);
    writer.set(r, D::spinScale, s.spinScale);
    writer.set(r, D::spinScaleOverLife, s.spinScaleOverLife);
    writer.set(r, D::spinAxisType, s.spinAxisType);
    writer.set(r, D::spinAxisInLocalSpace, s.spinAxisInLocalSpace);
    writer.set(r, D::spinAxis, s.spinAxis);
    writer.set(r, D::spinAxisVariation, s.spinAxisVariation);
    writer.set(r, D::spinPivotPoint, s.spinPivotPoint);
    writer.set(r, D::flipU, s.flipU);
    writer.set(r, D::flipV, s.flipV);
    writer.set(r, D::motionRandom, s.motionRandom);
    writer.set(r, D::motionRandomVariation, s.motionRandomVariation);
    writer.set(r, D::motionRandomScale, s.motionRandomScale);
    writer.set(r, D::motionRandomChangeTime, s.motionRandomChangeTime);
    writer.set(r, D::motionRandomRandomness, s.motionRandomRandomness);
    writer.set(r, D::motionRandomScaleOverLife, s.motionRandomScaleOverLife);
    writer.set(r, D::textureSubDiviseH, s.textureSubDiviseH);
    writer.set(r, D::textureSubDiviseV, s.textureSubDiviseV);
    writer.set(r, D::textureSubDiviseRandomPick, s.textureSubDiviseRandomPick);
    writer.set(r, D::fadeInStart, s.fadeInStart);
    writer.set(r, D::fadeInEnd, s.fadeInEnd);
    writer.set(r, D::fadeOutStart, s.fadeOutStart);
    writer.set(r, D::fadeOutEnd, s.fadeOutEnd);
    writer.set(r, D::diffuseColorAnimLength, s.diffuseColorAnimLength);
    writer.set(r, D::textureTranformAnimLength, s.textureTranformAnimLength);
}

// The counterpart of WriteSystem for the other description type. Here the direction and the mesh
// node are optional blocks, while the emitter sizes and the spin axis get theirs every time.
void WritePSystem(CBdaeWriter& writer, CBdaeWriter::TRecord<SParticleSystem> r, const SPSystemSource& s) {
    using P = SParticleSystem;
    writer.set(r, P::uid, s.uid);
    writer.set(r, P::emitterType, s.emitterType);
    const auto sizes = writer.add<SEmitterSizes>();
    writer.set(sizes, SEmitterSizes::sizes, s.emitterSizes);
    writer.set(r, P::emitterSizes, sizes);
    writer.set(r, P::maxParticles, s.maxParticles);
    writer.set(r, P::birthRate, s.birthRate);
    writer.set(r, P::life, s.life);
    writer.set(r, P::lifeVariation, s.lifeVariation);
    writer.set(r, P::targetSize, s.targetSize);
    writer.set(r, P::sizeVariation, s.sizeVariation);
    writer.set(r, P::sizeGrowthTime, s.sizeGrowthTime);
    writer.set(r, P::sizeFadeTime, s.sizeFadeTime);
    writer.set(r, P::speed, s.speed);
    writer.set(r, P::speedVariation, s.speedVariation);
    // Stored whatever its value, so a reader can tell from it which of the two references below to
    // expect. Kind 1 links a block with direction and variation, kind 2 one with the variation
    // alone, and then s.direction is not used.
    writer.set(r, P::directionKind, s.directionKind);
    if (s.directionKind == 1) {
        const auto block = writer.add<SParticleDirection>();
        writer.set(block, SParticleDirection::direction, s.direction);
        writer.set(block, SParticleDirection::variation, s.directionVariation);
        writer.set(r, P::direction, block);
    } else if (s.directionKind == 2) {
        const auto block = writer.add<SParticleDirectionSpread>();
        writer.set(block, SParticleDirectionSpread::variation, s.directionVariation);
        writer.set(r, P::directionSpread, block);
    }
    writer.set(r, P::kind, s.kind);
    // Depends on the name alone and not on kind. A caller who wants mesh particles has to set kind
    // to 2 and name the node; either one without the other is written just as given.
    if (!s.meshNode.empty()) {
        const auto reference = writer.add<SParticleNodeReference>();
        writer.set(reference, SParticleNodeReference::node, "#" + s.meshNode);
        writer.set(r, P::nodeReference, reference);
    }
    writer.set(r, P::animOffset, s.animOffset);
    writer.set(r, P::animOffsetVariation, s.animOffsetVariation);
    writer.set(r, P::keyMappingType, s.keyMappingType);
    writer.set(r, P::animLength, s.animLength);
    writer.set(r, P::animLengthVariation, s.animLengthVariation);
    writer.set(r, P::animScaleMultiplier, s.animScaleMultiplier);
    writer.set(r, P::animScaleMultiplierVariation, s.animScaleMultiplierVariation);
    writer.set(r, P::spinTime, s.spinTime);
    writer.set(r, P::spinVariation, s.spinVariation);
    writer.set(r, P::spinPhase, s.spinPhase);
    writer.set(r, P::spinPhaseVariation, s.spinPhaseVariation);
    writer.set(r, P::spinAxisType, s.spinAxisType);
    const auto axis = writer.add<SParticleSpinAxis>();
    writer.set(axis, SParticleSpinAxis::axis, s.spinAxis);
    writer.set(axis, SParticleSpinAxis::variation, s.spinAxisVariation);
    writer.set(r, P::spinAxis, axis);
}

} // namespace

// Every call sets the same root field, so all descriptions of a database belong in one call. An
// empty list still links a table, of size 0.
void AddPSystems(CBdaeWriter& writer, const std::vector<SPSystemSource>& systems) {
    const auto table = writer.addTable<SParticleSystem>(static_cast<int32_t>(systems.size()));
    for (std::size_t i = 0; i < systems.size(); ++i) {
        // The table is used again after WritePSystem has added blocks of its own, so this relies
        // on the writer's handles staying usable while its data grows.
        WritePSystem(writer, table[static_cast<int32_t>(i)], systems[i]);
    }
    writer.set(writer.root(), SResRoot::particleSystems, table);
}

// Works like AddPSystems but sets particleSystems2, so the two can be called on one writer without
// touching each other's table.
void AddGNPSSystems(CBdaeWriter& writer, const std::vector<SGNPSSystemSource>& systems) {
    const auto table = writer.addTable<D>(static_cast<int32_t>(systems.size()));
    for (std::size_t i = 0; i < systems.size(); ++i) {
        WriteSystem(writer, table[static_cast<int32_t>(i)], systems[i]);
    }
    writer.set(writer.root(), SResRoot::particleSystems2, table);
}

// Answers the record without linking it to anything: the caller has to attach it to a node's
// instance. The system is named by its uid, so the description may be added before or after this
// call.
CBdaeWriter::TRecord<SParticleSystemInstance> AddGNPSInstance(CBdaeWriter& writer,
                                                              const SGNPSInstanceSource& instance) {
    const auto data = writer.add<SParticleSystemInstance>();
    writer.set(data, SParticleSystemInstance::reference, "#" + instance.system);
    // One entry per force, in the order given. Without forces the table has size 0 and is linked
    // all the same; the material table below behaves alike.
    const auto forces = writer.addTable<SStringEntry>(static_cast<int32_t>(instance.forces.size()));
    for (std::size_t f = 0; f < instance.forces.size(); ++f) {
        writer.set(forces[static_cast<int32_t>(f)], SStringEntry::text, "#" + instance.forces[f]);
    }
    writer.set(data, SParticleSystemInstance::forceBindings, forces);
    const auto bindings = writer.addTable<SMaterialBinding>(static_cast<int32_t>(instance.materials.size()));
    for (std::size_t b = 0; b < instance.materials.size(); ++b) {
        // The first of the pair is the material's id, the second the index it is bound to:
        // {"smoke", 0} becomes "#smoke" at index 0.
        writer.set(bindings[static_cast<int32_t>(b)], SMaterialBinding::material, "#" + instance.materials[b].first);
        writer.set(bindings[static_cast<int32_t>(b)], SMaterialBinding::materialIndex, instance.materials[b].second);
    }
    writer.set(data, SParticleSystemInstance::materialBindings, bindings);
    return data;
}

} // namespace tools
