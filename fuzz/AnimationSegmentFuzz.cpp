// Stream records of animation segments from arbitrary bytes: the input is a relocation count (32-bit) and then the
// record (that many relocation words, then the data). The record is read into a block of its own and checked
// against the tracks of a fixed database of every track type; when it loads, every track is evaluated against
// its key buffers at several times, plainly and from key hints. The sanitizers see any read outside the block.
#include "vantor/collada/CAnimationTrackEx.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/CResFileManager.h"
#include "vantor/collada/CStreamedAnimationSegment.h"
#include "vantor/collada/STrackContext.h"
#include "vantor/collada/STrackRecord.h"
#include "vantor/io/CFileSystem.h"
#include "vantor/io/CMemoryReadFile.h"

#include "bkf/Fs.h"
#include "tests/support/QuietDevice.h"
#include "tools/bdae/AnimationDatabase.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using vantor::Ptr;
namespace collada = vantor::collada;

class CSegmentFuzzDevice : public tests::QuietDevice {
public:
    explicit CSegmentFuzzDevice(bkf::Fs& fs) { m_fileSystem = new vantor::io::CFileSystem(fs); }
};

// The tracks the records are checked against: those of the seeds' database.
struct SSegmentFuzzTracks {
    bkf::Fs fs;
    Ptr<CSegmentFuzzDevice> device{new CSegmentFuzzDevice(fs)};
    std::string bytes;
    Ptr<collada::CResFile> file;

    SSegmentFuzzTracks() {
        tools::SAnimationDescription animation = tools::AnimationOfEveryTrack(4, false);
        animation.streamedSegments = true;
        bytes = tools::WriteAnimationDatabase(animation);
        const Ptr<vantor::io::IReadFile> memory =
            vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "segments.bdae", false);
        file = new collada::CResFile("segments.bdae", memory.get(), true);
        device->getResFileManager()->postLoadProcess(*file, memory.get());
    }
};

SSegmentFuzzTracks& segmentFuzzTracks() {
    static SSegmentFuzzTracks tracks;
    return tracks;
}

volatile uint32_t g_segmentSink = 0;

void evaluateSegmentTrack(const collada::STrackRecord& track, const collada::SKeyBufferTable& keys) {
    const collada::CAnimationTrackEx& trackClass = *track.trackClass;
    alignas(16) uint8_t value[64] = {};
    const collada::STrackContext context{&track, &keys, nullptr};
    int32_t hint = 0;
    for (const float time : {-10.0f, 0.0f, 250.0f, 500.0f, 999.0f, 1000.0f, 1e7f}) {
        trackClass.getValue(context, time, value, true);
        trackClass.getValueHinted(context, time, value, hint, true);
        g_segmentSink = g_segmentSink + value[0];
    }
}

} // namespace

int FuzzAnimationSegment(const uint8_t* data, std::size_t size) {
    if (size < 4 || size > (1u << 20)) {
        return 0;
    }
    const uint32_t relocations = static_cast<uint32_t>(data[0]) | (static_cast<uint32_t>(data[1]) << 8) |
                                 (static_cast<uint32_t>(data[2]) << 16) | (static_cast<uint32_t>(data[3]) << 24);
    const std::size_t record = size - 4;
    if (relocations > record / 4) {
        return 0;
    }
    const collada::CAnimationTrackTable& tracks = segmentFuzzTracks().file->getAnimationTracks();
    const Ptr<vantor::io::IReadFile> stream = vantor::io::createMemoryReadFile(
        reinterpret_cast<const char*>(data + 4), static_cast<int32_t>(record), "segment", false);
    const char* fault = nullptr;
    const std::unique_ptr<collada::CStreamedAnimationSegment> segment = collada::CStreamedAnimationSegment::load(
        *stream, 0, relocations, static_cast<uint32_t>(record - 4 * std::size_t{relocations}), tracks, fault);
    if (segment == nullptr) {
        return 0;
    }
    for (int32_t t = 0; t < tracks.getTrackCount(); ++t) {
        if (tracks.getTrack(t)->trackClass != nullptr) {
            evaluateSegmentTrack(*tracks.getTrack(t), segment->getKeyBuffers());
        }
    }
    return 0;
}
