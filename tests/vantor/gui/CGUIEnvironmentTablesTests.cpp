#include "vantor/gui/CGUIEnvironment.h"

#include "tests/vantor/CapturingLogSink.h"
#include "tests/vantor/gui/GUITestSupport.h"
#include "tools/vantor/BitmapFontWriter.h"
#include "vantor/gui/CGUIFont.h"

#include <gtest/gtest.h>

namespace {

using vantor::Ptr;
using namespace vantor::gui;

class CGUIEnvironmentTables : public ::testing::Test {
protected:
    CGUIEnvironmentTables() {
        tools::BitmapFontWriter writer;
        writer.glyphs = {{"..", ".."}, {"#", "#"}};
        gui.device->files->files["fonts/small.bmp"] = writer.writeBmp();
    }
    bool logged(const std::string& text) const {
        return std::any_of(sink->messages.begin(), sink->messages.end(),
                           [&](const auto& message) { return message.text.find(text) == 0 && message.level == 3; });
    }

    vantor::testing::ScopedCapturingLogSink sink;
    tests::gui::GUITestEnvironment gui;
};

TEST_F(CGUIEnvironmentTables, FontsAreLoadedOnceUnderTheirLowerCaseName) {
    const Ptr<IGUIFont> font = gui.environment->getFont("Fonts/Small.BMP");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getFontType(), GUI_FONT_TYPE_BITMAP);
    EXPECT_EQ(gui.environment->getFont("fonts/small.bmp"), font);
    EXPECT_EQ(gui.environment->getFont("FONTS/SMALL.bmp"), font);

    EXPECT_EQ(gui.environment->getFont("fonts/Missing.bmp"), nullptr);
    EXPECT_TRUE(logged("Could not load font because the file does not exist"));
}

TEST_F(CGUIEnvironmentTables, AnXmlFileThatIsNoBitmapFontIsTriedAsAnImageAndFails) {
    gui.device->files->files["fonts/other.xml"] = "<?xml version=\"1.0\"?><font type=\"vector\"></font>";
    EXPECT_EQ(gui.environment->getFont("fonts/other.xml"), nullptr);
    EXPECT_EQ(gui.environment->getFont("fonts/other.xml"), nullptr); // nothing was cached
}

TEST_F(CGUIEnvironmentTables, SpriteBanksAreFoundWhateverOrderTheyCameIn) {
    const Ptr<IGUISpriteBank> bank = gui.environment->createSpriteBank("m");
    const Ptr<IGUISpriteBank> first = gui.environment->createSpriteBank("a");
    const Ptr<IGUISpriteBank> last = gui.environment->createSpriteBank("z");
    EXPECT_EQ(gui.environment->getSpriteBank("a"), first);
    EXPECT_EQ(gui.environment->getSpriteBank("z"), last);
    EXPECT_EQ(gui.environment->getSpriteBank("m"), bank);
}

TEST_F(CGUIEnvironmentTables, TheEnvironmentStartsWithAMetallicSkinAndMakesMore) {
    ASSERT_NE(gui.environment->getSkin(), nullptr);
    EXPECT_EQ(gui.environment->getSkin()->getType(), EGST_WINDOWS_METALLIC);

    const Ptr<IGUISkin> burning = gui.environment->createSkin(EGST_BURNING_SKIN);
    EXPECT_EQ(burning->getType(), EGST_BURNING_SKIN);
    EXPECT_NE(gui.environment->getSkin(), burning); // made, not made current
    EXPECT_EQ(burning->getFont(), gui.environment->getDefaultFont());
    gui.environment->setSkin(burning);
    EXPECT_EQ(gui.environment->getSkin(), burning);
    gui.environment->setSkin(nullptr);
    EXPECT_EQ(gui.environment->getSkin(), nullptr);
}

} // namespace
