// The overlay's radial sweep: which part of the dial each angle paints, and that the last quarter's picture is
// cut along the sweep line.
#include "HUD/CInGameInterface.h"
#include "HudTestSupport.h"
#include "Menu/CRotatedQuad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Draw = tests::Recording2DDriver::SDraw;

// Area of the drawn quad (corners in order; a cut quarter has two corners in one place).
float PaintedArea(const Draw& draw) {
    float twiceArea = 0.0f;
    for (int corner = 0; corner < 4; ++corner) {
        const auto& a = draw.corners[corner];
        const auto& b = draw.corners[(corner + 1) % 4];
        twiceArea += a.X * b.Y - b.X * a.Y;
    }
    return std::fabs(twiceArea) / 2.0f;
}

// A 20 x 20 picture (the dial's quarter) at the texture's origin, placed with its top-left corner at (100, 100)
// and saved: the dial's centre is (100, 100), its quarters 20 pixels wide.
class RadialSweepTest : public ::testing::Test {
protected:
    RadialSweepTest() {
        SetEngineDevice(device);
        tools::SpriteSheet sheet;
        sheet.images = {"dial.png"};
        sheet.AddPictureFrames(0, {{0, 0, 20, 20}});
        sprite.Load(ReadBytes(tools::WriteSpriteSheet(sheet)).get());
        vantor::video::STextureDesc description;
        description.format = vantor::video::EPF_R8G8B8A8;
        description.width = 64;
        description.height = 64;
        sprite.SetTextures({device->recorder->createTexture("dial", description)});
        quad = std::make_unique<CRotatedQuad>(&sprite, device->recorder);
        quad->SetUVFromModule(0, 0);
        quad->SetRectFromModule(0, 0, 100.0f, 100.0f);
        quad->SavePositions();
        quad->SaveUVs();
    }
    ~RadialSweepTest() override {
        quad.reset();
        sprite.SetTextures({});
        SetEngineDevice(nullptr);
    }
    std::vector<Draw> Sweep(float degrees) {
        device->recorder->draws.clear();
        CInGameInterface::DrawRadialSweep(degrees, *quad);
        return device->recorder->draws;
    }

    vantor::Ptr<tests::Recording2DDevice> device{new tests::Recording2DDevice};
    CSprite sprite;
    std::unique_ptr<CRotatedQuad> quad;
};

TEST_F(RadialSweepTest, PaintsTheDialUpToTheAngle) {
    const float quarter = 400.0f;
    const float tan30 = std::tan(30.0f * 0.017453292f);
    const struct {
        float degrees;
        size_t draws;
        float area;
    } cases[] = {
        {0.0f, 1, 0.0f},
        {30.0f, 1, quarter * tan30 / 2.0f},
        {60.0f, 1, quarter - quarter * tan30 / 2.0f},
        // A whole quarter, then the next one cut to nothing.
        {90.0f, 2, quarter},
        {135.0f, 2, 1.5f * quarter},
        {270.0f, 4, 3.0f * quarter},
        {359.0f, 4, 4.0f * quarter - quarter * std::tan(1.0f * 0.017453292f) / 2.0f},
        {360.0f, 4, 4.0f * quarter},
        {500.0f, 4, 4.0f * quarter},
    };
    for (const auto& c : cases) {
        const std::vector<Draw> draws = Sweep(c.degrees);
        ASSERT_EQ(draws.size(), c.draws) << c.degrees;
        float area = 0.0f;
        for (const Draw& draw : draws) {
            area += PaintedArea(draw);
        }
        EXPECT_NEAR(area, c.area, 0.05f) << c.degrees;
    }
}

TEST_F(RadialSweepTest, GoesClockwiseFromTwelveOClock) {
    // Screen y grows downwards: top right, bottom right, bottom left, top left.
    const std::vector<std::pair<float, float>> centres = {{110, 90}, {110, 110}, {90, 110}, {90, 90}};
    const std::vector<Draw> draws = Sweep(360.0f);
    ASSERT_EQ(draws.size(), centres.size());
    for (size_t i = 0; i < draws.size(); ++i) {
        float x = 0.0f;
        float y = 0.0f;
        for (const auto& corner : draws[i].corners) {
            x += corner.X / 4.0f;
            y += corner.Y / 4.0f;
        }
        EXPECT_NEAR(x, centres[i].first, 1e-3f) << "quarter " << i;
        EXPECT_NEAR(y, centres[i].second, 1e-3f) << "quarter " << i;
    }

    // 30 degrees: the triangle from twelve o'clock to the sweep line through the centre.
    const std::vector<Draw> cut = Sweep(30.0f);
    ASSERT_EQ(cut.size(), 1u);
    std::vector<std::pair<float, float>> corners;
    for (const auto& corner : cut[0].corners) {
        corners.emplace_back(std::round(corner.X * 100.0f) / 100.0f, std::round(corner.Y * 100.0f) / 100.0f);
    }
    std::sort(corners.begin(), corners.end());
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    const float tip = std::round((100.0f + 20.0f * std::tan(30.0f * 0.017453292f)) * 100.0f) / 100.0f;
    EXPECT_EQ(corners, (std::vector<std::pair<float, float>>{{100, 80}, {100, 100}, {tip, 80}}));
}

TEST_F(RadialSweepTest, CutsThePictureWithTheQuad) {
    // 60 degrees shortens the top edge: its texture coordinates end where the edge does, and the next sweep
    // starts again from the whole picture.
    const std::vector<Draw> draws = Sweep(60.0f);
    float uvs[8];
    quad->GetUVPixels(uvs);
    const float edge = 20.0f - 20.0f * std::tan(30.0f * 0.017453292f);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NEAR(draws[0].uvs[1].X, edge / 64.0f, 1e-5f) << "the drawn corner carries the cut coordinate";
    EXPECT_NEAR(draws[0].uvs[2].X, 20.0f / 64.0f, 1e-5f);
    const float expected[8] = {0, 0, edge, 0, 20, 20, 0, 20};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(uvs[i], expected[i], 1e-3f) << "at " << i;
    }
    Sweep(360.0f);
    quad->GetUVPixels(uvs);
    const float whole[8] = {0, 0, 20, 0, 20, 20, 0, 20};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(uvs[i], whole[i], 1e-3f) << "at " << i;
    }
}

} // namespace
