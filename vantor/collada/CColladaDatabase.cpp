/*
 * Looks up records in a loaded scene file and builds scene objects from them through a factory.
 * constructScene and constructSubtree create a root node, let constructNodes walk the node
 * records, and then run the steps that need the finished tree, such as binding skinned meshes.
 * constructNode hands the instances of a record to the matching construct method, which may open a
 * second database for an external file. Handles share the cached file by reference count, and
 * release() unloads it with the last one. Depth limits and node budgets bound what a file's own
 * references can make the builder do.
 */
#include "vantor/collada/CColladaDatabase.h"

#include "bkf/ReadWriteLock.h"
#include "vantor/CDevice.h"
#include "vantor/collada/CAnimationPackage.h"
#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/CAnimationStreamingManager.h"
#include "vantor/collada/CColladaCameraSceneNode.h"
#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/CColladaLODMeshSceneNode.h"
#include "vantor/collada/CMorphingMesh.h"
#include "vantor/collada/CRectangleSceneNode.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/CResFileManager.h"
#include "vantor/collada/CRootSceneNode.h"
#include "vantor/collada/CSkinnedMesh.h"
#include "vantor/collada/IMesh.h"
#include "vantor/collada/IParticleSystemSceneNode.h"
#include "vantor/collada/particle_system/CForceSceneNode.h"
#include "vantor/os/Printer.h"
#include "vantor/scene/CLODSceneNode.h"
#include "vantor/scene/CLightSceneNode.h"
#include "vantor/scene/ISceneNodeAnimator.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace vantor::collada {

namespace {

// Two null pointers do not count as equal, so a record without a name is not matched by a lookup
// without one.
bool sameText(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

CColladaFactory* factoryOrDefault(CColladaFactory* factory) {
    return factory != nullptr ? factory : CColladaFactory::getDefault();
}

// Without a file manager the handle stays without a file. Such a database can still be queried,
// since getRoot() then gives an empty reference.
Ptr<CResFile> loadFromCache(const char* fileName) {
    CResFileManager* manager = CResFileManager::getInstance();
    return manager != nullptr ? manager->load(fileName, false, -1) : nullptr;
}

} // namespace

// Drops the first character whatever it is: "#Cube" becomes "Cube". A lone "#" becomes an empty
// string, while null and empty input both give null.
const char* skipReferenceMark(const char* reference) {
    return reference != nullptr && reference[0] != '\0' ? reference + 1 : nullptr;
}

CColladaDatabase::CColladaDatabase(const char* fileName, CColladaFactory* factory)
    : m_file(loadFromCache(fileName)), m_factory(factoryOrDefault(factory)) {}

// The name is resolved relative to the referencing database. If there is no manager the file stays
// null, so callers test getFile() or the record they look up.
CColladaDatabase::CColladaDatabase(const CColladaDatabase& referencing, const char* fileName, CColladaFactory* factory)
    : m_factory(factoryOrDefault(factory)) {
    if (CResFileManager* manager = CResFileManager::getInstance()) {
        m_file = manager->loadRelative(referencing, fileName, true, -1);
    }
}

CColladaDatabase::CColladaDatabase(Ptr<CResFile> file, CColladaFactory* factory)
    : m_file(std::move(file)), m_factory(factoryOrDefault(factory)) {}

// The copy shares the file and the factory but not the kept objects, which stay with the original.
// Moving, in contrast, takes them along.
CColladaDatabase::CColladaDatabase(const CColladaDatabase& other) : m_file(other.m_file), m_factory(other.m_factory) {}

CColladaDatabase::CColladaDatabase(CColladaDatabase&& other) noexcept
    : m_file(std::move(other.m_file)), m_factory(other.m_factory), m_keptObjects(std::move(other.m_keptObjects)) {}

CColladaDatabase& CColladaDatabase::operator=(const CColladaDatabase& other) {
    if (this != &other) {
        // The copy holds the other database's file before release() runs, so dropping this
        // handle's objects and file cannot unload what the assignment still needs. The objects
        // kept by the other database are not taken over.
        CColladaDatabase copy(other);
        release();
        m_file = std::move(copy.m_file);
        m_factory = copy.m_factory;
    }
    return *this;
}

CColladaDatabase::~CColladaDatabase() {
    release();
}

void CColladaDatabase::release() {
    // The kept objects are dropped while this handle still holds the file, and before the
    // reference count is read below, so references they hold no longer count.
    m_keptObjects.clear();
    if (m_file == nullptr) {
        return;
    }
    CResFileManager* manager = CResFileManager::getInstance();
    // With no manager there is no cache entry to unload, so dropping the reference is enough.
    if (manager == nullptr) {
        m_file = nullptr;
        return;
    }
    // Under the cache lock, so that of several last handles dropped at once one sees the count of 2
    // (itself and the cache) and unloads the file.
    bkf::ScopedWriteLock hold(manager->getLock());
    // A count of 3 means that someone besides this handle and the cache uses the file, so just
    // this reference goes. A file that is not in the cache is likewise left to its count.
    if (m_file->getReferenceCount() != 2 || !manager->isCached(m_file.get())) {
        m_file = nullptr;
        return;
    }
    // The streaming manager is told by file pointer, so this has to happen while the file still
    // exists.
    if (CDevice* device = manager->getDevice()) {
        if (CAnimationStreamingManager* streaming = device->getAnimationStreamingManager()) {
            streaming->purgeFile(m_file.get());
        }
    }
    // The root is read first because the manager finds the file to unload by it. Giving up this
    // handle's reference before the call leaves the cache's one, which keeps the file alive until
    // unloadByRoot.
    const TResRef<SResRoot> root = m_file->getRoot();
    m_file = nullptr;
    manager->unloadByRoot(root, false);
}

const char* CColladaDatabase::getFileName() const {
    return m_file != nullptr ? m_file->getName() : nullptr;
}

// The lookups in this class chain get() calls onto the result without testing it, so a database
// without a file has to yield an empty reference here rather than fail.
TResRef<SResRoot> CColladaDatabase::getRoot() const {
    return m_file != nullptr ? m_file->getRoot() : TResRef<SResRoot>();
}

// Ties the object's lifetime to this handle: release() drops it before the file. Null is ignored.
void CColladaDatabase::keepObject(Ptr<IReferenceCounted> object) {
    if (object != nullptr) {
        m_keptObjects.push_back(std::move(object));
    }
}

// --- Animation ---------------------------------------------------------------------------------

const char* CColladaDatabase::getVersion() const {
    return getRoot().get(SResRoot::version);
}

TResTableRef<SAnimationClip> CColladaDatabase::getAnimationClips() const {
    return getRoot().get(SResRoot::clips);
}

TResRef<SAnimationClip> CColladaDatabase::getAnimationClip(int32_t index) const {
    return getAnimationClips()[index];
}

TResRef<SAnimation> CColladaDatabase::getAnimationTrack(int32_t index) const {
    return getRoot().get(SResRoot::tracks)[index];
}

// Null when no record has that name, and also when there is no factory to build the set.
Ptr<CAnimationSet> CColladaDatabase::constructAnimationSet(const char* name) const {
    const TResRef<SAnimationSetRecord> record =
        getRoot().get(SResRoot::animationSets).findByName(SAnimationSetRecord::name, name);
    return record && m_factory != nullptr ? m_factory->createAnimationSet(*this, record) : nullptr;
}

TResTableRef<anim_pack::SAnimationPackage> CColladaDatabase::getAnimationPackages() const {
    return getRoot().get(SResRoot::animationPackages).get(anim_pack::SAnimationPackageList::packages);
}

Ptr<CAnimationPackage> CColladaDatabase::constructAnimationPackage(const char* name) const {
    const TResRef<anim_pack::SAnimationPackage> record =
        getAnimationPackages().findByName(anim_pack::SAnimationPackage::name, name);
    return record && m_factory != nullptr ? m_factory->createAnimationPackage(*this, record) : nullptr;
}

TResRef<SAnimationData> CColladaDatabase::getAnimationData() const {
    return getRoot().get(SResRoot::animationData);
}

const STrackRecord* CColladaDatabase::getTrackRecord(int32_t index) const {
    return m_file != nullptr ? m_file->getAnimationTracks().getTrack(index) : nullptr;
}

// The file's track records are found by position, so the track is first turned into its index in
// the root's track table. It must therefore come from this database's file.
const STrackRecord* CColladaDatabase::getTrackRecord(const TResRef<SAnimation>& track) const {
    return getTrackRecord(getRoot().get(SResRoot::tracks).indexOf(track));
}

const SKeyBufferTable* CColladaDatabase::getKeyBuffers(const TResRef<SAnimationSegment>& segment) const {
    if (m_file == nullptr) {
        return nullptr;
    }
    // Key buffers are stored by segment position, so the segment reference is converted to its
    // index in the segment table of this same file.
    const TResTableRef<SAnimationSegment> segments =
        getRoot().get(SResRoot::segments).get(SAnimationSegmentTable::segments);
    return m_file->getAnimationTracks().getSegmentKeyBuffers(segments.indexOf(segment));
}

TResRef<SAnimationSegment> CColladaDatabase::findAnimationSegment(int32_t value) const {
    const TResTableRef<SAnimationSegment> segments =
        getRoot().get(SResRoot::segments).get(SAnimationSegmentTable::segments);
    for (int32_t i = 0; i < segments.size(); ++i) {
        const TResRef<SAnimationSegment> segment = segments[i];
        // Start is inclusive and end exclusive. With segments 0 to 10 and 10 to 20, the value 10
        // falls in the second one, so neighbours that share a bound do not overlap.
        if (segment.get(SAnimationSegment::start) <= value && value < segment.get(SAnimationSegment::end)) {
            return segment;
        }
    }
    // A value outside the segments gets the last one, whether it lies past the final end or before
    // the first start.
    return segments[segments.size() - 1];
}

TResRef<SAnimation> CColladaDatabase::findAnimationTrack(const char* name) const {
    return getRoot().get(SResRoot::tracks).findByName(SAnimation::name, name);
}

// Finds the first track whose first channel has the target name and a compatible kind. Kinds that
// animate the same value count as one group, within which neither the exact kind nor the component
// is compared: a request for kind 2 accepts a track of kind 4. The track's other channels are not
// looked at.
TResRef<SAnimation> CColladaDatabase::findAnimationTrackByTarget(const char* targetName, int32_t kind,
                                                                 uint8_t component, const char* secondName) const {
    const auto within = [](int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; };
    const TResTableRef<SAnimation> tracks = getRoot().get(SResRoot::tracks);
    for (int32_t i = 0; i < tracks.size(); ++i) {
        const TResRef<SChannel> target = tracks[i].get(SAnimation::channels)[0];
        if (!target || !sameText(target.get(SChannel::targetName), targetName)) {
            continue;
        }
        const int32_t trackKind = target.get(SChannel::kind);
        bool matches = false;
        if (within(kind, 1, 4)) {
            matches = within(trackKind, 1, 4);
        } else if (kind == 5 || kind == 9) {
            // Kinds 5 and 9 stand in for each other, but 6, 7 and 8 do not belong to this pair;
            // they reach the last branch and need an exact match.
            matches = trackKind == 5 || trackKind == 9;
        } else if (kind == 114) {
            matches = trackKind == 114 && sameText(target.get(SChannel::secondName), secondName);
        } else if (within(kind, 115, 119)) {
            // The target name alone: the parameter's name is not compared (the animation set binds each
            // texture's own transform by both names).
            matches = within(trackKind, 115, 119);
        } else {
            // Outside the groups both the kind and the component must agree, so tracks for two
            // components of one target stay apart.
            matches = trackKind == kind && target.get(SChannel::component) == component;
        }
        if (matches) {
            return tracks[i];
        }
    }
    return {};
}

TResRef<SAnimation> CColladaDatabase::findAnimationTrackByTarget(const TResRef<SChannel>& channel) const {
    if (!channel) {
        return {};
    }
    return findAnimationTrackByTarget(channel.get(SChannel::targetName), channel.get(SChannel::kind),
                                      channel.get(SChannel::component), channel.get(SChannel::secondName));
}

// Compares the kind exactly, without the groups findAnimationTrackByTarget uses, and ignores the
// component. Where several tracks qualify, the first in the table is taken.
TResRef<SAnimation> CColladaDatabase::findFirstAnimationTrackOfKind(const char* targetName, int32_t kind) const {
    const TResTableRef<SAnimation> tracks = getRoot().get(SResRoot::tracks);
    for (int32_t i = 0; i < tracks.size(); ++i) {
        const TResRef<SChannel> target = tracks[i].get(SAnimation::channels)[0];
        if (target && target.get(SChannel::kind) == kind && sameText(target.get(SChannel::targetName), targetName)) {
            return tracks[i];
        }
    }
    return {};
}

// The second name is compared without regard to case, the target name with it. A missing second
// name on either side rules the track out.
TResRef<SAnimation> CColladaDatabase::findAnimationTrackByNames(const char* targetName, int32_t kind,
                                                                const char* secondName) const {
    const TResTableRef<SAnimation> tracks = getRoot().get(SResRoot::tracks);
    for (int32_t i = 0; i < tracks.size(); ++i) {
        const TResRef<SChannel> target = tracks[i].get(SAnimation::channels)[0];
        const char* trackSecondName = target.get(SChannel::secondName);
        if (target && target.get(SChannel::kind) == kind && trackSecondName != nullptr && secondName != nullptr &&
            strcasecmp(trackSecondName, secondName) == 0 && sameText(target.get(SChannel::targetName), targetName)) {
            return tracks[i];
        }
    }
    return {};
}

// Gives the address of the value in the file's own record that a channel animates, or null for a
// kind not handled here. The pointer refers to the file's data, so it must not be used after the
// file is unloaded.
const void* CColladaDatabase::findAnimationTargetAddress(const char* name, int32_t kind, uint8_t component,
                                                         const char* secondName) const {
    if (kind >= 1 && kind <= 13) {
        const TResRef<SNode> node = findNode(name);
        // Kinds 1 to 4 lead to the position, 5 to 9 to the rotation and 10 to 13 to the scale. The
        // address is that of the whole value: kind 7 gets the start of the rotation, and the
        // component is not added.
        return kind <= 4   ? node.addressOf(SNode::position)
               : kind <= 9 ? node.addressOf(SNode::rotation)
                           : node.addressOf(SNode::scale);
    }
    switch (kind) {
    case 24:
        return findNode(name).addressOf(SNode::visible);
    // Both kinds lead to the one field that the camera node reads for perspective and orthographic
    // projections alike.
    case 14:
    case 15:
        return findCamera(name).addressOf(SCamera::yFov);
    case 16:
        return findCamera(name).addressOf(SCamera::zNear);
    case 17:
        return findCamera(name).addressOf(SCamera::zFar);
    case 18: {
        // The morph's weight of that target.
        const TResRef<SController> controller = findController(name);
        const TResRef<SMorph> morph = controller.get(SController::data).as<SMorph>();
        // The component is the index of the morph target. The kind is tested before the target
        // table is read, because the data has the morph layout just for that kind of controller,
        // and an index past the table gives null.
        if (!morph || controller.get(SController::kind) != kMorphController ||
            component >= morph.get(SMorph::targets).size()) {
            return nullptr;
        }
        // Weights are four-byte floats in a row, so component 3 lies 12 bytes in.
        return morph.get(SMorph::weights).advanced(4u * component).as<SFloatValue>().bytes();
    }
    case 19:
        return findLight(name).addressOf(SLight::color);
    case 20:
        return findLight(name).addressOf(SLight::intensity);
    case 114: {
        const TResRef<SMaterial> material = findMaterial(name);
        // A missing material is logged, since it would otherwise look the same to the caller as an
        // unhandled kind.
        if (!material) {
            os::Printer::logf(ELL_WARNING, "database %s: material \"%s\" not found", getFileName(),
                              name != nullptr ? name : "");
            return nullptr;
        }
        const TResRef<SMaterialParameter> parameter =
            material.get(SMaterial::parameters).findByName(SMaterialParameter::name, secondName);
        return parameter.get(SMaterialParameter::values).bytes();
    }
    default:
        return nullptr;
    }
}

bool CColladaDatabase::findAnimationTarget(const char* name, int32_t kind, uint8_t component, const char* secondName,
                                           const void*& value) const {
    // The value is written on failure too, as null, so the caller does not keep an older address.
    value = findAnimationTargetAddress(name, kind, component, secondName);
    return value != nullptr;
}

bool CColladaDatabase::findAnimationTarget(const TResRef<SChannel>& channel, const void*& value) const {
    if (!channel) {
        value = nullptr;
        return false;
    }
    return findAnimationTarget(channel.get(SChannel::targetName), channel.get(SChannel::kind),
                               channel.get(SChannel::component), channel.get(SChannel::secondName), value);
}

// --- Records -----------------------------------------------------------------------------------

CResRef CColladaDatabase::findRecord(const char* name, uint32_t& kindMask) const {
    const TResRef<SResRoot> root = getRoot();
    // Writes the kind just when the lookup succeeded, so a failed attempt leaves the mask at 0 for
    // the next one.
    const auto found = [&](uint32_t kind, const CResRef& record) {
        if (record) {
            kindMask = kind;
        }
        return record;
    };
    // The mask is input and output at once: the kinds wanted are copied out and the parameter is
    // cleared. The caller gets back the one kind that was found, or 0. The order of the tests
    // below decides between tables that share a name: with effects and materials both requested, a
    // name present in both gives the effect.
    const uint32_t mask = kindMask;
    kindMask = 0;
    CResRef record;
    if ((mask & ERK_TRACK) != 0 && (record = found(ERK_TRACK, findAnimationTrack(name)))) {
        return record;
    }
    if ((mask & ERK_CLIP) != 0 &&
        (record = found(ERK_CLIP, root.get(SResRoot::clips).findByName(SAnimationClip::name, name)))) {
        return record;
    }
    if ((mask & ERK_IMAGE) != 0 &&
        (record = found(ERK_IMAGE, root.get(SResRoot::images).findByName(SImage::id, name)))) {
        return record;
    }
    if ((mask & ERK_EFFECT) != 0 && (record = found(ERK_EFFECT, findEffect(name)))) {
        return record;
    }
    if ((mask & ERK_MATERIAL) != 0 && (record = found(ERK_MATERIAL, findMaterial(name)))) {
        return record;
    }
    if ((mask & ERK_GEOMETRY) != 0 && (record = found(ERK_GEOMETRY, findGeometry(name)))) {
        return record;
    }
    if ((mask & ERK_CONTROLLER) != 0 && (record = found(ERK_CONTROLLER, findController(name)))) {
        return record;
    }
    if ((mask & ERK_VISUAL_SCENE) != 0 &&
        (record = found(ERK_VISUAL_SCENE, root.get(SResRoot::visualScenes).findByName(SVisualScene::id, name)))) {
        return record;
    }
    return {};
}

TResRef<SEffect> CColladaDatabase::findEffect(const char* id) const {
    return getRoot().get(SResRoot::effects).findByName(SEffect::id, id);
}

TResRef<SMaterial> CColladaDatabase::findMaterial(const char* id) const {
    return getRoot().get(SResRoot::materials).findByName(SMaterial::id, id);
}

TResRef<SGeometry> CColladaDatabase::findGeometry(const char* name) const {
    return getRoot().get(SResRoot::geometries).findByName(SGeometry::name, name);
}

TResRef<SController> CColladaDatabase::findController(const char* name) const {
    return getRoot().get(SResRoot::controllers).findByName(SController::name, name);
}

TResRef<SCamera> CColladaDatabase::findCamera(const char* name) const {
    return getRoot().get(SResRoot::cameras).findByName(SCamera::name, name);
}

TResRef<SForceField> CColladaDatabase::findForceField(const char* name) const {
    return getRoot().get(SResRoot::forceFields).findByName(SForceField::name, name);
}

TResRef<SLight> CColladaDatabase::findLight(const char* name) const {
    return getRoot().get(SResRoot::lights).findByName(SLight::name, name);
}

// Returns the first match in the order of visitNodes, so with duplicate ids the node met earliest
// in the depth-first walk wins.
TResRef<SNode> CColladaDatabase::findNode(const char* id) const {
    if (id == nullptr) {
        return {};
    }
    TResRef<SNode> found;
    visitNodes([&found, id](const TResRef<SNode>& node) {
        if (!sameText(node.get(SNode::id), id)) {
            return false;
        }
        found = node;
        return true;
    });
    return found;
}

// Walks the node tree depth first with a stack of its own, handing over a parent before its
// children. The visitor returns true to stop, and that is also the sole case in which the walk
// returns true.
bool CColladaDatabase::visitNodes(const std::function<bool(const TResRef<SNode>&)>& visit) const {
    if (m_file == nullptr) {
        return false;
    }
    // The walk covers the first visual scene; nodes of further scenes are not reached from here.
    const TResTableRef<SNode> nodes = getRoot().get(SResRoot::visualScenes)[0].get(SVisualScene::nodes);
    // A file can make child tables point back up the tree: no walk visits more nodes than the files
    // it reads could hold.
    uint64_t budget = 0;
    // The bound is the number of records that would fit into the bytes of the file and its
    // parents. If kSize were 100, images of 8000 and 2000 bytes would allow 80 + 20 = 100 nodes.
    for (const CResFile* file = m_file.get(); file != nullptr; file = file->getParent()) {
        budget += file->getImage().totalSize / SNode::kSize;
    }
    std::vector<std::pair<TResTableRef<SNode>, int32_t>> pending{{nodes, 0}};
    while (!pending.empty()) {
        // Both names refer into the vector, and emplace_back below can move its storage. The
        // position is therefore advanced first, and neither name is used after the push.
        auto& [table, next] = pending.back();
        if (next >= table.size()) {
            pending.pop_back();
            continue;
        }
        const TResRef<SNode> node = table[next++];
        // A budget of 100 lets 100 nodes through and stops at the next one. The result is the same
        // false as for a finished walk, so findNode reports the id as not found.
        if (budget-- == 0) {
            return false;
        }
        if (visit(node)) {
            return true;
        }
        const TResTableRef<SNode> children = node.get(SNode::children);
        if (!children.empty()) {
            pending.emplace_back(children, 0);
        }
    }
    return false;
}

TResRef<SIKRecord> CColladaDatabase::getIKRecord(int32_t index) const {
    return getRoot().get(SResRoot::ikRecords)[index];
}

TResRef<SIKItem> CColladaDatabase::getIKItem(const TResRef<SIKRecord>& record, int32_t entry, int32_t item) const {
    return record.get(SIKRecord::entries)[entry].get(SIKEntry::items)[item];
}

// --- What loading resolved ---------------------------------------------------------------------

TResRef<SEffect> CColladaDatabase::getMaterialEffect(const TResRef<SMaterial>& material) const {
    // The file keeps what a field referred to under the record and the field's offset. The sampler
    // and morph target lookups below pass offset 0, because there the record is the integer
    // itself.
    return m_file != nullptr ? m_file->getResolved(material, SMaterial::effectIndex.kOffset).as<SEffect>()
                             : TResRef<SEffect>();
}

TResRef<SImage> CColladaDatabase::getSamplerImage(const TResRef<SInt32Value>& samplerValue) const {
    return m_file != nullptr ? m_file->getResolved(samplerValue, 0).as<SImage>() : TResRef<SImage>();
}

TResRef<SGeometry> CColladaDatabase::getMorphTarget(const TResRef<SMorph>& morph, int32_t index) const {
    const TResRef<SInt32Value> entry = morph.get(SMorph::targets)[index];
    return m_file != nullptr ? m_file->getResolved(entry, 0).as<SGeometry>() : TResRef<SGeometry>();
}

CResRef CColladaDatabase::getParticleInstanceData(const TResRef<SParticleNodeReference>& reference) const {
    return m_file != nullptr ? m_file->getResolved(reference, SParticleNodeReference::kInstanceDataWord) : CResRef();
}

CResRef CColladaDatabase::getParticleInstanceData(const TResRef<SParticleNodeReference2>& reference) const {
    return m_file != nullptr ? m_file->getResolved(reference, SParticleNodeReference2::kInstanceDataWord) : CResRef();
}

// Passes the object on to the file shared by the handles, not to this handle, which is why a const
// method can do it. Without a file the object is simply dropped.
void CColladaDatabase::registerCreatedObject(const CResRef& record, Ptr<IReferenceCounted> object) const {
    if (m_file != nullptr) {
        m_file->registerCreatedObject(record, std::move(object));
    }
}

// --- Geometry ---

Ptr<IMesh> CColladaDatabase::constructGeometry(video::IVideoDriver* driver, const char* name) const {
    return constructGeometryFromRecord(driver, findGeometry(name));
}

// A record can ask not to be built through its neverConstructed field. Callers see null for that
// just as for a missing record, so they cannot tell the two apart.
Ptr<IMesh> CColladaDatabase::constructGeometryFromRecord(video::IVideoDriver* driver,
                                                         const TResRef<SGeometry>& record) const {
    if (!record || record.get(SGeometry::neverConstructed) != 0 || m_factory == nullptr) {
        return nullptr;
    }
    return m_factory->createMesh(*this, driver, record);
}

Ptr<IMesh> CColladaDatabase::constructExternalGeometry(video::IVideoDriver* driver, const char* fileName,
                                                       const char* geometryName) const {
    // The external file is opened with this database's factory, so its meshes come from the same
    // source. The handle is released on return; the file then stays loaded only if something else
    // still refers to it.
    const CColladaDatabase external(*this, fileName, m_factory);
    if (external.getFile() == nullptr) {
        os::Printer::logf(ELL_ERROR, "database %s: geometry file not found: %s", getFileName(),
                          fileName != nullptr ? fileName : "");
        return nullptr;
    }
    Ptr<IMesh> mesh = external.constructGeometry(driver, geometryName);
    if (mesh == nullptr) {
        os::Printer::logf(ELL_ERROR, "Geometry not found");
        os::Printer::logf(ELL_ERROR, "%s", fileName);
        os::Printer::logf(ELL_ERROR, "%s", geometryName != nullptr ? geometryName : "");
    }
    return mesh;
}

Ptr<IMesh> CColladaDatabase::constructGeometryMesh(video::IVideoDriver* driver,
                                                   const TResRef<SGeometryInstance>& instance,
                                                   CRootSceneNode* root) const {
    if (!instance || m_factory == nullptr) {
        return nullptr;
    }
    const char* geometryName = skipReferenceMark(instance.get(SGeometryInstance::reference));
    const char* externalFile = instance.get(SGeometryInstance::externalFile);
    // An empty file name means the same as none: the geometry is in this database.
    const Ptr<IMesh> mesh = externalFile != nullptr && externalFile[0] != '\0'
                                ? constructExternalGeometry(driver, externalFile, geometryName)
                                : constructGeometry(driver, geometryName);
    if (mesh != nullptr) {
        // The bindings belong to the instance, so they are resolved against this database even
        // when the mesh came from an external file.
        bindMaterials(driver, instance.get(SGeometryInstance::materialBindings), *mesh, root);
    }
    return mesh;
}

Ptr<scene::ISceneNode> CColladaDatabase::constructGeometryInstance(video::IVideoDriver* driver,
                                                                   const TResRef<SGeometryInstance>& instance,
                                                                   const TResRef<SNode>& record,
                                                                   CRootSceneNode* root) const {
    // A null mesh also covers the case without a factory, which is why m_factory can be used below
    // without another test.
    const Ptr<IMesh> mesh = constructGeometryMesh(driver, instance, root);
    if (mesh == nullptr) {
        return nullptr;
    }
    Ptr<scene::ISceneNode> node = m_factory->createMeshSceneNode(*this, mesh, record);
    if (node != nullptr) {
        node->setRenderingLayer(instance.get(SGeometryInstance::renderingLayer));
    }
    return node;
}

void CColladaDatabase::bindMaterials(video::IVideoDriver* driver, const TResTableRef<SMaterialBinding>& bindings,
                                     IMesh& mesh, CRootSceneNode* root) const {
    const TResTableRef<SMaterial> materials = getRoot().get(SResRoot::materials);
    // Binding i goes to mesh buffer i and the shorter side ends the loop: three bindings on a mesh
    // with two buffers bind two.
    for (int32_t i = 0; i < bindings.size() && static_cast<uint32_t>(i) < mesh.getMeshBufferCount(); ++i) {
        const TResRef<SMaterialBinding> binding = bindings[i];
        const char* externalFile = binding.get(SMaterialBinding::externalFile);
        TResRef<SMaterial> material;
        // A material in another file is found by name, one in this file by its index in the
        // material table.
        if (externalFile != nullptr && externalFile[0] != '\0') {
            const CColladaDatabase external(*this, externalFile, m_factory);
            material = external.findMaterial(skipReferenceMark(binding.get(SMaterialBinding::material)));
            // The external handle ends with this pass of the loop, while the material refers to
            // records in its file. Handing the database to the root lets the file outlive the
            // handle.
            if (material && root != nullptr) {
                root->keepDatabase(external);
            }
        } else {
            material = materials[binding.get(SMaterialBinding::materialIndex)];
        }
        // Material instances come from the root, so without one the buffer is given a null
        // material. The attribute map is still requested and set.
        const Ptr<video::CMaterial> instance =
            material && root != nullptr ? root->getMaterialInstance(material, driver) : nullptr;
        const Ptr<video::CMaterialVertexAttributeMap> map = m_factory->getMaterialVertexAttributeMap(
            *this, driver, binding, &mesh, instance.get(), static_cast<uint32_t>(i), false);
        mesh.setMaterial(static_cast<uint32_t>(i), instance, map);
    }
}

// --- Controllers ---

Ptr<IMesh> CColladaDatabase::constructController(video::IVideoDriver* driver, const char* name,
                                                 CRootSceneNode* root) const {
    const TResRef<SController> controller = findController(name);
    if (!controller || m_factory == nullptr) {
        return nullptr;
    }
    // A controller deforms the mesh of another one; a file decides how long that chain is, so it is cut short.
    constexpr int kLongestChain = 8;
    // The factory is given this database and can come back here for the controller underneath, so
    // the counter has to outlive a single call. It is kept per thread to let separate threads
    // build without affecting each other. The eighth nested call still runs and the ninth finds a
    // depth of 8 and is refused.
    thread_local int depth = 0;
    if (depth >= kLongestChain) {
        os::Printer::logf(ELL_ERROR, "database %s: controller \"%s\" builds on more than %d controllers", getFileName(),
                          name, kLongestChain);
        return nullptr;
    }
    // Raised after the early returns and lowered at the one exit below. A return added in between
    // would leave the count too high for the rest of the thread's life.
    ++depth;
    Ptr<IMesh> mesh;
    switch (controller.get(SController::kind)) {
    case kSkinController:
        mesh = m_factory->createSkinnedMesh(*this, driver, controller, root);
        // The root collects skinned meshes here and binds them in bindSkinnedMeshes, which
        // constructScene and constructSubtree call after their node walk. A mesh of another class
        // from the factory is not collected.
        if (auto* skinned = dynamic_cast<CSkinnedMesh*>(mesh.get()); skinned != nullptr && root != nullptr) {
            root->addSkinnedMesh(Ptr<CSkinnedMesh>(skinned));
        }
        break;
    case kMorphController:
        mesh = m_factory->createMorphingMesh(*this, driver, controller, root);
        break;
    default:
        break;
    }
    --depth;
    return mesh;
}

Ptr<IMesh> CColladaDatabase::constructControllerMesh(video::IVideoDriver* driver,
                                                     const TResRef<SGeometryInstance>& instance,
                                                     CRootSceneNode* root) const {
    if (!instance || m_factory == nullptr) {
        return nullptr;
    }
    const char* name = skipReferenceMark(instance.get(SGeometryInstance::reference));
    const Ptr<IMesh> mesh = constructController(driver, name, root);
    if (mesh == nullptr) {
        return nullptr;
    }
    // Materials are set on the mesh before its buffers are set up.
    bindMaterials(driver, instance.get(SGeometryInstance::materialBindings), *mesh, root);
    // This lookup repeats the one in constructController, which returned a mesh, so the record
    // exists.
    const TResRef<SController> controller = findController(name);
    SBufferSettings settings;
    m_factory->getControllerBufferSettings(settings, *this, controller);
    const bool keepOff = m_factory->getControllerBufferFlag(*this, controller) != 0;
    // The two mesh classes have their own setupBuffers. A mesh that is neither is returned with
    // its materials bound and its buffers left alone.
    if (auto* skinned = dynamic_cast<CSkinnedMesh*>(mesh.get())) {
        skinned->setupBuffers(driver, keepOff, settings);
    } else if (auto* morph = dynamic_cast<CMorphingMesh*>(mesh.get())) {
        morph->setupBuffers(driver, keepOff, settings);
    }
    return mesh;
}

Ptr<scene::ISceneNode> CColladaDatabase::constructControllerInstance(video::IVideoDriver* driver,
                                                                     const TResRef<SGeometryInstance>& instance,
                                                                     const TResRef<SNode>& record,
                                                                     CRootSceneNode* root) const {
    const Ptr<IMesh> mesh = constructControllerMesh(driver, instance, root);
    if (mesh == nullptr) {
        return nullptr;
    }
    const uint32_t type = mesh->getMeshType();
    // Skinned and modular skinned meshes get the skinned node; the others, such as morphing
    // meshes, get the plain mesh node.
    Ptr<scene::ISceneNode> node = type == IMesh::EMT_SKINNED || type == IMesh::EMT_MODULAR_SKINNED
                                      ? m_factory->createSkinnedMeshSceneNode(*this, mesh, record)
                                      : m_factory->createMeshSceneNode(*this, mesh, record);
    if (node != nullptr) {
        node->setRenderingLayer(instance.get(SGeometryInstance::renderingLayer));
        node->setAutomaticCullingType(scene::EAC_FRUSTUM_BOX);
    }
    return node;
}

// --- Scenes ---

Ptr<CRootSceneNode> CColladaDatabase::constructScene(video::IVideoDriver* driver, uint32_t flags) {
    // This test also covers the methods further down, which use the factory without checking it.
    if (m_file == nullptr || m_factory == nullptr) {
        return nullptr;
    }
    // Loading images is optional and comes before the first node is built.
    if ((flags & kSceneLoadingImages) != 0) {
        loadImages(driver);
    }
    Ptr<CRootSceneNode> root = m_factory->createRootSceneNode(*this);
    if (root == nullptr) {
        return nullptr;
    }
    const TResTableRef<SSceneInstance> instances = getRoot().get(SResRoot::sceneInstances);
    const TResTableRef<SVisualScene> scenes = getRoot().get(SResRoot::visualScenes);
    // The file may name several visual scenes. Their nodes are all put under the one root, which
    // keeps the name of the last scene found. Instances of another kind, and those whose scene is
    // missing, are passed over.
    for (int32_t i = 0; i < instances.size(); ++i) {
        if (instances[i].get(SSceneInstance::kind) != kVisualSceneInstance) {
            continue;
        }
        const char* sceneId =
            skipReferenceMark(instances[i].get(SSceneInstance::instance).get(SSceneInstanceData::visualScene));
        const TResRef<SVisualScene> scene = scenes.findByName(SVisualScene::id, sceneId);
        if (!scene) {
            continue;
        }
        root->setName(scene.get(SVisualScene::name));
        // False means that the node budget ran out. The nodes built so far stay under the root and
        // no further scene is started, but the steps after the loop still run.
        if (!constructNodes(driver, scene.get(SVisualScene::nodes), root.get(), root.get())) {
            os::Printer::logf(ELL_ERROR, "database %s: the node tree of scene \"%s\" does not end", getFileName(),
                              sceneId);
            break;
        }
    }
    // These steps need the whole tree: a skinned mesh or a light may refer to a node that is built
    // later than itself.
    root->bindSkinnedMeshes();
    root->resolveLightParameters();
    // Force nodes anywhere in the scene push its particle systems: they are all built now.
    root->attachParticleForces();
    // The animator needs both the caller's flag and animation in the file, so a still scene gets
    // none.
    if ((flags & kSceneWithAnimator) != 0 && hasAnimation()) {
        if (const Ptr<scene::ISceneNodeAnimator> animator = m_factory->createAnimatorSet(*this)) {
            root->addAnimator(animator);
        }
    }
    return root;
}

// A file that could not be loaded shows up as a null result, because constructScene tests for it.
Ptr<CRootSceneNode> CColladaDatabase::constructSceneFromFile(video::IVideoDriver* driver, const char* fileName,
                                                             uint32_t flags, CColladaFactory* factory) {
    CColladaDatabase database(fileName, factory);
    return database.constructScene(driver, flags);
}

// Builds the named node with everything below it under a root of its own. No animator is added on
// this path, even when the file holds animation.
Ptr<CRootSceneNode> CColladaDatabase::constructNodeSubtree(video::IVideoDriver* driver, const char* fileName,
                                                           const char* nodeId, CColladaFactory* factory) {
    const CColladaDatabase database(fileName, factory);
    const TResRef<SNode> record = database.findNode(nodeId);
    return record ? database.constructSubtree(driver, record) : nullptr;
}

Ptr<scene::ISceneNodeAnimator> CColladaDatabase::constructAnimator(const char* fileName, CColladaFactory* factory) {
    const CColladaDatabase database(fileName, factory);
    // The file is tested first so that a failed load gives null rather than an animator without
    // tracks.
    if (database.getFile() == nullptr || !database.hasAnimation()) {
        return nullptr;
    }
    return database.getFactory()->createAnimatorSet(database);
}

bool CColladaDatabase::hasAnimation() const {
    const TResRef<SResRoot> root = getRoot();
    // A file whose animation is streamed may have an empty track table, so the streamed count is
    // looked at as well.
    return root.get(SResRoot::tracks).size() != 0 || root.get(SResRoot::streamedAnimationCount) != 0;
}

Ptr<CRootSceneNode> CColladaDatabase::constructSubtree(video::IVideoDriver* driver,
                                                       const TResRef<SNode>& record) const {
    if (m_file == nullptr || m_factory == nullptr || !record) {
        return nullptr;
    }
    Ptr<CRootSceneNode> root = m_factory->createRootSceneNode(*this);
    if (root == nullptr) {
        return nullptr;
    }
    // The record is presented as a table with a single entry, so the walk builds it and its
    // descendants but not its siblings. When the budget runs out the error is logged and the
    // partial tree is still returned.
    if (!constructNodes(driver, TResTableRef<SNode>(record, 1), root.get(), root.get())) {
        os::Printer::logf(ELL_ERROR, "database %s: the node tree of \"%s\" does not end", getFileName(),
                          record.get(SNode::id) != nullptr ? record.get(SNode::id) : "");
    }
    root->bindSkinnedMeshes();
    root->resolveLightParameters();
    root->attachParticleForces();
    return root;
}

namespace {

// The node records whose instances are being built on this thread, innermost last: a node instance that names
// one of them would build itself without end.
thread_local std::vector<const uint8_t*> t_instancedNodes;
// Node instances nest at most this deep (each level builds a scene of its own on the stack).
constexpr std::size_t kMaxNodeInstanceDepth = 32;

// Marks a node record as being instanced while it lives.
class CInstancedNodeMark {
public:
    // Marks are created as local variables and so end in reverse order, which makes the last entry
    // the one that belongs to the mark being destroyed.
    explicit CInstancedNodeMark(const uint8_t* record) { t_instancedNodes.push_back(record); }
    ~CInstancedNodeMark() { t_instancedNodes.pop_back(); }
    // A copied mark would remove two entries after adding one.
    CInstancedNodeMark(const CInstancedNodeMark&) = delete;
    CInstancedNodeMark& operator=(const CInstancedNodeMark&) = delete;
};

} // namespace

Ptr<CRootSceneNode> CColladaDatabase::constructNodeInstance(video::IVideoDriver* driver,
                                                            const TResRef<SNodeInstance>& instance,
                                                            CRootSceneNode* root) const {
    const char* externalFile = instance.get(SNodeInstance::externalFile);
    const char* id = skipReferenceMark(instance.get(SNodeInstance::reference));
    const bool external = externalFile != nullptr && externalFile[0] != '\0';
    // Both cases end up with a database of their own, so the code below need not tell them apart.
    // For an instance in this file it is a second handle on the same file.
    const CColladaDatabase database = external ? CColladaDatabase(*this, externalFile, m_factory) : *this;
    const TResRef<SNode> record = database.findNode(id);
    if (!record) {
        os::Printer::logf(ELL_ERROR, "database %s: node instance \"%s\" not found%s%s", getFileName(),
                          id != nullptr ? id : "", external ? " in " : "", external ? externalFile : "");
        return nullptr;
    }
    // Records are compared by address. If A holds an instance of B and B one of A, then A and B
    // are on the list by the time A comes up again, and that instance is refused. The depth limit
    // catches long chains that do not repeat a record.
    const bool nested =
        std::find(t_instancedNodes.begin(), t_instancedNodes.end(), record.bytes()) != t_instancedNodes.end();
    if (nested || t_instancedNodes.size() >= kMaxNodeInstanceDepth) {
        os::Printer::logf(ELL_ERROR, "database %s: node instance \"%s\" %s", getFileName(), id,
                          nested ? "contains itself" : "nests too deep");
        return nullptr;
    }
    Ptr<CRootSceneNode> built;
    {
        // The mark covers the building of the subtree and nothing more, so the same node may be
        // instanced again later, for example twice side by side.
        const CInstancedNodeMark mark(record.bytes());
        built = database.constructSubtree(driver, record);
    }
    if (built == nullptr) {
        return nullptr;
    }
    // The animator is made from the external file's own database and put on the built root, so its
    // tracks are looked up in that file. An instance within this file gets none here.
    if (external && m_factory->shouldLoadNodeAnimations() && database.hasAnimation()) {
        if (const Ptr<scene::ISceneNodeAnimator> animator = database.getFactory()->createAnimatorSet(database)) {
            built->addAnimator(animator);
        }
    }
    // The outer root takes over the first attached object of the built root; further ones stay
    // with the inner root.
    if (root != nullptr && !built->getAttachedObjects().empty()) {
        root->addAttachedObject(built->getAttachedObjects().front());
    }
    return built;
}

Ptr<CColladaCameraSceneNode> CColladaDatabase::constructCamera(const TResRef<SCamera>& record,
                                                               CRootSceneNode* root) const {
    if (!record || m_factory == nullptr) {
        return nullptr;
    }
    Ptr<CColladaCameraSceneNode> camera = m_factory->createCamera(*this, record, root);
    // The root gets the camera in addition to the parent link that the caller makes. Without a
    // root the camera is returned unregistered.
    if (camera != nullptr && root != nullptr) {
        root->addCamera(camera);
    }
    return camera;
}

Ptr<scene::CLightSceneNode> CColladaDatabase::constructLight(const TResRef<SLight>& record,
                                                             CRootSceneNode* root) const {
    if (!record || m_factory == nullptr) {
        return nullptr;
    }
    Ptr<scene::CLightSceneNode> light = m_factory->createLight(*this, record, root);
    // Registered with the root as well as returned; the root's resolveLightParameters runs after
    // the tree is built.
    if (light != nullptr && root != nullptr) {
        root->addLight(light);
    }
    return light;
}

// Unlike the other construct methods, this one attaches its result to the holder itself, so a
// caller must not add the node again.
Ptr<scene::ISceneNode> CColladaDatabase::constructForceField(const char* name, scene::ISceneNode* holder) const {
    const TResRef<SForceField> entry = findForceField(name);
    if (!entry || m_factory == nullptr) {
        os::Printer::logf(ELL_ERROR, "database %s: force \"%s\" not found", getFileName(), name != nullptr ? name : "");
        return nullptr;
    }
    Ptr<particle_system::CForceSceneNode> force;
    switch (entry.get(SForceField::kind)) {
    case SForceField::kGravity:
        force = m_factory->createGravityForce(*this, entry);
        break;
    case SForceField::kWind:
        force = m_factory->createWindForce(*this, entry);
        break;
    case SForceField::kDeflector:
        force = m_factory->createDeflectorForce(*this, entry);
        break;
    case SForceField::kVortex:
        force = m_factory->createVortexForce(*this, entry);
        break;
    // An unknown kind is logged and returns at once, so a null force after the switch means that
    // the factory declined.
    default:
        os::Printer::logf(ELL_ERROR, "database %s: force \"%s\" is of unknown kind %u", getFileName(), name,
                          static_cast<unsigned>(entry.get(SForceField::kind)));
        return nullptr;
    }
    if (force != nullptr) {
        // Under its holder first, so that the holder is kept by the parent links rather than by the force.
        if (holder != nullptr) {
            holder->addChild(force);
        }
        // The holder may be null here; the force then has neither a parent nor a source for its
        // transformation.
        force->setTransformSource(holder);
    }
    return force;
}

// Looks up the description in the second particle table and uses the matching factory method.
// Otherwise the steps are those of constructPParticleSystem: find the record, create the node,
// bind its materials.
Ptr<scene::ISceneNode> CColladaDatabase::constructGNPSParticleSystem(video::IVideoDriver* driver,
                                                                     const TResRef<SParticleSystemInstance>& instance,
                                                                     CRootSceneNode* root) const {
    const char* uid = instance ? skipReferenceMark(instance.get(SParticleSystemInstance::reference)) : nullptr;
    const TResRef<SParticleSystem2> description =
        getRoot().get(SResRoot::particleSystems2).findByName(SParticleSystem2::uid, uid);
    if (!description || m_factory == nullptr) {
        os::Printer::logf(ELL_ERROR, "database %s: particle system \"%s\" not found", getFileName(),
                          uid != nullptr ? uid : "");
        return nullptr;
    }
    const Ptr<IParticleSystemSceneNode> node =
        m_factory->createParticleSystemSceneNode2(*this, driver, description, instance, root);
    if (node == nullptr) {
        return nullptr;
    }
    // Materials are bound after the node exists, because bindParticleMaterials works through the
    // node itself.
    bindParticleMaterials(*node, driver, instance);
    return node;
}

Ptr<scene::ISceneNode> CColladaDatabase::constructPParticleSystem(video::IVideoDriver* driver,
                                                                  const TResRef<SParticleSystemInstance>& instance,
                                                                  CRootSceneNode* root) const {
    const char* uid = instance ? skipReferenceMark(instance.get(SParticleSystemInstance::reference)) : nullptr;
    const TResRef<SParticleSystem> description =
        getRoot().get(SResRoot::particleSystems).findByName(SParticleSystem::uid, uid);
    // A missing description and a missing factory share this message, so the log does not tell
    // which one it was.
    if (!description || m_factory == nullptr) {
        os::Printer::logf(ELL_ERROR, "database %s: particle system \"%s\" not found", getFileName(),
                          uid != nullptr ? uid : "");
        return nullptr;
    }
    const Ptr<IParticleSystemSceneNode> node =
        m_factory->createParticleSystemSceneNode(*this, driver, description, instance, root);
    if (node == nullptr) {
        return nullptr;
    }
    bindParticleMaterials(*node, driver, instance);
    return node;
}

void CColladaDatabase::bindParticleMaterials(IParticleSystemSceneNode& node, video::IVideoDriver* driver,
                                             const TResRef<SParticleSystemInstance>& instance) const {
    const TResTableRef<SMaterialBinding> bindings = instance.get(SParticleSystemInstance::materialBindings);
    // The materials are all added first and then bound together by one call after the loop. A
    // system without bindings still gets that call.
    for (int32_t b = 0; b < bindings.size(); ++b) {
        node.addMaterial(bindings[b], driver);
    }
    node.bindMaterials(false);
}

// Builds the nodes of a table and of the tables below it, and attaches them under the parent.
// Returns false when the budget runs out, in which case the nodes made so far remain attached.
bool CColladaDatabase::constructNodes(video::IVideoDriver* driver, const TResTableRef<SNode>& nodes,
                                      scene::ISceneNode* parent, CRootSceneNode* root) const {
    // A walk with its own stack: a file decides how deep its trees are. No tree holds more nodes than the
    // files it reads could.
    uint64_t budget = 0;
    for (const CResFile* file = m_file.get(); file != nullptr; file = file->getParent()) {
        budget += file->getImage().totalSize / SNode::kSize;
    }
    // A table being worked through: its next entry and the scene node its entries go under. The
    // counted pointer keeps that parent alive while its children are pending.
    struct SPending {
        TResTableRef<SNode> table;
        int32_t next;
        Ptr<scene::ISceneNode> parent;
    };
    std::vector<SPending> pending{{nodes, 0, parent}};
    while (!pending.empty()) {
        SPending& top = pending.back();
        if (top.next >= top.table.size()) {
            pending.pop_back();
            continue;
        }
        // The position is advanced before anything is pushed, since top refers into the vector and
        // push_back can move its storage.
        const TResRef<SNode> record = top.table[top.next++];
        if (budget-- == 0) {
            return false;
        }
        const Ptr<scene::ISceneNode> node = constructNode(driver, record, root);
        // A record the factory makes no node for takes its whole branch with it, because the
        // children are queued just for a node that was built.
        if (node == nullptr) {
            continue;
        }
        // The parent is copied out and the node attached before its children are queued, so the
        // tree grows from the top down and top is not used after the push.
        const Ptr<scene::ISceneNode> nodeParent = top.parent;
        nodeParent->addChild(node);
        const TResTableRef<SNode> children = record.get(SNode::children);
        if (!children.empty()) {
            pending.push_back({children, 0, node});
        }
    }
    return true;
}

Ptr<scene::ISceneNode> CColladaDatabase::constructNode(video::IVideoDriver* driver, const TResRef<SNode>& record,
                                                       CRootSceneNode* root) const {
    // The factory is used without a test because constructScene and constructSubtree, through
    // which the walk starts, return early without one.
    const Ptr<scene::ISceneNode> node = record.get(SNode::billboard) != 0
                                            ? m_factory->createBillboardSceneNode(*this, record, root)
                                            : m_factory->createNode(*this, record, root);
    if (node == nullptr) {
        return nullptr;
    }
    // Instances become extra children of the node built for this record. The record's child nodes
    // are not handled here but by constructNodes, which also attaches the returned node to its
    // parent.
    const TResTableRef<SInstance> instances = record.get(SNode::instances);
    for (int32_t i = 0; i < instances.size(); ++i) {
        // The data is read in the common layout for the name alone. Kinds with a layout of their
        // own read the same data again in that layout, and have their reference resolved in the
        // method called.
        const TResRef<SObjectInstance> data = instances[i].get(SInstance::data).as<SObjectInstance>();
        const char* name = skipReferenceMark(data.get(SObjectInstance::reference));
        switch (instances[i].get(SInstance::kind)) {
        case kCameraInstance:
            if (const Ptr<CColladaCameraSceneNode> camera = constructCamera(findCamera(name), root)) {
                node->addChild(camera);
            }
            break;
        case kGeometryInstance:
            if (const Ptr<scene::ISceneNode> mesh = constructGeometryInstance(
                    driver, instances[i].get(SInstance::data).as<SGeometryInstance>(), record, root)) {
                node->addChild(mesh);
            }
            break;
        case kRectangleInstance:
            if (const Ptr<scene::ISceneNode> rectangle = constructRectangle(driver, name, root)) {
                node->addChild(rectangle);
            }
            break;
        case kLODMeshesInstance:
            if (const Ptr<scene::ISceneNode> lod =
                    constructLODMeshes(driver, instances[i].get(SInstance::data).as<SLODMeshes>(), record, root)) {
                node->addChild(lod);
            }
            break;
        case kLODTreeInstance:
            if (const Ptr<scene::ISceneNode> lod =
                    constructLODTree(driver, instances[i].get(SInstance::data).as<SLODTree>(), root)) {
                node->addChild(lod);
            }
            break;
        case kControllerInstance:
            if (const Ptr<scene::ISceneNode> mesh = constructControllerInstance(
                    driver, instances[i].get(SInstance::data).as<SGeometryInstance>(), record, root)) {
                node->addChild(mesh);
            }
            break;
        case kModularSkinInstance: {
            // The definition is the instance's data itself, not a name to look up, so there is no
            // search that could fail; an empty definition is the case to catch.
            const TResRef<SModularSkin> definition = instances[i].get(SInstance::data).as<SModularSkin>();
            const Ptr<IMesh> mesh =
                definition ? m_factory->createModularSkinnedMesh(*this, driver, definition, root) : nullptr;
            if (const Ptr<scene::ISceneNode> modular =
                    mesh != nullptr ? m_factory->createModularSkinnedMeshSceneNode(*this, mesh, record) : nullptr) {
                modular->setRenderingLayer(definition.get(SModularSkin::renderingLayer));
                modular->setAutomaticCullingType(scene::EAC_FRUSTUM_BOX);
                node->addChild(modular);
            }
            break;
        }
        case kNodeInstance:
            if (const Ptr<CRootSceneNode> built =
                    constructNodeInstance(driver, instances[i].get(SInstance::data).as<SNodeInstance>(), root)) {
                node->addChild(built);
            }
            break;
        case kPParticleSystemInstance:
            if (const Ptr<scene::ISceneNode> system = constructPParticleSystem(
                    driver, instances[i].get(SInstance::data).as<SParticleSystemInstance>(), root)) {
                node->addChild(system);
            }
            break;
        case kGNPSParticleSystemInstance:
            if (const Ptr<scene::ISceneNode> system = constructGNPSParticleSystem(
                    driver, instances[i].get(SInstance::data).as<SParticleSystemInstance>(), root)) {
                node->addChild(system);
            }
            break;
        case kForceFieldInstance:
            // The result is ignored because the force has already been added to the node, which is
            // passed as its holder.
            constructForceField(name, node.get());
            break;
        case kLightInstance:
            if (const Ptr<scene::CLightSceneNode> light = constructLight(findLight(name), root)) {
                // The rendering layer is set here because constructLight gets the light's record,
                // while the layer belongs to the instance.
                light->setRenderingLayer(data.get(SObjectInstance::renderingLayer));
                node->addChild(light);
            }
            break;
        default:
            break; // meshes, particle systems and the other instances come with their nodes
        }
    }
    node->setName(record.get(SNode::name));
    // The transformation is that of the node itself, so the instances attached above move along
    // with it. The rotation is passed on as four quaternion components, not as angles.
    const auto position = record.get(SNode::position);
    const auto rotation = record.get(SNode::rotation);
    const auto scale = record.get(SNode::scale);
    node->setPosition(core::vector3df(position[0], position[1], position[2]));
    node->setRotation(core::quaternion(rotation[0], rotation[1], rotation[2], rotation[3]));
    node->setScale(core::vector3df(scale[0], scale[1], scale[2]));
    node->setVisible(record.get(SNode::visible) != 0);
    return node;
}

Ptr<scene::ILODSelector> CColladaDatabase::constructLODSelector(const char* controllerName,
                                                                CRootSceneNode* root) const {
    const TResRef<SController> controller = findController(controllerName);
    // A controller of another kind with that name is treated as not found.
    if (!controller || controller.get(SController::kind) != kLODController) {
        return nullptr;
    }
    if (root != nullptr) {
        // Selectors are kept at the root under the address of the controller record, so instances
        // that name the same controller share one selector. Without a root a new one is made at
        // each call.
        if (Ptr<scene::ILODSelector> kept = root->findLODSelector(controller.bytes())) {
            return kept;
        }
    }
    Ptr<scene::ILODSelector> selector = m_factory->createLODSelector(*this, controller);
    if (selector && root != nullptr) {
        root->addLODSelector(controller.bytes(), selector);
    }
    return selector;
}

Ptr<scene::ISceneNode> CColladaDatabase::constructRectangle(video::IVideoDriver* driver, const char* name,
                                                            CRootSceneNode* root) const {
    const TResTableRef<SRectangle> rectangles = getRoot().get(SResRoot::rectangles);
    const TResRef<SRectangle> record = rectangles.findByName(SRectangle::name, name);
    if (!record || m_factory == nullptr) {
        return nullptr;
    }
    int32_t index = 0;
    // The factory wants the position in the table, which findByName does not give, so the record
    // is searched for again by address. It came from this table, so the loop ends at a valid
    // index.
    while (index < rectangles.size() && rectangles[index].bytes() != record.bytes()) {
        ++index;
    }
    const Ptr<scene::ISceneNode> node = m_factory->createRectangleSceneNode(*this, driver, record, index, root);
    // Its material: the one of its first binding, from the scene's material instances.
    auto* rectangle = dynamic_cast<CRectangleSceneNode*>(node.get());
    const TResTableRef<SMaterialBinding> bindings = record.get(SRectangle::materialBindings);
    // The material is optional: a rectangle without a binding, or built without a root, is
    // returned without one.
    if (rectangle != nullptr && !bindings.empty() && root != nullptr) {
        const TResRef<SMaterial> material =
            getRoot().get(SResRoot::materials)[bindings[0].get(SMaterialBinding::materialIndex)];
        if (material) {
            rectangle->setMaterial(root->getMaterialInstance(material, driver));
        }
    }
    return node;
}

Ptr<scene::ISceneNode> CColladaDatabase::constructLODMeshes(video::IVideoDriver* driver,
                                                            const TResRef<SLODMeshes>& instance,
                                                            const TResRef<SNode>& record, CRootSceneNode* root) const {
    if (!instance) {
        return nullptr;
    }
    // The selector decides which level is shown, so without it no node is built and the meshes are
    // not loaded.
    const Ptr<scene::ILODSelector> selector =
        constructLODSelector(skipReferenceMark(instance.get(SLODMeshes::controller)), root);
    if (!selector) {
        return nullptr;
    }
    const Ptr<CColladaLODMeshSceneNode> node(new CColladaLODMeshSceneNode(selector, record));
    const TResTableRef<SLODMeshEntry> meshes = instance.get(SLODMeshes::meshes);
    for (int32_t i = 0; i < meshes.size(); ++i) {
        const int32_t level = meshes[i].get(SLODMeshEntry::level);
        const TResRef<SGeometryInstance> data = meshes[i].get(SLODMeshEntry::instance);
        Ptr<IMesh> mesh;
        // An entry of another kind leaves the mesh null and is skipped below, as is one whose mesh
        // could not be built. The node is returned even if no mesh was added.
        switch (meshes[i].get(SLODMeshEntry::kind)) {
        case kGeometryInstance:
            mesh = constructGeometryMesh(driver, data, root);
            break;
        case kControllerInstance:
            mesh = constructControllerMesh(driver, data, root);
            break;
        default:
            break;
        }
        // addMesh ignores a level the selector does not have.
        if (mesh != nullptr && level >= 0) {
            // The level is signed in the file. The test for 0 above comes before the cast, which
            // would turn -1 into 4294967295.
            node->addMesh(static_cast<uint32_t>(level), mesh);
        }
    }
    return node;
}

Ptr<scene::ISceneNode> CColladaDatabase::constructLODTree(video::IVideoDriver* driver, const TResRef<SLODTree>& tree,
                                                          CRootSceneNode* root) const {
    if (!tree) {
        return nullptr;
    }
    const Ptr<scene::ILODSelector> selector =
        constructLODSelector(skipReferenceMark(tree.get(SLODTree::controller)), root);
    if (!selector) {
        return nullptr;
    }
    const Ptr<scene::CLODSceneNode> lod(new scene::CLODSceneNode(selector, -1));
    // A walk with its own stack, bounded like the node walk: a file decides how deep its trees are.
    uint64_t budget = m_file->getImage().totalSize / SLODTree::kSize;
    // The stack holds plain pointers to tree entries, so the reference addChild returns must stay
    // valid while more siblings are added to the same entry.
    std::vector<std::pair<TResRef<SLODTree>, scene::SLodNode*>> pending{{tree, &lod->getTree()}};
    while (!pending.empty()) {
        // The pair is copied, not referenced, because pop_back destroys the element on the next
        // line.
        const auto [record, entry] = pending.back();
        pending.pop_back();
        // Running out of budget gives up the whole node and returns null, whereas constructNodes
        // keeps what it has built.
        if (budget-- == 0) {
            return nullptr;
        }
        // The nodes are built one by one through constructNode, so child nodes listed in their
        // records are not built here. The representative may be null, while null kept nodes are
        // left out.
        entry->representative = constructNode(driver, record.get(SLODTree::node), root);
        const TResTableRef<SNode> kept = record.get(SLODTree::keptNodes);
        for (int32_t k = 0; k < kept.size(); ++k) {
            if (Ptr<scene::ISceneNode> node = constructNode(driver, kept[k], root)) {
                entry->keptNodes.push_back(node);
            }
        }
        const TResTableRef<SLODTree> children = record.get(SLODTree::children);
        for (int32_t c = 0; c < children.size(); ++c) {
            // The last child queued is worked on first. The order in the tree is not affected, as
            // the entries are created here in the order of the table and filled in later.
            pending.emplace_back(children[c], &entry->addChild());
        }
    }
    // Called once the entries are filled in, since until then the tree still lacks nodes.
    lod->rebuildChildren();
    return lod;
}

} // namespace vantor::collada
