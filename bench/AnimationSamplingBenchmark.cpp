// Sampling a character's animation: a 64-joint rig (position, rotation and scale of each joint) keyed at 30 fps
// over a 10 s clip, sampled every 33 ms by an animator set into one blending-buffer record, against a plain GLM
// loop over the same keys (std::upper_bound, glm::mix, glm::slerp) into an array. The same rig with 16-bit and
// 8-bit quantized keys shows what decoding costs against floats. Two smaller comparisons: the hinted key search
// against the binary search on 300-key tracks, and a streaming block holder staying in its block against an
// uncontended std::mutex lock and unlock (the holder takes no lock).
#include "vantor/collada/CAnimationBlockHolder.h"
#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/CAnimationStreamingManager.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/CResFileManager.h"
#include "vantor/collada/CSceneNodeAnimatorSet.h"
#include "vantor/collada/STrackContext.h"
#include "vantor/collada/STrackRecord.h"
#include "vantor/collada/detail/CBlendingBuffer.h"
#include "vantor/collada/findKey.h"
#include "vantor/io/CFileSystem.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/scene/CEmptySceneNode.h"

#include "bkf/Fs.h"
#include "tests/support/QuietDevice.h"
#include "tools/bdae/AnimationDatabase.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vesk::bench::animation_sampling {
namespace {

using namespace vantor::collada;
using vantor::Ptr;

constexpr int kJoints = 64;
// Both ends of the clip have a key, hence 10 * 30 + 1.
constexpr int kKeys = 301; // 10 s at 30 fps
constexpr float kStepMs = 33.0f;
constexpr float kClipMs = 10000.0f;

// The device's file system is built on the caller's Fs, which SCharacter therefore declares ahead
// of the device.
class CSamplingDevice : public tests::QuietDevice {
public:
    explicit CSamplingDevice(bkf::Fs& fs) { m_fileSystem = new vantor::io::CFileSystem(fs); }
};

// A joint known by its uid, which has to be spelled like the track target in rigTrack ("joint" and
// the number) for tracks and nodes to name the same joint.
class CJointNode : public vantor::scene::CEmptySceneNode {
public:
    explicit CJointNode(std::string uid) : CEmptySceneNode(-1), m_uid(std::move(uid)) {}
    const char* getUID() const override { return m_uid.c_str(); }

private:
    std::string m_uid;
};

// Key values of joint j at key k: smooth, distinct per joint.
glm::vec3 positionKey(int j, int k) {
    // The three components stay within -1 to 1, the range that rigTrack can quantize without
    // clipping. The same holds for the rotation and scale keys.
    const float t = static_cast<float>(k) * 0.05f + static_cast<float>(j);
    return {std::sin(t), std::cos(t) * 0.5f, 0.25f * std::sin(2.0f * t)};
}
glm::quat rotationKey(int j, int k) {
    // Neighbouring keys are only 0.03 rad apart, and the axis is normalized because angleAxis
    // expects a unit axis.
    const float angle = static_cast<float>(k) * 0.03f + 0.1f * static_cast<float>(j);
    return glm::angleAxis(angle, glm::normalize(glm::vec3(0.3f, 1.0f, 0.2f * static_cast<float>(j % 5))));
}
glm::vec3 scaleKey(int j, int k) {
    // Swings between 0.8 and 1.0, alike on the three axes.
    return glm::vec3(0.9f + 0.1f * std::sin(static_cast<float>(k + j) * 0.02f));
}

std::vector<int32_t> keyTimes() {
    std::vector<int32_t> times;
    for (int k = 0; k < kKeys; ++k) {
        // Times are cut to whole milliseconds: 0, 33, 66, 100 and so on up to 10000. Gaps are thus
        // 33 or 34 ms, never 0, which the division in GlmLoop relies on.
        times.push_back(static_cast<int32_t>(static_cast<float>(k) * 1000.0f / 30.0f));
    }
    return times;
}

// One track of the rig in the storage: floats, or integers with a scale per component.
tools::STrackDescription rigTrack(int joint, int32_t type, int components, tools::EKeyStorage storage,
                                  const std::vector<float>& values) {
    tools::SSamplerDescription sampler;
    sampler.channelType = type;
    sampler.times = keyTimes();
    sampler.components = components;
    sampler.storage = storage;
    tools::STrackDescription track;
    track.target = "joint" + std::to_string(joint);
    // The channel type in the name keeps the three tracks of one joint apart, as in "joint3-5" for
    // the rotation of joint 3.
    track.name = track.target + "-" + std::to_string(type);
    if (storage == tools::EKeyStorage::Float) {
        sampler.values = values;
    } else {
        // The range is symmetric, so -1 and 1 become -127 and 127 (or -32767 and 32767), and an
        // offset of 0 is enough.
        const float range = storage == tools::EKeyStorage::Short ? 32767.0f : 127.0f;
        const float scale = 1.0f / range;
        for (const float value : values) {
            // The stored number is the value times the range, rounded, and the scale of 1 / range
            // brings it back. As 8 bits, 0.5 becomes 63.5, is stored as 64 and reads back as about
            // 0.504; as 16 bits it is stored as 16384 and reads back as about 0.50002.
            sampler.values.push_back(std::round(std::clamp(value, -1.0f, 1.0f) * range));
        }
        track.quantization = storage == tools::EKeyStorage::Short ? 1 : 0;
        track.scales.assign(static_cast<std::size_t>(components), scale);
        track.offsets.assign(static_cast<std::size_t>(components), 0.0f);
    }
    track.samplers.push_back(std::move(sampler));
    return track;
}

// Writes the tracks joint by joint in the order position, rotation, scale, so joint j has tracks
// 3j to 3j + 2, and the rig has 64 * 3 = 192. KeySearch counts on track 0 being a position track
// with the full set of keys.
std::string rigDatabase(tools::EKeyStorage storage) {
    tools::SAnimationDescription animation;
    animation.wholeAnimation = {"all", 0, static_cast<int32_t>(kClipMs)};
    for (int j = 0; j < kJoints; ++j) {
        std::vector<float> positions, rotations, scales;
        for (int k = 0; k < kKeys; ++k) {
            const glm::vec3 p = positionKey(j, k);
            const glm::quat r = rotationKey(j, k);
            const glm::vec3 s = scaleKey(j, k);
            positions.insert(positions.end(), {p.x, p.y, p.z});
            // Quaternion components are stored x, y, z, w, although GLM's constructor takes w
            // first.
            rotations.insert(rotations.end(), {r.x, r.y, r.z, r.w});
            scales.insert(scales.end(), {s.x, s.y, s.z});
        }
        animation.tracks.push_back(rigTrack(j, 1, 3, storage, positions));
        animation.tracks.push_back(rigTrack(j, 5, 4, storage, rotations));
        animation.tracks.push_back(rigTrack(j, 10, 3, storage, scales));
    }
    return tools::WriteAnimationDatabase(animation);
}

// The device, a loaded rig database, its set, a tree of the joints and an animator set bound to it.
struct SCharacter {
    // Member order matters, since members are destroyed in reverse: fs outlives the device, bytes
    // outlives the read file created from its buffer, and the database outlives the root and the
    // animator set built on it.
    bkf::Fs fs;
    Ptr<CSamplingDevice> device{new CSamplingDevice(fs)};
    std::string bytes;
    Ptr<vantor::io::IReadFile> memory;
    std::optional<CColladaDatabase> database;
    Ptr<vantor::scene::ISceneNode> root{new vantor::scene::CEmptySceneNode(-1)};
    Ptr<CSceneNodeAnimatorSet> animator;

    explicit SCharacter(tools::EKeyStorage storage) : bytes(rigDatabase(storage)) {
        memory = vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "rig.bdae", false);
        const Ptr<CResFile> file(new CResFile("rig.bdae", memory.get(), true));
        // The file goes through the resource manager's post-load step before the database is made
        // from it. That is why database is optional: it can only be constructed here, not in the
        // initializer list.
        device->getResFileManager()->postLoadProcess(*file, memory.get());
        database.emplace(file);
        for (int j = 0; j < kJoints; ++j) {
            root->addChild(Ptr<vantor::scene::ISceneNode>(new CJointNode("joint" + std::to_string(j))));
        }
        animator = new CSceneNodeAnimatorSet(*database);
        root->addAnimator(animator);
        // Comes last, once the joints and the animator set are on the root, so that the cookie's
        // lists are made from the complete tree. AnimatorSetIntoRecord builds its record from this
        // cookie.
        animator->getTreeCookie()->rebuildLists();
    }
    ~SCharacter() {
        // Takes the set off the root before the character's own reference is dropped, so the set
        // is let go while the database is still there.
        root->removeAnimators();
        animator = nullptr;
    }
};

// The character, cookie and record are made once, outside the timed loop, so an iteration costs
// one sampling of the whole rig. The storage is the only thing that differs between the three
// registered runs.
void AnimatorSetIntoRecord(benchmark::State& state, tools::EKeyStorage storage) {
    SCharacter character(storage);
    const Ptr<CAnimationTreeCookie> cookie = character.animator->getTreeCookie();
    detail::CBlendingBuffer record(cookie, 1);
    for (auto _ : state) {
        character.animator->applyAnimationValues(kStepMs, cookie, {&record, 0});
        benchmark::DoNotOptimize(record.getData());
    }
    // Shows how many channels were bound, to be held against the rig's 192 tracks: a run that
    // bound fewer would look faster than it is.
    state.counters["channels"] = static_cast<double>(cookie->getChannelCount());
    // One item is one whole pose, as in GlmLoop, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations());
}

void GlmLoop(benchmark::State& state) {
    // Keys are computed before timing starts and laid out joint after joint: key k of joint j is
    // at j * kKeys + k, so key 5 of joint 2 is at 607.
    const std::vector<int32_t> times = keyTimes();
    std::vector<glm::vec3> positions, scales;
    std::vector<glm::quat> rotations;
    for (int j = 0; j < kJoints; ++j) {
        for (int k = 0; k < kKeys; ++k) {
            positions.push_back(positionKey(j, k));
            rotations.push_back(rotationKey(j, k));
            scales.push_back(scaleKey(j, k));
        }
    }
    struct SPose {
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
    };
    std::vector<SPose> pose(kJoints);
    float time = 0.0f;
    for (auto _ : state) {
        // Wraps at the end of the clip: after 303 steps the time is 9999, and the next step gives
        // 10032 - 10000 = 32.
        time = std::fmod(time + kStepMs, kClipMs);
        for (int j = 0; j < kJoints; ++j) {
            // Each track searches its own keys, as the tracks of a rig without shared keys do.
            const auto keyOf = [&] {
                // upper_bound finds the first key later than the time, and the one before it
                // starts the interval. At 50 ms that is index 2 (66 ms), so k is 1. The clamp ends
                // at kKeys - 2 because k + 1 is read as well.
                const auto next = std::upper_bound(times.begin(), times.end(), static_cast<int32_t>(time));
                return static_cast<int>(std::clamp<std::ptrdiff_t>(next - times.begin() - 1, 0, kKeys - 2));
            };
            const auto fraction = [&](int k) {
                // At 50 ms, between the keys at 33 and 66, this is 17 / 33, about 0.52.
                return std::clamp((time - static_cast<float>(times[k])) / static_cast<float>(times[k + 1] - times[k]),
                                  0.0f, 1.0f);
            };
            const std::size_t base = static_cast<std::size_t>(j) * kKeys;
            int k = keyOf();
            pose[j].position = glm::mix(positions[base + k], positions[base + k + 1], fraction(k));
            k = keyOf();
            pose[j].rotation = glm::slerp(rotations[base + k], rotations[base + k + 1], fraction(k));
            k = keyOf();
            pose[j].scale = glm::mix(scales[base + k], scales[base + k + 1], fraction(k));
        }
        benchmark::DoNotOptimize(pose.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// A 300-key track sampled every 33 ms: from the previous key, or by a binary search each time.
void KeySearch(benchmark::State& state, bool hinted) {
    SCharacter character(tools::EKeyStorage::Float);
    // Track 0 is joint 0's position. The table looked up for time 0 has to hold the sampler's time
    // buffer, because the result of find is dereferenced.
    const STrackRecord* track = character.database->getTrackRecord(0);
    const SKeyBufferTable* keys = character.database->getKeyBuffers(character.database->findAnimationSegment(0));
    const STrackContext context{track, keys, nullptr};
    const SKeyBuffer& times = *keys->find(track->samplers[0].timeBuffer);
    // Kept across iterations, since the hinted search starts from the key found last. When the
    // clip wraps from 9999 to 32 ms the hint is 299 keys off, so about one step in 303 also
    // measures a miss.
    int32_t key = 0;
    float fraction = 0.0f;
    float time = 0.0f;
    for (auto _ : state) {
        time = std::fmod(time + kStepMs, kClipMs);
        // Both searches take the same arguments, and the flag is fixed for a run, so the branch
        // costs both runs the same.
        const bool between = hinted ? findKeyHinted(context, 0, times, time, key, fraction)
                                    : findKey(context, 0, times, time, key, fraction);
        benchmark::DoNotOptimize(between);
        benchmark::DoNotOptimize(key);
    }
}

void HolderStaysInItsBlock(benchmark::State& state) {
    SCharacter character(tools::EKeyStorage::Float);
    CAnimationStreamingManager& manager = *CAnimationStreamingManager::getInstance();
    // Declared after the character, so the holder is destroyed before the database its block came
    // from.
    CAnimationBlockHolder holder;
    const CAnimationStreamingManager::SBlockKey key{&*character.database, TResRef<SAnimationClip>(), 500};
    // The first acquire is left out of the timing. The loop then repeats the same key, so it
    // measures only a holder that already has its block.
    manager.acquireBlock(key, holder);
    for (auto _ : state) {
        manager.acquireBlock(key, holder);
        benchmark::DoNotOptimize(holder.get());
    }
}

// The mutex is local to a single thread, so lock never waits. This is the least a locking holder
// would pay per call.
void MutexLockUnlock(benchmark::State& state) {
    std::mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        benchmark::DoNotOptimize(&mutex);
        mutex.unlock();
    }
}

} // namespace

// Name replaces the generated function/case name, so the runs share the prefix
// BM_AnimationSampling_ and one benchmark filter selects them together.
BENCHMARK_CAPTURE(AnimatorSetIntoRecord, float, tools::EKeyStorage::Float)
    ->Name("BM_AnimationSampling_AnimatorSetFloat");
BENCHMARK_CAPTURE(AnimatorSetIntoRecord, s16, tools::EKeyStorage::Short)->Name("BM_AnimationSampling_AnimatorSetS16");
BENCHMARK_CAPTURE(AnimatorSetIntoRecord, s8, tools::EKeyStorage::Char)->Name("BM_AnimationSampling_AnimatorSetS8");
BENCHMARK(GlmLoop)->Name("BM_AnimationSampling_GlmLoop");
BENCHMARK_CAPTURE(KeySearch, hinted, true)->Name("BM_AnimationSampling_HintedSearch");
BENCHMARK_CAPTURE(KeySearch, binary, false)->Name("BM_AnimationSampling_BinarySearch");
BENCHMARK(HolderStaysInItsBlock)->Name("BM_AnimationSampling_BlockHolderStays");
BENCHMARK(MutexLockUnlock)->Name("BM_AnimationSampling_MutexLockUnlock");

} // namespace vesk::bench::animation_sampling
