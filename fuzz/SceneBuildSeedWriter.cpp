// Writes the seeds of the scene-building fuzz target into the folder given (the scene database target's
// seeds join them): a database of lit grid meshes with lights, a camera and a textured effect, whose
// second file (served as the texture and every other file) is a small image, and the same database cut
// short.
#include "WriteSeed.h"

#include "tools/bdae/MeshDatabase.h"
#include "tools/vantor/BmpFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string SceneBuildSeed(const std::string& first, const std::string& second) {
    std::string bytes;
    const auto size = static_cast<uint32_t>(first.size());
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>(size >> (8 * i)));
    }
    return bytes + first + second;
}

} // namespace

bool WriteSceneBuildSeeds(const std::filesystem::path& folder) {
    tools::SMeshDatabaseSource source;
    source.meshes = {tools::MakeGridMesh("wall", 2, 4.0f), tools::MakeGridMesh("tile", 1, 1.5f)};
    source.materials = {{"red", {0.9f, 0.2f, 0.2f, 1}}, {"blue", {0.2f, 0.3f, 0.9f, 1}, {"#lamp"}}};
    source.lights = {{"lamp", 1, 0xFFFFF0E0u, 0.7f, {1, 0, 0.15f}}};
    source.cameras = {{"view", 1.0f, 1.5f, 0.1f, 100.0f}};
    source.nodes = {{"backdrop", {0, 0, 8}, {0, 0, 0, 1}, 0, {1}},
                    {"left", {-1.2f, -0.5f, 5}, {0, 0, 0, 1}, 1, {0}},
                    {"lamp", {-1.5f, 1.5f, 6.5f}, {0, 0, 0, 1}, -1, {}, 0},
                    {"camera", {0, 0, 0}, {0, 0, 0, 1}, -1, {}, -1, 0}};
    source.texture = "panel.bmp";
    const std::string database = tools::WriteMeshDatabase(source);
    const std::string texture = tools::BmpFileWriter(4, 4, 24, std::vector<uint32_t>(16, 0x808080)).write();
    const std::vector<fuzzseeds::SeedFile> seeds = {
        {"meshes.bin", SceneBuildSeed(database, texture)},
        {"meshes-cut.bin", SceneBuildSeed(database.substr(0, database.size() * 2 / 3), texture)},
    };
    return fuzzseeds::WriteSeeds(folder, seeds);
}
