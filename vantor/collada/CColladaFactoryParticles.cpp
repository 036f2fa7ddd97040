// The factory's particle-system nodes: the checks of a description and its instance, the system's geometry and
// the context settings the description's flags and orientation block give.
#include "vantor/collada/CColladaFactory.h"

#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/IMesh.h"
#include "vantor/collada/particle_system/CGNPSParticleSystemSceneNode.h"
#include "vantor/collada/particle_system/CPParticleSystemSceneNode.h"
#include "vantor/os/Printer.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"

#include <cmath>
#include <cstring>

namespace vantor::collada {

namespace {

using D = SParticleSystem2;
using O = SParticleNodeReference2;

// Both bits are tested against the `kind` field of an SParticleSystem2, which is read as a set of
// flags: 3 means mesh particles in local space, 2 means billboards in local space.
constexpr int32_t kMeshParticlesBit = 1;
constexpr int32_t kLocalSpaceBit = 2;
// The kind of a P description whose particles are copies of a mesh.
constexpr int32_t kPMeshParticles = 2;
// Billboards bake positions, texture coordinates, normals and colours.
constexpr uint32_t kBillboardFormat =
    1u << video::EVA_POSITION | 1u << video::EVA_TEXCOORD0 | 1u << video::EVA_NORMAL | 1u << video::EVA_COLOR0;

// A pointer field that is set names a whole record; a table's records all lie in the database.
template <class R, class Field> bool pointsWhole(const TResRef<R>& record, Field field) {
    // An unset pointer passes, since the record it would name is optional. What fails is a pointer
    // that is set while `get` yields no record for it.
    return !record.followPointer(Field::kOffset) || static_cast<bool>(record.get(field));
}

// Compares the count stored at offset C with the size of the table `get` hands out. A stored count
// of 3 against a table of size 0 fails, a count of 0 with an empty table passes, and a negative
// count fails before the table is asked for.
template <class R, uint32_t C, class Element, uint32_t P>
bool holdsWhole(const TResRef<R>& record, TTableField<R, C, Element, P> field) {
    int32_t count = 0;
    // The count is copied out of the raw bytes, so the read does not depend on their alignment.
    std::memcpy(&count, record.bytes() + C, sizeof count);
    return count >= 0 && record.get(field).size() == count;
}

bool readable(const TResRef<SParticleSystemInstance>& instance) {
    // The null test must stay first, because holdsWhole reads the record's bytes without a check
    // of its own.
    if (!instance || !holdsWhole(instance, SParticleSystemInstance::forceBindings) ||
        !holdsWhole(instance, SParticleSystemInstance::materialBindings)) {
        return false;
    }
    const TResTableRef<SStringEntry> forces = instance.get(SParticleSystemInstance::forceBindings);
    for (int32_t i = 0; i < forces.size(); ++i) {
        // An entry whose pointer is unset is accepted. One that is set but gives no text rejects
        // the whole instance, before the force bindings reach a node's constructor.
        if (forces[i].followPointer(0) && forces[i].get(SStringEntry::text) == nullptr) {
            return false;
        }
    }
    return true;
}

bool readable(const TResRef<D>& description, const TResRef<SParticleSystemInstance>& instance) {
    return description && pointsWhole(description, D::emitterSizes) && pointsWhole(description, D::nodeReference) &&
           readable(instance);
}

// Every block a P description points to lies whole in the file: the direction block as its kind reads it.
bool readable(const TResRef<SParticleSystem>& description, const TResRef<SParticleSystemInstance>& instance) {
    using P = SParticleSystem;
    // The uid pointer lies at offset 0 and follows the rule of the force entries: unset is
    // accepted, set without a readable text is not.
    if (!description || (description.followPointer(0) && description.get(P::uid) == nullptr) ||
        !pointsWhole(description, P::emitterSizes) || !pointsWhole(description, P::nodeReference) ||
        !pointsWhole(description, P::spinAxis)) {
        return false;
    }
    // Kind 1 reads `direction` and every other kind reads `directionSpread`, so just the block
    // that applies is tested. A bad pointer in the other one does not reject the description.
    const bool direction = description.get(P::directionKind) == 1 ? pointsWhole(description, P::direction)
                                                                  : pointsWhole(description, P::directionSpread);
    return direction && readable(instance);
}

void logUnreadable(const CColladaDatabase& database, const TResRef<SParticleSystemInstance>& instance) {
    // The instance may itself be what failed the check, so it is tested before its reference is
    // read, and a missing reference is printed as an empty string.
    const char* reference = instance ? instance.get(SParticleSystemInstance::reference) : nullptr;
    os::Printer::logf(ELL_ERROR, "database %s: particle system \"%s\" does not lie whole in the file",
                      database.getFileName(), reference != nullptr ? reference : "");
}

// Scales an axis to length 0.5: (0, 3, 4) has length 5, becomes (0, 0.6, 0.8) and is returned as
// (0, 0.3, 0.4). A zero axis skips the division and stays zero.
core::vector3df halfUnit(const std::array<float, 3>& axis) {
    core::vector3df v(axis[0], axis[1], axis[2]);
    const float length = v.getLength();
    if (length != 0.0f) {
        v *= 1.0f / length;
    }
    return v * 0.5f;
}

// The quads' orientation from the description's orientation block.
void orientBillboards(ps::IParticleContext<ps::GNPSParticle>& context, const TResRef<O>& block) {
    // Without a block, or with one that has no orientation, the context keeps the values it
    // already had.
    if (!block || block.get(O::orientationPresent) == 0) {
        return;
    }
    // Kinds 0 and 1 write the same four switches, and both align to axis B; they differ in whether
    // the direction or the velocity supplies the axis. Kind 2 takes explicit axes, and any other
    // kind changes nothing.
    switch (block.get(O::orientationKind)) {
    case 0:
        context.useVelocityAxis = false;
        context.axisBFromDirection = true;
        context.alignToAxisA = false;
        context.alignToAxisB = true;
        break;
    case 1:
        context.useVelocityAxis = true;
        context.axisBFromDirection = false;
        context.alignToAxisA = false;
        context.alignToAxisB = true;
        break;
    case 2:
        // Each axis is taken over on its own. If just axis B is given, the switch and the vector
        // of axis A keep their earlier values, as do the velocity and direction switches.
        if (block.get(O::axisAGiven) != 0) {
            context.alignToAxisA = true;
            context.billboardAxisA = halfUnit(block.get(O::axisA));
        }
        if (block.get(O::axisBGiven) != 0) {
            context.alignToAxisB = true;
            context.billboardAxisB = halfUnit(block.get(O::axisB));
        }
        // Written for kind 2 even when neither axis was given.
        context.billboardAxesLocal = block.get(O::axesLocal) != 0;
        break;
    default:
        break;
    }
}

// Buffer 0 of the geometry the instance node of a mesh system holds ("#" and its name); null when there is none.
template <class Reference>
Ptr<scene::CMeshBuffer> particleMesh(const CColladaDatabase& database, video::IVideoDriver* driver,
                                     const TResRef<Reference>& block) {
    // The loader resolved the instance data of the node the block names ("#" and its id) at load time.
    const TResRef<SGeometryInstance> geometry =
        database.getParticleInstanceData(block).template as<SGeometryInstance>();
    // Each step may come up empty: no instance data, no name after the reference mark, no
    // geometry, or a geometry without buffers. All of them end in a null result, which the callers
    // accept.
    const char* name = geometry ? skipReferenceMark(geometry.get(SGeometryInstance::reference)) : nullptr;
    const Ptr<IMesh> mesh = name != nullptr ? database.constructGeometry(driver, name) : nullptr;
    return mesh != nullptr && mesh->getMeshBufferCount() > 0 ? mesh->getMeshBuffer(0) : nullptr;
}

} // namespace

Ptr<IParticleSystemSceneNode>
CColladaFactory::createParticleSystemSceneNode(const CColladaDatabase& database, video::IVideoDriver* driver,
                                               const TResRef<SParticleSystem>& description,
                                               const TResRef<SParticleSystemInstance>& instance, CRootSceneNode* root) {
    // The check has to precede the construction below, which already hands over the description
    // and the instance's force bindings.
    if (!readable(description, instance)) {
        logUnreadable(database, instance);
        return nullptr;
    }
    Ptr<particle_system::CPParticleSystemSceneNode> node(new particle_system::CPParticleSystemSceneNode(
        database, description, instance.get(SParticleSystemInstance::forceBindings), root));
    if (description.get(SParticleSystem::kind) == kPMeshParticles) {
        const Ptr<scene::CMeshBuffer> mesh =
            particleMesh(database, driver, description.get(SParticleSystem::nodeReference));
        // A missing mesh, or one without vertex streams, gives a mask of 0. The system is still
        // built and the node still returned; null is reserved for records that fail `readable`.
        const uint32_t mask =
            mesh != nullptr && mesh->getVertexStreams() ? mesh->getVertexStreams()->getAttributeMask() : 0;
        node->buildSystem(driver, false, mask, mesh);
    } else {
        node->buildSystem(driver, true, kBillboardFormat, nullptr);
    }
    return node;
}

// Follows the same steps as the P variant, but reads `kind` as flags and afterwards sets the
// local-space and orientation values on the built system.
Ptr<IParticleSystemSceneNode> CColladaFactory::createParticleSystemSceneNode2(
    const CColladaDatabase& database, video::IVideoDriver* driver, const TResRef<SParticleSystem2>& description,
    const TResRef<SParticleSystemInstance>& instance, CRootSceneNode* root) {
    if (!readable(description, instance)) {
        logUnreadable(database, instance);
        return nullptr;
    }
    Ptr<particle_system::CGNPSParticleSystemSceneNode> node(new particle_system::CGNPSParticleSystemSceneNode(
        database, description, instance.get(SParticleSystemInstance::forceBindings), root));
    const int32_t flags = description.get(D::kind);
    // The same block has two uses: with the mesh bit set it names the node that holds the
    // geometry, otherwise its orientation part is read for the billboards.
    const TResRef<O> block = description.get(D::nodeReference);
    if ((flags & kMeshParticlesBit) != 0) {
        const Ptr<scene::CMeshBuffer> mesh = particleMesh(database, driver, block);
        const uint32_t mask =
            mesh != nullptr && mesh->getVertexStreams() ? mesh->getVertexStreams()->getAttributeMask() : 0;
        node->buildSystem(driver, false, mask, mesh);
    } else {
        node->buildSystem(driver, true, kBillboardFormat, nullptr);
    }
    // These settings come after buildSystem, since they are written straight into the system the
    // node holds.
    ps::IParticleSystem<ps::GNPSParticle>& system = *node->getSystem();
    system.localSpace = (flags & kLocalSpaceBit) != 0;
    // Mesh particles skip the orientation, so their context keeps its own alignment values
    // whatever the block contains.
    if ((flags & kMeshParticlesBit) == 0) {
        orientBillboards(system, block);
    }
    return node;
}

} // namespace vantor::collada
