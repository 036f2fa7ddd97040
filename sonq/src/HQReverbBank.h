#pragma once

#include "sonq/src/HQReverbPreset.h"

#include <cstdint>

namespace sonq {

class FileInterface;

// The reverb's presets as loaded from a VST 2 bank file (.fxb) of regular programs of this plug-in. Empty
// after construction and after any failed load.
class HQReverbBank {
public:
    // The sizes of the file's parts: the bank header before the programs, and one program.
    static constexpr int kHeaderSize = 156;
    static constexpr int kProgramSize = 116;

    HQReverbBank() = default;
    HQReverbBank(const HQReverbBank&) = delete;
    HQReverbBank& operator=(const HQReverbBank&) = delete;
    ~HQReverbBank() { Clear(); }

    // Replaces the presets with those of the bank file at path (through the engine's file system); false,
    // with the bank empty, when the file cannot be opened or any part of it is wrong.
    bool Load(const char* path);
    // Copies the first preset named name (case ignored) into preset; otherwise the default preset and false.
    bool FindPreset(const char* name, HQReverbPreset& preset) const;
    void Clear();

    int32_t GetCount() const { return m_count; }

private:
    // Reads and checks the programs after the header; false at the first bad one.
    bool ReadPrograms(FileInterface& file);
    static bool ReadProgram(HQReverbPreset& preset, FileInterface& file);

    int32_t m_count = 0;
    HQReverbPreset* m_presets = nullptr;
};

} // namespace sonq
