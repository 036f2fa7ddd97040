// Writes the seeds of the animation track fuzz target into the folder given: databases of one track of
// every type and key encoding in each time encoding, with shared keys, the sample database, tracks whose
// keys do not fit, and a cut file.
#include "WriteSeed.h"

#include "tools/bdae/AnimationDatabase.h"
#include "tools/bdae/SampleDatabase.h"

#include <string>

bool WriteAnimationTracksSeeds(const std::filesystem::path& folder) {
    using tools::AnimationOfEveryTrack;
    tools::SAnimationDescription damaged = AnimationOfEveryTrack(4, false);
    damaged.tracks[0].samplers[0].valueOffset = 40;
    damaged.tracks[1].samplers[0].timeBuffer = 1000;
    damaged.tracks[2].samplers[0].valueStride = 400;
    damaged.tracks[3].samplers[0].components = 7;
    const std::string every = tools::WriteAnimationDatabase(AnimationOfEveryTrack(4, false));
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"every-ms.seed", every},
        {"every-frames8.seed", tools::WriteAnimationDatabase(AnimationOfEveryTrack(1, false))},
        {"every-frames16-shared.seed", tools::WriteAnimationDatabase(AnimationOfEveryTrack(3, true))},
        {"damaged.seed", tools::WriteAnimationDatabase(damaged)},
        {"sample.seed", tools::WriteSampleDatabase()},
        {"cut.seed", every.substr(0, every.size() * 2 / 3)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
