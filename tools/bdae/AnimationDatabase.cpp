/*
 * Turns a plain animation description into the records of a binary scene database. Keys are first
 * encoded into byte buffers, with a note per sampler of where they went; tracks then refer to the
 * buffers by index and offset. Those notes form a flat list in track order, so laying out keys and
 * writing tracks must walk the samplers alike. The key buffers land either in one record shared by
 * the segments or in a streamed copy per segment, and streamed copies need a second pass that
 * fills in file offsets once sizes are known.
 */
#include "tools/bdae/AnimationDatabase.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tools {

namespace {

using namespace vantor::collada;
using W = CBdaeWriter;

// Writes the low bytes of the value, lowest first, whatever the machine's byte order. For example
// 500 (0x1F4) at width 2 becomes F4 01. Higher bytes are dropped, so the caller picks a width that
// holds the value.
void appendAnimationWord(std::string& bytes, uint32_t value, uint32_t width) {
    for (uint32_t i = 0; i < width; ++i) {
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// Encodings other than the two frame-number ones get 4 bytes per time, which covers milliseconds.
uint32_t animationTimeWidth(int32_t encoding) {
    return encoding == kFrameTimes8 ? 1 : encoding == kFrameTimes16 ? 2 : 4;
}

// Times are stored as given, with no conversion between frames and milliseconds: the caller
// supplies them in the unit of the encoding. With 8-bit frames the keys 0, 15, 30 become the three
// bytes 00 0F 1E.
std::string encodeAnimationTimes(int32_t encoding, const std::vector<int32_t>& times) {
    std::string bytes;
    for (const int32_t time : times) {
        appendAnimationWord(bytes, static_cast<uint32_t>(time), animationTimeWidth(encoding));
    }
    return bytes;
}

uint32_t keyStorageWidth(EKeyStorage storage) {
    switch (storage) {
    case EKeyStorage::Float:
        return 4;
    case EKeyStorage::Short:
        return 2;
    case EKeyStorage::Char:
    case EKeyStorage::Byte:
        return 1;
    }
    // Reached only by a value outside the enumerators; the cases above return for each named
    // storage.
    return 4;
}

// Packs the numbers back to back with no padding between keys, so the stride worked out in
// layOutKeyBuffers is exactly components times width.
std::string encodeAnimationValues(EKeyStorage storage, const std::vector<float>& values) {
    std::string bytes;
    for (const float value : values) {
        uint32_t word = 0;
        if (storage == EKeyStorage::Float) {
            std::memcpy(&word, &value, 4);
        } else {
            // Rounds to the nearest whole number, halves away from zero, then passes through a
            // signed integer so that negative values keep their two's complement low bytes: -20 as
            // Char becomes EC. Converting a negative float straight to unsigned would be
            // undefined.
            word = static_cast<uint32_t>(static_cast<int32_t>(std::lround(value)));
        }
        appendAnimationWord(bytes, word, keyStorageWidth(storage));
    }
    return bytes;
}

std::string floatArrayBytes(const std::vector<float>& values) {
    std::string bytes;
    for (const float value : values) {
        uint32_t word;
        std::memcpy(&word, &value, 4);
        appendAnimationWord(bytes, word, 4);
    }
    return bytes;
}

// Where a sampler's keys went: buffer indices, and the values' offset and stride.
struct SWrittenKeys {
    // Both indices count entries of the animation's key-buffer record, not bytes.
    int32_t timeBuffer = 0;
    int32_t valueBuffer = 0;
    // Bytes from the start of the value buffer to the first key, and from one key to the next. The
    // offset stays 0 when the sampler has a value buffer of its own.
    uint32_t valueOffset = 0;
    uint32_t valueStride = 0;
};

// The key buffers of the animation, and where each sampler's keys lie in them (track by track).
void layOutKeyBuffers(const SAnimationDescription& animation, std::vector<std::string>& buffers,
                      std::vector<SWrittenKeys>& written) {
    // Shared layout fixes buffer 0 as the times and buffer 1 as all the values. Only the first
    // sampler of the first track supplies times; the others' times are not written. Without such a
    // sampler both buffers still exist but are empty, so the indices stay valid.
    if (animation.sharedKeys) {
        const bool any = !animation.tracks.empty() && !animation.tracks[0].samplers.empty();
        const SSamplerDescription* first = any ? &animation.tracks[0].samplers[0] : nullptr;
        buffers.push_back(first != nullptr ? encodeAnimationTimes(first->timeEncoding, first->times) : "");
        buffers.emplace_back();
    }
    for (const STrackDescription& track : animation.tracks) {
        for (const SSamplerDescription& sampler : track.samplers) {
            SWrittenKeys keys;
            // Size of one key in bytes: three components stored as Short give 3 * 2 = 6.
            keys.valueStride = static_cast<uint32_t>(sampler.components) * keyStorageWidth(sampler.storage);
            const std::string values = encodeAnimationValues(sampler.storage, sampler.values);
            if (animation.sharedKeys) {
                std::string& shared = buffers[1];
                // Pads to a multiple of 4 so that float keys following byte or short keys start
                // aligned. After 18 bytes of values, (18 + 3) / 4 * 4 = 20, so the next sampler
                // begins at 20. The offset has to be read after this padding and before the values
                // are appended.
                shared.resize((shared.size() + 3) / 4 * 4, '\0');
                keys.timeBuffer = 0;
                keys.valueBuffer = 1;
                keys.valueOffset = static_cast<uint32_t>(shared.size());
                shared += values;
            } else {
                // Each index is the list's size just before its push, so the order of these four
                // lines matters. Sampler n, counted over all tracks, gets buffers 2n and 2n + 1.
                keys.timeBuffer = static_cast<int32_t>(buffers.size());
                buffers.push_back(encodeAnimationTimes(sampler.timeEncoding, sampler.times));
                keys.valueBuffer = static_cast<int32_t>(buffers.size());
                buffers.push_back(values);
            }
            // One entry per sampler, even when its values are empty; AddAnimation finds a track's
            // entries by counting samplers.
            written.push_back(keys);
        }
    }
}

// Reserves the count record and its entry table first, then adds the key bytes. Adding bytes
// between the two would push the entries away from the count. The block chooses between the main
// data and a streamed block, and the record, entries and bytes must share it.
W::TRecord<SKeyBuffers> addKeyBuffers(W& writer, const std::vector<std::string>& buffers, int32_t block = W::kMain) {
    const auto record = writer.add<SKeyBuffers>(block);
    const auto entries = writer.addTable<SKeyBufferEntry>(static_cast<int32_t>(buffers.size()), block);
    // The record has no pointer set to its entries, so their place is implied by the count's. A
    // mismatch would give an unreadable file, hence the abort. With no buffers there is nothing to
    // place and the test is skipped.
    if (!buffers.empty() && entries.first.position != record.place.position + SKeyBuffers::kEntriesOffset) {
        std::fprintf(stderr, "AddAnimation: key buffer entries must follow their count\n");
        std::abort();
    }
    writer.set(record, SKeyBuffers::count, static_cast<uint32_t>(buffers.size()));
    for (std::size_t i = 0; i < buffers.size(); ++i) {
        const auto entry = entries[static_cast<int32_t>(i)];
        writer.set(entry, SKeyBufferEntry::size, static_cast<uint32_t>(buffers[i].size()));
        // An empty buffer keeps its entry with size 0 and no data pointer, so the indices of later
        // buffers do not shift.
        if (!buffers[i].empty()) {
            writer.set(entry, SKeyBufferEntry::data, writer.addBytes(buffers[i], block));
        }
    }
    return record;
}

// Expects `written` to point at the entry of this track's first sampler, with the rest following
// in sampler order. Sampler s and channel s describe the same keys, so both tables have the same
// length.
void addAnimationTrack(W& writer, W::TRecord<SAnimation> record, const STrackDescription& track,
                       const SWrittenKeys* written) {
    writer.set(record, SAnimation::name, track.name);
    const auto count = static_cast<int32_t>(track.samplers.size());
    const auto samplers = writer.addTable<SAnimationSampler>(count);
    const auto channels = writer.addTable<SChannel>(count);
    for (int32_t s = 0; s < count; ++s) {
        const SSamplerDescription& sampler = track.samplers[static_cast<std::size_t>(s)];
        const SWrittenKeys& keys = written[s];
        const auto stored = samplers[s];
        writer.set(stored, SAnimationSampler::interpolate, sampler.interpolate ? 1 : 0);
        writer.set(stored, SAnimationSampler::timeEncoding, sampler.timeEncoding);
        // An override of 0 or more wins over the layout's own result, so 0 is a real override and
        // only negative values mean "as written". The same holds for the value buffer, offset and
        // stride below.
        writer.set(stored, SAnimationSampler::timeBuffer,
                   sampler.timeBuffer >= 0 ? sampler.timeBuffer : keys.timeBuffer);
        writer.set(stored, SAnimationSampler::elementKind, sampler.elementKind);
        writer.set(stored, SAnimationSampler::componentCount, sampler.components);
        writer.set(stored, SAnimationSampler::valueBuffer,
                   sampler.valueBuffer >= 0 ? sampler.valueBuffer : keys.valueBuffer);
        // Offset and stride are stored in 16 bits, so in the shared layout a sampler's values must
        // start no later than byte 65535.
        writer.set(stored, SAnimationSampler::valueOffset,
                   static_cast<uint16_t>(sampler.valueOffset >= 0 ? static_cast<uint32_t>(sampler.valueOffset)
                                                                  : keys.valueOffset));
        writer.set(stored, SAnimationSampler::valueStride,
                   static_cast<uint16_t>(sampler.valueStride >= 0 ? static_cast<uint32_t>(sampler.valueStride)
                                                                  : keys.valueStride));
        const auto channel = channels[s];
        writer.set(channel, SChannel::targetName, track.target);
        writer.set(channel, SChannel::kind, sampler.channelType);
        // A channel carries either a parameter name or a component byte. A track with a non-empty
        // parameter therefore leaves its component unwritten.
        if (!track.parameter.empty()) {
            writer.set(channel, SChannel::secondName, track.parameter);
        } else {
            writer.set(channel, SChannel::component, track.component);
        }
    }
    // A track without samplers leaves both tables unset and still keeps its row, so track numbers
    // do not move.
    if (count > 0) {
        writer.set(record, SAnimation::samplers, samplers);
        // The channel table shares the sampler count; its pointer is set alone.
        writer.set(record, SAnimation::channels, channels);
    }
    // 0 is a valid encoding, so a negative number is what marks a track without quantization.
    // Empty scale or offset lists leave their pointers unset, independently of each other.
    if (track.quantization >= 0) {
        const auto quantization = writer.add<SAnimationQuantization>();
        writer.set(quantization, SAnimationQuantization::encoding, track.quantization);
        if (!track.scales.empty()) {
            writer.set(quantization, SAnimationQuantization::scales, writer.addBytes(floatArrayBytes(track.scales)));
        }
        if (!track.offsets.empty()) {
            writer.set(quantization, SAnimationQuantization::offsets, writer.addBytes(floatArrayBytes(track.offsets)));
        }
        writer.set(record, SAnimation::quantization, quantization);
    }
    // The record is written on the flag alone; an empty default value leaves just its pointer
    // unset.
    if (track.targetInfo) {
        const auto info = writer.add<SAnimationTargetInfo>();
        writer.set(info, SAnimationTargetInfo::componentMask, track.componentMask);
        writer.set(info, SAnimationTargetInfo::componentCount, track.componentCount);
        if (!track.defaultValue.empty()) {
            writer.set(info, SAnimationTargetInfo::defaultValue, writer.addBytes(track.defaultValue));
        }
        writer.set(record, SAnimation::targetInfo, info);
    }
}

// Splits the keys in two parallel parts: one packed array of times and one table of name lists.
// Entry k of both belongs to the same event, so neither may be sorted or filtered alone.
W::TRecord<SEventTrack> addEventTrack(W& writer, const SEventTrackDescription& events) {
    const auto record = writer.add<SEventTrack>();
    const auto count = static_cast<int32_t>(events.keys.size());
    writer.set(record, SEventTrack::timeEncoding, events.timeEncoding);
    writer.set(record, SEventTrack::timeCount, count);
    std::vector<int32_t> times;
    for (const SEventKeyDescription& key : events.keys) {
        times.push_back(key.time);
    }
    // Without keys the times pointer stays unset and the count is 0.
    if (count > 0) {
        writer.set(record, SEventTrack::times, writer.addBytes(encodeAnimationTimes(events.timeEncoding, times)));
    }
    const auto keys = writer.addTable<SEventKey>(count);
    for (int32_t k = 0; k < count; ++k) {
        const std::vector<std::string>& names = events.keys[static_cast<std::size_t>(k)].names;
        // An event may carry several names or none; each key gets its own list, whose length is
        // that of its names.
        const auto entries = writer.addTable<SStringEntry>(static_cast<int32_t>(names.size()));
        for (std::size_t n = 0; n < names.size(); ++n) {
            writer.set(entries[static_cast<int32_t>(n)], SStringEntry::text, names[n]);
        }
        writer.set(keys[k], SEventKey::names, entries);
    }
    writer.set(record, SEventTrack::keys, keys);
    return record;
}

} // namespace

std::string FloatBytes(std::initializer_list<float> values) {
    return floatArrayBytes(std::vector<float>(values));
}

// Clip i spans i * clipMs to (i + 1) * clipMs, so each starts where the one before ends. Three
// names at 100 ms give 0-100, 100-200 and 200-300, with "all" over 0-300. No names give an empty
// clip list and a whole animation of length 0.
SAnimationDescription ClipsInSequence(const std::vector<std::string>& names, int32_t clipMs) {
    const int32_t length = static_cast<int32_t>(names.size()) * clipMs;
    SAnimationDescription animation;
    animation.wholeAnimation = {"all", 0, length};
    for (size_t i = 0; i < names.size(); ++i) {
        const int32_t start = static_cast<int32_t>(i) * clipMs;
        animation.clips.push_back({names[i], start, start + clipMs});
    }
    return animation;
}

SAnimationDescription AnimationOfEveryTrack(int32_t timeEncoding, bool sharedKeys) {
    // Both lists mark the same moments at 30 frames a second: frame 15 is 500 ms and frame 30 is
    // 1000 ms. The clips below stay in milliseconds either way.
    const std::vector<int32_t> times = timeEncoding == kFrameTimes8 || timeEncoding == kFrameTimes16
                                           ? std::vector<int32_t>{0, 15, 30}
                                           : std::vector<int32_t>{0, 500, 1000};
    // Gives every sampler the same three times, which is why the shared-key layout loses nothing
    // here. The values must hold three keys of `components` numbers.
    const auto keys = [&](int32_t type, int32_t components, EKeyStorage storage, std::vector<float> values) {
        SSamplerDescription sampler;
        sampler.channelType = type;
        sampler.timeEncoding = timeEncoding;
        sampler.times = times;
        // Signed integer keys count as floats in the element kind, since they are quantized
        // floats; only unsigned bytes are marked as bytes.
        sampler.elementKind = storage == EKeyStorage::Byte ? 1 : 6;
        sampler.components = components;
        sampler.storage = storage;
        sampler.values = std::move(values);
        return sampler;
    };
    // Three keys of `components` numbers: 0s, then a ramp, then its double.
    const auto ramp = [](int32_t components, float step) {
        // With 3 components and step 0.25 the keys are (0, 0, 0), (0.25, 0.5, 0.75) and (0.5, 1,
        // 1.5), so the components differ and a mix-up would show.
        std::vector<float> values(static_cast<std::size_t>(components), 0.0f);
        for (int32_t k = 1; k <= 2; ++k) {
            for (int32_t c = 0; c < components; ++c) {
                values.push_back(step * static_cast<float>(k * (c + 1)));
            }
        }
        return values;
    };
    SAnimationDescription animation;
    animation.wholeAnimation = {"all", 0, 1000};
    animation.clips = {{"first", 0, 500}, {"second", 500, 1000}};
    animation.sharedKeys = sharedKeys;
    // The name ends in the number of tracks so far, which keeps names apart even for equal
    // targets: "node-0", "node-1". The returned reference points into the track vector, and the
    // next add may move its elements, so finish with a track before adding another.
    const auto add = [&](const char* target, SSamplerDescription sampler) -> STrackDescription& {
        STrackDescription track;
        track.name = std::string(target) + "-" + std::to_string(animation.tracks.size());
        track.target = target;
        track.samplers.push_back(std::move(sampler));
        animation.tracks.push_back(std::move(track));
        return animation.tracks.back();
    };
    // Fills one scale and one offset per component; the count must match the sampler's components.
    const auto quantize = [](STrackDescription& track, int32_t encoding, int32_t components, float scale) {
        track.quantization = encoding;
        track.scales.assign(static_cast<std::size_t>(components), scale);
        track.offsets.assign(static_cast<std::size_t>(components), 0.5f);
    };
    const auto defaults = [](STrackDescription& track, int32_t mask, int32_t count, std::string bytes) {
        track.targetInfo = true;
        track.componentMask = mask;
        track.componentCount = count;
        track.defaultValue = std::move(bytes);
    };
    struct SEncoding {
        EKeyStorage storage;
        int32_t quantization;
        float scale;
    };
    // A quantization of -1 marks plain floats, which get no record. The scales are one over the
    // largest signed 16-bit and 8-bit value, so the largest key stands for 1.
    const SEncoding encodings[] = {{EKeyStorage::Float, -1, 1.0f},
                                   {EKeyStorage::Short, 1, 1.0f / 32767.0f},
                                   {EKeyStorage::Char, 0, 1.0f / 127.0f}};
    for (const SEncoding& encoding : encodings) {
        // Step 20 keeps integer keys within 8 bits: the largest is 20 * 2 * 3 = 120, below 127.
        const float step = encoding.storage == EKeyStorage::Float ? 0.25f : 20.0f;
        // Whole positions and scales, one component of each, rotations, angles.
        for (const int32_t type : {1, 10}) {
            STrackDescription& track = add("node", keys(type, 3, encoding.storage, ramp(3, step)));
            if (encoding.quantization >= 0) {
                quantize(track, encoding.quantization, 3, encoding.scale);
            }
        }
        for (const int32_t type : {2, 3, 4, 11, 12, 13}) {
            STrackDescription& track = add("node", keys(type, 1, encoding.storage, ramp(1, step)));
            // The mask picks the one component the track animates: types 2, 3, 4 and likewise 11,
            // 12, 13 give 1, 2, 4. The default value holds all three components, so the two that
            // are not animated have a value too.
            defaults(track, 1 << ((type - 2) % 3 % 3), 3, FloatBytes({1, 2, 3}));
            if (encoding.quantization >= 0) {
                quantize(track, encoding.quantization, 1, encoding.scale);
            }
        }
        // The stored number that stands for 1.0: 1 for floats, about 32767 for Short and 127 for
        // Char.
        const float whole = encoding.storage == EKeyStorage::Float ? 1.0f : 1.0f / encoding.scale;
        // Three rotations of unit length: (0, 0, 0, 1), (0, 0.6, 0, 0.8) and (0, 0, 1, 0). As Char
        // the middle key is stored as 0, 76, 0, 102 after rounding.
        STrackDescription& rotation = add(
            "node", keys(5, 4, encoding.storage, {0, 0, 0, whole, 0, 0.6f * whole, 0, 0.8f * whole, 0, 0, whole, 0}));
        if (encoding.quantization >= 0) {
            quantize(rotation, encoding.quantization, 4, encoding.scale);
            // Replaces the 0.5 offsets from quantize, which would shift the components and spoil
            // the unit length.
            rotation.offsets.assign(4, 0.0f);
        }
        for (const int32_t type : {6, 7, 8, 9}) {
            STrackDescription& angle = add("node", keys(type, 1, encoding.storage, ramp(1, step)));
            // Mask 4 is the third component, and the default (0, 0, 1) has its 1 there.
            defaults(angle, 4, 3, FloatBytes({0, 0, 1}));
            if (encoding.quantization >= 0) {
                quantize(angle, encoding.quantization, 1, encoding.scale);
            }
        }
    }
    for (const int32_t type : {14, 15, 16, 17}) {
        add("camera", keys(type, 1, EKeyStorage::Float, {0.5f, 1.0f, 1.5f}));
    }
    add("morph", keys(18, 1, EKeyStorage::Float, {0, 0.5f, 1}));
    // Colour keys are written as unsigned bytes, so they may use the full range 0 to 255 and need
    // no quantization.
    add("light", keys(19, 3, EKeyStorage::Byte, {0, 0, 0, 100, 150, 200, 255, 255, 255}));
    add("light", keys(20, 1, EKeyStorage::Float, {1, 2, 3}));
    add("node", keys(24, 1, EKeyStorage::Float, {1, 0, 1}));
    add("emitter", keys(37, 3, EKeyStorage::Float, ramp(3, 1)));
    for (const int32_t type : {60, 65, 70}) {
        // The reference from add is used up within this statement, before the next add can move
        // the tracks.
        defaults(add("emitter", keys(type, 1, EKeyStorage::Float, ramp(1, 1))), 1, 3, FloatBytes({1, 2, 3}));
    }
    add("emitter", keys(40, 1, EKeyStorage::Float, ramp(1, 1)));
    // Material parameters: whole floats, single float components, whole bytes and byte channels.
    for (const int32_t components : {1, 2, 3, 4}) {
        add("material", keys(114, components, EKeyStorage::Float, ramp(components, 0.125f))).parameter = "floats";
    }
    struct SComponent {
        int32_t mask;
        int32_t count;
    };
    // Takes the last component of parameters with 2, 3, 4 and 1 components: mask 4 with count 3 is
    // the third of three. The default always holds four floats, enough for the largest count.
    for (const SComponent component : {SComponent{2, 2}, SComponent{4, 3}, SComponent{8, 4}, SComponent{1, 1}}) {
        STrackDescription& track = add("material", keys(114, 1, EKeyStorage::Float, ramp(1, 0.125f)));
        track.parameter = "float component";
        defaults(track, component.mask, component.count, FloatBytes({1, 2, 3, 4}));
    }
    for (const int32_t components : {3, 4}) {
        add("material", keys(114, components, EKeyStorage::Byte, ramp(components, 40))).parameter = "bytes";
    }
    for (const int32_t mask : {2, 8}) {
        // The keys are 0, 100 and 200; 200 fits an unsigned byte but would not fit a signed one.
        STrackDescription& track = add("material", keys(114, 1, EKeyStorage::Byte, ramp(1, 100)));
        track.parameter = "byte channel";
        // The four bytes are one default per channel. None of them is zero, so building the string
        // from the literal keeps all four.
        defaults(track, mask, 4, std::string("\x10\x20\x30\x40"));
    }
    // One track with five samplers: type 115 comes first and so names the track, and types 116 to
    // 119 are appended to it. No add may come between here and the last use of the reference.
    STrackDescription& texture = add("material", keys(115, 1, EKeyStorage::Float, ramp(1, 0.25f)));
    texture.parameter = "texture0";
    for (const int32_t type : {116, 117, 118, 119}) {
        // Type 117 runs 0, 45, 90; the other appended types run 0, 0.5, 1.
        texture.samplers.push_back(keys(type, 1, EKeyStorage::Float, ramp(1, type == 117 ? 45.0f : 0.5f)));
    }
    defaults(texture, 15, 5, FloatBytes({0, 0, 0, 1, 1}));
    return animation;
}

// Fills the root and the data inlined in it. The keys are laid out before segments and tracks,
// since both refer to the buffers. With streamed segments the result lists what
// WriteWithStreamedSegments must still complete; otherwise it is empty.
std::vector<SStreamedSegment> AddAnimation(CBdaeWriter& writer, const SAnimationDescription& animation) {
    const auto root = writer.root();
    const auto data = writer.inlined(root, SResRoot::animationData);
    const auto whole = writer.inlined(data, SAnimationData::builtInClip);
    // An empty name leaves the field unset, while start and end are written regardless.
    if (!animation.wholeAnimation.name.empty()) {
        writer.set(whole, SAnimationClip::name, animation.wholeAnimation.name);
    }
    writer.set(whole, SAnimationClip::start, animation.wholeAnimation.start);
    writer.set(whole, SAnimationClip::end, animation.wholeAnimation.end);
    writer.set(data, SAnimationData::sharedKeys, animation.sharedKeys ? 1 : 0);
    writer.set(data, SAnimationData::flags, animation.storedAsDifference ? SAnimationData::kStoredAsDifference : 0u);

    const auto clips = writer.addTable<SAnimationClip>(static_cast<int32_t>(animation.clips.size()));
    for (std::size_t i = 0; i < animation.clips.size(); ++i) {
        const auto clip = clips[static_cast<int32_t>(i)];
        writer.set(clip, SAnimationClip::name, animation.clips[i].name);
        writer.set(clip, SAnimationClip::start, animation.clips[i].start);
        writer.set(clip, SAnimationClip::end, animation.clips[i].end);
    }
    writer.set(data, SAnimationData::clips, clips);

    std::vector<std::string> buffers;
    std::vector<SWrittenKeys> written;
    layOutKeyBuffers(animation, buffers, written);
    std::vector<SSegmentDescription> spans = animation.segments;
    // Guarantees at least one segment, so the key buffers have a record that leads to them even
    // when the description names no spans.
    if (spans.empty()) {
        spans.push_back({animation.wholeAnimation.start, animation.wholeAnimation.end});
    }
    std::vector<SStreamedSegment> streamed;
    const auto segmentTable = writer.add<SAnimationSegmentTable>();
    const auto segments = writer.addTable<SAnimationSegment>(static_cast<int32_t>(spans.size()));
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const auto segment = segments[static_cast<int32_t>(i)];
        writer.set(segment, SAnimationSegment::start, spans[i].start);
        writer.set(segment, SAnimationSegment::end, spans[i].end);
        if (animation.streamedSegments) {
            // The segment's own copy of the key buffers, in a block of the stream section.
            const int32_t block = writer.addStreamedBlock();
            // Every streamed segment gets all the keys, not just those in its span, so buffer
            // indices and offsets in the tracks hold for whichever segment is loaded. The file
            // grows with the number of segments.
            addKeyBuffers(writer, buffers, block);
            streamed.push_back({segment, block});
        }
    }
    if (!animation.streamedSegments) {
        // The record is written once and the segments all point to it, so more segments cost no
        // further key data.
        const auto keyBuffers = addKeyBuffers(writer, buffers);
        for (std::size_t i = 0; i < spans.size(); ++i) {
            writer.set(segments[static_cast<int32_t>(i)], SAnimationSegment::keyBuffers, keyBuffers);
        }
    } else {
        writer.set(root, SResRoot::streamedAnimationCount, static_cast<int32_t>(streamed.size()));
    }
    writer.set(segmentTable, SAnimationSegmentTable::segments, segments);
    writer.set(root, SResRoot::segments, segmentTable);

    const auto tracks = writer.addTable<SAnimation>(static_cast<int32_t>(animation.tracks.size()));
    // Running count of samplers in the tracks before this one. Tracks with 2, 0 and 3 samplers
    // start at entries 0, 2 and 2 of `written`. It must advance even for tracks that write
    // nothing.
    std::size_t firstKeys = 0;
    for (std::size_t t = 0; t < animation.tracks.size(); ++t) {
        addAnimationTrack(writer, tracks[static_cast<int32_t>(t)], animation.tracks[t], written.data() + firstKeys);
        firstKeys += animation.tracks[t].samplers.size();
    }
    writer.set(root, SResRoot::tracks, tracks);

    if (animation.events) {
        writer.set(data, SAnimationData::eventTrack, addEventTrack(writer, *animation.events));
    }

    // Sets hold only names: each lists its libraries as strings, in the order given.
    const auto sets = writer.addTable<SAnimationSetRecord>(static_cast<int32_t>(animation.sets.size()));
    for (std::size_t i = 0; i < animation.sets.size(); ++i) {
        const auto set = sets[static_cast<int32_t>(i)];
        writer.set(set, SAnimationSetRecord::name, animation.sets[i].name);
        const std::vector<std::string>& libraries = animation.sets[i].libraries;
        const auto names = writer.addTable<SStringEntry>(static_cast<int32_t>(libraries.size()));
        for (std::size_t l = 0; l < libraries.size(); ++l) {
            writer.set(names[static_cast<int32_t>(l)], SStringEntry::text, libraries[l]);
        }
        writer.set(set, SAnimationSetRecord::libraries, names);
    }
    writer.set(root, SResRoot::animationSets, sets);
    return streamed;
}

// Completes the segment records in two steps, because an offset in the file is known only after
// everything before the stream section has its size. The streamed list must come from AddAnimation
// on this same writer.
std::string WriteWithStreamedSegments(CBdaeWriter& writer, const std::vector<SStreamedSegment>& streamed) {
    if (streamed.empty()) {
        return writer.write();
    }
    std::string trailing;
    std::vector<uint32_t> blockStarts;
    for (const SStreamedSegment& segment : streamed) {
        uint32_t words = 0;
        const std::string block = writer.writeStreamedBlock(segment.block, words);
        writer.set(segment.record, SAnimationSegment::relocationCount, words);
        // A block starts with its relocation words of 4 bytes each, which the data size leaves
        // out. A block of 100 bytes with 3 words has a stream size of 88.
        writer.set(segment.record, SAnimationSegment::streamSize, static_cast<uint32_t>(block.size() - 4 * words));
        // Position within the section, taken before the block is appended. Blocks of 100 and 60
        // bytes start at 0 and 100.
        blockStarts.push_back(static_cast<uint32_t>(trailing.size()));
        trailing += block;
    }
    writer.setTrailingSection(trailing);
    // The offsets do not change the file's size: write it once to learn where the section starts.
    const std::size_t trailingStart = writer.write().size() - trailing.size();
    // Adds the section's start to each block's position. If the file is 1000 bytes and the section
    // 160, it starts at 840, and the two blocks above lie at 840 and 940.
    for (std::size_t i = 0; i < streamed.size(); ++i) {
        writer.set(streamed[i].record, SAnimationSegment::streamOffset,
                   static_cast<uint32_t>(trailingStart + blockStarts[i]));
    }
    return writer.write();
}

std::string WriteAnimationDatabase(const SAnimationDescription& animation) {
    CBdaeWriter writer;
    // AddAnimation runs first, as its result is an argument, so the writer already holds the
    // animation when the file is written.
    return WriteWithStreamedSegments(writer, AddAnimation(writer, animation));
}

} // namespace tools
