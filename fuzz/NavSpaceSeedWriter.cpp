// Writes the seeds of the navigation space fuzz target into the folder given: spaces the tools build (a room
// with a walled gap, a grid with links of every value) and damaged ones (cut, too many links, links out of
// order, a cell size of 0).
#include "WriteSeed.h"

#include "tools/navigation/CNavSpaceWriter.h"
#include "tools/navigation/NavSpaceBuilder.h"

#include <string>
#include <utility>

bool WriteNavSpaceSeeds(const std::filesystem::path& folder) {
    using vantor::core::aabbox3df;
    NavSpaceBuilder room({0, 0, 0}, 10, 10, 3, 1.0f);
    room.SetId(1).Fill(aabbox3df({5, 0, 0}, {6, 10, 3}), CNavSpace::kSolid).SetCell(5, 8, 1, CNavSpace::kOpen);
    NavSpaceBuilder mixed({-4, 2, 1}, 6, 5, 4, 0.5f);
    mixed.SetId(2)
        .Fill(aabbox3df({-4, 2, 1}, {-3, 3, 2}), CNavSpace::kClosed)
        .Fill(aabbox3df({-2, 3, 1.5f}, {-1, 4, 2.5f}), CNavSpace::kSolid)
        .AddLink(aabbox3df({-1.5f, 2, 1}, {-1, 4.5f, 3}), 7);
    const SNavSpaceRecord roomRecord = room.Build();
    const SNavSpaceRecord mixedRecord = mixed.Build();
    SNavSpaceRecord tooMany = mixedRecord;
    tooMany.linkCount = static_cast<int>(mixedRecord.links.size()) + 1;
    SNavSpaceRecord unordered = mixedRecord;
    std::swap(unordered.links.front(), unordered.links.back());
    SNavSpaceRecord flat = roomRecord;
    flat.cellSize = 0.0f;
    const std::string whole = CNavSpaceWriter::WriteBody(mixedRecord);
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"room.space", CNavSpaceWriter::WriteBody(roomRecord)},
        {"mixed.space", whole},
        {"cut.space", whole.substr(0, whole.size() / 2)},
        {"too_many.space", CNavSpaceWriter::WriteBody(tooMany)},
        {"unordered.space", CNavSpaceWriter::WriteBody(unordered)},
        {"flat.space", CNavSpaceWriter::WriteBody(flat)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
