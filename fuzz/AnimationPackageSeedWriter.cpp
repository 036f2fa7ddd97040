// Writes the seeds of the animation package fuzz target into the folder given: a package with a controller of
// every type, one whose grids and indices do not hold together, and a cut file.
#include "WriteSeed.h"

#include "tools/bdae/AnimationPackageDatabase.h"

#include <string>

namespace {

// A grid of one cell over the unit square or cube. Read in groups of three as constant, x and y
// parts, the flat matrices give the weights 1-x-y, x, y and 1-y, x+y-1, 1-x: two triangles that
// split the square along x + y = 1. At (0.25, 0.25) the second has a weight of -0.5, so the point
// lies in the first.
tools::SGridDescription SquareGrid(int32_t dimensions) {
    tools::SGridDescription grid;
    grid.cells = {1, 1, dimensions == 3 ? 1 : 0};
    grid.maximum = {1, 1, 1};
    if (dimensions == 3) {
        grid.elements = {{0, 0, {1, 0, 0, 0, -1, 1, 0, 0, -1, 0, 1, 0, -1, 0, 0, 1}}};
        grid.indices = {0};
        grid.cellEntries = {{0, 1}};
    } else {
        grid.elements = {{0, 0, {1, 0, 0, -1, 1, 0, -1, 0, 1}}, {0, 0, {1, -1, 1, 0, 1, -1, -1, 1, 0}}};
        grid.indices = {0, 1};
        grid.cellEntries = {{0, 2}};
    }
    return grid;
}

// One of the clip references names "nobody", which is not among the package's libraries.
tools::SPackageDescription EveryController() {
    tools::SPackageDescription package;
    package.name = "hero";
    package.libraries = {{"walk", "walk.bdae"}, {"aim", "../aim.bdae"}};
    package.clipReferences = {{"walk", "run"}, {"aim", "up"}, {"nobody", "x"}};
    tools::SControllerDescription circular;
    circular.name = "turn";
    circular.type = 0;
    circular.vertices = {{0, {}, 0.25f}, {1, {}, 0.75f}, {2, {}, 0.5f}};
    circular.segments = {{0, 1}, {1, 0}, {2, 0}};
    tools::SControllerDescription planar;
    planar.name = "reach";
    planar.type = 1;
    planar.elements = {{0, 1, 2}};
    planar.weightVertices = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    planar.elementWeights = {{0, 1, 2}};
    planar.grid = SquareGrid(2);
    // Copied from the planar controller, so only the name, type and grid bounds differ.
    tools::SControllerDescription spherical = planar;
    spherical.name = "look";
    spherical.type = 2;
    spherical.grid.minimum = {2, 0, 0};
    spherical.grid.maximum = {4.2f, 3, 0};
    tools::SControllerDescription volume;
    volume.name = "point";
    volume.type = 3;
    volume.elements = {{0, 1, 2, 0}};
    volume.weightVertices = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    volume.elementWeights = {{0, 1, 2, 3}};
    volume.grid = SquareGrid(3);
    // Type 7 is none of the types 0 to 3 used above; the rest stays as in the circular controller.
    tools::SControllerDescription unknown = circular;
    unknown.type = 7;
    package.controllers = {circular, planar, spherical, volume, unknown};
    package.graphCount = 2;
    return package;
}

std::string Write(const tools::SPackageDescription& package) {
    tools::CBdaeWriter writer;
    tools::writeAnimationPackages(writer, {package});
    return writer.write();
}

} // namespace

bool WriteAnimationPackageSeeds(const std::filesystem::path& folder) {
    // EveryController returns a fresh package, so these edits do not reach every.seed. Each one
    // breaks a different controller: 9 lies beyond three vertices, the entry {1, 5} runs past two
    // grid indices, index 4 exceeds two elements, and 70000 is stated for a grid of one element.
    tools::SPackageDescription damaged = EveryController();
    damaged.controllers[0].segments.emplace_back(0, 9);
    damaged.controllers[1].grid.cellEntries[0] = {1, 5};
    damaged.controllers[2].grid.indices[1] = 4;
    damaged.controllers[3].grid.statedElementCount = 70000;
    // Kept because the cut seed is a prefix of the same bytes: 900 bytes would leave the first
    // 600.
    const std::string every = Write(EveryController());
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"every.seed", every},
        {"damaged.seed", Write(damaged)},
        {"cut.seed", every.substr(0, every.size() * 2 / 3)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
