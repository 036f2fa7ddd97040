// Writes the seeds of the collision-mesh fuzz target into the folder given: plain and dictionary files,
// shoot-through and unlisted surface types, and damaged counts and lengths.
#include "WriteSeed.h"

#include "tools/objects/CollisionMeshWriter.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    SColTriGroup floor = MakeFloorGroup("floor", 2.0f, 0.0f, 3);
    SColTriGroup glass = MakeFloorGroup("glass", 1.0f, 1.0f, 19);
    SColTriGroup odd = MakeFloorGroup("odd", 1.0f, -1.0f, -5);
    odd.surfaceTypes[1] = 127;
    const std::string plain = WriteCollisionMesh({floor, glass});
    const struct {
        const char* name;
        std::string bytes;
    } seeds[] = {
        {"plain.col", plain},
        {"dictionary.col", WriteCollisionMesh({floor, glass, odd}, true)},
        {"surfaces.col", WriteCollisionMesh({odd})},
        {"empty.col", WriteCollisionMesh({})},
        {"cut.col", plain.substr(0, plain.size() / 2)},
        {"count.col", std::string("\x7f\xff\xff\xff", 4) + plain.substr(4)},
    };
    for (const auto& seed : seeds) {
        if (!fuzzseeds::WriteSeed(argv[1], seed.name, seed.bytes)) {
            std::fprintf(stderr, "cannot write %s\n", seed.name);
            return 1;
        }
    }
    return 0;
}
