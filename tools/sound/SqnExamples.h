#pragma once

#include "tools/sound/SqnWriter.h"

#include <cstdint>

namespace tools {

// Three states ("calm", "combat", "victory") over three 512-frame segments of a sine with cues, in PCM
// (format tag 1), IMA ADPCM (17) or Microsoft ADPCM (2): rules that change at once, at the next cue and at
// the exit cue, with fades and a keep-position layer.
SqnFile SqnThreeStateExample(uint16_t formatTag);

// Two states, "calm" and "combat", each an endless playlist of one looping segment of its own tone; the
// rules between them change at the exit cue without fades.
SqnFile SqnTwoToneStates(int sampleRate, int segmentFrames, double calmHz, double combatHz, double level);

} // namespace tools
