// The lightmap baker: light where the lamps and the sun reach, shadow behind what stands in the way, darker corners,
// and an atlas whose blocks keep to themselves; the sample level's lightmaps are brighter under its lamps than in its
// corners.
#include "tools/level/LightmapBaker.h"

#include "tools/level/SampleLevelLayout.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using tools::ESampleSurface;
using tools::LightmapBaker;
using tools::SLevelBox;
using tools::SLevelFace;
using vantor::core::vector3df;

float Sum(const std::array<float, 3>& light) {
    return light[0] + light[1] + light[2];
}

// A closed room 10 x 10 x 4 around the origin, floor at z = 0.
std::vector<SLevelBox> Room() {
    return {
        {{-6, -6, -1}, {6, 6, 0}, ESampleSurface::Floor, 0},    {{-6, -6, 4}, {6, 6, 5}, ESampleSurface::Concrete, 0},
        {{-6, -6, 0}, {-5, 6, 4}, ESampleSurface::Concrete, 0}, {{5, -6, 0}, {6, 6, 4}, ESampleSurface::Concrete, 0},
        {{-5, -6, 0}, {5, -5, 4}, ESampleSurface::Concrete, 0}, {{-5, 5, 0}, {5, 6, 4}, ESampleSurface::Concrete, 0}};
}

tools::SLevelLighting OneLamp() {
    tools::SLevelLighting lighting;
    lighting.sunDirection = vector3df(0, 0, 1);
    lighting.pointLights = {{{2, 2, 3}, {1, 1, 1}, 8}};
    lighting.ambientColor = {0.3f, 0.3f, 0.3f};
    return lighting;
}

TEST(LightmapBakerTest, ALampLightsTheFloorUnderItMoreThanACornerAndAmbientLightDarkensCorners) {
    const LightmapBaker baker(Room(), OneLamp());
    const vector3df up(0, 0, 1);
    const float underLamp = Sum(baker.LightAt({2, 2, 0}, up));
    const float middle = Sum(baker.LightAt({0, 0, 0}, up));
    const float farCorner = Sum(baker.LightAt({-4.9f, -4.9f, 0}, up));
    EXPECT_GT(underLamp, middle);
    EXPECT_GT(middle, farCorner);
    // Out of the lamp's reach only the ambient light is left, and a corner sees less of it than open floor.
    tools::SLevelLighting ambientOnly = OneLamp();
    ambientOnly.pointLights.clear();
    const LightmapBaker dark(Room(), ambientOnly);
    EXPECT_NEAR(Sum(dark.LightAt({0, 0, 0}, up)), 0.9f, 0.02f);
    EXPECT_LT(Sum(dark.LightAt({-4.95f, -4.95f, 0}, up)), 0.75f * Sum(dark.LightAt({0, 0, 0}, up)));
    // The room is closed: no sun and no sky inside it.
    tools::SLevelLighting sunny = ambientOnly;
    sunny.sunColor = {1, 1, 1};
    sunny.skyColor = {1, 1, 1};
    EXPECT_FLOAT_EQ(Sum(LightmapBaker(Room(), sunny).LightAt({0, 0, 0}, up)), Sum(dark.LightAt({0, 0, 0}, up)));
}

TEST(LightmapBakerTest, WhatStandsBetweenAPointAndTheSunOrALampShadowsIt) {
    tools::SLevelLighting lighting;
    lighting.sunDirection = vector3df(1, 0, 1).normalize();
    lighting.sunColor = {1, 1, 1};
    const std::vector<SLevelBox> pillar = {{{1, -1, 0}, {2, 1, 5}, ESampleSurface::Concrete, 0}};
    const LightmapBaker baker(pillar, lighting);
    const vector3df up(0, 0, 1);
    EXPECT_FLOAT_EQ(Sum(baker.LightAt({0, 0, 0}, up)), 0.0f) << "in the pillar's shadow";
    EXPECT_NEAR(Sum(baker.LightAt({0, 3, 0}, up)), 3.0f * 0.70710678f, 1e-4f) << "beside it";
    EXPECT_FLOAT_EQ(Sum(baker.LightAt({3, 0, 0}, {-1, 0, 0})), 0.0f) << "facing away from the sun";

    tools::SLevelLighting lamp;
    lamp.pointLights = {{{3, 0, 1}, {1, 1, 1}, 10}};
    const LightmapBaker lamps(pillar, lamp);
    EXPECT_FLOAT_EQ(Sum(lamps.LightAt({0, 0, 0}, up)), 0.0f);
    EXPECT_GT(Sum(lamps.LightAt({3, 2, 0}, up)), 0.5f);
    EXPECT_EQ(lamps.Trace({0, 0, 1}, {1, 0, 0}, 100.0f), 1.0f);
    EXPECT_EQ(lamps.Trace({0, 0, 1}, {-1, 0, 0}, 100.0f), 100.0f);
}

// Blocks lie inside the atlas without overlapping, each ringed by a border that repeats its edge; a texel holds the
// light across it divided by the scale.
TEST(LightmapBakerTest, TheAtlasHoldsEveryFaceInItsOwnBlockWithARepeatedBorder) {
    const LightmapBaker baker(Room(), OneLamp());
    std::vector<SLevelFace> faces;
    for (int i = 0; i < 5; ++i) {
        SLevelFace face;
        face.origin = {-4.0f + static_cast<float>(i), -4, 0};
        face.uAxis = {1, 0, 0};
        face.vAxis = {0, 1, 0};
        face.normal = {0, 0, 1};
        face.width = 1.0f + static_cast<float>(i);
        face.height = 3.0f;
        faces.push_back(face);
    }
    const tools::SLightmapAtlas atlas = baker.Bake(faces, 4.0f);
    ASSERT_EQ(atlas.rects.size(), faces.size());
    const uint32_t side = atlas.image.width;
    EXPECT_EQ(atlas.image.height, side);
    EXPECT_EQ(side & (side - 1), 0u) << "a power of two";
    for (size_t i = 0; i < faces.size(); ++i) {
        const tools::SLightmapRect& a = atlas.rects[i];
        EXPECT_EQ(a.columns, 4u * (i + 1));
        EXPECT_EQ(a.rows, 12u);
        EXPECT_LE(a.x + a.columns + 2, side);
        EXPECT_LE(a.y + a.rows + 2, side);
        for (size_t j = 0; j < i; ++j) {
            const tools::SLightmapRect& b = atlas.rects[j];
            const bool apart = a.x + a.columns + 2 <= b.x || b.x + b.columns + 2 <= a.x || a.y + a.rows + 2 <= b.y ||
                               b.y + b.rows + 2 <= a.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
        const uint8_t* corner = atlas.image.At(a.x, a.y);
        const uint8_t* inner = atlas.image.At(a.x + 1, a.y + 1);
        EXPECT_EQ(std::vector<uint8_t>(corner, corner + 4), std::vector<uint8_t>(inner, inner + 4));
        const std::array<float, 3> light = baker.LightAt(
            faces[i].At(0.5f / static_cast<float>(a.columns), 0.5f / static_cast<float>(a.rows)), faces[i].normal);
        EXPECT_NEAR(inner[0], light[0] / tools::kLightmapScale * 255.0f, 3.0f) << "the light across the texel";
        // Corner (0, 0) of a face maps to the corner of its block inside the border.
        const std::array<float, 2> uv = LightmapBaker::Coordinates(a, side, 0, 0);
        EXPECT_FLOAT_EQ(uv[0] * static_cast<float>(side), static_cast<float>(a.x + 1));
        EXPECT_FLOAT_EQ(uv[1] * static_cast<float>(side), static_cast<float>(a.y + 1));
    }
}

// The sample level: the hall's floor under its lamp is brighter than in the hall's corner, and the courtyard's
// floor in the sun brighter than the corridor's.
TEST(LightmapBakerTest, TheSampleLevelIsBrighterUnderItsLampsAndInTheSunThanInItsCorners) {
    const tools::SSampleLevelLayout& layout = tools::SampleLevelLayout();
    const LightmapBaker baker(layout.boxes, layout.lighting);
    const vector3df up(0, 0, 1);
    const vector3df lamp = layout.lighting.pointLights[1].position;
    const vector3df floorUnderLamp(lamp.X, lamp.Y, layout.dummy.Z);
    const vector3df hallFarCorner = layout.openVolumes.back().max;
    const vector3df hallCorner(hallFarCorner.X - 0.1f, hallFarCorner.Y - 0.1f, layout.dummy.Z);
    EXPECT_GT(Sum(baker.LightAt(floorUnderLamp, up)), 1.5f * Sum(baker.LightAt(hallCorner, up)));
    const vector3df courtyard = layout.dummy - vector3df(0, 12, 0);
    EXPECT_GT(Sum(baker.LightAt(courtyard, up)), Sum(baker.LightAt(layout.dummy + vector3df(1, 0, 0), up)));
}

} // namespace
