/*
 * Describes the loose crate in two halves: an object template with base, mesh and physics records,
 * and the model that the mesh record names by file. The model is one mesh of six separate faces,
 * since each needs its own normals and texture corners, and goes with one material and one node to
 * WriteMeshDatabase, whose result is returned.
 */
#include "tools/level/SampleCrate.h"

#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentMesh.h"
#include "Objects/Records/CComponentPhysicsObject.h"
#include "tools/bdae/MeshDatabase.h"

#include <array>
#include <cstdint>

namespace tools {

CObjectLibraryWriter::STemplate SampleCrateTemplate() {
    CObjectLibraryWriter::STemplate crate;
    crate.id = kSampleCrateTemplate;
    crate.name = "crate";
    CComponentMesh mesh;
    mesh.fileName = kSampleCrateModel;
    // A shot of the player's pistol sends it off at 4 units a second; blasts move it too.
    CComponentPhysicsObject physics;
    physics.enabled = true;
    physics.mass = 2.0f;
    physics.friction = 0.6f;
    physics.bulletReactive = true;
    physics.bulletImpulseScale = 4.0f;
    physics.explosionReactive = true;
    crate.Add(CComponentBase{}, false).Add(mesh, true).Add(physics, true);
    return crate;
}

std::string WriteSampleCrateModel(const std::string& texture) {
    SMeshSource mesh;
    mesh.name = "crate-mesh";
    const float h = kSampleCrateSize * 0.5f;
    // Each face: its outward normal and two edge directions whose cross product is the normal.
    const std::array<std::array<std::array<float, 3>, 3>, 6> faces{{
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}},
        {{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}},
        {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
        {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}},
        {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}},
    }};
    std::vector<uint16_t> indices;
    for (const auto& [normal, u, v] : faces) {
        // The corners stored so far, three floats each, give this face's first index: 0, 4, 8 and
        // so on up to 20.
        const auto first = static_cast<uint16_t>(mesh.positions.size() / 3);
        constexpr std::array<std::array<float, 2>, 4> kCorners{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}};
        for (const auto& [s, t] : kCorners) {
            for (int axis = 0; axis < 3; ++axis) {
                // Every coordinate comes to plus or minus half the edge. The +x face's first
                // corner, s and t both -1, is (0.4, -0.4, -0.4) with texture corner (0, 0).
                mesh.positions.push_back((normal[axis] + s * u[axis] + t * v[axis]) * h);
                mesh.normals.push_back(normal[axis]);
            }
            mesh.texCoords.insert(mesh.texCoords.end(), {(s + 1.0f) * 0.5f, (t + 1.0f) * 0.5f});
        }
        // Both triangles turn counter-clockwise seen from outside, but only while u cross v gives
        // the normal; swapping the two would turn the face inward.
        indices.insert(indices.end(), {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2), first,
                                       static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)});
    }
    mesh.buffers = {indices};
    SMeshDatabaseSource source;
    SMaterialSource material{"crate", {0.9f, 0.75f, 0.55f, 1}};
    material.texture = texture;
    source.materials = {material};
    source.meshes = {mesh};
    source.nodes = {{"crate", {0, 0, 0}, {0, 0, 0, 1}, 0, {0}}};
    source.texture = texture;
    source.upAxis = 2;
    return WriteMeshDatabase(source);
}

} // namespace tools
