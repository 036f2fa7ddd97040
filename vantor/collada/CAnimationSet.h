#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/TResRef.h"

#include <cstdint>
#include <vector>

namespace vantor::collada {

class CAnimationTrackEx;
struct STrackRecord;

// The animation libraries (scene databases holding animation tracks) that one animated object plays, compiled
// into one table: a list of channels (one animated property of one named target each), sorted by type and then
// by target name; the track class that reads and applies each channel's values; and per library and channel
// where that library takes the channel's value from (a track, a rest value stored with its scene, or nowhere).
// Libraries are added first, the set is compiled once, then animators and tree cookies share it.
class CAnimationSet : public IReferenceCounted {
public:
    // What one channel animates, read out of its first track's channel record.
    struct SChannelDescriptor {
        TResRef<SChannel> record;
        const char* targetName = nullptr;
        uint32_t type = 0;
        // The material parameter of types 114 to 119; null for the others.
        const char* parameterName = nullptr;
        // The morph target of type 18; 0 for the others.
        uint8_t component = 0;
    };

    // Where a library takes a channel's value from.
    enum E_BINDING_KIND : int32_t {
        EBK_NONE = 0,
        EBK_REST_VALUE = 1,
        EBK_TRACK = 2,
    };
    struct SBinding {
        int32_t kind = EBK_NONE;
        // EBK_TRACK: the library's STrackRecord, to be evaluated through its own class (libraries may store one
        // channel's keys in different encodings; the channel's class only blends and applies). EBK_REST_VALUE:
        // the value stored in the library's scene data, in the channel's value layout. Null for EBK_NONE.
        const void* source = nullptr;

        const STrackRecord* getTrack() const {
            return kind == EBK_TRACK ? static_cast<const STrackRecord*>(source) : nullptr;
        }
        const void* getRestValue() const { return kind == EBK_REST_VALUE ? source : nullptr; }
    };

    // The largest value size and value offset the packed layout holds.
    static constexpr uint32_t kMaxValueSize = 255;
    static constexpr uint32_t kMaxValueOffset = 65535;

    // Whether two channel types may name the same channel: a type with itself, and the types of each group of
    // position, rotation, scale and texture-transform kinds with each other. Types above 119 match nothing.
    static bool areChannelTypesCompatible(uint32_t existingType, uint32_t candidateType);

    CAnimationSet() = default;
    ~CAnimationSet() override = default;

    // Without it (the default) compile removes every channel that some library can drive in no way.
    void setKeepUnresolvedChannels(bool keep) { m_keepUnresolved = keep; }
    bool getKeepUnresolvedChannels() const { return m_keepUnresolved; }

    // Loads the scene database at url through the resource-file cache and adds it; answers its library index.
    // A file that cannot be loaded is reported on the debug output and not added: the answer is then the
    // number of libraries minus one.
    virtual int32_t addAnimationLibrary(const char* url);
    // Adds a library unless one of the same file is in the set already; answers its index.
    virtual int32_t addAnimationDatabase(const CColladaDatabase& library);
    // Builds the channels, the bindings and the value layout from the libraries. Called once, after the last
    // library is added.
    virtual void compile();
    // Adds the channel of one track unless a channel matches it already (compatible type, same target name, same
    // material parameter for types 114 to 119, same morph target for type 18); answers the index of the match,
    // -1 for a track without a class or without a target name, else the channel count minus one (the new
    // channel may sit anywhere in the sorted list).
    virtual int32_t addChannel(const STrackRecord& track);

    uint32_t getChannelCount() const { return static_cast<uint32_t>(m_channels.size()); }
    const SChannelDescriptor& getChannel(uint32_t index) const { return m_channels[index]; }
    const CAnimationTrackEx* getTrack(uint32_t index) const { return m_tracks[index]; }
    // Bytes of each channel's value, a multiple of 4, and its offset in a packed value record.
    const std::vector<uint8_t>& getValueSizes() const { return m_valueSizes; }
    const std::vector<uint16_t>& getValueOffsets() const { return m_valueOffsets; }

    uint32_t getLibraryCount() const { return static_cast<uint32_t>(m_libraries.size()); }
    const CColladaDatabase& getLibrary(uint32_t index) const { return m_libraries[index]; }
    const SBinding& getBinding(uint32_t library, uint32_t channel) const {
        return m_bindings[library * m_channels.size() + channel];
    }
    // The library's animation range in milliseconds.
    float getStartTime(uint32_t library) const { return m_startTimes[library]; }
    float getEndTime(uint32_t library) const { return m_endTimes[library]; }
    float getDuration(uint32_t library) const { return m_durations[library]; }

private:
    // How the library takes the channel's value; kind EBK_NONE when it cannot.
    SBinding resolveChannel(const CColladaDatabase& library, uint32_t channel) const;
    void removeChannel(uint32_t index);
    // Sizes and offsets of the packed value record; channels whose value does not fit it are removed (logged).
    void buildLayout();

    bool m_keepUnresolved = false;
    std::vector<SChannelDescriptor> m_channels;
    // Parallel to the channels.
    std::vector<const CAnimationTrackEx*> m_tracks;
    std::vector<uint8_t> m_valueSizes;
    std::vector<uint16_t> m_valueOffsets;
    std::vector<CColladaDatabase> m_libraries;
    // Row by library: library L's binding of channel C is element L x channel count + C.
    std::vector<SBinding> m_bindings;
    std::vector<float> m_startTimes;
    std::vector<float> m_endTimes;
    std::vector<float> m_durations;
};

} // namespace vantor::collada
