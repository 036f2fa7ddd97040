#include "tools/level/LevelGeometry.h"

#include "tools/textures/SampleTextures.h"

#include <cmath>

namespace tools {

namespace {

using vantor::core::vector3df;

constexpr float kProbeOffset = 0.02f;
constexpr int kProbeGrid = 7;

bool Inside(const vector3df& point, const vector3df& min, const vector3df& max) {
    return point.X > min.X && point.X < max.X && point.Y > min.Y && point.Y < max.Y && point.Z > min.Z &&
           point.Z < max.Z;
}

// The six faces of a box, each with its u, v and normal axes right-handed.
std::vector<SLevelFace> BoxFaces(const SLevelBox& box) {
    const vector3df& a = box.min;
    const vector3df& b = box.max;
    const vector3df size = b - a;
    const vector3df x(1, 0, 0);
    const vector3df y(0, 1, 0);
    const vector3df z(0, 0, 1);
    const auto face = [&](vector3df origin, vector3df u, vector3df v, float width, float height) {
        SLevelFace result;
        result.origin = origin;
        result.uAxis = u;
        result.vAxis = v;
        result.normal = u.crossProduct(v);
        result.width = width;
        result.height = height;
        result.surface = box.surface;
        result.zone = box.zone;
        return result;
    };
    return {
        face({a.X, b.Y, a.Z}, -y, z, size.Y, size.Z), // -x
        face({b.X, a.Y, a.Z}, y, z, size.Y, size.Z),  // +x
        face({a.X, a.Y, a.Z}, x, z, size.X, size.Z),  // -y
        face({b.X, b.Y, a.Z}, -x, z, size.X, size.Z), // +y
        face({a.X, b.Y, a.Z}, x, -y, size.X, size.Y), // -z
        face({a.X, a.Y, b.Z}, x, y, size.X, size.Y),  // +z
    };
}

bool IsSeen(const SLevelFace& face, size_t ownBox, const std::vector<SLevelBox>& boxes,
            const std::vector<SOpenVolume>& open) {
    for (int i = 0; i < kProbeGrid; ++i) {
        for (int j = 0; j < kProbeGrid; ++j) {
            const vector3df probe =
                face.At((static_cast<float>(i) + 0.5f) / kProbeGrid, (static_cast<float>(j) + 0.5f) / kProbeGrid) +
                face.normal * kProbeOffset;
            bool inOpen = false;
            for (const SOpenVolume& volume : open) {
                inOpen = inOpen || Inside(probe, volume.min, volume.max);
            }
            bool inSolid = false;
            for (size_t other = 0; other < boxes.size() && inOpen && !inSolid; ++other) {
                inSolid = other != ownBox && Inside(probe, boxes[other].min, boxes[other].max);
            }
            if (inOpen && !inSolid) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

std::vector<SLevelFace> SeenFaces(const std::vector<SLevelBox>& boxes, const std::vector<SOpenVolume>& open) {
    std::vector<SLevelFace> faces;
    for (size_t b = 0; b < boxes.size(); ++b) {
        for (const SLevelFace& face : BoxFaces(boxes[b])) {
            if (face.width > 0.0f && face.height > 0.0f && IsSeen(face, b, boxes, open)) {
                faces.push_back(face);
            }
        }
    }
    return faces;
}

std::array<float, 2> TiledTextureCoordinates(const SLevelFace& face, const vector3df& point) {
    return {point.dotProduct(face.uAxis) / kSampleTextureSpan, -point.dotProduct(face.vAxis) / kSampleTextureSpan};
}

} // namespace tools
