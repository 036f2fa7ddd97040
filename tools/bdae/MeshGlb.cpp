/*
 * Turns a list of meshes into the bytes of one .glb file, held in a string. For each mesh the
 * vertex arrays and then the index lists go through a builder, which appends them to one binary
 * block and records the JSON that describes them; the accessor indices it answers are written into
 * the mesh's primitives. The JSON pieces are joined only after the last mesh, because they state
 * the final size of the block. The file is then laid out as header, JSON chunk and binary chunk.
 */
#include "tools/bdae/MeshGlb.h"

#include "tools/vantor/LittleEndianBytes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tools {

namespace {

constexpr uint32_t kGlFloat = 5126;
constexpr uint32_t kUnsignedShort = 5123;
constexpr uint32_t kArrayBuffer = 34962;
constexpr uint32_t kElementArrayBuffer = 34963;

struct SGlbBuilder {
    std::string json;
    std::string binary;
    std::string bufferViews;
    std::string accessors;
    // Counts views and accessors alike: each call of add() makes one of both, so the same number
    // serves as the index of either. A view without an accessor would shift every later reference.
    uint32_t viewCount = 0;

    // A view of the bytes (padded to 4) and an accessor of it; answers the accessor's index.
    uint32_t add(const void* data, std::size_t size, uint32_t target, uint32_t componentType, uint32_t count,
                 const char* type, const std::string& bounds = {}) {
        const std::size_t offset = binary.size();
        binary.append(static_cast<const char*>(data), size);
        // Starts the next view on a multiple of 4. Three indices take 6 bytes and grow the block
        // to 8, while byteLength still says 6, so the padding is not read as data.
        binary.resize((binary.size() + 3) & ~std::size_t{3}, '\0');
        bufferViews += std::string(viewCount > 0 ? "," : "") +
                       "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                       ",\"byteLength\":" + std::to_string(size) + ",\"target\":" + std::to_string(target) + "}";
        accessors += std::string(viewCount > 0 ? "," : "") + "{\"bufferView\":" + std::to_string(viewCount) +
                     ",\"componentType\":" + std::to_string(componentType) + ",\"count\":" + std::to_string(count) +
                     ",\"type\":\"" + type + "\"" + bounds + "}";
        return viewCount++;
    }
};

std::string number(float value) {
    char text[32];
    // Nine significant digits bring a float back exactly, so the bounds in the JSON equal the
    // stored positions.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

} // namespace

std::string WriteMeshesAsGlb(const std::vector<SMeshSource>& meshes) {
    SGlbBuilder glb;
    std::string meshJson;
    std::string nodeJson;
    std::string sceneNodes;
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        const SMeshSource& mesh = meshes[m];
        const auto vertexCount = static_cast<uint32_t>(mesh.positions.size() / 3);
        float low[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::max()};
        // Starts at the lowest float, so that the first position replaces it even when negative.
        float high[3] = {-low[0], -low[0], -low[0]};
        for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
            // The positions are a flat x, y, z list: value 7 is the y (7 % 3 = 1) of vertex 2.
            low[i % 3] = std::min(low[i % 3], mesh.positions[i]);
            high[i % 3] = std::max(high[i % 3], mesh.positions[i]);
        }
        const std::string bounds = ",\"min\":[" + number(low[0]) + "," + number(low[1]) + "," + number(low[2]) +
                                   "],\"max\":[" + number(high[0]) + "," + number(high[1]) + "," + number(high[2]) +
                                   "]";
        // Built once per mesh and repeated in each of its primitives, so the vertices are stored
        // once however many index buffers there are. The normals and texture coordinates are
        // announced with the positions' vertexCount and must therefore cover as many vertices.
        std::string attributes =
            "\"POSITION\":" + std::to_string(glb.add(mesh.positions.data(), mesh.positions.size() * 4, kArrayBuffer,
                                                     kGlFloat, vertexCount, "VEC3", bounds));
        if (!mesh.normals.empty()) {
            attributes += ",\"NORMAL\":" + std::to_string(glb.add(mesh.normals.data(), mesh.normals.size() * 4,
                                                                  kArrayBuffer, kGlFloat, vertexCount, "VEC3"));
        }
        if (!mesh.texCoords.empty()) {
            attributes += ",\"TEXCOORD_0\":" + std::to_string(glb.add(mesh.texCoords.data(), mesh.texCoords.size() * 4,
                                                                      kArrayBuffer, kGlFloat, vertexCount, "VEC2"));
        }
        std::string primitives;
        for (std::size_t b = 0; b < mesh.buffers.size(); ++b) {
            const std::vector<uint16_t>& indices = mesh.buffers[b];
            const uint32_t accessor = glb.add(indices.data(), indices.size() * 2, kElementArrayBuffer, kUnsignedShort,
                                              static_cast<uint32_t>(indices.size()), "SCALAR");
            primitives += std::string(b > 0 ? "," : "") + "{\"attributes\":{" + attributes +
                          "},\"indices\":" + std::to_string(accessor) + ",\"mode\":4}";
        }
        const std::string separator = m > 0 ? "," : "";
        meshJson += separator + "{\"name\":\"" + mesh.name + "\",\"primitives\":[" + primitives + "]}";
        // Node m shows mesh m, which is why the scene can list the same numbers.
        nodeJson += separator + "{\"mesh\":" + std::to_string(m) + "}";
        sceneNodes += separator + std::to_string(m);
    }
    std::string json = "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[" + sceneNodes +
                       "]}],\"nodes\":[" + nodeJson + "],\"meshes\":[" + meshJson + "],\"accessors\":[" +
                       glb.accessors + "],\"bufferViews\":[" + glb.bufferViews +
                       "],\"buffers\":[{\"byteLength\":" + std::to_string(glb.binary.size()) + "}]}";
    // A chunk's length must be a multiple of 4. JSON is filled up with spaces, which a parser
    // skips; zero bytes would not be valid there.
    json.resize((json.size() + 3) & ~std::size_t{3}, ' ');

    std::string file;
    put32(file, 0x46546C67); // "glTF"
    put32(file, 2);
    // The whole file: 12 bytes of header and 8 before each chunk. With 400 bytes of JSON and 100
    // of data this is 12 + 8 + 400 + 8 + 100 = 528.
    put32(file, static_cast<uint32_t>(12 + 8 + json.size() + 8 + glb.binary.size()));
    put32(file, static_cast<uint32_t>(json.size()));
    put32(file, 0x4E4F534A); // "JSON"
    file += json;
    // Needs no rounding, as add() leaves the block at a multiple of 4.
    put32(file, static_cast<uint32_t>(glb.binary.size()));
    put32(file, 0x004E4942); // "BIN\0"
    file += glb.binary;
    return file;
}

} // namespace tools
