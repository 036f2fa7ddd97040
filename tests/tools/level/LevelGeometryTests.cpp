// The faces the level tool draws and collides: which faces of its boxes the open spaces see, how they turn, and that
// the sample level's collision holds exactly the triangles it draws.
#include "tools/level/LevelGeometry.h"

#include "Data/CDataStream.h"
#include "Objects/CollisionMeshFile.h"
#include "tools/level/SampleLevelFiles.h"
#include "tools/level/SampleLevelLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using tools::ESampleSurface;
using tools::SLevelBox;
using tools::SLevelFace;
using vantor::core::vector3df;

bool Near(const vector3df& a, const vector3df& b) {
    return (a - b).getLength() < 1e-5f;
}

// A room 4 x 4 x 3 (its floor, one wall on the +x side) with a crate on the floor: the crate shows all but its
// bottom, the wall only its inner face, the floor only its top.
TEST(LevelGeometryTest, OnlyTheFacesAnOpenSpaceSeesAreKept) {
    const std::vector<SLevelBox> boxes = {
        {{-2, -2, -0.5f}, {2, 2, 0}, ESampleSurface::Floor, 0},
        {{2, -2, 0}, {2.5f, 2, 3}, ESampleSurface::Concrete, 0},
        {{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 1}, ESampleSurface::Metal, 0},
    };
    const std::vector<SLevelFace> faces = tools::SeenFaces(boxes, {{{-2, -2, 0}, {2, 2, 3}}});
    ASSERT_EQ(faces.size(), 7u);
    EXPECT_TRUE(Near(faces[0].normal, {0, 0, 1})) << "the floor's top";
    EXPECT_EQ(faces[0].surface, ESampleSurface::Floor);
    EXPECT_TRUE(Near(faces[1].normal, {-1, 0, 0})) << "the wall's inner face";
    EXPECT_TRUE(Near(faces[1].origin, {2, 2, 0}));
    const vector3df crateNormals[] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(Near(faces[static_cast<size_t>(2 + i)].normal, crateNormals[i])) << i;
        EXPECT_EQ(faces[static_cast<size_t>(2 + i)].surface, ESampleSurface::Metal);
    }
    // Each face's axes are unit and at right angles, its normal their cross product, its size the box's.
    for (const SLevelFace& face : faces) {
        EXPECT_NEAR(face.uAxis.getLength(), 1.0f, 1e-6f);
        EXPECT_NEAR(face.uAxis.dotProduct(face.vAxis), 0.0f, 1e-6f);
        EXPECT_TRUE(Near(face.uAxis.crossProduct(face.vAxis), face.normal));
    }
    EXPECT_FLOAT_EQ(faces[1].width, 4.0f);
    EXPECT_FLOAT_EQ(faces[1].height, 3.0f);
}

// A face that another box covers where the open space sees it is dropped; one a box covers only in part is kept.
TEST(LevelGeometryTest, AFaceCoveredByAnotherBoxIsDroppedUnlessPartOfItShows) {
    const std::vector<tools::SOpenVolume> open = {{{-5, -5, 0}, {5, 5, 5}}};
    const std::vector<SLevelBox> covered = {{{0, 0, 0}, {1, 1, 1}, ESampleSurface::Metal, 0},
                                            {{1, -1, 0}, {2, 2, 2}, ESampleSurface::Metal, 0}};
    const std::vector<SLevelFace> faces = tools::SeenFaces(covered, open);
    const auto facing = [&faces](const vector3df& origin, const vector3df& normal) {
        return std::count_if(faces.begin(), faces.end(), [&](const SLevelFace& face) {
            return Near(face.normal, normal) && std::fabs(face.origin.X - origin.X) < 1e-5f;
        });
    };
    EXPECT_EQ(facing({1, 0, 0}, {1, 0, 0}), 0) << "the small box's +x face lies against the big one";
    EXPECT_EQ(facing({1, 0, 0}, {-1, 0, 0}), 1) << "the big box's -x face shows around the small one";
}

// A wide wall that a narrow corridor meets at one end: the little of its face the corridor sees keeps the whole face.
TEST(LevelGeometryTest, AWideFaceSeenOnlyAtOneEndIsKept) {
    const std::vector<SLevelBox> wall = {{{-10, 0, 0}, {1, 0.5f, 3}, ESampleSurface::Concrete, 0}};
    const std::vector<SLevelFace> faces = tools::SeenFaces(wall, {{{0.5f, -5, 0}, {2, 0, 3}}});
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_TRUE(Near(faces[0].normal, {0, -1, 0}));
    EXPECT_FLOAT_EQ(faces[0].width, 11.0f);
}

// Textures continue from face to face in world units, upright on walls.
TEST(LevelGeometryTest, TiledCoordinatesFollowTheWorldAndStandUpright) {
    const std::vector<SLevelBox> wall = {{{0, 0, 0}, {4, 1, 3}, ESampleSurface::Concrete, 0}};
    const std::vector<SLevelFace> faces = tools::SeenFaces(wall, {{{-1, -5, 0}, {5, 0, 3}}});
    ASSERT_EQ(faces.size(), 1u);
    const SLevelFace& face = faces[0];
    const std::array<float, 2> low = tools::TiledTextureCoordinates(face, face.At(0, 0));
    const std::array<float, 2> high = tools::TiledTextureCoordinates(face, face.At(0, 1));
    const std::array<float, 2> along = tools::TiledTextureCoordinates(face, face.At(1, 0));
    EXPECT_GT(low[1], high[1]) << "the texture's top row is up the wall";
    EXPECT_FLOAT_EQ(low[1] - high[1], 3.0f / 2.0f);
    EXPECT_FLOAT_EQ(along[0] - low[0], 4.0f / 2.0f);
}

// The sample level's collision files hold, triangle for triangle, the faces its zones draw.
TEST(LevelGeometryTest, TheSampleCollisionHoldsTheDrawnFaces) {
    const tools::SSampleLevelLayout& layout = tools::SampleLevelLayout();
    const std::vector<SLevelFace> faces = tools::SeenFaces(layout.boxes, layout.openVolumes);
    for (size_t zone = 0; zone < layout.zones.size(); ++zone) {
        SCOPED_TRACE(layout.zones[zone].name);
        const auto& files = tools::SampleLevelFiles();
        const auto file = std::find_if(files.begin(), files.end(), [&](const auto& entry) {
            return entry.first == layout.zones[zone].name + ".col";
        });
        ASSERT_NE(file, files.end());
        std::string bytes = file->second;
        CDataStream stream(bytes.data(), static_cast<int>(bytes.size()), false);
        std::vector<SColTriGroup> groups;
        ASSERT_TRUE(ReadCollisionMesh(stream, groups));
        ASSERT_EQ(groups.size(), 1u);
        size_t triangle = 0;
        for (const SLevelFace& face : faces) {
            if (face.zone != static_cast<int>(zone)) {
                continue;
            }
            ASSERT_LT(triangle + 3, groups[0].triangles.size());
            const vantor::core::triangle3df& first = groups[0].triangles[triangle];
            EXPECT_TRUE(Near(first.pointA, face.At(0, 0)) && Near(first.pointB, face.At(1, 0)) &&
                        Near(first.pointC, face.At(1, 1)));
            // Each face in both windings: the first pair's front faces the open side (the mover's sweeps take
            // it), the second pair's faces the other way (the world's rays reverse the file's winding and pass
            // over back faces, so shots from the open side hit it).
            const vector3df normal = (first.pointB - first.pointA).crossProduct(first.pointC - first.pointA);
            EXPECT_GT(normal.dotProduct(face.normal), 0.0f);
            const vantor::core::triangle3df& back = groups[0].triangles[triangle + 2];
            EXPECT_TRUE(Near(back.pointA, first.pointC) && Near(back.pointB, first.pointB) &&
                        Near(back.pointC, first.pointA));
            triangle += 4;
        }
        EXPECT_EQ(triangle, groups[0].triangles.size());
    }
}

} // namespace
