/*
 * Turns the collision file that belongs to a scene file into named groups of triangles with a
 * surface type each. LoadCollisionMesh derives the name, reads the whole file into memory and
 * hands it to ReadCollisionMesh as a stream. The parser relies on the stream's overrun flag
 * instead of testing every read, and both functions empty the caller's list first and again on
 * failure, so a partly read mesh never gets out.
 */
#include "Objects/CollisionMeshFile.h"

#include "Data/CDataStream.h"
#include "Physics/CPhysicsWorld.h"

#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"
#include "vantor/os/Printer.h"

#include <memory>

namespace {

// A group holds at least its name (4 bytes) and its triangle count; a triangle nine floats and a byte.
constexpr int kMinGroupBytes = 8;
constexpr int kTriangleBytes = 9 * 4 + 1;

vantor::core::vector3df ReadCorner(CDataStream& stream) {
    vantor::core::vector3df corner;
    stream.ReadFields(corner.X, corner.Y, corner.Z);
    return corner;
}

} // namespace

std::string CollisionMeshFileName(std::string_view meshFile) {
    const size_t at = meshFile.find(".bdae");
    if (at == std::string_view::npos) {
        return std::string(meshFile);
    }
    return std::string(meshFile.substr(0, at)) + ".col";
}

bool ReadCollisionMesh(CDataStream& stream, std::vector<SColTriGroup>& groups) {
    groups.clear();
    stream.ReadHeader();
    const int32_t groupCount = stream.ReadInt();
    if (groupCount <= 0) {
        // A count of zero or less is a valid empty mesh, unless the count itself could not be
        // read.
        return !stream.HasOverrun();
    }
    // The count is checked against the bytes left before anything is made for it.
    if (groupCount > (stream.GetSize() - stream.GetPosition()) / kMinGroupBytes) {
        // The division rounds down: 20 bytes left allow 20 / 8 = 2 groups, so a count of 3 is
        // refused.
        return false;
    }
    groups.resize(static_cast<size_t>(groupCount));
    for (SColTriGroup& group : groups) {
        vantor::core::stringc name;
        stream.ReadString(&name);
        group.name.assign(name.c_str(), name.size());
        const int triangleCount = stream.ReadCount(kTriangleBytes);
        if (stream.HasOverrun()) {
            // Leaves only the loop; the check after it clears the groups already read.
            break;
        }
        group.triangles.resize(static_cast<size_t>(triangleCount));
        // Runs parallel to the triangles: the same index gives a triangle and its surface type.
        group.surfaceTypes.resize(static_cast<size_t>(triangleCount));
        for (int t = 0; t < triangleCount; ++t) {
            vantor::core::triangle3df& triangle = group.triangles[static_cast<size_t>(t)];
            triangle.pointA = ReadCorner(stream);
            triangle.pointB = ReadCorner(stream);
            triangle.pointC = ReadCorner(stream);
            const int8_t surface = stream.ReadByte();
            group.surfaceTypes[static_cast<size_t>(t)] = surface;
            if (CPhysicsWorld::IsShootThroughMaterial(surface)) {
                ++group.shootThroughCount;
            }
        }
    }
    if (stream.HasOverrun()) {
        groups.clear();
        return false;
    }
    return true;
}

bool LoadCollisionMesh(vantor::io::IFileSystem& fileSystem, std::string_view meshFile,
                       std::vector<SColTriGroup>& groups) {
    groups.clear();
    const std::string name = CollisionMeshFileName(meshFile);
    const vantor::Ptr<vantor::io::IReadFile> file = fileSystem.createAndOpenFile(name.c_str());
    if (!file) {
        return true;
    }
    const int32_t size = file->getSize();
    if (size <= 0) {
        // An empty file is treated like a missing one, as an object without collision and not as
        // an error.
        return true;
    }
    auto* bytes = new char[static_cast<size_t>(size)];
    CDataStream stream(bytes, size, true);
    // A short read counts as damage too, and parsing is then not tried.
    if (file->read(bytes, size) != size || !ReadCollisionMesh(stream, groups)) {
        groups.clear();
        vantor::os::Printer::logf(vantor::ELL_ERROR, "Collision mesh %s is damaged; the object has no collision\n",
                                  name.c_str());
        return false;
    }
    return true;
}
