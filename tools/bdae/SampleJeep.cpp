/*
 * Builds a small jeep and one wheel out of plain boxes, as scene descriptions that
 * WriteMeshDatabase turns into model data. The Scene functions fill a source with materials,
 * meshes and nodes; the Write functions only pass that source on, so a caller can also take the
 * source and change it first. Nodes refer to meshes and cameras by their index, so the order in
 * which those lists are filled matters. The body, the wheel nodes and the height of the seats come
 * from the header's constants and so move together.
 */
#include "tools/bdae/SampleJeep.h"

#include <cstdint>
#include <vector>

namespace tools {

namespace {

// A box from min to max with its faces' normals and texture coordinates.
SMeshSource BoxMesh(const std::string& name, const std::array<float, 3>& min, const std::array<float, 3>& max) {
    SMeshSource mesh;
    mesh.name = name;
    // Each face: its axis, its side, and the two other axes in an order whose cross product points outwards.
    struct SFace {
        int axis;
        bool high;
        int u;
        int v;
    };
    // In each row u cross v points along the face's outward normal: for {0, false, 2, 1} it is z
    // cross y, which is -x. Swapping u and v in a row would turn that face's triangles inside out.
    constexpr SFace kFaces[] = {{0, true, 1, 2},  {0, false, 2, 1}, {1, true, 2, 0},
                                {1, false, 0, 2}, {2, true, 0, 1},  {2, false, 1, 0}};
    std::vector<uint16_t> indices;
    for (const SFace& face : kFaces) {
        // Taken before this face's corners are added: the fourth face finds 36 floats, so it
        // starts at vertex 12. Corners are not shared between faces, because each face needs its
        // own normal; a box thus has 24 vertices.
        const auto first = static_cast<uint16_t>(mesh.positions.size() / 3);
        constexpr float kCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& corner : kCorners) {
            std::array<float, 3> point{};
            point[static_cast<size_t>(face.axis)] =
                face.high ? max[static_cast<size_t>(face.axis)] : min[static_cast<size_t>(face.axis)];
            // Maps 0 to the box's minimum and 1 to its maximum on that axis, so the same corner
            // values serve as texture coordinates and every face shows the whole texture.
            const auto along = [&](int axis, float s) {
                const auto a = static_cast<size_t>(axis);
                return min[a] + (max[a] - min[a]) * s;
            };
            point[static_cast<size_t>(face.u)] = along(face.u, corner[0]);
            point[static_cast<size_t>(face.v)] = along(face.v, corner[1]);
            for (int axis = 0; axis < 3; ++axis) {
                mesh.positions.push_back(point[static_cast<size_t>(axis)]);
                mesh.normals.push_back(axis == face.axis ? (face.high ? 1.0f : -1.0f) : 0.0f);
            }
            mesh.texCoords.insert(mesh.texCoords.end(), {corner[0], corner[1]});
        }
        // Two triangles split the face along the diagonal from corner 0 to corner 2, both in the
        // order of kCorners; with first = 12 they are 12, 13, 14 and 12, 14, 15.
        indices.insert(indices.end(), {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2), first,
                                       static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)});
    }
    mesh.buffers = {indices};
    return mesh;
}

// A node without a mesh at the position.
SNodeSource EmptyNode(const std::string& name, const std::array<float, 3>& position) {
    // Only the id and the position are set; the rest keeps the defaults of SNodeSource.
    SNodeSource node;
    node.id = name;
    node.position = position;
    return node;
}

} // namespace

SMeshDatabaseSource SampleJeepScene(const std::string& paintTexture, const std::string& without) {
    SMeshDatabaseSource source;
    SMaterialSource paint{"jeep_paint", {1, 1, 1, 1}};
    paint.texture = paintTexture;
    SMaterialSource tyre{"jeep_tyre", {0.15f, 0.15f, 0.15f, 1}};
    tyre.texture = paintTexture;
    source.materials = {paint, tyre};
    source.texture = paintTexture;
    // Axis 2 is z, in keeping with the header's frame and with the camera's up vector below.
    source.upAxis = 2;
    const float w = kSampleJeepHalfWidth;
    const float l = kSampleJeepHalfLength;
    const float bottom = kSampleJeepBodyBottom;
    // 0.3 + 0.8 = 1.1, the height on which the seats, the gun nodes and the tarp are placed.
    const float top = bottom + kSampleJeepBodyHeight;
    source.meshes = {BoxMesh("jeep-body", {-w, -l, bottom}, {w, l, top}),
                     BoxMesh("jeep-tarp", {-0.4f, -0.6f, 0.0f}, {0.4f, 0.6f, 0.5f})};
    // Every node passes through here, so `without` can drop whichever one it names. Meshes,
    // materials and the camera entry stay even when their node is dropped, which keeps the indices
    // of the others valid.
    const auto add = [&](SNodeSource node) {
        if (node.id != without) {
            source.nodes.push_back(std::move(node));
        }
    };
    add({"jeep", {0, 0, 0}, {0, 0, 0, 1}, 0, {0}});
    // Follows the order of kSampleJeepWheelNodes: even entries are left, the first two are front.
    // For i = 2 this gives x = -0.7 and y = -1.1, the rear left.
    for (size_t i = 0; i < kSampleJeepWheelNodes.size(); ++i) {
        const float x = i % 2 == 0 ? -kSampleJeepWheelX : kSampleJeepWheelX;
        const float y = i < 2 ? kSampleJeepWheelY : -kSampleJeepWheelY;
        add(EmptyNode(kSampleJeepWheelNodes[i], {x, y, kSampleJeepWheelZ}));
    }
    // Mesh 1 is the tarp box, whose base lies at z = 0, so it stands on the body from 1.1 to 1.6.
    add({kSampleJeepHiddenNode, {0, -0.5f, top}, {0, 0, 0, 1}, 1, {0}});
    // The suspension arms sit further in (x = ±0.45) than the wheels, while their dummies lie
    // exactly on the wheel nodes.
    const struct {
        const char* name;
        std::array<float, 3> position;
    } empties[] = {
        {"dummy_driver", {-0.35f, 0.3f, top}},
        {"dummy_shooter", {0.0f, -0.9f, top}},
        {"dummy_weapon_pivot", {0.0f, -0.7f, top + 0.6f}},
        {"dummy_platform_shooter", {0.0f, -0.7f, top}},
        {"dummy_afet_support", {0.0f, -0.7f, top + 0.3f}},
        {"steering_wheel", {-0.35f, 0.7f, top + 0.2f}},
        {"suspension_front_left", {-0.45f, kSampleJeepWheelY, kSampleJeepWheelZ}},
        {"suspension_front_right", {0.45f, kSampleJeepWheelY, kSampleJeepWheelZ}},
        {"suspension_rear_left", {-0.45f, -kSampleJeepWheelY, kSampleJeepWheelZ}},
        {"suspension_rear_right", {0.45f, -kSampleJeepWheelY, kSampleJeepWheelZ}},
        {"dummy_suspension_front_left", {-kSampleJeepWheelX, kSampleJeepWheelY, kSampleJeepWheelZ}},
        {"dummy_suspension_front_right", {kSampleJeepWheelX, kSampleJeepWheelY, kSampleJeepWheelZ}},
        {"dummy_suspension_rear_left", {-kSampleJeepWheelX, -kSampleJeepWheelY, kSampleJeepWheelZ}},
        {"dummy_suspension_rear_right", {kSampleJeepWheelX, -kSampleJeepWheelY, kSampleJeepWheelZ}},
    };
    for (const auto& [name, position] : empties) {
        add(EmptyNode(name, position));
    }
    // The chase camera the player's seat takes over: behind and above the jeep, looking along its node's y.
    SCameraSource camera{"jeep_camera", 1.0f, 1.5f, 0.1f, 300.0f};
    camera.up = {0, 0, 1};
    camera.look = {0, 1, 0};
    source.cameras = {camera};
    SNodeSource cameraNode = EmptyNode("camera", {0.0f, -6.0f, 2.5f});
    // Index of jeep_camera, the only entry of source.cameras.
    cameraNode.camera = 0;
    add(cameraNode);
    add(EmptyNode("dummy_camera_target", {0.0f, 0.0f, 1.0f}));
    return source;
}

std::string WriteSampleJeepModel(const std::string& paintTexture) {
    return WriteMeshDatabase(SampleJeepScene(paintTexture));
}

SMeshDatabaseSource SampleJeepWheelScene(const std::string& paintTexture) {
    SMeshDatabaseSource source;
    SMaterialSource tyre{"jeep_tyre", {0.15f, 0.15f, 0.15f, 1}};
    tyre.texture = paintTexture;
    source.materials = {tyre};
    source.texture = paintTexture;
    source.upAxis = 2;
    // Centred on the origin, 0.3 thick along x and 0.8 across, so that placing the model at a
    // wheel node puts the middle of its axle there.
    source.meshes = {BoxMesh("jeep-wheel", {-0.15f, -0.4f, -0.4f}, {0.15f, 0.4f, 0.4f})};
    source.nodes = {{"wheel", {0, 0, 0}, {0, 0, 0, 1}, 0, {0}}};
    return source;
}

std::string WriteSampleJeepWheelModel(const std::string& paintTexture) {
    return WriteMeshDatabase(SampleJeepWheelScene(paintTexture));
}

} // namespace tools
