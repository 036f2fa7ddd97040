// Writes the seeds of the native music decoder's fuzz target: files of three states with rules of every
// sync type in PCM, IMA and Microsoft ADPCM, and the damaged files the decoder refuses.
#include "WriteSeed.h"

#include "tools/sound/SqnExamples.h"
#include "tools/sound/SqnWriter.h"

#include <string>
#include <vector>

namespace {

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
    const tools::SqnFile pcm = tools::SqnThreeStateExample(1);
    tools::SqnFile segment99 = pcm;
    segment99.entries[2].segment = 99;
    tools::SqnFile fromState9 = pcm;
    fromState9.transitions[3].from = 9;
    // The inputs that once overflowed: a rule time of -1.1e18 s, a rate whose bytes per second pass 2^31 and
    // random weights summing past 2^31.
    tools::SqnFile hugeRuleTime = pcm;
    hugeRuleTime.rules[0].fadeOutTime = hugeRuleTime.rules[0].exitDelay = -1.1e18f;
    hugeRuleTime.rules[0].fadeInTime = -1.1e18f;
    tools::SqnFile hugeRate = pcm;
    hugeRate.sampleRate = 2147484;
    tools::SqnFile heavyWeights = pcm;
    heavyWeights.entries[0].weight = 0x7fffffff;
    heavyWeights.entries[1].weight = 0x7fffffff;
    tools::SqnFile manyPairs = tools::SqnThreeStateExample(2);
    manyPairs.msPairs.assign(300, {256, 0});
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"pcm.sqn", tools::SqnBytes(pcm)},
        {"ima.sqn", tools::SqnBytes(tools::SqnThreeStateExample(17))},
        {"ms.sqn", tools::SqnBytes(tools::SqnThreeStateExample(2))},
        {"count-0.sqn", sqnSeedWithChunk(pcm, "Plst", tools::SqnTable(0, ""))},
        {"state-record-28.sqn", sqnSeedWithChunk(pcm, "Stat", tools::SqnTable(1, std::string(28, '\0')))},
        {"entry-segment-99.sqn", tools::SqnBytes(segment99)},
        {"transition-from-9.sqn", tools::SqnBytes(fromState9)},
        {"300-pairs.sqn", tools::SqnBytes(manyPairs)},
        {"rule-time-minus-1e18.sqn", tools::SqnBytes(hugeRuleTime)},
        {"rate-2147484.sqn", tools::SqnBytes(hugeRate)},
        {"weights-past-2-31.sqn", tools::SqnBytes(heavyWeights)},
        {"data-offset-10.sqn", tools::SqnBytes(tools::SqnChunks(pcm), tools::SqnAudioData(pcm), 10)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
