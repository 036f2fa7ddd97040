// Scene databases (".bdae") from arbitrary bytes, through the cache and mapped from memory. The input
// holds two files: a 32-bit length, the first file ("a.bdae") of that length, and the second, which
// the file system serves under every other name (parent and external effect files). A database that
// loads is walked whole: every table, record, string and pointer the engine reads, every lookup, then
// again after its chunk data is released.
#include "bkf/Fs.h"
#include "vantor/collada/CAnimationEventsManager.h"
#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/CResFileManager.h"
#include "vantor/io/CFileSystem.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/scene/ISceneNode.h"

#include "tests/support/QuietDevice.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// The engine's database names are brought in by the functions that walk a database, not here: this
// file compiles together with the other targets' files.
namespace collada = vantor::collada;
using vantor::Ptr;

// Serves the two files of the input by name.
class CFuzzFileSystem : public vantor::io::CFileSystem {
public:
    explicit CFuzzFileSystem(bkf::Fs& fs) : CFileSystem(fs) {}

    // Only the exact name "a.bdae" gets the first file. Names such as "effects.bdae" and
    // "parent.bdae" both get the second, so a database that refers to several other files sees the
    // same bytes in each of them.
    Ptr<vantor::io::IReadFile> createAndOpenFile(const char* fileName) override {
        const std::string& bytes = std::strcmp(fileName, "a.bdae") == 0 ? first : second;
        return vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), fileName, false);
    }

    // Both strings are set at the start of a run, before a database is opened, and stay unchanged
    // until the next run sets them again.
    std::string first;
    std::string second;
};

class CFuzzDevice : public tests::QuietDevice {
public:
    // The same file system is held twice: through the base class, where the engine finds it, and
    // as `files` with its own type, so that each run can replace the two strings.
    explicit CFuzzDevice(bkf::Fs& fs) : files(new CFuzzFileSystem(fs)) { m_fileSystem = files; }

    Ptr<CFuzzFileSystem> files;
};

// Reads what a string or raw view points at, so that the sanitizers see any overrun.
volatile std::size_t g_bdaeSink = 0;
// strlen reads up to the terminator, so a string without one runs off its buffer here. The sum
// goes to a volatile so that the compiler can't drop the read. Null stands for an absent string
// and is skipped.
void touch(const char* text) {
    if (text != nullptr) {
        g_bdaeSink = g_bdaeSink + std::strlen(text);
    }
}
// Reading the first and last byte is enough to show a range that reaches past its buffer, at a
// cost that doesn't grow with the length. The check for more than zero bytes keeps the last index
// from becoming -1; with one byte left, both reads hit the same byte.
void touch(const collada::CResRef& data) {
    if (const uint8_t* bytes = data.bytes(); bytes != nullptr && data.bytesLeft() > 0) {
        g_bdaeSink = g_bdaeSink + bytes[0] + bytes[data.bytesLeft() - 1];
    }
}

// Callback handed to the events manager in walkAnimation; it reads the name of each event that the
// manager reports.
void touchAnimationEvent(const collada::SAnimationEvent* event, void* /*userData*/) {
    touch(event->name);
}

// The animation compiled into a set (every channel kept) and its event track stepped through. Compiling
// compares every track with the channels so far, so only files of a few hundred tracks are compiled.
constexpr int32_t kBdaeMaxCompiledTracks = 256;

// Works in two independent parts: a file with too many tracks skips the compiling but still has
// its event track stepped.
void walkAnimation(const collada::CColladaDatabase& database) {
    using namespace vantor::collada;
    // 256 tracks are still compiled and 257 are not, so the 1500 tracks of many-clips.seed skip
    // this block.
    if (database.getRoot().get(SResRoot::tracks).size() <= kBdaeMaxCompiledTracks) {
        const Ptr<CAnimationSet> set(new CAnimationSet);
        set->setKeepUnresolvedChannels(true);
        set->addAnimationDatabase(database);
        set->compile();
        for (uint32_t c = 0; c < set->getChannelCount(); ++c) {
            touch(set->getChannel(c).targetName);
            // A channel may have no rest value. When there is one, a single byte is read, because
            // the type of the value isn't looked at here.
            if (const void* value = set->getBinding(0, c).getRestValue()) {
                g_bdaeSink = g_bdaeSink + *static_cast<const uint8_t*>(value);
            }
        }
    }
    const TResRef<SEventTrack> events = database.getAnimationData().get(SAnimationData::eventTrack);
    if (events) {
        const Ptr<CAnimationEventsManager> manager(
            new CAnimationEventsManager(database, events, touchAnimationEvent, nullptr));
        manager->onTimeChanged(0.0f, 100000.0f, 0.0f, 100000.0f);
        // Here the first time is later than the second, 900 against 100 within 0 to 1000, unlike
        // the call above, whose times only rise.
        manager->onTimeChanged(900.0f, 100.0f, 0.0f, 1000.0f);
        manager->fireEvents(-1.0f, 100000.0f);
        g_bdaeSink = g_bdaeSink + static_cast<std::size_t>(manager->findEventTime("a"));
    }
}

void walkParameters(const collada::CColladaDatabase& database,
                    const collada::TResTableRef<collada::SEffectParameter>& parameters) {
    using namespace vantor::collada;
    for (int32_t p = 0; p < parameters.size(); ++p) {
        touch(parameters[p].get(SEffectParameter::name));
        touch(parameters[p].get(SEffectParameter::dimensions));
        // Every parameter's values are passed on as a sampler without asking for the parameter's
        // type, so getSamplerImage also meets values that describe no sampler.
        touch(database.getSamplerImage(parameters[p].get(SEffectParameter::values)).get(SImage::fileName));
    }
}

// Whether a record of a table is one the walk looks up by name: every lookup scans its tables from the start, so
// looking each record up would make the walk quadratic in the file's size. The first and the last are enough.
bool isBdaeRecordLookedUp(int32_t index, int32_t count) {
    // Of 1500 records, 0 and 1499 are looked up. In a table of one record, index 0 meets both
    // conditions and is still looked up once.
    return index == 0 || index == count - 1;
}

// Starts from the root and fetches each table anew, so no reference taken before a chunk release
// is used after it. Members are chained without checks, such as the name of a default clip that
// may be absent, which relies on get working on an empty reference.
void walk(const collada::CColladaDatabase& database) {
    using namespace vantor::collada;
    const TResRef<SResRoot> root = database.getRoot();
    touch(database.getVersion());
    touch(root.get(SResRoot::defaultClip).get(SAnimationClip::name));

    const TResTableRef<SAnimation> tracks = root.get(SResRoot::tracks);
    for (int32_t i = 0; i < tracks.size(); ++i) {
        touch(tracks[i].get(SAnimation::name));
        // Element 0 is taken without asking the table's size. The tracks of many-clips.seed have a
        // name but no channels, so this indexing and the samplers one below are reached with empty
        // tables.
        const TResRef<SChannel> target = tracks[i].get(SAnimation::channels)[0];
        touch(target.get(SChannel::targetName));
        touch(target.get(SChannel::secondName));
        g_bdaeSink = g_bdaeSink + tracks[i].get(SAnimation::samplers)[0].get(SAnimationSampler::componentCount);
        touch(tracks[i].get(SAnimation::targetInfo).get(SAnimationTargetInfo::defaultValue));
        touch(tracks[i].get(SAnimation::quantization).get(SAnimationQuantization::scales));
        g_bdaeSink = g_bdaeSink + (database.getFile()->getTrackClass(i) != nullptr);
        // Skips only the lookups; the reads above are done for every track.
        if (!isBdaeRecordLookedUp(i, tracks.size())) {
            continue;
        }
        database.findAnimationTrackByTarget(target);
        database.findAnimationTrackByNames(target.get(SChannel::targetName), target.get(SChannel::kind),
                                           target.get(SChannel::secondName));
        // findAnimationTarget hands back the value through its second argument, which is read only
        // when the call reports success.
        if (const void* value = nullptr; database.findAnimationTarget(target, value)) {
            g_bdaeSink = g_bdaeSink + *static_cast<const uint8_t*>(value);
        }
    }
    walkAnimation(database);
    const TResTableRef<SAnimationClip> clips = database.getAnimationClips();
    for (int32_t i = 0; i < clips.size(); ++i) {
        touch(clips[i].get(SAnimationClip::name));
        if (isBdaeRecordLookedUp(i, clips.size())) {
            uint32_t mask = 0xFF;
            database.findRecord(clips[i].get(SAnimationClip::name), mask);
        }
    }
    database.findAnimationSegment(0);
    database.findAnimationSegment(1000);

    const TResTableRef<SAnimationSetRecord> sets = root.get(SResRoot::animationSets);
    for (int32_t i = 0; i < sets.size(); ++i) {
        const TResTableRef<SStringEntry> libraries = sets[i].get(SAnimationSetRecord::libraries);
        for (int32_t l = 0; l < libraries.size(); ++l) {
            touch(libraries[l].get(SStringEntry::text));
        }
    }
    const TResTableRef<SIKRecord> ik = root.get(SResRoot::ikRecords);
    for (int32_t i = 0; i < ik.size(); ++i) {
        touch(database.getIKItem(ik[i], 0, 0));
        touch(database.getIKItem(ik[i], 1, 1));
    }
    const TResTableRef<SEffect> effects = root.get(SResRoot::effects);
    for (int32_t e = 0; e < effects.size(); ++e) {
        touch(effects[e].get(SEffect::name));
        walkParameters(database, effects[e].get(SEffect::fixedFunctionParameters));
        walkParameters(database, effects[e].get(SEffect::programmableParameters));
        walkParameters(database, effects[e].get(SEffect::fifthProfileParameters));
    }
    const TResTableRef<SMaterial> materials = root.get(SResRoot::materials);
    for (int32_t m = 0; m < materials.size(); ++m) {
        touch(database.getMaterialEffect(materials[m]).get(SEffect::id));
        const TResTableRef<SMaterialParameter> parameters = materials[m].get(SMaterial::parameters);
        for (int32_t p = 0; p < parameters.size(); ++p) {
            touch(database.getSamplerImage(parameters[p].get(SMaterialParameter::values)).get(SImage::id));
        }
    }
    const TResTableRef<SGeometry> geometries = root.get(SResRoot::geometries);
    for (int32_t g = 0; g < geometries.size(); ++g) {
        const TResRef<SMesh> mesh = geometries[g].get(SGeometry::mesh);
        touch(mesh.get(SMesh::vertexData));
        const TResTableRef<SMeshBuffer> buffers = mesh.get(SMesh::buffers);
        for (int32_t b = 0; b < buffers.size(); ++b) {
            touch(buffers[b].get(SMeshBuffer::indexData));
        }
    }
    const TResTableRef<SController> controllers = root.get(SResRoot::controllers);
    for (int32_t c = 0; c < controllers.size(); ++c) {
        // The controller's data is viewed as a morph whatever kind it is, so the reads below can
        // land on a record of another layout.
        const TResRef<SMorph> morph = controllers[c].get(SController::data).as<SMorph>();
        touch(database.getMorphTarget(morph, 0).get(SGeometry::name));
        touch(morph.get(SMorph::weights));
    }
    const TResTableRef<SParticleSystem> systems = root.get(SResRoot::particleSystems);
    for (int32_t s = 0; s < systems.size(); ++s) {
        touch(database.getParticleInstanceData(systems[s].get(SParticleSystem::nodeReference)));
    }
    const TResTableRef<SParticleSystem2> systems2 = root.get(SResRoot::particleSystems2);
    for (int32_t s = 0; s < systems2.size(); ++s) {
        touch(database.getParticleInstanceData(systems2[s].get(SParticleSystem2::nodeReference)));
    }
    const TResTableRef<SForceField> forces = root.get(SResRoot::forceFields);
    for (int32_t f = 0; f < forces.size(); ++f) {
        touch(forces[f].get(SForceField::uid));
        touch(forces[f].get(SForceField::values));
        if (isBdaeRecordLookedUp(f, forces.size())) {
            database.constructForceField(forces[f].get(SForceField::name), nullptr);
        }
    }
    const TResTableRef<SSceneInstance> instances = root.get(SResRoot::sceneInstances);
    for (int32_t i = 0; i < instances.size(); ++i) {
        const char* scene = instances[i].get(SSceneInstance::instance).get(SSceneInstanceData::visualScene);
        touch(scene);
        touch(skipReferenceMark(scene));
    }
    // These names are fixed, so most inputs take the path where nothing is found;
    // particle-effect.seed does have a node "emitter".
    database.findNode("hero");
    database.findNode("emitter");
    touch(database.findCamera("eye").get(SCamera::name));
    touch(database.findLight("lamp").get(SLight::name));
}

bkf::Fs& frameworkFs() {
    static bkf::Fs fs;
    return fs;
}

CFuzzDevice& bdaeDevice() {
    // One device serves all runs, and its cache with it, which is why each run ends by unloading.
    // Calling frameworkFs() while this static is built completes the Fs first, so the Fs is also
    // destroyed after the device.
    static Ptr<CFuzzDevice> instance(new CFuzzDevice(frameworkFs()));
    return *instance;
}

} // namespace

int FuzzBdaeImage(const uint8_t* data, std::size_t size) {
    using namespace vantor::collada;
    if (size < 4 || size > (1u << 20)) {
        return 0;
    }
    CFuzzDevice& engine = bdaeDevice();
    uint32_t firstSize = 0;
    std::memcpy(&firstSize, data, 4);
    // A length beyond the input is cut to what is there: with 104 bytes, a length of 30 gives
    // files of 30 and 70 bytes, and a length of 5000 gives 100 and an empty second file. An input
    // of exactly 4 bytes gives two empty files.
    firstSize = static_cast<uint32_t>(std::min<std::size_t>(firstSize, size - 4));
    engine.files->first.assign(reinterpret_cast<const char*>(data) + 4, firstSize);
    engine.files->second.assign(reinterpret_cast<const char*>(data) + 4 + firstSize, size - 4 - firstSize);
    CResFileManager* cache = engine.getResFileManager();
    cache->setStopZipLookupAfterPlainFile(false);

    {
        // The inner scope ends the database's hold on its file before unloadUnused runs. A file
        // still in use then could stay cached under "a.bdae" and be served to the next run in
        // place of its new bytes.
        const CColladaDatabase database("a.bdae");
        if (database.getFile() != nullptr) {
            walk(database);
            // The file stays loaded while its chunks go one after the other, so the second walk
            // runs without geometry data and the third without controller data as well.
            database.getFile()->releaseChunkData(kGeometryChunk);
            walk(database);
            database.getFile()->releaseChunkData(kControllerChunk);
            walk(database);
        }
    }
    {
        const Ptr<vantor::io::IReadFile> memory =
            vantor::io::createMemoryReadFile(engine.files->first.data(), static_cast<int32_t>(firstSize), "m", false);
        const Ptr<CResFile> mapped(new CResFile("m", memory.get(), true));
        if (mapped->isLoaded()) {
            // The file was constructed directly rather than requested from the cache, so the
            // cache's step after loading is called by hand before the walk.
            cache->postLoadProcess(*mapped, memory.get());
            walk(CColladaDatabase(mapped));
        }
    }
    cache->unloadUnused();
    return 0;
}
