/*
 * Tests the packing of glyph images into texture pages at two levels. The bin packer runs alone
 * first: each insertion returns a rectangle and raises the skyline, a left-to-right list of nodes
 * giving the filled height over each span of the bin's width. The atlas manager then runs on a
 * recording driver: an image goes to the last page, or to a new one when it does not fit there,
 * and the caller receives the page's texture and the rectangle. Every placement depends on the
 * ones before it, so the order of insertions matters throughout.
 */
#include "HUD/GlyphAtlas.h"
#include "HUD/SkylineBinPack.h"

#include "tests/src/HUD/TextTestSupport.h"

#include "vantor/video/CTextureManager.h"
#include "vantor/video/ITexture.h"

#include <gtest/gtest.h>

#include <vector>

// Readable failures: rectangles and skyline nodes as their values.
inline void PrintTo(const SkylineBinPack::SkylineNode& node, std::ostream* out) {
    *out << "{" << node.x << "," << node.y << "," << node.width << "}";
}

// These printers stay outside the unnamed namespace because GoogleTest finds PrintTo by
// argument-dependent lookup, which searches the namespace of the printed type.
inline void PrintTo(const SkylineBinPack::Rect& rect, std::ostream* out) {
    *out << "{" << rect.x0 << "," << rect.y0 << "," << rect.x1 << "," << rect.y1 << "}";
}

namespace {

using Rect = SkylineBinPack::Rect;
using Node = SkylineBinPack::SkylineNode;

// One insertion and what it must give. An empty `placed` stands for a refused insertion, which
// reports a zero rectangle.
struct SPlacement {
    int32_t width;
    int32_t height;
    int heuristic;
    Rect placed;
    std::vector<Node> skyline = {}; // empty: not checked
};

// Runs the steps on one bin, so each expected rectangle assumes the skyline left by the earlier
// steps; after a first mismatch the later ones may fail as a consequence.
void Place(SkylineBinPack& bin, const std::vector<SPlacement>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        const SPlacement& step = steps[i];
        EXPECT_EQ(bin.Insert(step.width, step.height, step.heuristic), step.placed) << "step " << i;
        if (!step.skyline.empty()) {
            EXPECT_EQ(bin.GetSkyline(), step.skyline) << "step " << i;
        }
    }
}

constexpr int BL = SkylineBinPack::kBottomLeft;
constexpr int MW = SkylineBinPack::kMinWaste;

// Skyline nodes read x, height, width. In the first case the 10 x 8 rectangle goes to x 10, where
// its top is 8, instead of onto the first one, where it would be 20. The 492 x 8 one then covers
// the last node exactly at its neighbour's height, so {10,8,10} and {20,8,492} merge into
// {10,8,502}.
TEST(SkylineBinPackTest, PlacesBottomLeftAndKeepsTheSkylineMerged) {
    const struct {
        const char* name;
        int32_t binWidth, binHeight;
        // In the spanning case 15 x 1 has its top at 9 from x 0 and from x 10, and the narrower
        // node at x 0 wins although a gap 10 wide and 6 high stays beneath it. Minimum waste
        // counts that gap and picks x 10 instead.
        std::vector<SPlacement> steps;
    } cases[] = {
        {"lowest top wins, then an exact cover merges",
         512,
         256,
         {{10, 12, BL, {0, 0, 10, 12}, {{0, 12, 10}, {10, 0, 502}}},
          {10, 8, BL, {10, 0, 20, 8}, {{0, 12, 10}, {10, 8, 10}, {20, 0, 492}}},
          {0, 0, BL, {20, 0, 20, 0}, {{0, 12, 10}, {10, 8, 10}, {20, 0, 492}}},
          {492, 8, BL, {20, 0, 512, 8}, {{0, 12, 10}, {10, 8, 502}}}}},
        {"equal tops: the narrower node",
         100,
         100,
         {{10, 5, BL, {0, 0, 10, 5}},
          {10, 9, BL, {10, 0, 20, 9}},
          {80, 5, BL, {20, 0, 100, 5}, {{0, 5, 10}, {10, 9, 10}, {20, 5, 80}}},
          {5, 3, BL, {0, 5, 5, 8}}}},
        {"equal tops and widths: the leftmost node",
         30,
         30,
         {{10, 5, BL, {0, 0, 10, 5}},
          {10, 9, BL, {10, 0, 20, 9}},
          {10, 5, BL, {20, 0, 30, 5}, {{0, 5, 10}, {10, 9, 10}, {20, 5, 10}}},
          {3, 2, BL, {0, 5, 3, 7}}}},
        {"a rectangle spanning nodes rests on the highest; a trimmed node keeps its rest",
         40,
         40,
         {{10, 2, BL, {0, 0, 10, 2}},
          {20, 8, BL, {10, 0, 30, 8}, {{0, 2, 10}, {10, 8, 20}, {30, 0, 10}}},
          {15, 1, BL, {0, 8, 15, 9}, {{0, 9, 15}, {15, 8, 15}, {30, 0, 10}}}}},
        {"min waste prefers no gap under the rectangle",
         40,
         40,
         {{10, 2, BL, {0, 0, 10, 2}}, {20, 8, BL, {10, 0, 30, 8}}, {15, 1, MW, {10, 8, 25, 9}}}},
        {"no room, too wide, an unknown heuristic",
         20,
         10,
         {{20, 10, BL, {0, 0, 20, 10}, {{0, 10, 20}}}, {1, 1, BL, {}}, {1, 1, MW, {}}, {0, 0, 7, {}}}},
        {"wider than the bin", 20, 10, {{21, 1, BL, {}, {{0, 0, 20}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SkylineBinPack bin;
        bin.Init(c.binWidth, c.binHeight, 0, false);
        Place(bin, c.steps);
    }
}

TEST(SkylineBinPackTest, CountsTheUsedAreaAndResets) {
    SkylineBinPack bin;
    bin.Init(64, 32, 0, false);
    bin.Insert(10, 12, BL);
    bin.Insert(5, 4, BL);
    // Wider than the bin, so it is refused and adds nothing: the used area stays 10 * 12 + 5 * 4 =
    // 140.
    bin.Insert(100, 1, BL);
    EXPECT_EQ(bin.GetUsedSurfaceArea(), 140);
    bin.Reset();
    EXPECT_EQ(bin.GetUsedSurfaceArea(), 0);
    EXPECT_EQ(bin.GetSkyline(), (std::vector<Node>{{0, 0, 64}}));
    EXPECT_EQ(bin.Insert(3, 3, BL), (Rect{0, 0, 3, 3}));
}

TEST(SkylineBinPackTest, RotationTriesTheTurnedRectangle) {
    SkylineBinPack bin;
    bin.Init(10, 40, 0, true);
    // 20 does not fit a width of 10, but the turned 4 x 20 does. The returned rectangle has the
    // turned size, which is how a caller can tell.
    EXPECT_EQ(bin.Insert(20, 4, BL), (Rect{0, 0, 4, 20}));
}

class GlyphAtlasTest : public ::testing::Test {
protected:
    // The page's pixel at x, y as its four bytes in memory (blue, green, red, alpha).
    static uint32_t PageBytes(const GlyphAtlas& page, int x, int y) {
        const uint8_t* texels = page.GetTexture()->getLevelClientData(0);
        // Rows are taken as tightly packed, four bytes a pixel, with no padding at their ends.
        const uint8_t* p = texels + (static_cast<size_t>(y) * page.GetTexture()->getWidth() + x) * 4;
        // The first byte in memory becomes the highest, so the expected values read in memory
        // order whatever the machine's byte order.
        return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    }
    // A glyph image of the size whose coverage is its pixels' index.
    static std::vector<uint32_t> Glyph(int width, int height) {
        std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
        for (size_t i = 0; i < pixels.size(); ++i) {
            // The colour bits are set even where the coverage is 0, so a written pixel always
            // differs from an empty one. The index wraps after 255.
            pixels[i] = 0xFFFFFF00u | (static_cast<uint32_t>(i) & 0xFF);
        }
        return pixels;
    }

    // The atlases in the tests get a plain pointer to this driver. As a fixture member it outlives
    // them, which matters because destroying an atlas takes its textures out of the driver's
    // texture manager.
    vantor::Ptr<tests::TextRecordingDriver> driver{new tests::TextRecordingDriver(nullptr)};
};

TEST_F(GlyphAtlasTest, PagesAreNearestClampedTexturesHoldingTheConvertedImages) {
    GlyphAtlasManager atlas(driver.get(), {512, 256});
    // The first page exists before any image is inserted.
    ASSERT_EQ(atlas.GetPageCount(), 1u);
    const vantor::video::ITexture& texture = *atlas.GetPage(0).GetTexture();
    EXPECT_EQ(texture.getName(), "TTFontGlyph0");
    EXPECT_EQ(texture.getPixelFormat(), vantor::video::EPF_B8G8R8A8);
    EXPECT_EQ(texture.getWidth(), 512u);
    EXPECT_EQ(texture.getHeight(), 256u);
    EXPECT_EQ(texture.getMinFilter(), vantor::video::ETFT_NEAREST);
    EXPECT_EQ(texture.getMagFilter(), vantor::video::ETFT_NEAREST);
    for (uint32_t axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(texture.getWrap(axis), vantor::video::ETW_CLAMP_TO_EDGE);
    }

    GlyphRegion first;
    GlyphRegion second;
    atlas.Insert({3, 2}, Glyph(3, 2).data(), first);
    atlas.Insert({2, 2}, Glyph(2, 2).data(), second);
    EXPECT_EQ(first.rect, (Rect{0, 0, 3, 2}));
    EXPECT_EQ(second.rect, (Rect{3, 0, 5, 2}));
    EXPECT_EQ(first.texture.get(), atlas.GetPage(0).GetTexture().get());
    // White with the coverage as alpha, stored blue, green, red, alpha.
    EXPECT_EQ(PageBytes(atlas.GetPage(0), 0, 0), 0xFFFFFF00u);
    // Pixel (2, 1) of the 3-wide image has index 1 * 3 + 2 = 5.
    EXPECT_EQ(PageBytes(atlas.GetPage(0), 2, 1), 0xFFFFFF05u);
    // The second image starts at x 3, so this is its own pixel (1, 1), index 1 * 2 + 1 = 3.
    EXPECT_EQ(PageBytes(atlas.GetPage(0), 4, 1), 0xFFFFFF03u);
    EXPECT_EQ(PageBytes(atlas.GetPage(0), 5, 0), 0u);
}

TEST_F(GlyphAtlasTest, OnlyTheLastPageTakesImagesAndOversizedOnesOpenNoPage) {
    GlyphAtlasManager atlas(driver.get(), {512, 256});
    GlyphRegion big;
    GlyphRegion next;
    GlyphRegion small;
    // Leaves 12 columns to the right and 56 rows below, neither enough for the 100 x 100 image,
    // which therefore opens page 1.
    atlas.Insert({500, 200}, Glyph(500, 200).data(), big);
    atlas.Insert({100, 100}, Glyph(100, 100).data(), next);
    ASSERT_EQ(atlas.GetPageCount(), 2u);
    EXPECT_EQ(next.texture->getName(), "TTFontGlyph1");
    EXPECT_EQ(next.rect, (Rect{0, 0, 100, 100}));
    // Page 0 still has a 12-pixel column free, but images go to the last page.
    atlas.Insert({10, 10}, Glyph(10, 10).data(), small);
    EXPECT_EQ(small.texture.get(), next.texture.get());
    EXPECT_EQ(small.rect, (Rect{100, 0, 110, 10}));

    GlyphRegion refused;
    // Each size exceeds an empty page in one direction, 600 over 512 and 257 over 256, so another
    // page could not help.
    for (const vantor::core::dimension2d<int> size : {vantor::core::dimension2d<int>{600, 10}, {10, 257}}) {
        atlas.Insert(size, Glyph(size.Width, size.Height).data(), refused);
    }
    EXPECT_EQ(atlas.GetPageCount(), 2u);
    EXPECT_EQ(refused.texture, nullptr);
    EXPECT_EQ(refused.rect, Rect{});
}

TEST_F(GlyphAtlasTest, ClearZeroesEveryPageAndPacksFromTheCornerAgain) {
    GlyphAtlasManager atlas(driver.get(), {64, 32});
    GlyphRegion a;
    GlyphRegion b;
    // Two rows remain under this image, so the 8 x 8 one goes to a second page and the clear has
    // two pages to empty.
    atlas.Insert({64, 30}, Glyph(64, 30).data(), a);
    atlas.Insert({8, 8}, Glyph(8, 8).data(), b);
    ASSERT_EQ(atlas.GetPageCount(), 2u);
    atlas.Clear();
    EXPECT_EQ(atlas.GetPageCount(), 2u);
    for (size_t page = 0; page < 2; ++page) {
        // The first two points are opposite corners of the 8 x 8 image on page 1, the last is the
        // final pixel of the 64 x 30 image on page 0.
        for (const auto& [x, y] : {std::pair{0, 0}, {7, 7}, {63, 29}}) {
            EXPECT_EQ(PageBytes(atlas.GetPage(page), x, y), 0u) << page << " " << x << "," << y;
        }
    }
    EXPECT_EQ(b.rect, (Rect{0, 0, 8, 8})) << "regions keep their rectangles";
    GlyphRegion again;
    atlas.Insert({4, 4}, Glyph(4, 4).data(), again);
    EXPECT_EQ(again.rect, (Rect{0, 0, 4, 4}));
    // Clearing does not go back to page 0: the last page still takes the images. The new one
    // overlaps the old region's rectangle, so regions from before a clear must not be drawn any
    // more.
    EXPECT_EQ(again.texture.get(), b.texture.get());
}

TEST_F(GlyphAtlasTest, DestroyTakesThePagesOutOfTheTextureManager) {
    // Declared outside the block so that it outlives the atlas and still holds the page's texture
    // afterwards.
    GlyphRegion kept;
    {
        GlyphAtlasManager atlas(driver.get(), {64, 32});
        atlas.Insert({4, 4}, Glyph(4, 4).data(), kept);
        ASSERT_NE(driver->getTextureManager()->findTexture("TTFontGlyph0"), nullptr);
    }
    EXPECT_EQ(driver->getTextureManager()->findTexture("TTFontGlyph0"), nullptr);
    EXPECT_NE(kept.texture, nullptr) << "a region still holding its page keeps it alive";
}

TEST_F(GlyphAtlasTest, WithoutATextureManagerPagesRefuseImages) {
    GlyphAtlasManager atlas(nullptr, {64, 32});
    GlyphRegion region;
    atlas.Insert({4, 4}, Glyph(4, 4).data(), region);
    // Repeated to show that a refused image does not add a page: the count stays at the one page
    // made at the start, which has no texture.
    atlas.Insert({4, 4}, Glyph(4, 4).data(), region);
    EXPECT_EQ(region.texture, nullptr);
    EXPECT_EQ(region.rect, Rect{});
    EXPECT_EQ(atlas.GetPageCount(), 1u);
}

} // namespace
