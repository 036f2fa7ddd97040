/*
 * Drives the shadow volume builder with small meshes and checks the entries it fills slot by slot.
 * A light is first turned into a vector in the caster's object space; build then takes such a
 * vector, the mesh and a dirty flag, and writes vertices, indices and the used slot range. Mesh
 * vertex v owns two slots, 2v near and 2v + 1 extruded, and the expected numbers rest on that
 * layout. Entries carry state between builds, so the tests of static casters and changing meshes
 * reuse one entry.
 */
#include "vantor/scene/CShadowVolumeBuilder.h"

#include "tools/vantor/TriangleMeshes.h"

#include "tests/support/MathExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using tools::TriangleMesh;
using vantor::core::vector3df;
using vantor::scene::CShadowVolumeBuilder;
using vantor::scene::SShadowVolumeEntry;
using vantor::video::ELT_DIRECTIONAL;
using vantor::video::ELT_POINT;
using vantor::video::ELT_SPOT;
using vesk::test::expectNear;

std::vector<uint32_t> indicesOf(const SShadowVolumeEntry& entry) {
    std::vector<uint32_t> indices;
    for (uint32_t n = 0; n < entry.indexCount; ++n) {
        indices.push_back(entry.getIndex(n));
    }
    return indices;
}

// Wound anticlockwise as seen from +z, so its normal is (0, 0, 1): a light at z = 2 lights it and
// one at z = -2 does not.
TriangleMesh loneTriangle() {
    TriangleMesh mesh;
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.indices = {0, 1, 2};
    return mesh;
}

// Every directed edge of the volume's triangles is matched by one going back: the surface is closed. The
// signed volume it encloses is returned (positive when its triangles face outwards).
float expectClosed(const SShadowVolumeEntry& entry) {
    // Edges are keyed by slot number, not by position, so two slots holding the same point do not
    // match. A split box therefore needs the builder's welding to pass.
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    float volume = 0.0f;
    for (uint32_t n = 0; n + 2 < entry.indexCount; n += 3) {
        const uint32_t corners[3] = {entry.getIndex(n), entry.getIndex(n + 1), entry.getIndex(n + 2)};
        for (int c = 0; c < 3; ++c) {
            ++directed[{corners[c], corners[(c + 1) % 3]}];
        }
        // Adds the signed volume of the tetrahedron between the triangle and the origin, v0 . (v1
        // x v2) / 6. Parts outside the body cancel when the surface is closed, so the sum does not
        // depend on where the origin lies.
        const vector3df& v0 = entry.vertices[corners[0]];
        volume += v0.dotProduct(entry.vertices[corners[1]].crossProduct(entry.vertices[corners[2]])) / 6.0f;
    }
    for (const auto& [edge, count] : directed) {
        const auto back = directed.find({edge.second, edge.first});
        EXPECT_EQ(back == directed.end() ? 0 : back->second, count)
            << "edge " << edge.first << "-" << edge.second << " is not matched";
    }
    return volume;
}

TEST(CShadowVolumeBuilderTest, LightsReachTheCasterInItsObjectSpaceOnlyWhenTheyCast) {
    using SLight = CShadowVolumeBuilder::SLight;
    const auto at = [](vantor::video::E_LIGHT_TYPE type, bool casts, float radius, const vector3df& where) {
        SLight light{type, casts, radius, {}};
        light.transformation.setTranslation(where);
        return light;
    };
    const auto facing = [](const vector3df& direction) {
        // With casting off and a radius of 0 this light is still expected to cast: neither counts
        // for directional lights. Elements 8 to 10 hold the direction, and the translation must
        // leave the result unchanged.
        SLight light{ELT_DIRECTIONAL, false, 0.0f, {}};
        light.transformation[8] = direction.X;
        light.transformation[9] = direction.Y;
        light.transformation[10] = direction.Z;
        light.transformation.setTranslation({50, 50, 50});
        return light;
    };
    // The caster sits at (10, 0, 0), twice its size.
    vantor::core::matrix4 caster;
    // Scale 2 halves lengths on the way into object space: the light at (10, 0, 5) becomes (0, 0,
    // 5 / 2) = (0, 0, 2.5). Its reach is still measured in world units, a distance of 5 against 2
    // * 3 = 6.
    caster[0] = caster[5] = caster[10] = 2.0f;
    caster.setTranslation({10, 0, 0});
    vantor::core::matrix4 singular;
    // A zero scale leaves no inverse, so the matrix itself is applied: (10, 0, 5) times 0 plus the
    // translation gives the expected (10, 0, 0).
    singular[0] = singular[5] = singular[10] = 0.0f;
    singular.setTranslation({10, 0, 0});

    const struct {
        const char* what;
        SLight light;
        const vantor::core::matrix4& caster;
        std::optional<vector3df> expected;
    } cases[] = {
        {"point within twice its radius", at(ELT_POINT, true, 3, {10, 0, 5}), caster, vector3df(0, 0, 2.5f)},
        {"spot exactly at twice its radius", at(ELT_SPOT, true, 3, {10, 0, 6}), caster, vector3df(0, 0, 3)},
        {"point beyond twice its radius", at(ELT_POINT, true, 3, {10, 0, 7}), caster, std::nullopt},
        {"point that casts no shadows", at(ELT_POINT, false, 3, {10, 0, 5}), caster, std::nullopt},
        {"ambient", at(vantor::video::ELT_AMBIENT, true, 100, {10, 0, 5}), caster, std::nullopt},
        {"directional, only rotated", facing({0, 0, 1}), caster, vector3df(0, 0, 0.5f)},
        {"directional without a direction", facing({0, 0, 0}), caster, std::nullopt},
        {"singular caster used as it stands", at(ELT_POINT, true, 3, {10, 0, 5}), singular, vector3df(10, 0, 0)},
    };
    for (const auto& c : cases) {
        const std::optional<vector3df> vector = CShadowVolumeBuilder::getLightVector(c.light, c.caster);
        ASSERT_EQ(vector.has_value(), c.expected.has_value()) << c.what;
        if (vector) {
            expectNear(*vector, *c.expected, 1e-6f);
        }
    }
}

TEST(CShadowVolumeBuilderTest, DepthPassExtrudesEachLitEdgeAsAQuadWithoutCaps) {
    const TriangleMesh triangle = loneTriangle();
    CShadowVolumeBuilder builder;
    SShadowVolumeEntry entry;
    builder.build(entry, triangle.view(), &triangle, {0, 0, 2}, ELT_POINT, true);

    EXPECT_EQ(entry.vertexCapacity, 6u);
    EXPECT_EQ(entry.getIndexSize(), 2u);
    // The edge from vertex 0 to 1 uses near slots 0 and 2 and far slots 1 and 3, giving triangles
    // (0, 1, 2) and (2, 1, 3). Three edges make 18 indices; a cap would need a triangle of near or
    // of far slots alone.
    EXPECT_EQ(indicesOf(entry), (std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 0, 0, 5, 1}));
    EXPECT_EQ(entry.rangeStart, 0u);
    EXPECT_EQ(entry.rangeEnd, 6u);
    // Near slots keep the mesh; far ones lie (1 + infinity) times as far from the light.
    EXPECT_EQ(entry.vertices[0], vector3df(0, 0, 0));
    EXPECT_EQ(entry.vertices[2], vector3df(1, 0, 0));
    // The default infinity of 10000 multiplies the unnormalised offset from the light: z is 0 - 2
    // = -2 for this vertex, which gives -20000.
    EXPECT_EQ(entry.vertices[1], vector3df(0, 0, -20000));
    EXPECT_EQ(entry.vertices[3], vector3df(10001, 0, -20000));
    EXPECT_EQ(entry.vertices[5], vector3df(0, 10001, -20000));
}

TEST(CShadowVolumeBuilderTest, DepthFailCapsFirstNormalisesAndMovesTheFrontCapOffTheSurface) {
    const TriangleMesh triangle = loneTriangle();
    CShadowVolumeBuilder builder;
    builder.depthFail = true;
    SShadowVolumeEntry entry;
    builder.build(entry, triangle.view(), &triangle, {0, 0, 2}, ELT_SPOT, true);

    const std::vector<uint32_t> indices = indicesOf(entry);
    ASSERT_EQ(indices.size(), 24u);
    // The front cap takes near slots 0, 2, 4 in mesh order. The back cap takes the far slots with
    // the winding reversed, 1, 5, 3, so that it faces away from the light.
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.begin() + 6), (std::vector<uint32_t>{0, 2, 4, 1, 5, 3}));
    EXPECT_EQ(std::vector<uint32_t>(indices.begin() + 6, indices.begin() + 12),
              (std::vector<uint32_t>{0, 1, 2, 2, 1, 3}));
    // Far: infinity along the unit direction away from the light, from the unmoved position.
    expectNear(entry.vertices[1], {0, 0, -10000});
    const float root5 = std::sqrt(5.0f);
    // The offset (1, 0, -2) has length sqrt(5), so z is about -8944. Neighbouring floats lie
    // roughly 0.001 apart at that size, hence the wider tolerance.
    expectNear(entry.vertices[3], vector3df(1 + 10000 / root5, 0, -20000 / root5), 1e-2f);
    // Near: half a unit away from the light.
    expectNear(entry.vertices[0], {0, 0, -0.5f});
    expectNear(entry.vertices[2], vector3df(1 + 0.5f / root5, 0, -1 / root5));
    EXPECT_GT(expectClosed(entry), 0.0f) << "a closed prism facing outwards";
}

TEST(CShadowVolumeBuilderTest, DirectionalLightsExtrudeAlongTheDirection) {
    const TriangleMesh triangle = loneTriangle();
    CShadowVolumeBuilder builder;
    builder.depthFail = true;
    builder.infinity = 100.0f;
    SShadowVolumeEntry entry;
    builder.build(entry, triangle.view(), &triangle, {0, 0, 1}, ELT_DIRECTIONAL, true);
    EXPECT_EQ(entry.indexCount, 24u);
    // The vector is a direction here, not a position, so the far slot is (1, 0, 0) - 100 * (0, 0,
    // 1); x stays 1 where a point light would spread it.
    expectNear(entry.vertices[3], {1, 0, -100});
    // The cap offset points away from the far light position 100 (0, 0, 1).
    const vector3df away = (vector3df(1, 0, 0) - vector3df(0, 0, 100)) / std::sqrt(1.0f + 100.0f * 100.0f);
    expectNear(entry.vertices[2], vector3df(1, 0, 0) + away * 0.5f);
}

TEST(CShadowVolumeBuilderTest, UnlitTrianglesCastNothing) {
    const TriangleMesh triangle = loneTriangle();
    CShadowVolumeBuilder builder;
    for (const bool silhouette : {false, true}) {
        builder.useSilhouette = silhouette;
        SShadowVolumeEntry entry;
        builder.build(entry, triangle.view(), &triangle, {0, 0, -2}, ELT_POINT, true);
        EXPECT_EQ(entry.indexCount, 0u);
        EXPECT_EQ(entry.rangeStart, SShadowVolumeEntry::kNoRangeStart);
        EXPECT_EQ(entry.rangeEnd, 0u);
    }
}

TEST(CShadowVolumeBuilderTest, ClipPlanesStopTheExtrusionWhereItCrossesThem) {
    const TriangleMesh triangle = loneTriangle();
    CShadowVolumeBuilder builder;
    // A plane (a, b, c, d) holds the points where ax + by + cz + d = 0, so these are z = 100, z =
    // -100 and x = 0.
    builder.clipPlanes = {{0, 0, 1, -100}, {0, 0, 1, 100}, {1, 0, 0, 0}};
    // z = 100 is never crossed; z = -100 is; x = 0 holds vertex 0 and its extrusion (q = 0 for it).
    EXPECT_EQ(builder.extrude({0, 0, 0}, {0, 0, 2}, ELT_POINT), vector3df(0, 0, -100));
    const vector3df far = builder.extrude({1, 0, 0}, {0, 0, 2}, ELT_POINT);
    // Unclipped, this vertex runs from (1, 0, 0) to (10001, 0, -20000). It meets z = -100 after
    // 100 / 20000 = 0.005 of the way, where x is 1 + 10000 * 0.005 = 51.
    expectNear(far, {1.0f + 10000.0f * 100.0f / 20000.0f, 0, -100});
    builder.clipPlanes = {{0, 0, 1, -100}};
    EXPECT_EQ(builder.extrude({0, 0, 0}, {0, 0, 2}, ELT_POINT), vector3df(0, 0, -20000)) << "z = 100 not crossed";
}

// Closed capped volumes of a box seen by several lights, by both methods: every edge is matched and the
// surface faces outwards, as the stencil counting needs.
TEST(CShadowVolumeBuilderTest, CappedVolumesOfABoxAreClosedAndFaceOutwards) {
    const struct {
        const char* what;
        vector3df light;
        vantor::video::E_LIGHT_TYPE type;
    } lights[] = {
        {"point above", {0.3f, 0.2f, 6}, ELT_POINT},
        {"point at a corner", {5, 4, 3}, ELT_POINT},
        {"directional", {0.2f, -0.4f, 1}, ELT_DIRECTIONAL},
    };
    // The lit-triangle method makes quads for edges inside the lit area too. Two lit neighbours
    // walk a shared edge in opposite directions, so their quads run back to back and still match
    // edge for edge.
    for (const bool silhouette : {false, true}) {
        // Unwelded faces (the lit-triangle method does not weld) leave their quads unmatched by index.
        for (const bool shared : silhouette ? std::vector<bool>{true, false} : std::vector<bool>{true}) {
            const TriangleMesh box = tools::makeBox({-1, -1, -1}, {1, 1, 1}, shared);
            for (const auto& light : lights) {
                CShadowVolumeBuilder builder;
                builder.depthFail = true;
                builder.useSilhouette = silhouette;
                builder.isStatic = true; // welds the split box
                builder.infinity = 50.0f;
                SShadowVolumeEntry entry;
                builder.build(entry, box.view(), &box, light.light, light.type, true);
                SCOPED_TRACE(std::string(light.what) + (silhouette ? " silhouette" : " lit triangles") +
                             (shared ? " shared" : " split"));
                EXPECT_GT(expectClosed(entry), 0.0f);
            }
        }
    }
}

TEST(CShadowVolumeBuilderTest, CapVerticesMoveOnceAndStaticBuildsDoNotDrift) {
    const TriangleMesh box = tools::makeBox({-1, -1, -1}, {1, 1, 1}, true);
    CShadowVolumeBuilder builder;
    builder.depthFail = true;
    builder.useSilhouette = true;
    builder.isStatic = true;
    SShadowVolumeEntry entry;
    for (int build = 0; build < 3; ++build) {
        // The dirty flag is true for the first build alone, so the later two work from what the
        // entry kept. An offset added to the already moved slot would put the corner a whole unit
        // off after the second build.
        builder.build(entry, box.view(), &box, {5, 5, 5}, ELT_POINT, build == 0);
        // Corner 7 (1, 1, 1) belongs to six lit triangles; it moves half a unit from the light, once.
        const vector3df away = (vector3df(1, 1, 1) - vector3df(5, 5, 5)) / std::sqrt(48.0f);
        // Slot 14 is the near slot of vertex 7. The offset is 0.5 * (-4, -4, -4) / sqrt(48), about
        // -0.289 on each axis, so the corner ends near 0.711.
        expectNear(entry.vertices[14], vector3df(1, 1, 1) + away * 0.5f);
    }
}

TEST(CShadowVolumeBuilderTest, StaticEntriesKeepPositionsAndSilhouetteUntilDirty) {
    TriangleMesh box = tools::makeBox({-1, -1, -1}, {1, 1, 1}, true);
    CShadowVolumeBuilder builder;
    builder.useSilhouette = true;
    builder.isStatic = true;
    SShadowVolumeEntry entry;
    builder.build(entry, box.view(), &box, {0, 0, 5}, ELT_POINT, true);
    const std::vector<uint32_t> topOutline = indicesOf(entry);
    // Seen from straight above, the outline is the top face's four sides: 4 quads * 6 indices =
    // 24, with no caps as depthFail is left off.
    ASSERT_EQ(topOutline.size(), 24u);

    // The mesh moves without telling: a static entry keeps what it had.
    for (vector3df& p : box.positions) {
        // Lifts the box from z -1..1 to 9..11, past the light at z = 5, so a fresh read would swap
        // the lit side from top to bottom.
        p.Z += 10.0f;
    }
    builder.build(entry, box.view(), &box, {0, 0, 5}, ELT_POINT, false);
    EXPECT_EQ(entry.vertices[8], vector3df(-1, -1, 1));
    EXPECT_EQ(indicesOf(entry), topOutline);

    // Dirty: positions are read again and the light, now below the box, sees the bottom.
    builder.build(entry, box.view(), &box, {0, 0, 5}, ELT_POINT, true);
    EXPECT_EQ(entry.vertices[8], vector3df(-1, -1, 11));
    EXPECT_NE(indicesOf(entry), topOutline);
    EXPECT_EQ(entry.indexCount, 24u);

    // Not static: every build reads the mesh.
    builder.isStatic = false;
    box.positions[4].Z = 12.0f;
    builder.build(entry, box.view(), &box, {0, 0, 5}, ELT_POINT, false);
    EXPECT_EQ(entry.vertices[8], vector3df(-1, -1, 12));
}

TEST(CShadowVolumeBuilderTest, SlotsPast16BitsGetWideIndicesNeverWrapped) {
    const struct {
        uint32_t columns, rows;
        uint32_t indexSize;
    } cases[] = {
        {127, 255, 2}, // 32,768 vertices: slots 0 to 65,535 still fit 16 bits
        {200, 200, 4}, // 40,401 vertices: 80,802 slots
    };
    for (const auto& c : cases) {
        const TriangleMesh grid = tools::makeGrid(c.columns, c.rows, 0.0f);
        const uint32_t vertices = (c.columns + 1) * (c.rows + 1);
        for (const bool silhouette : {false, true}) {
            CShadowVolumeBuilder builder;
            builder.useSilhouette = silhouette;
            SShadowVolumeEntry entry;
            builder.build(entry, grid.view(), &grid, {0, 0, 1}, ELT_DIRECTIONAL, true);
            EXPECT_EQ(entry.getIndexSize(), c.indexSize) << vertices;
            EXPECT_EQ(entry.rangeEnd, 2 * vertices) << vertices;
            uint32_t largest = 0;
            for (uint32_t n = 0; n < entry.indexCount; ++n) {
                largest = std::max(largest, entry.getIndex(n));
            }
            // The highest slot is the far one of the last vertex. For the wide case it is 2 *
            // 40,401 - 1 = 80,801, which 16 bits would have cut to 15,265.
            EXPECT_EQ(largest, 2 * vertices - 1) << vertices;
            // The far corner's extrusion is where its index says.
            EXPECT_EQ(entry.vertices[largest], vector3df(float(c.columns), float(c.rows), -10000.0f));
        }
    }
}

TEST(CShadowVolumeBuilderTest, AnEntryServingAnotherListRemakesItsConnectivityAndIndexRoom) {
    const TriangleMesh triangle = loneTriangle();
    const TriangleMesh box = tools::makeBox({-1, -1, -1}, {1, 1, 1}, true);
    TriangleMesh fan = loneTriangle();
    // The same triangle four times over, still on three vertices, so a room check based on the
    // vertex count alone would miss the growth from 24 to 96 indices.
    fan.indices = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2};
    CShadowVolumeBuilder builder;
    builder.useSilhouette = true;
    builder.depthFail = true;
    SShadowVolumeEntry entry;
    builder.build(entry, triangle.view(), &triangle, {0, 0, 5}, ELT_POINT, true);
    EXPECT_EQ(entry.connectivity->getTriangleCount(), 1u);
    EXPECT_EQ(entry.indexCount, 24u);
    // Same vertex count, four times the triangles: the index room grows with them.
    builder.build(entry, fan.view(), &fan, {0, 0, 5}, ELT_POINT, true);
    EXPECT_EQ(entry.connectivity->getTriangleCount(), 4u);
    EXPECT_GE(entry.indices16.size(), 4u * 24u);
    // The side quads are gone and four caps of 6 indices remain, while the room is still sized for
    // the fullest case, 6 cap and 18 side indices per triangle.
    EXPECT_EQ(entry.indexCount, 4u * 6u) << "four caps; their shared edges are no silhouette";
    builder.build(entry, box.view(), &box, {5, 5, 5}, ELT_POINT, true);
    EXPECT_EQ(entry.connectivity->getTriangleCount(), 12u);
    EXPECT_GT(expectClosed(entry), 0.0f);
}

} // namespace
