/*
 * Fills SqnFile descriptions with generated sine tones, ready for the writer to turn into bytes.
 * The tables refer to each other by position, from state to playlist, group, entry and segment, so
 * inserting or reordering a row means renumbering the rows that point to it.
 */
#include "tools/sound/SqnExamples.h"

#include "tools/sound/WavWriter.h"

#include <string>
#include <vector>

namespace tools {

SqnFile SqnThreeStateExample(uint16_t formatTag) {
    const std::vector<int16_t> sine = SineWave(512, 1, 8000, 440.0, 8000.0);
    SqnFile file;
    file.formatTag = formatTag;
    // Plain samples are kept for any tag other than 17 and 2; those two replace the bytes and set
    // the block size to match their encoder call.
    std::string data = SampleBytes(sine);
    if (formatTag == 17) {
        file.blockAlign = 64;
        data = EncodeImaAdpcm(sine, 1, 64);
    } else if (formatTag == 2) {
        file.blockAlign = 64;
        // Follows from the 64-byte mono block: a 7-byte header holding two samples, then 57 bytes
        // of two samples each, 2 + 114 = 116.
        file.msSamplesPerBlock = 116;
        file.msPairs = MsAdpcmStandardPairs();
        data = EncodeMsAdpcm(sine, 1, 64);
    }
    file.segments = {{data, 512, {}}, {data, 512, {100, 400}}, {data, 512, {50, 300, 350, 450}}};
    file.states = {{0, "calm"}, {1, "combat"}, {2, "victory"}};
    // The order counts, because the writer numbers the target state by position within each source
    // state. The nine rows form a 3 x 3 table with -1 where a state meets itself; {1, 2} is the
    // first row of state 1 and so leads to state 0 by rule 2.
    file.transitions = {{0, -1}, {0, 0}, {0, 1}, {1, 2}, {1, -1}, {1, 3}, {2, 0}, {2, 2}, {2, -1}};
    file.rules = {{0, 0, 0, 0, 0.01f, 0.02f, 0.01f, 0.0f},
                  {1, 0, 0, 0, 0.005f, 0.0f, 0.005f, 0.0f},
                  {0, 6, 1, 1, 0.01f, 0.0f, 0.02f, 0.0f},
                  {0, 4, 0, 0, 0.0f, 0.0f, 0.01f, 0.005f}};
    file.playlists = {{0, -1}, {1, 2}, {0, -1}};
    file.groups = {{0, 1, -1, -1, -1}, {1, 0, 0, 2, -1}, {1, 1, 1, -1, 2}, {2, 0, 0, -1, -1}};
    file.entries = {{0, 0, 0, 0, 0, 2, 1}, {0, 0, 1, 1, 1, 1, 3}, {1, 0, 1, 0, 0, 1}, {1, 1, 2, 1, 1, 3, 2},
                    {1, 1, 0, 0, 0, 1, 1}, {2, 0, 2, 0, 1, 1}};
    return file;
}

SqnFile SqnTwoToneStates(int sampleRate, int segmentFrames, double calmHz, double combatHz, double level) {
    const auto segment = [&](double hz) {
        return SqnSegment{SampleBytes(SineWave(segmentFrames, 1, sampleRate, hz, level)), segmentFrames, {}};
    };
    constexpr int32_t kExitCue = 6;
    SqnFile file;
    file.sampleRate = static_cast<uint32_t>(sampleRate);
    file.segments = {segment(calmHz), segment(combatHz)};
    file.states = {{0, "calm"}, {1, "combat"}};
    // Both directions between the states share rule 0, and the -1 rows again stand for a state
    // meeting itself.
    file.transitions = {{0, -1}, {0, 0}, {1, 0}, {1, -1}};
    file.rules = {{0, kExitCue}};
    file.playlists = {{0, -1}, {0, -1}};
    file.groups = {{0, 0, 0, -1, -1}, {1, 0, 0, -1, -1}};
    file.entries = {{0, 0, 0}, {1, 0, 1}};
    return file;
}

} // namespace tools
