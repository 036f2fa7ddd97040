// The texture preview holds its texture and draws it over its rectangle; the frame preview paints its
// frame tinted by "SetColor " with its own blend mode, which does not reach later paints.
#include "Menu/CMenuFramePreview.h"
#include "Menu/CMenuTexturePreview.h"

#include "MenuWidgetTestSupport.h"

#include <vector>

namespace menutest {
namespace {

using tools::SpriteSheet;

// Layout frame 0 places a 40 x 30 rectangle at (100, 50); frame 1 is a 10 x 10 picture.
SpriteSheet PreviewSheet() {
    SpriteSheet sheet;
    sheet.images = {"menu.png"};
    sheet.modules = {{0, 0, 40, 30}, {0, 0, 10, 10}};
    sheet.AddFrame({{0, 100, 50, 0}});
    sheet.AddFrame({{1, 0, 0, 0}});
    return sheet;
}

class MenuPreviewTest : public MenuWidgetTest {
protected:
    void SetUp() override {
        MenuWidgetTest::SetUp();
        UseSheet(PreviewSheet());
        RecordDraws();
    }

    CMenuFramePreview* LoadFramePreview(int32_t blendMode) {
        CTemplateMenuFramePreview record;
        record.layoutSpriteId = kMenuSpriteId;
        record.animSpriteId = kMenuSpriteId;
        record.displayFrame = 1;
        record.blendMode = blendMode;
        record.id = 7;
        record.parentId = 1;
        return LoadWidget<CMenuFramePreview>(record);
    }
};

TEST_F(MenuPreviewTest, TheTexturePreviewDrawsItsTextureOnlyWhileItHasOne) {
    CTemplateMenuTexturePreview record;
    record.layoutSpriteId = kMenuSpriteId;
    record.animSpriteId = kMenuSpriteId;
    record.id = 7;
    record.parentId = 1;
    CMenuTexturePreview* preview = LoadWidget<CMenuTexturePreview>(record);
    ASSERT_NE(preview, nullptr);
    auto& draws = device->recorder->draws;
    preview->Draw();
    EXPECT_TRUE(draws.empty()) << "no texture yet";

    vantor::video::STextureDesc description;
    description.format = vantor::video::EPF_R8G8B8A8;
    description.width = 64;
    description.height = 64;
    {
        // The preview holds the only reference once this one goes.
        const auto texture = device->recorder->createTexture("picture", description);
        preview->SetTexture(texture.get());
    }
    preview->SetTexture(preview->GetTexture());
    ASSERT_NE(preview->GetTexture(), nullptr);
    preview->Draw();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].destination, (vantor::core::rect<float>(100.0f, 50.0f, 140.0f, 80.0f)));

    preview->SetPosition(0, 10);
    preview->SetSize(20, 20);
    preview->Draw();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].destination, (vantor::core::rect<float>(0.0f, 10.0f, 20.0f, 30.0f)));

    preview->SetTexture(nullptr);
    preview->Draw();
    EXPECT_EQ(draws.size(), 2u);
}

TEST_F(MenuPreviewTest, SetColorRotatesTheNumberIntoTheTint) {
    CMenuFramePreview* preview = LoadFramePreview(0);
    ASSERT_NE(preview, nullptr);
    const struct {
        const char* command;
        uint32_t colour; // bytes R, G, B, A from the lowest
    } cases[] = {
        {"SetColor -1", 0xFFFFFFFFu},
        {"SetColor 0", 0x00000000u},
        {"SetColor 65535", 0xFF0000FFu},
        {"SetColor 4278190335", 0xFFFF0000u}, // 0xFF0000FF: opaque blue, beyond a signed int
    };
    for (const auto& c : cases) {
        preview->OnCommand(c.command, 0);
        EXPECT_EQ(preview->GetVisual()->GetColour(), c.colour) << c.command;
    }
    preview->OnCommand("SetDisplayFrame 4", 0);
    EXPECT_EQ(preview->GetDisplayFrame(), 4);
}

TEST_F(MenuPreviewTest, TheFramesBlendModeAndTintStayWithIt) {
    CMenuFramePreview* preview = LoadFramePreview(1);
    ASSERT_NE(preview, nullptr);
    preview->OnCommand("SetColor 65535", 0);
    CSprite* sheet = sprites.GetSprite(kMenuSpriteName);
    const uint32_t sheetColour = sheet->color;
    auto& draws = device->recorder->draws;
    preview->Draw();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].destination.UpperLeftCorner, (vantor::core::vector2d<float>(100.0f, 50.0f)));
    EXPECT_EQ(draws[0].colors[0], vantor::video::SColor(255, 0, 0, 255)) << "opaque red";
    EXPECT_EQ(draws[0].colorBlend, 0x14) << "additive";
    // Later paints blend as they did before.
    EXPECT_EQ(SpriteBlendOverride, 0);
    EXPECT_EQ(SpriteBlendMode, 0);
    EXPECT_EQ(sheet->color, sheetColour);

    preview->SetEnabled(false);
    preview->Draw();
    EXPECT_EQ(draws.size(), 1u) << "a disabled frame preview paints nothing";
}

} // namespace
} // namespace menutest
