// Writes the seeds of the animation segment fuzz target into the folder given: the stream records our writer makes
// for a database of every track type (each with its relocation count in front), one in the shared-key form, and
// one cut short.
#include "WriteSeed.h"

#include "tools/bdae/AnimationDatabase.h"
#include "tools/bdae/CBdaeWriter.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> streamRecordsOf(tools::SAnimationDescription animation) {
    animation.streamedSegments = true;
    tools::CBdaeWriter writer;
    std::vector<std::string> records;
    for (const tools::SStreamedSegment& segment : tools::AddAnimation(writer, animation)) {
        uint32_t words = 0;
        const std::string record = writer.writeStreamedBlock(segment.block, words);
        std::string seed(4, '\0');
        for (int i = 0; i < 4; ++i) {
            seed[static_cast<std::size_t>(i)] = static_cast<char>((words >> (8 * i)) & 0xFF);
        }
        records.push_back(seed + record);
    }
    return records;
}

} // namespace

bool WriteAnimationSegmentSeeds(const std::filesystem::path& folder) {
    const std::vector<std::string> every = streamRecordsOf(tools::AnimationOfEveryTrack(4, false));
    const std::vector<std::string> shared = streamRecordsOf(tools::AnimationOfEveryTrack(4, true));
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"every.seed", every.front()},
        {"shared.seed", shared.front()},
        {"cut.seed", every.front().substr(0, every.front().size() / 2)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
