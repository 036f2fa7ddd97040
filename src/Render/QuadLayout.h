#pragma once

#include "Render/CClientGeometrySceneNode.h"


// A rectangle laid out in a node's x-z plane, as the game's quad nodes draw 2-D artwork in 3-D: rectangle
// (x0, y0, x1, y1), texture rectangle (u0, v0, u1, v1) and position p. Its y axis runs along −z:
//   0 (px + x0, py, pz − y1) (u0, v1), 1 (px + x1, py, pz − y1) (u1, v1),
//   2 (px + x1, py, pz − y0) (u1, v0), 3 (px + x0, py, pz − y0) (u0, v0);
// triangles 0, 1, 2 and 0, 2, 3. Writes the four vertices' positions and texture coordinates (colours are left).
struct SQuadRect {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
};
void WriteQuadVertices(SClientVertex* vertices, const SQuadRect& rectangle, const SQuadRect& texture,
                       const vantor::core::vector3df& position);
