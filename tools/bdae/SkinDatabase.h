#pragma once

#include "tools/bdae/CBdaeWriter.h"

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

    // With bone nodes, a visual scene: node "skeleton" with one child per bone node, then node "character"
    // holding an instance of the controller.
    struct SBoneNode {
        std::string id;
        std::array<float, 3> position{};
        std::array<float, 4> rotation{0, 0, 0, 1}; // quaternion x, y, z, w
    };
    std::vector<SBoneNode> boneNodes;
    // The geometry the skin deforms when it is not its own (a morph controller of that name, say); the geometry is
    // still written.
    std::string sourceReference;
    // The database streams its controllers: the skin record lies in a block after the data that loading reads,
    // named by a stream descriptor (a morph's record stays in place).
    bool streamed = false;
    // When set: one material of this id, of the effect of the same id, bound to every buffer of the instance.
    std::string material;
};

// A morph: a base geometry and targets of the same layout (one buffer over all vertices), with the method (0
// normalised, else relative) and the targets' initial weights.
struct SMorphDescription {
    std::string controllerName = "face-morph";
    int32_t method = 0;
    std::vector<std::array<float, 3>> basePositions;
    std::vector<std::array<float, 3>> baseNormals;
    std::vector<std::vector<std::array<float, 3>>> targetPositions;
    std::vector<std::vector<std::array<float, 3>>> targetNormals;
    std::vector<float> weights;
};

// A database with the geometry (positions and normals interleaved, 16-bit triangle indices 0, 1, 2, ... over
// each buffer's range, the skin's influence lists derived from the vertices' bones) and the skin controller in
// a controller chunk; vertex data and each buffer's indices lie in geometry chunks of their own. With a morph,
// its geometries and controller come too (written as WriteMorphDatabase does, without its scene).
std::string WriteSkinDatabase(const SSkinDescription& skin, const SMorphDescription* morph = nullptr);

// The skin record of `skin` in a controller chunk of its own, for a database whose geometry `skin.geometryName`
// another writer adds (only the vertices' bones and weights are read); answers the place the controller's data
// field names. Not streamed.
CBdaeWriter::SPlace AddSkinRecord(CBdaeWriter& writer, const SSkinDescription& skin);

// A modular character: categories of modules, each module a skin of its own (with its own geometry) over the
// same bones.
struct SModularDescription {
    struct SCategory {
        std::string name;
        std::string defaultModule;
        // Skin controller names; each names a skin of `modules` below.
        std::vector<std::string> modules;
    };
    std::vector<SCategory> categories;
    // Categories kept after the named ones (not shown as attributes).
    std::vector<SCategory> extraCategories;
    // Every module's skin; their bone nodes are the first skin's.
    std::vector<SSkinDescription> modules;
    // The database streams its controllers (each module's skin record in a block of its own).
    bool streamed = false;
};

// A database with every module's geometry and skin and a visual scene: the bone nodes under "skeleton" and node
// "hero" holding the modular character (instance kind 13).
std::string WriteModularDatabase(const SModularDescription& modular);

// A database with geometries "base", "target0", ..., the morph controller over them and a visual scene whose node
// "face" holds an instance of it.
std::string WriteMorphDatabase(const SMorphDescription& morph);

} // namespace tools
