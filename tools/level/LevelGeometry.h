#pragma once

#include "tools/level/SampleLevelLayout.h"

#include <vector>

namespace tools {

// One drawn and colliding face of a level box: a rectangle with corners counter-clockwise seen from the side its
// normal points to (origin, origin + u width, origin + u width + v height, origin + v height), where u x v is the
// normal.
struct SLevelFace {
    vantor::core::vector3df origin;
    vantor::core::vector3df uAxis;
    vantor::core::vector3df vAxis;
    vantor::core::vector3df normal;
    float width = 0.0f;
    float height = 0.0f;
    ESampleSurface surface = ESampleSurface::Concrete;
    int zone = 0;

    // The point at (s, t), each 0 to 1 along u and v.
    vantor::core::vector3df At(float s, float t) const { return origin + uAxis * (s * width) + vAxis * (t * height); }
};

// The faces of the boxes that the open volumes see: a face counts when an open volume lies over part of it (just off
// the face along its normal) and a point of a grid over that part lies inside no other box. Faces of one box come in
// the order -x, +x, -y, +y, -z, +z; boxes in the layout's order.
std::vector<SLevelFace> SeenFaces(const std::vector<SLevelBox>& boxes, const std::vector<SOpenVolume>& open);

// The texture coordinates of a point of a face for its surface's tiled texture (kSampleTextureSpan units per
// repeat): along the face's u axis and against its v axis, from the world position, so that neighbouring faces
// continue each other's pattern and walls stand upright.
std::array<float, 2> TiledTextureCoordinates(const SLevelFace& face, const vantor::core::vector3df& point);

} // namespace tools
