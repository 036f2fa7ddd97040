// Writes the seeds of the native music decoder's fuzz target: files of three states with rules of every
// sync type in PCM, IMA and Microsoft ADPCM, and the damaged files the decoder refuses.
#include "WriteSeed.h"

#include "tools/sound/SqnWriter.h"
#include "tools/sound/WavWriter.h"

#include <string>
#include <vector>

namespace {

// Three states over three segments with cues; the rules between them change at once, at the next cue and
// at the exit cue, with fades and a keep-position layer.
tools::SqnFile sqnSeedStates(uint16_t formatTag) {
    const std::vector<int16_t> sine = tools::SineWave(512, 1, 8000, 440.0, 8000.0);
    tools::SqnFile file;
    file.formatTag = formatTag;
    std::string data = tools::SampleBytes(sine);
    if (formatTag == 17) {
        file.blockAlign = 64;
        data = tools::EncodeImaAdpcm(sine, 1, 64);
    } else if (formatTag == 2) {
        file.blockAlign = 64;
        file.msSamplesPerBlock = 116;
        file.msPairs = tools::MsAdpcmStandardPairs();
        data = tools::EncodeMsAdpcm(sine, 1, 64);
    }
    file.segments = {{data, 512, {}}, {data, 512, {100, 400}}, {data, 512, {50, 300, 350, 450}}};
    file.states = {{0, "calm"}, {1, "combat"}, {2, "victory"}};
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

std::string sqnSeedWithChunk(const tools::SqnFile& file, const char* tag, std::string body) {
    std::vector<tools::SqnChunk> chunks = tools::SqnChunks(file);
    for (tools::SqnChunk& chunk : chunks) {
        if (chunk.tag == tag) {
            chunk.body = std::move(body);
        }
    }
    return tools::SqnBytes(chunks, tools::SqnAudioData(file));
}

} // namespace

bool WriteSqnDecoderSeeds(const std::filesystem::path& folder) {
    const tools::SqnFile pcm = sqnSeedStates(1);
    tools::SqnFile segment99 = pcm;
    segment99.entries[2].segment = 99;
    tools::SqnFile fromState9 = pcm;
    fromState9.transitions[3].from = 9;
    tools::SqnFile manyPairs = sqnSeedStates(2);
    manyPairs.msPairs.assign(300, {256, 0});
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"pcm.sqn", tools::SqnBytes(pcm)},
        {"ima.sqn", tools::SqnBytes(sqnSeedStates(17))},
        {"ms.sqn", tools::SqnBytes(sqnSeedStates(2))},
        {"count-0.sqn", sqnSeedWithChunk(pcm, "Plst", tools::SqnTable(0, ""))},
        {"state-record-28.sqn", sqnSeedWithChunk(pcm, "Stat", tools::SqnTable(1, std::string(28, '\0')))},
        {"entry-segment-99.sqn", tools::SqnBytes(segment99)},
        {"transition-from-9.sqn", tools::SqnBytes(fromState9)},
        {"300-pairs.sqn", tools::SqnBytes(manyPairs)},
        {"data-offset-10.sqn", tools::SqnBytes(tools::SqnChunks(pcm), tools::SqnAudioData(pcm), 10)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
