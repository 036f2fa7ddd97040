// Writes the seeds of the level checkpoint body's fuzz target into the folder given: the body of an empty
// level, one with objectives, music, dialogue lines and state table entries, and the same cut short, with a huge
// count, or with a huge state table count.
#include "WriteSeed.h"

#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Progress/CLevelStateTable.h"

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
    CLevelStateTable table;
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
        table.Counters()[7] = 8;
        table.Entries() = {{1, 10}, {2, 20}};
        filled = savedLevelBody(level);
    }
    std::string hugeCount = filled;
    // The secondary-objective count follows the ambience, flag, time, fog record and four fields.
    hugeCount.replace(9 + 108 + 13, 4, std::string("\x7F\xFF\xFF\xFF", 4));
    // The state table's entry count: its block closes the body, two entries and the extras after the count.
    std::string hugeTable = filled;
    hugeTable.replace(filled.size() - 2 * CLevelStateTable::kEntryBytes - 8 - 4, 4, std::string("\x3B\x9A\xCA\x00", 4));
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"empty", empty},
        {"filled", filled},
        {"cut-in-fog", filled.substr(0, 60)},
        {"cut-in-history", filled.substr(0, 180)},
        {"huge-count", hugeCount},
        {"huge-table-count", hugeTable},
        {"cut-in-table", filled.substr(0, filled.size() - 6)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
