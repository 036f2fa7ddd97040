#include "vantor/collada/CAnimationSet.h"

#include "bkf/DebugOutput.h"
#include "vantor/ILogSink.h"
#include "vantor/collada/CAnimationTrackEx.h"
#include "vantor/collada/CAnimationTrackTable.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/STrackRecord.h"
#include "vantor/os/Printer.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vantor::collada {

namespace {

constexpr uint32_t kChannelTypeCount = 120;

// Each type's compatibility group: types of one group may name one channel. A type outside the groups is
// its own group.
constexpr std::array<uint8_t, kChannelTypeCount> makeChannelTypeGroups() {
    std::array<uint8_t, kChannelTypeCount> groups{};
    for (uint32_t type = 0; type < kChannelTypeCount; ++type) {
        groups[type] = static_cast<uint8_t>(type);
    }
    const uint32_t ranges[][2] = {{1, 4}, {5, 9}, {10, 13}, {25, 29}, {99, 103}, {104, 108}, {109, 113}, {115, 119}};
    for (const auto& range : ranges) {
        for (uint32_t type = range[0]; type <= range[1]; ++type) {
            groups[type] = static_cast<uint8_t>(range[0]);
        }
    }
    return groups;
}

constexpr std::array<uint8_t, kChannelTypeCount> kChannelTypeGroups = makeChannelTypeGroups();

bool isMaterialParameterType(uint32_t type) {
    return type >= 114 && type <= 119;
}

bool sameChannelText(const char* a, const char* b) {
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

CAnimationSet::SChannelDescriptor describeChannel(const TResRef<SChannel>& record) {
    CAnimationSet::SChannelDescriptor channel;
    channel.record = record;
    channel.targetName = record.get(SChannel::targetName);
    channel.type = static_cast<uint32_t>(record.get(SChannel::kind));
    if (isMaterialParameterType(channel.type)) {
        channel.parameterName = record.get(SChannel::secondName);
    } else if (channel.type == 18) {
        channel.component = record.get(SChannel::component);
    }
    return channel;
}

// The sorted order: by type, then by target name.
bool channelSortsBefore(const CAnimationSet::SChannelDescriptor& a, const CAnimationSet::SChannelDescriptor& b) {
    if (a.type != b.type) {
        return a.type < b.type;
    }
    return std::strcmp(a.targetName, b.targetName) < 0;
}

} // namespace

bool CAnimationSet::areChannelTypesCompatible(uint32_t existingType, uint32_t candidateType) {
    if (existingType >= kChannelTypeCount || candidateType >= kChannelTypeCount) {
        return false;
    }
    return kChannelTypeGroups[existingType] == kChannelTypeGroups[candidateType];
}

int32_t CAnimationSet::addAnimationLibrary(const char* url) {
    const CColladaDatabase library(url);
    if (library.getFile() == nullptr) {
        bkf::DebugPrintf("ERROR: CAnimationSet::addAnimationLibrary: Unable to add url: %s\n",
                         url != nullptr ? url : "");
        return static_cast<int32_t>(m_libraries.size()) - 1;
    }
    return addAnimationDatabase(library);
}

int32_t CAnimationSet::addAnimationDatabase(const CColladaDatabase& library) {
    for (std::size_t i = 0; i < m_libraries.size(); ++i) {
        if (m_libraries[i].getFile() == library.getFile()) {
            return static_cast<int32_t>(i);
        }
    }
    m_libraries.push_back(library);
    return static_cast<int32_t>(m_libraries.size()) - 1;
}

int32_t CAnimationSet::addChannel(const STrackRecord& track) {
    const SChannelDescriptor candidate = describeChannel(track.record.get(SAnimation::channels)[0]);
    // A channel without a target name (or one that does not lie in the file) names nothing.
    if (candidate.targetName == nullptr) {
        return -1;
    }
    constexpr uint32_t kNeverMatches = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        const SChannelDescriptor& channel = m_channels[i];
        if (candidate.type == kNeverMatches || channel.type == kNeverMatches ||
            !areChannelTypesCompatible(channel.type, candidate.type) ||
            std::strcmp(channel.targetName, candidate.targetName) != 0) {
            continue;
        }
        // Each material parameter (and each texture's transform) of a material is a channel of its own.
        if (isMaterialParameterType(candidate.type) &&
            !sameChannelText(channel.parameterName, candidate.parameterName)) {
            continue;
        }
        if (candidate.type == 18 && channel.component != candidate.component) {
            continue;
        }
        return static_cast<int32_t>(i);
    }
    // The loader gave the track its class and checked its keys; a track it could not serve has none.
    if (track.trackClass == nullptr) {
        return -1;
    }
    const auto position = std::lower_bound(m_channels.begin(), m_channels.end(), candidate, channelSortsBefore);
    const std::ptrdiff_t index = position - m_channels.begin();
    m_channels.insert(position, candidate);
    m_tracks.insert(m_tracks.begin() + index, track.trackClass);
    return static_cast<int32_t>(m_channels.size()) - 1;
}

CAnimationSet::SBinding CAnimationSet::resolveChannel(const CColladaDatabase& library, uint32_t channel) const {
    const TResRef<SChannel>& record = m_channels[channel].record;
    // Only a track that the loader serves, and whose values have the channel's layout, is evaluated. Each texture's
    // transform (types 115 to 119) is a channel of its own here, so its track is the one of the same parameter
    // name; the database's lookup by target alone would give every texture the first texture's track.
    const int32_t kind = record.get(SChannel::kind);
    const TResRef<SAnimation> found = kind >= 115 && kind <= 119
                                          ? library.findAnimationTrackByNames(record.get(SChannel::targetName), kind,
                                                                              record.get(SChannel::secondName))
                                          : library.findAnimationTrackByTarget(record);
    const STrackRecord* track = library.getTrackRecord(found);
    if (track != nullptr && track->trackClass != nullptr &&
        track->trackClass->getValueSize() == m_tracks[channel]->getValueSize()) {
        return {EBK_TRACK, track};
    }
    const void* restValue = nullptr;
    if (library.findAnimationTarget(record, restValue)) {
        return {EBK_REST_VALUE, restValue};
    }
    return {};
}

void CAnimationSet::removeChannel(uint32_t index) {
    m_channels.erase(m_channels.begin() + index);
    m_tracks.erase(m_tracks.begin() + index);
}

void CAnimationSet::buildLayout() {
    m_valueSizes.clear();
    m_valueOffsets.clear();
    uint32_t offset = 0;
    for (uint32_t channel = 0; channel < m_channels.size();) {
        const int size = m_tracks[channel]->getValueSize();
        const uint32_t rounded = (static_cast<uint32_t>(std::max(size, 0)) + 3u) & ~3u;
        // The layout stores sizes in 8 bits and offsets in 16: a channel that does not fit is dropped, never
        // wrapped onto another's bytes.
        if (rounded > kMaxValueSize || offset > kMaxValueOffset) {
            os::Printer::logf(ELL_WARNING,
                              "CAnimationSet: channel \"%s\" of type %u (value of %u bytes at offset %u) does not "
                              "fit the value layout and is dropped",
                              m_channels[channel].targetName, m_channels[channel].type, rounded, offset);
            removeChannel(channel);
            continue;
        }
        m_valueSizes.push_back(static_cast<uint8_t>(rounded));
        m_valueOffsets.push_back(static_cast<uint16_t>(offset));
        offset += rounded;
        ++channel;
    }
}

void CAnimationSet::compile() {
    for (const CColladaDatabase& library : m_libraries) {
        const CResFile* file = library.getFile();
        const int32_t trackCount = file != nullptr ? file->getAnimationTracks().getTrackCount() : 0;
        for (int32_t i = 0; i < trackCount; ++i) {
            if (const STrackRecord* track = library.getTrackRecord(i)) {
                addChannel(*track);
            }
        }
    }

    // Without the keep flag only the channels that every library can drive survive.
    if (!m_keepUnresolved) {
        for (const CColladaDatabase& library : m_libraries) {
            for (uint32_t channel = 0; channel < m_channels.size();) {
                if (resolveChannel(library, channel).kind == EBK_NONE) {
                    removeChannel(channel);
                } else {
                    ++channel;
                }
            }
        }
    }
    buildLayout();

    const std::size_t channelCount = m_channels.size();
    m_bindings.assign(channelCount * m_libraries.size(), SBinding{});
    m_startTimes.clear();
    m_endTimes.clear();
    m_durations.clear();
    for (std::size_t l = 0; l < m_libraries.size(); ++l) {
        const CColladaDatabase& library = m_libraries[l];
        for (uint32_t channel = 0; channel < channelCount; ++channel) {
            m_bindings[l * channelCount + channel] = resolveChannel(library, channel);
        }
        const TResRef<SAnimationClip> range = library.getRoot().get(SResRoot::defaultClip);
        const auto start = static_cast<float>(range.get(SAnimationClip::start));
        const auto end = static_cast<float>(range.get(SAnimationClip::end));
        m_startTimes.push_back(start);
        m_endTimes.push_back(end);
        m_durations.push_back(end - start);
    }
}

} // namespace vantor::collada
