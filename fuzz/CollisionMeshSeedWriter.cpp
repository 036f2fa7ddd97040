// Writes the seeds of the collision-mesh fuzz target into the folder given: plain and dictionary files,
// shoot-through and unlisted surface types, and damaged counts and lengths.
#include "WriteSeed.h"

#include "tools/objects/CollisionMeshWriter.h"

#include <string>

bool WriteCollisionMeshSeeds(const std::filesystem::path& folder) {
    SColTriGroup floor = MakeFloorGroup("floor", 2.0f, 0.0f, 3);
    SColTriGroup glass = MakeFloorGroup("glass", 1.0f, 1.0f, 19);
    SColTriGroup odd = MakeFloorGroup("odd", 1.0f, -1.0f, -5);
    odd.surfaceTypes[1] = 127;
    const std::string plain = WriteCollisionMesh({floor, glass});
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"plain.col", plain},
        {"dictionary.col", WriteCollisionMesh({floor, glass, odd}, true)},
        {"surfaces.col", WriteCollisionMesh({odd})},
        {"empty.col", WriteCollisionMesh({})},
        {"cut.col", plain.substr(0, plain.size() / 2)},
        {"count.col", std::string("\x7f\xff\xff\xff", 4) + plain.substr(4)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
