/*
 * Checks the vertices, texture coordinates, colours and visibility that the HUD's bar and button
 * icon nodes compute, without drawing anything. Each test sets values on a node and reads its
 * vertex buffer back. The bar is one quad whose right edge moves with the fill, and AlongStrip
 * turns the expected cut into an x position. The icons are two quads sized from sprite frames,
 * scaled by the screen against the authored resolution, so that test fixes the screen size first.
 */
#include "HUD/CHudButtonIconSceneNode.h"
#include "HUD/CHudSceneNode.h"
#include "HudTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using vantor::core::vector3df;

// The strip's positions along x from the A-B edge (-27.3) to the C-D edge (19.2).
float AlongStrip(float t) {
    // The strip is 46.5 wide: 0.5 gives -4.05, and 1.2 gives 28.5, past the C-D edge.
    return -27.3f + 46.5f * t;
}

TEST(HudSceneNode, FillCutsTheStripWithASlantAndShowsOrHidesTheBar) {
    const vantor::Ptr<CHudSceneNode> bar(new CHudSceneNode(nullptr, vantor::core::aabbox3df::empty(), true));
    EXPECT_EQ(bar->getType(), vantor::scene::makeTypeCode('h', 'u', 'd', 'c'));
    EXPECT_EQ(bar->GetValue(), 100.0f);
    EXPECT_EQ(bar->GetIndices(), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    const struct {
        float fill;
        bool visible;
        float tA, tB;
    } cases[] = {
        {0.0001f, true, 0.0001f, 0.05009f}, // the B-D edge leads below half: 0.0001 + 0.4999 x 0.1
        {0.5f, true, 0.5f, 0.5f},        // a straight cut
        {1.0f, true, 1.0f, 1.0f},
        {1.2f, true, 1.0f, 1.2f},        // the A-C edge stops at C
        {0.0f, false, 0, 0},
        {-1.0f, false, 0, 0},
    };
    // Visibility is first set to the opposite of what is expected, so only SetValue can make the
    // check pass. Rows that expect a hidden bar skip the vertex checks, and their cuts of 0 are
    // unused.
    for (const auto& c : cases) {
        bar->setVisible(!c.visible);
        bar->SetValue(c.fill);
        EXPECT_EQ(bar->GetValue(), c.fill);
        EXPECT_EQ(bar->isVisible(), c.visible) << c.fill;
        if (!c.visible) {
            continue;
        }
        // The corners run B, D side, C side, A: vertex 1 slides along the bottom edge by tB and
        // vertex 2 along the top edge by tA, while 0 and 3 stay at the left.
        const std::vector<SClientVertex>& v = bar->GetVertices();
        EXPECT_FLOAT_EQ(v[0].position.X, -27.3f);
        EXPECT_FLOAT_EQ(v[0].position.Z, -8.9f);
        EXPECT_NEAR(v[1].position.X, AlongStrip(c.tB), 1e-4f) << c.fill;
        EXPECT_FLOAT_EQ(v[1].position.Z, -8.9f);
        EXPECT_NEAR(v[2].position.X, AlongStrip(c.tA), 1e-4f) << c.fill;
        EXPECT_FLOAT_EQ(v[2].position.Z, 7.9f);
        EXPECT_FLOAT_EQ(v[3].position.X, -27.3f);
        // The texture is cropped with the strip: u follows x.
        EXPECT_NEAR(v[1].u, 0.33f + 0.165f * c.tB, 1e-5f);
        // Across the full strip u runs from 0.33 to 0.495, so a half fill ends at 0.4125 and the
        // image is cut off rather than squeezed.
        EXPECT_NEAR(v[2].u, 0.33f + 0.165f * c.tA, 1e-5f);
        EXPECT_FLOAT_EQ(v[1].v, 0.14f);
        EXPECT_FLOAT_EQ(v[2].v, 0.104f);
        for (const SClientVertex& vertex : v) {
            EXPECT_EQ(vertex.color, 0xFFFFFFFFu);
            EXPECT_FLOAT_EQ(vertex.position.Y, 0.9f);
        }
    }
    // Without show-on-fill a fill leaves the bar hidden.
    bar->SetShowOnFill(false);
    // The last row, a fill of -1, left the bar hidden, and a positive fill would otherwise show
    // it.
    bar->SetValue(0.7f);
    EXPECT_FALSE(bar->isVisible());
}

// The icon node serves here as a scene node without a mesh to take the strip's corners from. The
// corners then collapse to the origin, and a fill must not move them.
TEST(HudSceneNode, ABarOverANodeWithoutAMeshStaysAtTheOrigin) {
    const vantor::Ptr<vantor::scene::ISceneNode> empty(new CHudButtonIconSceneNode(nullptr));
    const vantor::Ptr<CHudSceneNode> bar(new CHudSceneNode(nullptr, *empty));
    bar->SetValue(0.5f);
    for (const SClientVertex& vertex : bar->GetVertices()) {
        EXPECT_EQ(vertex.position, vector3df(0, 0, 0));
    }
    EXPECT_EQ(bar->clone(), nullptr);
}

TEST(HudButtonIconSceneNode, IconQuadsFadeOutwardAndSitSideBySide) {
    ScreenSizeScope screen(480, 320);
    RecordingSprite sheet({{50, 20}, {25, 10}});
    sheet.SetAuthoredResolution(960, 640);
    const vantor::Ptr<CHudButtonIconSceneNode> icons(new CHudButtonIconSceneNode(nullptr));
    EXPECT_EQ(icons->GetIndexCount(), 0);
    EXPECT_EQ(icons->GetIndices(), (std::vector<uint16_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));

    // The near alpha is alpha x 255 and the far one (2 x alpha - 1) x 255, cut off at 0 and
    // rounded down: 0.75 gives 191 and 127, 0.4 gives 102 and 0.
    const struct {
        float alpha;
        uint32_t nearAlpha, farAlpha;
    } alphas[] = {{1.0f, 255, 255}, {0.75f, 191, 127}, {0.4f, 102, 0}};
    for (const auto& a : alphas) {
        // Authored at twice the screen: half width 50 x 0.12 x 2 = 12, half height 20 x 0.12 x 2 = 4.8.
        EXPECT_EQ(icons->SetIcon(0, sheet, 0, 0.0f, a.alpha), 12);
        EXPECT_EQ(icons->SetIcon(1, sheet, 1, 4.0f, a.alpha), 6);
        const std::vector<SClientVertex>& v = icons->GetVertices();
        const std::vector<uint32_t> colours{v[0].color, v[1].color, v[2].color, v[3].color,
                                            v[4].color, v[5].color, v[6].color, v[7].color};
        const uint32_t nearColour = (a.nearAlpha << 24) | 0xFFFFFF;
        const uint32_t farColour = (a.farAlpha << 24) | 0xFFFFFF;
        // The far colour sits on the outer side of the pair: the left edge of slot 0 (vertices 0
        // and 3) and the right edge of slot 1 (5 and 6).
        EXPECT_EQ(colours, (std::vector<uint32_t>{farColour, nearColour, nearColour, farColour, nearColour, farColour,
                                                  farColour, nearColour}))
            << a.alpha;
        EXPECT_FLOAT_EQ(v[0].position.X, -12.0f);
        EXPECT_FLOAT_EQ(v[1].position.X, 12.0f);
        EXPECT_FLOAT_EQ(v[0].position.Z, -4.8f);
        EXPECT_FLOAT_EQ(v[2].position.Z, 4.8f);
        // Slot 1 centred at 1 x (6 + 4 + 3).
        EXPECT_FLOAT_EQ(v[4].position.X, 13.0f - 6.0f);
        EXPECT_FLOAT_EQ(v[5].position.X, 13.0f + 6.0f);
        EXPECT_FLOAT_EQ(v[6].position.Z, 2.4f);
        EXPECT_LT(v[0].u, v[1].u) << "left to right across the image";
        EXPECT_GT(v[0].v, v[3].v) << "the bottom edge takes the image's bottom";
    }

    // A frame or slot the node cannot show writes nothing.
    const std::vector<SClientVertex> before = icons->GetVertices();
    EXPECT_EQ(icons->SetIcon(0, sheet, 7, 0.0f, 1.0f), 0);
    // Slots 0 and 1 are the only ones; the return value, otherwise the icon's half width, is 0 for
    // a refused call.
    EXPECT_EQ(icons->SetIcon(2, sheet, 0, 0.0f, 1.0f), 0);
    EXPECT_EQ(icons->GetVertices()[0].position, before[0].position);
    EXPECT_EQ(icons->GetVertices()[4].color, before[4].color);

    // One icon takes the first quad's 6 indices. A count of 0 gives all 12, just as 2 does, so it
    // does not mean an empty draw.
    for (const auto& [count, indices] : {std::pair{1, 6}, std::pair{0, 12}, std::pair{2, 12}}) {
        icons->SetIconCount(count);
        EXPECT_EQ(icons->GetIndexCount(), indices) << count;
    }
    // The node shifts along x by the product, 0.25 x 80 = 20.
    icons->SetScroll(0.25f, 80.0f);
    EXPECT_EQ(icons->getPosition(), vector3df(20, 0, 0));
}

} // namespace
