#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// A skinned character for scene databases: a geometry whose buffers cut its vertices into consecutive
// ranges, and the skin controller that deforms it.
struct SSkinDescription {
    struct SVertex {
        std::array<float, 3> position{};
        std::array<float, 3> normal{0, 0, 1};
        // Up to four (bone, weight) pairs; unused slots weigh 0.
        std::array<uint8_t, 4> bones{};
        std::array<float, 4> weights{};
    };

    std::string geometryName = "body";
    std::string controllerName = "body-skin";
    std::vector<std::string> boneNames;
    // One per bone; identity when left out.
    std::vector<std::array<float, 16>> inverseBindMatrices;
    std::array<float, 16> bindShapeMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    uint8_t weightsPerVertex = 4;
    std::vector<SVertex> vertices;
    // The first vertex of every buffer after the first; buffer i ends where buffer i + 1 starts.
    std::vector<uint32_t> bufferStarts;
    // Minimum and maximum corner of each bone's box; none when empty.
    std::vector<std::array<float, 6>> boneBoxes;
    // Written into the skin record as it stands (files that lie about their counts); 0 keeps the real count.
    uint32_t storedBoneCount = 0;
};

// A database with the geometry (positions and normals interleaved, 16-bit triangle indices 0, 1, 2, ... over
// each buffer's range, the skin's influence lists derived from the vertices' bones) and the skin controller in
// a controller chunk; vertex data and each buffer's indices lie in geometry chunks of their own.
std::string WriteSkinDatabase(const SSkinDescription& skin);

} // namespace tools
