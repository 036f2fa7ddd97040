#pragma once

// Scene databases holding animation, written from a plain description: tracks of every type and key
// encoding with their samplers, quantization and target info, the segments that hold the key buffers,
// clips, the built-in clip, an event track, the shared-key and difference flags, and animation-set
// records. Every segment of the file holds all the keys (absolute times), in one key-buffer record.

#include "tools/bdae/CBdaeWriter.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// How a sampler's key values are written: little-endian floats, signed 16-bit or 8-bit integers (the
// quantized encodings), or unsigned bytes (colours).
enum class EKeyStorage { Float, Short, Char, Byte };

struct SSamplerDescription {
    // The track type its channel names (1 to 119).
    int32_t channelType = 0;
    // 1 8-bit frame numbers, 3 16-bit frame numbers, 4 milliseconds.
    int32_t timeEncoding = 4;
    std::vector<int32_t> times;
    bool interpolate = true;
    // The record's element kind (1 bytes, 6 floats) and component count.
    int32_t elementKind = 6;
    int32_t components = 1;
    EKeyStorage storage = EKeyStorage::Float;
    // Key values in key order, `components` numbers per key; whole numbers for the integer storages.
    std::vector<float> values;
    // What the record states instead of the layout written (-1: as written), for damaged files.
    int32_t timeBuffer = -1;
    int32_t valueBuffer = -1;
    int32_t valueOffset = -1;
    int32_t valueStride = -1;
};

struct STrackDescription {
    std::string name;
    std::string target;
    // The channels' second word: a material parameter's name (type 114), else the component byte.
    std::string parameter;
    uint8_t component = 0;
    // One sampler and one channel each; the first names the track's type.
    std::vector<SSamplerDescription> samplers;
    // The quantization record's encoding (0 8-bit, 1 16-bit, 2 floats) with one scale and offset per
    // component; -1 writes no record.
    int32_t quantization = -1;
    std::vector<float> scales;
    std::vector<float> offsets;
    // The target info: component mask, the parameter's component count and the default value's bytes
    // (FloatBytes for floats; empty writes a null pointer).
    bool targetInfo = false;
    int32_t componentMask = 15;
    int32_t componentCount = 0;
    std::string defaultValue;
};

struct SClipDescription {
    std::string name;
    int32_t start = 0;
    int32_t end = 0;
};

// A time span of the animation: [start, end) milliseconds.
struct SSegmentDescription {
    int32_t start = 0;
    int32_t end = 0;
};

struct SEventKeyDescription {
    // In the track's time encoding.
    int32_t time = 0;
    std::vector<std::string> names;
};

struct SEventTrackDescription {
    int32_t timeEncoding = 4;
    std::vector<SEventKeyDescription> keys;
};

struct SAnimationSetDescription {
    std::string name;
    std::vector<std::string> libraries;
};

struct SAnimationDescription {
    // The built-in clip: the whole animation.
    SClipDescription wholeAnimation;
    std::vector<SClipDescription> clips;
    // Empty: one segment over the whole animation.
    std::vector<SSegmentDescription> segments;
    std::vector<STrackDescription> tracks;
    // Every sampler uses the first sampler's times: the key buffers are one time buffer and one value
    // buffer, and the flag in the animation data says so.
    bool sharedKeys = false;
    bool storedAsDifference = false;
    // Each segment's key buffers lie in a record of its own in the file's stream section (read on demand)
    // instead of in the database.
    bool streamedSegments = false;
    std::optional<SEventTrackDescription> events;
    std::vector<SAnimationSetDescription> sets;
};

// One track of every type, in every key encoding each type has (float, 16-bit and 8-bit keys for nodes;
// bytes for colours; every material-parameter class; a texture transform of five channels), keyed at 0,
// 500 and 1000 ms in the time encoding given (frames 0, 15 and 30 for the frame encodings). Targets are
// named after their track type ("node", "camera", "light", "emitter", "morph", "material"); every track
// of this animation gets a class when loaded.
SAnimationDescription AnimationOfEveryTrack(int32_t timeEncoding = 4, bool sharedKeys = false);

// Clips of the given length, one after the other in the order of the names, and the whole animation over them
// all; no tracks yet.
SAnimationDescription ClipsInSequence(const std::vector<std::string>& names, int32_t clipMs);

// A segment whose key buffers lie in a streamed block of the writer, placed by WriteWithStreamedSegments.
struct SStreamedSegment {
    CBdaeWriter::TRecord<vantor::collada::SAnimationSegment> record;
    int32_t block = 0;
};

// Writes the animation into the writer's root block and main data; answers its streamed segments.
std::vector<SStreamedSegment> AddAnimation(CBdaeWriter& writer, const SAnimationDescription& animation);
// The file, with the streamed segments' records (relocation words, then data) as its stream section and each
// segment naming its record's offset, relocation count and data size.
std::string WriteWithStreamedSegments(CBdaeWriter& writer, const std::vector<SStreamedSegment>& streamed);
// A database holding only the animation.
std::string WriteAnimationDatabase(const SAnimationDescription& animation);

// Little-endian floats, as default values and quantization arrays are stored.
std::string FloatBytes(std::initializer_list<float> values);

} // namespace tools
