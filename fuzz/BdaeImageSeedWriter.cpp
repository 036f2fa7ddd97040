// Writes the seeds of the scene database fuzz target into the folder given. A seed is a 32-bit
// length, the first file ("a.bdae") of that length, then the file served under every other name:
// the sample database with its effects file (contiguous and separate chunks, plain and ZIP-packed),
// a child with the parent it points into, a file with a trailing section, the smallest file,
// many named clips and tracks, a GNPS particle effect with its instance, forces and channels, and the sample cut
// short.
#include "WriteSeed.h"

#include "tools/bdae/CBdaeWriter.h"
#include "tools/bdae/MeshDatabase.h"
#include "tools/bdae/SampleDatabase.h"
#include "tools/vantor/ZipArchiveWriter.h"

#include <cstdint>
#include <string>

namespace {

std::string BdaeSeed(const std::string& first, const std::string& second) {
    std::string bytes;
    const uint32_t size = static_cast<uint32_t>(first.size());
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>(size >> (8 * i)));
    }
    return bytes + first + second;
}

// A child whose clip table lies in its parent, and that parent.
std::pair<std::string, std::string> ParentAndChild() {
    using namespace vantor::collada;
    tools::CBdaeWriter parent;
    parent.setBase(kResParentSlotBit);
    const auto clips = parent.addTable<SAnimationClip>(1);
    parent.set(clips[0], SAnimationClip::name, "shared");
    tools::CBdaeWriter child;
    child.setParentName("parent.bdae");
    child.setForeign(child.root(), SResRoot::clips, 1, parent.storedOffset(clips[0]));
    return {child.write(), parent.write()};
}

// Many clips and tracks, each named: a walk that looked every one up by name would be quadratic.
std::string ManyClips() {
    using namespace vantor::collada;
    tools::CBdaeWriter writer;
    const int32_t count = 1500;
    const auto clips = writer.addTable<SAnimationClip>(count);
    const auto tracks = writer.addTable<SAnimation>(count);
    for (int32_t i = 0; i < count; ++i) {
        const std::string name = "clip" + std::to_string(i);
        writer.set(clips[i], SAnimationClip::name, name);
        writer.set(clips[i], SAnimationClip::end, i);
        writer.set(tracks[i], SAnimation::name, "track" + std::to_string(i));
    }
    writer.set(writer.root(), SResRoot::clips, clips);
    writer.set(writer.root(), SResRoot::tracks, tracks);
    return writer.write();
}

// A GNPS billboard system and a mesh system on nodes with kind-9 instances, a force node they name, and channels
// named after a system's UID and on its material.
std::string ParticleEffect() {
    tools::SMeshDatabaseSource source;
    source.meshes = {tools::MakeGridMesh("rock", 1, 1.0f)};
    source.materials = {{"spark", {1, 0.5f, 0, 1}}};
    source.forces = {{"pull", "uid-pull", vantor::collada::SForceField::kGravity, false, {2.0f, 0.5f}, 0}};
    tools::SGNPSSystemSource sparks;
    sparks.uid = "sparks";
    sparks.orientation = true;
    sparks.orientationBlock.present = 1;
    sparks.orientationBlock.kind = 2;
    sparks.orientationBlock.axisAGiven = 1;
    sparks.orientationBlock.axisA = {1, 0, 0};
    tools::SGNPSSystemSource rocks;
    rocks.uid = "rocks";
    rocks.flags = 3;
    rocks.orientation = true;
    rocks.orientationBlock.meshNode = "rock-node";
    source.particleSystems = {sparks, rocks};
    tools::SNodeSource holder;
    holder.id = "holder";
    holder.forces = {"pull"};
    tools::SNodeSource rock;
    rock.id = "rock-node";
    rock.mesh = 0;
    rock.materials = {0};
    rock.particleSystems = {{"rocks", {"holder"}, {{"spark", 0}}}};
    tools::SNodeSource emitter;
    emitter.id = "emitter";
    emitter.particleSystems = {{"sparks", {"holder"}, {{"spark", 0}}}};
    source.nodes = {holder, rock, emitter};
    tools::STrackDescription spin;
    spin.name = "sparks_spin_scale";
    spin.target = "sparks";
    tools::SSamplerDescription keys;
    keys.channelType = 73;
    keys.times = {0, 1000};
    keys.values = {0, 1};
    spin.samplers = {keys};
    tools::STrackDescription color;
    color.name = "spark-colour";
    color.target = "spark";
    keys.channelType = 29;
    keys.components = 4;
    keys.elementKind = 1;
    keys.storage = tools::EKeyStorage::Byte;
    keys.values = {255, 0, 0, 255, 0, 0, 255, 255};
    color.samplers = {keys};
    source.animation.wholeAnimation = {"all", 0, 1000};
    source.animation.tracks = {spin, color};
    return tools::WriteMeshDatabase(source);
}

} // namespace

bool WriteBdaeImageSeeds(const std::filesystem::path& folder) {
    const std::string sample = tools::WriteSampleDatabase("effects.bdae");
    const std::string effects = tools::WriteSampleEffects();
    const auto [child, parent] = ParentAndChild();
    tools::CBdaeWriter streamed;
    streamed.setTrailingSection(std::string(40, 'T'));
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"sample.seed", BdaeSeed(sample, effects)},
        {"sample-separate.seed", BdaeSeed(tools::WriteSampleDatabase("effects.bdae", true), effects)},
        {"sample-zip.seed",
         BdaeSeed(tools::ZipArchiveWriter().addDeflated("little_endian_not_quantized.bdae", sample).write(), effects)},
        {"parent-child.seed", BdaeSeed(child, parent)},
        {"streamed.seed", BdaeSeed(streamed.write(), "")},
        {"smallest.seed", BdaeSeed(tools::CBdaeWriter().write(), "")},
        {"many-clips.seed", BdaeSeed(ManyClips(), "")},
        {"particle-effect.seed", BdaeSeed(ParticleEffect(), "")},
        {"cut.seed", BdaeSeed(sample.substr(0, sample.size() / 2), effects)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
