#pragma once

// Animation packages written from a plain description: their libraries and named clip references, their
// parametric controllers (circular, planar, spherical, 3-D) and the controllers' barycentric grids. The
// packages are listed from root word 76.

#include "tools/bdae/CBdaeWriter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tools {

struct SGridSurfaceDescription {
    uint32_t clipsIndex = 0;
    uint32_t weightsIndex = 0;
    // k0..k2, a0..a2, b0..b2 (2-D) or k0..k3, a0..a3, b0..b3, c0..c3 (3-D).
    std::vector<float> coefficients;
};

// A packed grid; 3-D when cells[2] is non-zero. The stated counts replace the written ones when set (for
// damaged files).
struct SGridDescription {
    std::array<int32_t, 3> cells{};
    std::array<float, 3> minimum{};
    std::array<float, 3> maximum{};
    std::vector<SGridSurfaceDescription> elements;
    // {first, count} per cell, x fastest.
    std::vector<std::pair<int32_t, int32_t>> cellEntries;
    std::vector<uint16_t> indices;
    std::optional<uint32_t> statedElementCount;
};

struct SControllerDescription {
    std::string name;
    // 0 circular, 1 planar, 2 spherical, 3 three-dimensional; others are written without data.
    int32_t type = 1;
    std::array<float, 6> axes{1, 0, 0, 0, 1, 0};
    // Circular: vertices {clip reference, x, y, z, parameter} and segments (vertex pairs).
    struct SVertex {
        int32_t clipReference = 0;
        std::array<float, 3> position{};
        float parameter = 0;
    };
    std::vector<SVertex> vertices;
    std::vector<std::pair<uint16_t, uint16_t>> segments;
    // Planar, spherical and 3-D: clip-reference indices per triangle or tetrahedron, weight vertices and
    // weight-vertex indices per triangle or tetrahedron (3 or 4 values each), and the grid.
    std::vector<std::vector<int32_t>> elements;
    std::vector<std::vector<float>> weightVertices;
    std::vector<std::vector<int32_t>> elementWeights;
    SGridDescription grid;
};

struct SPackageDescription {
    std::string name;
    // {name, path relative to the database}
    std::vector<std::pair<std::string, std::string>> libraries;
    // {library name, clip name}
    std::vector<std::pair<std::string, std::string>> clipReferences;
    std::vector<SControllerDescription> controllers;
    uint32_t graphCount = 0;
};

// Writes the grid into a record already placed (a controller's data holds its grid in place).
void writeGrid2D(CBdaeWriter& writer, CBdaeWriter::TRecord<vantor::collada::anim_pack::SBarycentricGrid2D> record,
                 const SGridDescription& grid);
void writeGrid3D(CBdaeWriter& writer, CBdaeWriter::TRecord<vantor::collada::anim_pack::SBarycentricGrid3D> record,
                 const SGridDescription& grid);
void writeController(CBdaeWriter& writer, CBdaeWriter::TRecord<vantor::collada::anim_pack::SController> record,
                     const SControllerDescription& controller);
// The packages, listed from the root.
void writeAnimationPackages(CBdaeWriter& writer, const std::vector<SPackageDescription>& packages);

} // namespace tools
