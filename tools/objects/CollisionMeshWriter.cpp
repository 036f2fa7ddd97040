/*
 * Writes groups of triangles as a collision file and makes the simple floors, ramps, walls and
 * grids that go into one. The makers add all triangles first and then set one surface type for
 * each, so both lists have equal length. The floor comes with both windings, while the ramp, walls
 * and grid face one way until WithBothWindings doubles them.
 */
#include "tools/objects/CollisionMeshWriter.h"

#include "Data/CDataStream.h"

std::string WriteCollisionMesh(const std::vector<SColTriGroup>& groups, bool dictionary) {
    CDataStream stream(256);
    if (dictionary) {
        stream.WriteHeader(false);
    }
    stream.WriteInt(static_cast<int>(groups.size()));
    for (const SColTriGroup& group : groups) {
        stream.WriteString(group.name);
        stream.WriteInt(static_cast<int>(group.triangles.size()));
        for (size_t t = 0; t < group.triangles.size(); ++t) {
            const vantor::core::triangle3df& triangle = group.triangles[t];
            for (const vantor::core::vector3df* corner : {&triangle.pointA, &triangle.pointB, &triangle.pointC}) {
                stream.WriteVector3(corner->X, corner->Y, corner->Z);
            }
            // A list of surface types shorter than the triangles is filled up with 0, so each
            // triangle still takes the same number of bytes and the layout holds.
            stream.WriteSByte(t < group.surfaceTypes.size() ? group.surfaceTypes[t] : 0);
        }
    }
    if (dictionary) {
        stream.WriteDictionary();
    }
    return std::string(stream.GetData(), static_cast<size_t>(stream.GetSize()));
}

SColTriGroup MakeFloorGroup(const std::string& name, float halfSize, float z, int8_t surfaceType) {
    using vantor::core::vector3df;
    SColTriGroup group;
    group.name = name;
    const vector3df a(-halfSize, -halfSize, z);
    const vector3df b(halfSize, -halfSize, z);
    const vector3df c(halfSize, halfSize, z);
    const vector3df d(-halfSize, halfSize, z);
    // Both windings, so rays from above and below hit (the physics world filters back faces).
    group.triangles = {{a, b, c}, {a, c, d}, {c, b, a}, {d, c, a}};
    group.surfaceTypes.assign(group.triangles.size(), surfaceType);
    return group;
}

namespace {

using vantor::core::vector3df;

// The quad a, b, c, d (counter-clockwise seen from the side it faces) as two triangles.
void AddQuad(SColTriGroup& group, const vector3df& a, const vector3df& b, const vector3df& c, const vector3df& d) {
    // Both triangles share the diagonal from a to c and keep the quad's winding, so they face the
    // same side.
    group.triangles.push_back({a, b, c});
    group.triangles.push_back({a, c, d});
}

SColTriGroup Named(const std::string& name) {
    SColTriGroup group;
    group.name = name;
    return group;
}

// Has to run after the last triangle is added, as it sizes the surface types by the triangles
// present at that moment.
void Surface(SColTriGroup& group, int8_t surfaceType) {
    group.surfaceTypes.assign(group.triangles.size(), surfaceType);
}

} // namespace

SColTriGroup MakeRampGroup(const std::string& name, float halfWidth, float length, float rise, int8_t surfaceType) {
    SColTriGroup group = Named(name);
    // Counter-clockwise seen from above, so the slope faces up and back towards y = 0: with half
    // width 2, length 10 and rise 3 the normal points along (0, -12, 40).
    AddQuad(group, {-halfWidth, 0.0f, 0.0f}, {halfWidth, 0.0f, 0.0f}, {halfWidth, length, rise},
            {-halfWidth, length, rise});
    Surface(group, surfaceType);
    return group;
}

SColTriGroup MakeWallsGroup(const std::string& name, float halfSize, float height, int8_t surfaceType) {
    SColTriGroup group = Named(name);
    const float h = halfSize;
    const vector3df corners[4] = {{-h, -h, 0.0f}, {h, -h, 0.0f}, {h, h, 0.0f}, {-h, h, 0.0f}};
    const vector3df up(0.0f, 0.0f, height);
    for (int i = 0; i < 4; ++i) {
        // Seen from inside the square, each wall's bottom edge runs from the next corner to this one.
        const vector3df& a = corners[(i + 1) % 4];
        // For i = 0 the edge runs from (h, -h) to (-h, -h), which makes the wall face +y, into the
        // square. The modulo lets the fourth wall close the ring at corner 0.
        const vector3df& b = corners[i];
        AddQuad(group, a, b, b + up, a + up);
    }
    Surface(group, surfaceType);
    return group;
}

SColTriGroup MakeGridGroup(const std::string& name, float halfX, float halfY, int columns, int rows, float z,
                           int8_t surfaceType) {
    SColTriGroup group = Named(name);
    // With halfX 10 and 4 columns a cell is 5 wide and the columns start at -10, -5, 0 and 5. If
    // either count is zero, the loops add nothing and the group stays empty.
    const float width = 2.0f * halfX / static_cast<float>(columns);
    const float depth = 2.0f * halfY / static_cast<float>(rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Worked out from the index and not by adding up widths, so rounding errors do not
            // build up across a wide grid.
            const float x = -halfX + width * static_cast<float>(column);
            const float y = -halfY + depth * static_cast<float>(row);
            AddQuad(group, {x, y, z}, {x + width, y, z}, {x + width, y + depth, z}, {x, y + depth, z});
        }
    }
    Surface(group, surfaceType);
    return group;
}

SColTriGroup WithBothWindings(SColTriGroup group) {
    // Fixed before the loop, because the list grows inside it and the reversed triangles must not
    // be reversed again.
    const size_t count = group.triangles.size();
    // Brings the types to one for each original triangle, missing ones as 0, so that those
    // appended below line up with the reversed triangles.
    group.surfaceTypes.resize(count, 0);
    for (size_t i = 0; i < count; ++i) {
        // A copy, not a reference: appending to the same vector can move its storage while the
        // corners are still being read.
        const vantor::core::triangle3df triangle = group.triangles[i];
        group.triangles.emplace_back(triangle.pointC, triangle.pointB, triangle.pointA);
        group.surfaceTypes.push_back(group.surfaceTypes[i]);
    }
    return group;
}
