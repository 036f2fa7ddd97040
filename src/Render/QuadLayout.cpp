/*
 * Writes a quad's four corners; the caller provides room for four vertices.
 */
#include "Render/QuadLayout.h"

void WriteQuadVertices(SClientVertex* vertices, const SQuadRect& r, const SQuadRect& t,
                       const vantor::core::vector3df& p) {
    // With p (10, 0, 5) and r (0, 0, 2, 1), vertex 0 lands at (10, 0, 4) and vertex 2 at (12, 0,
    // 5).
    vertices[0].position = {p.X + r.x0, p.Y, p.Z - r.y1};
    vertices[1].position = {p.X + r.x1, p.Y, p.Z - r.y1};
    vertices[2].position = {p.X + r.x1, p.Y, p.Z - r.y0};
    vertices[3].position = {p.X + r.x0, p.Y, p.Z - r.y0};
    const float uv[4][2] = {{t.x0, t.y1}, {t.x1, t.y1}, {t.x1, t.y0}, {t.x0, t.y0}};
    for (int i = 0; i < 4; ++i) {
        vertices[i].u = uv[i][0];
        vertices[i].v = uv[i][1];
    }
}
