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
