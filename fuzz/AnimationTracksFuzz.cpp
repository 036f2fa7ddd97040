// Scene databases with animation from arbitrary bytes, mapped from memory: every track is given its class
// and checked when the file is resolved, and then every track that kept its class is evaluated against the
// key buffers of every segment held in the file, at several times, plainly, from key hints and through the
// key cache, and its values blended; and each track is played over every clip of the file's clip table, at
// the clip's start, middle and end. The sanitizers see any read past the checked keys.
#include "vantor/collada/CAnimationTrackEx.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/CResFileManager.h"
#include "vantor/collada/STrackContext.h"
#include "vantor/io/CFileSystem.h"
#include "vantor/io/CMemoryReadFile.h"

#include "bkf/Fs.h"
#include "tests/support/QuietDevice.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

using vantor::Ptr;
namespace collada = vantor::collada;

// A device whose file system serves no file: external effect files of the input are missing.
class CAnimationFuzzDevice : public tests::QuietDevice {
public:
    explicit CAnimationFuzzDevice(bkf::Fs& fs) { m_fileSystem = new vantor::io::CFileSystem(fs); }
};

CAnimationFuzzDevice& animationFuzzDevice() {
    static bkf::Fs fs;
    static Ptr<CAnimationFuzzDevice> instance(new CAnimationFuzzDevice(fs));
    return *instance;
}

volatile uint32_t g_animationSink = 0;

void consumeAnimationValue(const uint8_t* value, int size) {
    uint32_t sum = 0;
    for (int i = 0; i < size; ++i) {
        sum = sum * 31 + value[i];
    }
    g_animationSink = g_animationSink + sum;
}

void evaluateTrack(const collada::STrackRecord& track, const collada::SKeyBufferTable& keys) {
    const collada::CAnimationTrackEx& trackClass = *track.trackClass;
    const int size = trackClass.getValueSize();
    constexpr float kTimes[] = {-1e9f,
                                -5.0f,
                                0.0f,
                                33.333332f,
                                99.5f,
                                500.0f,
                                999.0f,
                                1000.0f,
                                65535.0f,
                                4e9f,
                                std::numeric_limits<float>::quiet_NaN()};
    alignas(16) uint8_t values[4][32] = {};
    collada::SKeyCache cache;
    for (const uint8_t enabled : {uint8_t{0}, uint8_t{1}}) {
        cache.enabled = enabled;
        const collada::STrackContext context{&track, &keys, &cache};
        int32_t hint = 0;
        for (const float time : kTimes) {
            for (const bool interpolate : {true, false}) {
                trackClass.getValue(context, time, values[0], interpolate);
                consumeAnimationValue(values[0], size);
                trackClass.getValueHinted(context, time, values[1], hint, interpolate);
                consumeAnimationValue(values[1], size);
            }
            for (const int32_t from : {-7, 3, 1 << 20}) {
                hint = from;
                trackClass.getValueHinted(context, time, values[2], hint, true);
                consumeAnimationValue(values[2], size);
            }
        }
    }
    trackClass.getKeyValue({&track, &keys, nullptr}, 0, values[3]);
    const float weights[] = {0.25f, 0.75f, -1.0f, 0.0f};
    trackClass.blend(values, weights, 4, values[3]);
    trackClass.blendAdditive(values, weights, 3, values[3]);
    trackClass.getDelta(values, 4, values[3]);
    trackClass.getDeltaMasked(values, 2, 0x39, values[3]);
    consumeAnimationValue(values[3], size);
}

// The track over the clip's bounds as a player samples them: start, middle, the last millisecond and the end,
// computed without overflow whatever the stored bounds.
void playClip(const collada::STrackRecord& track, const collada::SKeyBufferTable& keys,
              const collada::TResRef<collada::SAnimationClip>& clip) {
    const int64_t start = clip.get(collada::SAnimationClip::start);
    const int64_t end = clip.get(collada::SAnimationClip::end);
    alignas(16) uint8_t value[32] = {};
    collada::SKeyCache cache;
    cache.enabled = 1;
    const collada::STrackContext context{&track, &keys, &cache};
    int32_t hint = 0;
    for (const int64_t time : {start, start + (end - start) / 2, end - 1, end}) {
        track.trackClass->getValue(context, static_cast<float>(time), value, true);
        track.trackClass->getValueHinted(context, static_cast<float>(time), value, hint, true);
        consumeAnimationValue(value, track.trackClass->getValueSize());
    }
}

} // namespace

int FuzzAnimationTracks(const uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    CAnimationFuzzDevice& device = animationFuzzDevice();
    const Ptr<vantor::io::IReadFile> memory = vantor::io::createMemoryReadFile(
        reinterpret_cast<const char*>(data), static_cast<int32_t>(size), "animation.bdae", false);
    const Ptr<collada::CResFile> file(new collada::CResFile("animation.bdae", memory.get(), true));
    if (!file->isLoaded()) {
        return 0;
    }
    device.getResFileManager()->postLoadProcess(*file, memory.get());
    const collada::CAnimationTrackTable& tracks = file->getAnimationTracks();
    const int32_t segments =
        file->getRoot().get(collada::SResRoot::segments).get(collada::SAnimationSegmentTable::segments).size();
    for (int32_t s = 0; s < segments; ++s) {
        const collada::SKeyBufferTable* keys = tracks.getSegmentKeyBuffers(s);
        for (int32_t t = 0; keys != nullptr && t < tracks.getTrackCount(); ++t) {
            if (tracks.getTrack(t)->trackClass == nullptr) {
                continue;
            }
            evaluateTrack(*tracks.getTrack(t), *keys);
            const auto clips = file->getRoot().get(collada::SResRoot::clips);
            for (int32_t c = 0; c < clips.size() && c < 16; ++c) {
                playClip(*tracks.getTrack(t), *keys, clips[c]);
            }
            playClip(*tracks.getTrack(t), *keys, file->getRoot().get(collada::SResRoot::defaultClip));
        }
    }
    return 0;
}
