/*
 * Exercises what the environment hands out by name or on request: fonts, sprite banks and skins.
 * The fixture puts a small bitmap font into the test device's file table and captures the log. The
 * driver's texture count serves as the measure of whether the built-in font has been made, since
 * making it creates textures. Several tests then compare pointers, to show that repeated requests
 * by different routes end at one shared object.
 */
#include "vantor/gui/CGUIEnvironment.h"

#include "tests/vantor/CapturingLogSink.h"
#include "tests/vantor/gui/GUITestSupport.h"
#include "tools/guifont/DefaultFontGlyphs.h"
#include "tools/vantor/BitmapFontWriter.h"
#include "vantor/gui/CGUIFont.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/gui/IGUISpriteBank.h"
#include "vantor/video/CTextureManager.h"

#include <gtest/gtest.h>

namespace {

using vantor::Ptr;
using namespace vantor::gui;

// Provides an environment with one loadable font file, and a sink for its messages.
class CGUIEnvironmentTables : public ::testing::Test {
protected:
    CGUIEnvironmentTables() {
        tools::BitmapFontWriter writer;
        writer.glyphs = {{"..", ".."}, {"#", "#"}};
        // The key is in lower case, while the font test first asks for the file with capitals.
        gui.device->files->files["fonts/small.bmp"] = writer.writeBmp();
    }
    bool logged(const std::string& text) const {
        // Only the start of the message is compared, so details after it, such as a file name, do
        // not matter. The level has to be 3.
        return std::any_of(sink->messages.begin(), sink->messages.end(),
                           [&](const auto& message) { return message.text.find(text) == 0 && message.level == 3; });
    }

    // Built before the environment, so messages from its construction are captured too.
    vantor::testing::ScopedCapturingLogSink sink;
    tests::gui::GUITestEnvironment gui;
};

TEST_F(CGUIEnvironmentTables, TheBuiltInFontIsTheDefaultAndHoldsTheSkinIcons) {
    const Ptr<IGUIFont> font = gui.environment->getDefaultFont();
    ASSERT_NE(font, nullptr);
    EXPECT_FALSE(logged("Error: Could not load built-in Font."));
    // Fatal on purpose: the unchecked cast below is valid only for a bitmap font.
    ASSERT_EQ(font->getFontType(), GUI_FONT_TYPE_BITMAP);
    const Ptr<IGUISpriteBank> bank = static_cast<CGUIFont&>(*font).getSpriteBank();
    ASSERT_NE(bank, nullptr);
    EXPECT_GE(bank->getSprites().size(), static_cast<size_t>(tools::kDefaultFontGlyphCount));
    // Every glyph is drawn in one cell; a rectangle spans the cell and one marker row and column.
    const vantor::core::dimension2d<int32_t> cell(tools::kDefaultFontCellWidth + 1, tools::kDefaultFontCellHeight + 1);
    EXPECT_EQ(font->getTextDimension(L"A"), cell);
    // Widths simply add up, with no extra space between the letters.
    EXPECT_EQ(font->getTextDimension(L"AAA").Width, 3 * cell.Width);
    EXPECT_GT(bank->getSprites().size(), 225u) << "icon sprite 225 exists";
    EXPECT_EQ(gui.environment->getSkin()->getFont(GUI_SKIN_FONT_DEFAULT), font);
    EXPECT_EQ(gui.environment->getSkin()->getSpriteBank(), bank);
    EXPECT_EQ(gui.environment->getFont("#defaultfont"), font) << "found whatever the case";
}

TEST_F(CGUIEnvironmentTables, TheBuiltInFontIsMadeOnTheFirstAskForIt) {
    // The count is read through this reference again and again, before and after the font is asked
    // for.
    const vantor::video::CTextureManager& textures = *gui.device->getVideoDriver()->getTextureManager();
    EXPECT_EQ(textures.getTextureCount(), 0) << "the environment and its skin made no texture";
    const Ptr<IGUISkin> skin = gui.environment->getSkin();
    skin->drawRaisedPane(nullptr, {0, 0, 10, 10});
    EXPECT_EQ(textures.getTextureCount(), 0) << "panes need no font";

    const Ptr<IGUIFont> font = gui.environment->getFont("#DefaultFont");
    ASSERT_NE(font, nullptr);
    EXPECT_GT(textures.getTextureCount(), 0);
    // Noted after the first request. The four routes that follow must return the same font and
    // leave this number as it is.
    const uint16_t made = textures.getTextureCount();
    EXPECT_EQ(skin->getFont(), font);
    EXPECT_EQ(skin->getFont(GUI_SKIN_FONT_TOOLTIP), font);
    EXPECT_EQ(gui.environment->getBuiltInFont(), font);
    EXPECT_EQ(gui.environment->getDefaultFont(), font);
    EXPECT_EQ(textures.getTextureCount(), made) << "made once";

    // Fonts and banks set on the skin take over from the built-in ones, null ones too.
    skin->setFont(nullptr);
    // A font set to null counts as set, so the skin does not fall back to the built-in one.
    EXPECT_EQ(skin->getFont(), nullptr);
    skin->setSpriteBank(nullptr);
    EXPECT_EQ(skin->getSpriteBank(), nullptr);
}

// Does not use the fixture, since each case needs an environment of its own that can be dropped
// while the device lives on.
TEST(CGUIEnvironmentBuiltInFont, TheFontsTexturesGoWithTheEnvironmentBeforeTheDriver) {
    struct Case {
        const char* what;
        bool fontMade;
    };
    for (const Case c : {Case{"font never asked for", false}, Case{"font made", true}}) {
        SCOPED_TRACE(c.what);
        tests::gui::GUITestEnvironment gui;
        // Held beyond the environment's end, so the checks below run on a skin whose environment
        // is gone.
        const Ptr<IGUISkin> skin = gui.environment->getSkin();
        if (c.fontMade) {
            ASSERT_NE(skin->getFont(), nullptr);
            ASSERT_GT(gui.device->getVideoDriver()->getTextureManager()->getTextureCount(), 0);
        }
        // The device and its driver stay, so the texture count can still be read afterwards.
        gui.environment = nullptr;
        // A skin outliving its environment finds no built-in font and makes none.
        EXPECT_EQ(skin->getFont(), nullptr);
        EXPECT_EQ(skin->getSpriteBank(), nullptr);
        skin->drawIcon(nullptr, EGDI_WINDOW_CLOSE, {5, 5});
        // Zero in both cases: in one no texture was made, in the other they were released. The
        // calls just above must not have made new ones.
        EXPECT_EQ(gui.device->getVideoDriver()->getTextureManager()->getTextureCount(), 0);
    }
}

// Three spellings of one path have to give the same font object, not just equal ones.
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
    // Well-formed XML with another font type, and no image data either, so both ways of reading it
    // fail.
    gui.device->files->files["fonts/other.xml"] = "<?xml version=\"1.0\"?><font type=\"vector\"></font>";
    EXPECT_EQ(gui.environment->getFont("fonts/other.xml"), nullptr);
    EXPECT_EQ(gui.environment->getFont("fonts/other.xml"), nullptr); // nothing was cached
}

// The names go in as m, a, z, so the second belongs before the first and the third after both. A
// table searched by order would miss one of them if it were not sorted again.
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
    // A skin that is not the current one already finds the default font.
    EXPECT_EQ(burning->getFont(), gui.environment->getDefaultFont());
    gui.environment->setSkin(burning);
    EXPECT_EQ(gui.environment->getSkin(), burning);
    gui.environment->setSkin(nullptr);
    EXPECT_EQ(gui.environment->getSkin(), nullptr);
}

} // namespace
