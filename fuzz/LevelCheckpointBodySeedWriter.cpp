// Writes the seeds of the level checkpoint body's fuzz target into the folder given: the body of an empty
// level, one with objectives, music and dialogue lines, and the same cut short or with a huge count.
#include "WriteSeed.h"

#include "Data/CDataStream.h"
#include "Level/CLevel.h"

#include <memory>
#include <string>

namespace {

std::string savedLevelBody(CLevel& level) {
    CDataStream stream(1024);
    level.SaveCheckpoint(stream);
    return {stream.GetData(), static_cast<std::size_t>(stream.GetSize())};
}

} // namespace

bool WriteLevelCheckpointBodySeeds(const std::filesystem::path& folder) {
    std::string empty;
    std::string filled;
    {
        CLevel level;
        level.GetFogController()->Reset();
        empty = savedLevelBody(level);
    }
    {
        CLevel level;
        level.GetFogController()->Reset();
        level.SetPrimaryObjective(3);
        level.AddSecondaryObjective(4);
        level.AddSecondaryObjective(5);
        level.CompleteSecondaryObjective(4, true);
        level.GetMusic() = {2, true};
        CLevel::SDialogEntry entry;
        entry.textIds = {7, 8};
        entry.speakers = {{"Kira:", {255, 0, 0}}, {"Marek:", {}}};
        level.GetDialogHistory().push_back(entry);
        level.SetColorGradingState(true, "dusk");
        filled = savedLevelBody(level);
    }
    std::string hugeCount = filled;
    // The secondary-objective count follows the ambience, flag, time, fog record and four fields.
    hugeCount.replace(9 + 108 + 13, 4, std::string("\x7F\xFF\xFF\xFF", 4));
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"empty", empty},
        {"filled", filled},
        {"cut-in-fog", filled.substr(0, 60)},
        {"cut-in-history", filled.substr(0, 180)},
        {"huge-count", hugeCount},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
