// Reads arbitrary bytes as the level's body of a checkpoint save into a fresh level, its state table included.
// Loading never reads outside the data and never allocates by a count the bytes cannot hold; what a successful
// load restored, the table too, saves again and loads back.
#include "FuzzProperty.h"

#include "Data/CDataStream.h"
#include "Level/CLevel.h"
#include "Progress/CLevelStateTable.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

int FuzzLevelCheckpointBody(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    std::vector<char> bytes(data, data + size);
    CLevelStateTable table;
    auto level = std::make_unique<CLevel>();
    CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
    const bool loaded = level->LoadCheckpoint(stream);
    RequireProperty(stream.GetPosition() >= 0 && stream.GetPosition() <= stream.GetSize(), "position inside the data");
    RequireProperty(!loaded || !stream.HasOverrun(), "a load that read past the end fails");
    if (!loaded) {
        return 0;
    }
    const CLevel::SObjectives objectives = level->GetObjectives();
    const auto entries = table.Entries();
    const auto counters = table.Counters();
    CDataStream saved(1024);
    level->SaveCheckpoint(saved);
    std::vector<char> copy(saved.GetData(), saved.GetData() + saved.GetSize());
    // A new level replaces the running one itself: the old one goes first.
    level.reset();
    level = std::make_unique<CLevel>();
    CDataStream reading(copy.data(), static_cast<int>(copy.size()), false);
    RequireProperty(level->LoadCheckpoint(reading), "a saved body loads back");
    RequireProperty(level->GetObjectives().secondary == objectives.secondary, "the objectives come back");
    RequireProperty(table.Entries() == entries && table.Counters() == counters, "the state table comes back");
    return 0;
}
