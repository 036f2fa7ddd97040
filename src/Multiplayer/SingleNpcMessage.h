#pragma once

#include "vantor/core/vector2d.h"

#include <cstddef>
#include <cstdint>

// One single-NPC message (68 to 70, 111 to 116) read into its values: the NPC's id and the fields of the type,
// durations in ms and weights as fractions, -1 for the bytes that stand for none.
struct SSingleNpcMessage {
    uint8_t type = 0;
    uint8_t npcId = 255;
    uint8_t targetId = 255;
    int32_t layer = 0;
    int32_t row = 0;
    vantor::core::vector2df blend;
    int32_t transition = 0;
    int32_t direction = 0;
    int32_t durationMs = -1;
    float weight = 0.0f;
};

// False (and a log line) for a message cut short, of another type, or with a blend position that is not a
// number.
bool ReadSingleNpcMessage(const uint8_t* message, size_t size, SSingleNpcMessage& out);
