#pragma once

#include "lumet/SEmitterDefinition.h"

#include <cstdint>
#include <string>
#include <vector>

class CDataStream;

namespace tools {

// Writes particle-effect libraries ("effects.bin") for tests and the sample bundle: the little-endian
// header with one entry per effect, then the data block, a data stream with a "DICT" string dictionary or
// with inline strings. The emitter definitions follow the same layout description the game reads them
// with, for the version given. Without a dictionary, dictionary references (parameter and sound names,
// textures of parameters, attached scenes, particle meshes) are written inline and read back empty.
class CEffectsLibraryWriter {
public:
    explicit CEffectsLibraryWriter(uint32_t version = 0x20014, bool dictionary = true)
        : m_version(version), m_dictionary(dictionary) {}

    // An entry named after the effect.
    void AddEffect(const lumet::SEffectRecord& effect) { AddEffect(effect.name, effect); }
    // An entry of the given name whose record is the effect.
    void AddEffect(const std::string& entryName, const lumet::SEffectRecord& effect);
    // An entry whose record is written by hand (damaged records for tests).
    void AddRawEffect(const std::string& entryName, std::string record);

    // The whole file.
    std::string Write() const;

    // One effect record, or one emitter definition, at the stream's position in the version's layout.
    static void WriteEffectRecord(CDataStream& stream, const lumet::SEffectRecord& effect, uint32_t version);
    static void WriteEmitterDefinition(CDataStream& stream, const lumet::SEmitterDefinition& definition,
                                       uint32_t version);

private:
    struct SEntry {
        std::string name;
        lumet::SEffectRecord effect;
        std::string rawRecord;
        bool raw = false;
    };

    uint32_t m_version;
    bool m_dictionary;
    std::vector<SEntry> m_entries;
};

} // namespace tools
