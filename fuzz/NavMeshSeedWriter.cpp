// Writes the seeds of the navigation mesh fuzz target into the folder given: meshes the tools build (a grid
// with a tree, a corridor with portal links, two sections, two floors) and damaged ones (cut, a count too
// many, a child past the nodes).
#include "WriteSeed.h"

#include "tools/navigation/CNavMeshWriter.h"
#include "tools/navigation/NavMeshBuilder.h"

#include <string>

namespace {

std::vector<vantor::core::vector3df> NavSeedSquare(float x, float y, float z) {
    return {{x, y, z}, {x + 10, y, z}, {x + 10, y + 10, z}, {x, y + 10, z}};
}

} // namespace

bool WriteNavMeshSeeds(const std::filesystem::path& folder) {
    NavMeshBuilder grid;
    grid.SetId(3).SetLeafSize(2);
    grid.AddGrid(5, 4, 10.0f, {0, 0, 0});
    const SNavMeshRecord gridRecord = grid.Build().record;
    NavMeshBuilder corridor;
    for (int i = 0; i < 4; ++i) {
        corridor.AddPolygon(NavSeedSquare(10.0f * static_cast<float>(i), 0, 0), static_cast<uint8_t>(i % 2));
    }
    corridor.AddPortalEdge({40, 0, 0}, {40, 10, 0}, 7).AddPortalEdge({0, 10, 0}, {0, 0, 0}, 8);
    NavMeshBuilder floors;
    floors.AddPolygon(NavSeedSquare(0, 0, 0));
    floors.AddPolygon(NavSeedSquare(0, 0, 5));
    SNavMeshRecord tooMany = gridRecord;
    tooMany.cellCount = static_cast<int>(gridRecord.cells.size()) + 1;
    SNavMeshRecord badChild = gridRecord;
    badChild.nodes[0].right = 200;
    const std::string whole = CNavMeshWriter::WriteBody(gridRecord);
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"grid.nav", whole},
        {"corridor.nav", CNavMeshWriter::WriteBody(corridor.Build().record)},
        {"floors.nav", CNavMeshWriter::WriteBody(floors.Build().record)},
        {"cut.nav", whole.substr(0, whole.size() / 2)},
        {"too_many.nav", CNavMeshWriter::WriteBody(tooMany)},
        {"bad_child.nav", CNavMeshWriter::WriteBody(badChild)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
