#include "tools/level/LevelGeometry.h"

#include "tools/textures/SampleTextures.h"

#include <algorithm>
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

// Where an open volume lies over the face, in the face's (s, t) from 0 to 1: false when it covers no area of it.
bool OverlapOnFace(const SLevelFace& face, const SOpenVolume& volume, float (&s)[2], float (&t)[2]) {
    const vector3df near = face.origin + face.normal * kProbeOffset;
    // The face's plane, just off it, must pass through the volume.
    const float depth = near.dotProduct(face.normal);
    const float low = std::min(volume.min.dotProduct(face.normal), volume.max.dotProduct(face.normal));
    const float high = std::max(volume.min.dotProduct(face.normal), volume.max.dotProduct(face.normal));
    if (depth <= low || depth >= high) {
        return false;
    }
    const auto range = [&](const vector3df& axis, float size, float(&out)[2]) {
        const float start = face.origin.dotProduct(axis);
        const float a = (volume.min.dotProduct(axis) - start) / size;
        const float b = (volume.max.dotProduct(axis) - start) / size;
        out[0] = std::max(std::min(a, b), 0.0f);
        out[1] = std::min(std::max(a, b), 1.0f);
        return out[1] > out[0];
    };
    return range(face.uAxis, face.width, s) && range(face.vAxis, face.height, t);
}

// Seen when a point of a grid over the part of the face an open volume lies over, a little off the face, lies
// inside no other box.
bool IsSeen(const SLevelFace& face, size_t ownBox, const std::vector<SLevelBox>& boxes,
            const std::vector<SOpenVolume>& open) {
    for (const SOpenVolume& volume : open) {
        float s[2];
        float t[2];
        if (!OverlapOnFace(face, volume, s, t)) {
            continue;
        }
        for (int i = 0; i < kProbeGrid; ++i) {
            for (int j = 0; j < kProbeGrid; ++j) {
                const float ps = s[0] + (s[1] - s[0]) * (static_cast<float>(i) + 0.5f) / kProbeGrid;
                const float pt = t[0] + (t[1] - t[0]) * (static_cast<float>(j) + 0.5f) / kProbeGrid;
                const vector3df probe = face.At(ps, pt) + face.normal * kProbeOffset;
                bool inSolid = false;
                for (size_t other = 0; other < boxes.size() && !inSolid; ++other) {
                    inSolid = other != ownBox && Inside(probe, boxes[other].min, boxes[other].max);
                }
                if (!inSolid) {
                    return true;
                }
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
