#pragma once

#include "Objects/ComponentRecord.h"

#include <array>
#include <cstdint>

// One announcer line: its sound and the value queued with it.
struct SAnnouncerLine {
    vantor::core::stringc sound;
    int32_t value = 0;

    static constexpr auto Fields() { return RecordFields<&SAnnouncerLine::sound, &SAnnouncerLine::value>(); }
};

// Type id 118: the announcer lines (template 6007): exactly 67, with no count; the code that plays a line fixes its
// position.
class CComponentMPSoundFiles : public TComponentData<CComponentMPSoundFiles, 118> {
public:
    std::array<SAnnouncerLine, 67> lines;

    static constexpr auto Fields() { return RecordFields<&CComponentMPSoundFiles::lines>(); }
};
