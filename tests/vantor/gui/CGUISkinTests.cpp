/*
 * Checks the skin's value tables, colour mixing and drawing down to exact rectangles and corner
 * colours. Drawing tests use a fixture whose skins paint through a recording driver; the recorded
 * draws are turned into plain fills, which also empties the record, so a later check sees just
 * what was drawn after the earlier one. Expected fades come from the skin's own mixing function,
 * which has a test of its own with literal results. Tests of the tables and attributes pass a null
 * driver because they draw nothing.
 */
#include "vantor/gui/CGUISkin.h"

#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/gui/CGUIFont.h"
#include "vantor/gui/CGUISpriteBank.h"
#include "vantor/io/CAttributes.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/ITexture.h"

#include <gtest/gtest.h>

namespace {

using vantor::Ptr;
using vantor::core::rect;
using vantor::video::SColor;
using namespace vantor::gui;

// One recorded fill: its rectangle and its corner colours upper-left, upper-right, lower-left, lower-right.
struct SFill {
    rect<int32_t> r;
    uint32_t ul, ur, ll, lr;
    bool operator==(const SFill&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints a failing fill readably instead of
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const SFill& f) {
    return out << "(" << f.r.UpperLeftCorner.X << "," << f.r.UpperLeftCorner.Y << "," << f.r.LowerRightCorner.X << ","
               << f.r.LowerRightCorner.Y << ") " << std::hex << f.ul << " " << f.ur << " " << f.ll << " " << f.lr;
}

SFill flat(rect<int32_t> r, uint32_t c) {
    return {r, c, c, c, c};
}
SFill vertical(rect<int32_t> r, uint32_t top, uint32_t bottom) {
    return {r, top, top, bottom, bottom};
}

// Goes through the skin's own mixing, so expected fades carry the same truncation as drawn ones. t
// is the share of the second colour: 0xD2 mixed with 0x32 at 0.6 gives 210 * 0.4 + 50 * 0.6 = 114,
// or 0x72.
uint32_t mixed(uint32_t c, uint32_t d, float t) {
    return CGUISkin::mix(SColor(c), SColor(d), t).color;
}

class CGUISkinDrawing : public ::testing::Test {
protected:
    Ptr<CGUISkin> skin(E_GUI_SKIN_TYPE type) { return new CGUISkin(type, gui.device->getVideoDriver()); }

    // The fills drawn since the last call, corners read back as the driver was given them.
    std::vector<SFill> fills() {
        std::vector<SFill> out;
        for (const tests::Recording2DDriver::SDraw& d : gui.device->recorder->draws) {
            const rect<int32_t> r(static_cast<int32_t>(d.destination.UpperLeftCorner.X),
                                  static_cast<int32_t>(d.destination.UpperLeftCorner.Y),
                                  static_cast<int32_t>(d.destination.LowerRightCorner.X),
                                  static_cast<int32_t>(d.destination.LowerRightCorner.Y));
            // The driver's colours run upper-left, lower-left, lower-right, upper-right.
            out.push_back({r, d.colors[0].color, d.colors[3].color, d.colors[1].color, d.colors[2].color});
        }
        // Emptying the record here is what lets a test call this between drawings, or just to
        // discard earlier ones.
        gui.device->recorder->draws.clear();
        return out;
    }

    tests::gui::GUITestEnvironment gui;
};

TEST(CGUISkin, MixesEachChannelInFloatAndTruncates) {
    // 1.0f - 0.8f is slightly under 0.2, so 255 times it stays just below 51 and truncation gives
    // 50, or 0x32. Alpha is mixed like the other channels.
    EXPECT_EQ(mixed(0x00000000, 0xFFFFFFFF, 1.0f - 0.8f), 0x32323232u); // 50, not 51
    EXPECT_EQ(mixed(0xF0F0F0F0, 0xFFFFFFFF, 1.0f - 0.9f), 0xF1F1F1F1u);
    EXPECT_EQ(mixed(0xF0F0F0F0, 0xFFFFFFFF, 1.0f - 0.8f), 0xF3F3F3F3u); // 242.9999998 is 243 in float
    EXPECT_EQ(mixed(0x65D2D2D2, 0x65323232, 0.6f), 0x65727272u);
    EXPECT_EQ(mixed(0x10203040, 0x10203040, 0.5f), 0x10203040u);
}

TEST(CGUISkin, StartsFromTheTablesOfItsType) {
    const struct {
        E_GUI_SKIN_TYPE type;
        uint32_t window, face;
        int32_t menuHeight, textDistanceY;
    } cases[] = {{EGST_WINDOWS_CLASSIC, 0x65FFFFFF, 0x65D2D2D2, 30, 0},
                 {EGST_WINDOWS_METALLIC, 0x65FFFFFF, 0x65D2D2D2, 30, 0},
                 {EGST_BURNING_SKIN, 0xF0F0F0F0, 0xC0D9D2CB, 48, 2}};
    for (const auto& c : cases) {
        Ptr<CGUISkin> skin = new CGUISkin(c.type, nullptr);
        EXPECT_EQ(skin->getType(), c.type);
        EXPECT_EQ(skin->getColor(EGDC_WINDOW).color, c.window) << c.type;
        EXPECT_EQ(skin->getColor(EGDC_3D_FACE).color, c.face) << c.type;
        EXPECT_EQ(skin->getSize(EGDS_MENU_HEIGHT), c.menuHeight) << c.type;
        EXPECT_EQ(skin->getSize(EGDS_TEXT_DISTANCE_Y), c.textDistanceY) << c.type;
        EXPECT_STREQ(skin->getDefaultText(EGDT_WINDOW_RESTORE), L"Restore");
        EXPECT_EQ(skin->getIcon(EGDI_WINDOW_MAXIMIZE), 225u);
        EXPECT_EQ(skin->getIcon(EGDI_WINDOW_RESIZE), 242u);
        EXPECT_EQ(skin->getIcon(EGDI_DIRECTORY), 246u);
        EXPECT_EQ(skin->getIcon(EGDI_MENU_MORE), skin->getIcon(EGDI_CURSOR_RIGHT));
        EXPECT_EQ(skin->getFont(), nullptr);
        EXPECT_EQ(skin->getSpriteBank(), nullptr);
    }
}

TEST(CGUISkin, ValuesPastTheTablesAnswerDefaultsAndAreNotStored) {
    Ptr<CGUISkin> skin = new CGUISkin(EGST_WINDOWS_METALLIC, nullptr);
    // The tables hold 21 colours, 10 sizes, 8 texts and 23 icons, so each index set here is the
    // first one past the end of its table.
    skin->setColor(static_cast<E_GUI_SKIN_COLOR>(21), SColor(1));
    skin->setSize(static_cast<E_GUI_SKIN_SIZE>(10), 7);
    skin->setDefaultText(static_cast<E_GUI_SKIN_TEXT>(8), L"x");
    skin->setIcon(static_cast<E_GUI_SKIN_ICON>(23), 9);
    EXPECT_EQ(skin->getColor(static_cast<E_GUI_SKIN_COLOR>(21)).color, 0u);
    EXPECT_EQ(skin->getSize(static_cast<E_GUI_SKIN_SIZE>(10)), 0);
    // A text past the table answers "OK" rather than null or an empty string, so the pointer can
    // be used at once; the other getters answer zero.
    EXPECT_STREQ(skin->getDefaultText(static_cast<E_GUI_SKIN_TEXT>(9)), L"OK");
    EXPECT_EQ(skin->getIcon(static_cast<E_GUI_SKIN_ICON>(23)), 0u);
}

TEST_F(CGUISkinDrawing, EmptyFontSlotsFallBackToTheDefaultOne) {
    Ptr<CGUISkin> s = skin(EGST_WINDOWS_METALLIC);
    Ptr<IGUIFont> font0 = new CGUIFont(gui.environment.get(), "font0");
    s->setFont(font0);
    EXPECT_EQ(s->getFont(GUI_SKIN_FONT_MENU), font0);
    EXPECT_EQ(s->getFont(static_cast<E_GUI_SKIN_FONT>(9)), font0);
    s->setFont(nullptr, static_cast<E_GUI_SKIN_FONT>(7));
    EXPECT_EQ(s->getFont(), font0);
    // With the default slot itself cleared there is nothing left to fall back to.
    s->setFont(nullptr);
    EXPECT_EQ(s->getFont(), nullptr);
}

TEST_F(CGUISkinDrawing, RaisedPanesFadeTheFaceOnlyWithGradients) {
    const rect<int32_t> r(0, 0, 10, 10);
    // Layers are painted from the outside in and each covers part of the one before, so one-pixel
    // bevel lines remain: in a 10-pixel pane, column 9 keeps the dark shadow, column 8 the shadow
    // and column 0 the highlight, with the face over 1 to 7. Another order would hide lines.
    skin(EGST_WINDOWS_METALLIC)->drawRaisedPane(nullptr, r);
    const uint32_t fade = mixed(0x65D2D2D2, 0x65323232, 0.6f);
    EXPECT_EQ(fills(), (std::vector<SFill>{flat(r, 0x65323232), flat({0, 0, 9, 9}, 0x65FFFFFF),
                                           flat({1, 1, 9, 9}, 0x65828282), vertical({1, 1, 8, 8}, 0x65D2D2D2, fade)}));
    skin(EGST_WINDOWS_CLASSIC)->drawRaisedPane(nullptr, r);
    EXPECT_EQ(fills().back(), flat({1, 1, 8, 8}, 0x65D2D2D2));
}

TEST_F(CGUISkinDrawing, BurningPanesAreSunkenPanesGrownByOne) {
    skin(EGST_BURNING_SKIN)->drawRaisedPane(nullptr, {10, 10, 20, 20});
    const std::vector<SFill> drawn = fills();
    ASSERT_EQ(drawn.size(), 5u);
    // The pane from 10 to 20 grows to 9 to 21 first; the last fill then lies two pixels inside
    // that, 11 to 19, like the filled sunken pane in the next test.
    EXPECT_EQ(drawn[0], flat({9, 9, 21, 21}, 0x40DCCCC7));
    EXPECT_EQ(drawn[4], flat({11, 11, 19, 19}, 0xF1F1F1F1));
}

TEST_F(CGUISkinDrawing, PressedAndSunkenPanesDrawTheirBevels) {
    Ptr<CGUISkin> s = skin(EGST_WINDOWS_CLASSIC);
    // Pressed, the face spans 2 to 9 instead of the raised pane's 1 to 8, so it appears to move
    // one pixel down and right.
    s->drawPressedPane(nullptr, {0, 0, 10, 10});
    EXPECT_EQ(fills(), (std::vector<SFill>{flat({0, 0, 10, 10}, 0x65FFFFFF), flat({0, 0, 9, 9}, 0x65323232),
                                           flat({1, 1, 9, 9}, 0x65828282), flat({2, 2, 9, 9}, 0x65D2D2D2)}));
    // The first flag asks for a flat frame and the second for a filled background. Flat and
    // unfilled gives four one-pixel strips, and the given colour is not painted at all.
    s->drawSunkenPane(nullptr, SColor(0xFF112233), true, false, {0, 0, 10, 10});
    EXPECT_EQ(fills(), (std::vector<SFill>{flat({0, 0, 10, 1}, 0x65828282), flat({0, 0, 1, 10}, 0x65828282),
                                           flat({9, 0, 10, 10}, 0x65FFFFFF), flat({0, 9, 10, 10}, 0x65FFFFFF)}));
    s->drawSunkenPane(nullptr, SColor(0xFF112233), false, true, {0, 0, 10, 10});
    EXPECT_EQ(fills(), (std::vector<SFill>{flat({0, 0, 10, 10}, 0x65FFFFFF), flat({0, 0, 9, 9}, 0x65828282),
                                           flat({1, 1, 9, 9}, 0x65D2D2D2), flat({1, 1, 8, 8}, 0x65323232),
                                           flat({2, 2, 8, 8}, 0xFF112233)}));
}

TEST_F(CGUISkinDrawing, WindowBackgroundsAndTitleBarsFollowTheType) {
    const rect<int32_t> r(0, 0, 100, 60);
    const rect<int32_t> title(2, 2, 98, 19); // 15 wide window buttons and 4 pixels
    const uint32_t caption = 0xFF804020;
    // Corner colours tell the fades apart: classic and metallic title bars darken from left to
    // right, the burning one lightens from top to bottom, and the metallic background darkens at
    // its lower-right corner alone. Mixing the caption 0xFF804020 eight tenths toward black gives
    // 128 * 0.2 = 25, 64 * 0.2 = 12 and 32 * 0.2 = 6, or 0xFF190C06.
    const struct {
        E_GUI_SKIN_TYPE type;
        SFill background, titleBar;
    } cases[] = {
        {EGST_WINDOWS_CLASSIC,
         flat({1, 1, 98, 58}, 0x65D2D2D2),
         {title, caption, mixed(caption, 0xFF000000, 0.8f), caption, mixed(caption, 0xFF000000, 0.8f)}},
        {EGST_WINDOWS_METALLIC,
         {{1, 1, 98, 58}, 0x65D2D2D2, 0x65D2D2D2, 0x65D2D2D2, 0x65828282},
         {title, caption, mixed(caption, 0xFF000000, 0.8f), caption, mixed(caption, 0xFF000000, 0.8f)}},
        {EGST_BURNING_SKIN, vertical({1, 1, 98, 58}, 0xF1F1F1F1, 0xF3F3F3F3),
         vertical(title, caption, mixed(caption, 0xFFFFFFFF, 1.0f - 0.8f))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(skin(c.type)->drawWindowBackground(nullptr, true, SColor(caption), r), title);
        const std::vector<SFill> drawn = fills();
        ASSERT_EQ(drawn.size(), 8u) << c.type;
        EXPECT_EQ(drawn[6], c.background) << c.type;
        EXPECT_EQ(drawn[7], c.titleBar) << c.type;
    }
    // Without a title bar its fill drops out, leaving seven, but the rectangle where it would go
    // is still returned.
    EXPECT_EQ(skin(EGST_WINDOWS_CLASSIC)->drawWindowBackground(nullptr, false, SColor(caption), r), title);
    EXPECT_EQ(fills().size(), 7u);
}

TEST_F(CGUISkinDrawing, MenusToolBarsAndTabsUseTheirRectangles) {
    Ptr<CGUISkin> metallic = skin(EGST_WINDOWS_METALLIC);
    metallic->drawMenuPane(nullptr, {0, 0, 50, 20});
    EXPECT_EQ(fills().back(), vertical({1, 1, 48, 18}, 0x65D2D2D2, 0x65828282));
    metallic->drawToolBar(nullptr, {0, 0, 50, 20});
    EXPECT_EQ(fills(), (std::vector<SFill>{flat({0, 19, 50, 20}, 0x65828282),
                                           vertical({0, 0, 50, 19}, 0x65D2D2D2, 0x65828282)}));
    skin(EGST_BURNING_SKIN)->drawToolBar(nullptr, {0, 0, 50, 20});
    // The burning tool bar fades from left to right and uses alpha 0xF0, although the face colour
    // in its table has 0xC0.
    EXPECT_EQ(fills().back(), (SFill{{0, 0, 50, 20}, 0xF0D9D2CB, 0xF0F1E8E4, 0xF0D9D2CB, 0xF0F1E8E4}));
    // The left, right and bottom edges grow by one pixel as for a raised pane, while the top moves
    // from 10 up to 6.
    skin(EGST_BURNING_SKIN)->drawMenuPane(nullptr, {0, 10, 50, 20});
    EXPECT_EQ(fills().front(), flat({-1, 6, 51, 21}, 0x40DCCCC7));

    Ptr<CGUISkin> classic = skin(EGST_WINDOWS_CLASSIC);
    classic->drawTabBody(nullptr, true, true, {0, 0, 100, 100});
    EXPECT_EQ(fills(), (std::vector<SFill>{flat({0, 32, 1, 100}, 0x65FFFFFF), flat({99, 32, 100, 100}, 0x65828282),
                                           flat({0, 99, 100, 100}, 0x65828282), flat({1, 32, 99, 99}, 0x65D2D2D2)}));
    // With the border off just the face is filled. Tabs along the bottom take the passed height
    // and two more pixels off the body: 100 - 10 - 2 = 88.
    classic->drawTabBody(nullptr, false, true, {0, 0, 100, 100}, nullptr, 10, EGUIA_LOWERRIGHT);
    EXPECT_EQ(fills(), (std::vector<SFill>{flat({1, -1, 99, 88}, 0x65D2D2D2)}));
    classic->drawTabButton(nullptr, false, {0, 0, 40, 20});
    EXPECT_EQ(fills(), (std::vector<SFill>{flat({1, 0, 38, 1}, 0x65FFFFFF), flat({0, 1, 1, 20}, 0x65FFFFFF),
                                           flat({1, 1, 38, 20}, 0x65D2D2D2), flat({38, 1, 39, 20}, 0x65828282),
                                           flat({39, 2, 40, 20}, 0x65323232)}));
    classic->drawTabButton(nullptr, true, {0, 0, 40, 20}, nullptr, EGUIA_LOWERRIGHT);
    EXPECT_EQ(fills()[2], flat({1, -1, 38, 19}, 0x65D2D2D2));
}

TEST_F(CGUISkinDrawing, ClipsReachTheDriverAndNothingIsDrawnWithoutOne) {
    const rect<int32_t> clip(0, 0, 5, 5);
    skin(EGST_WINDOWS_CLASSIC)->drawFilledRect(nullptr, SColor(0xFF00FF00), {0, 0, 10, 10}, &clip);
    ASSERT_EQ(gui.device->recorder->draws.size(), 1u);
    EXPECT_EQ(gui.device->recorder->draws[0].clip, clip);
    fills();

    Ptr<CGUISkin> detached = new CGUISkin(EGST_BURNING_SKIN, nullptr);
    const rect<int32_t> r(0, 0, 10, 10);
    detached->drawRaisedPane(nullptr, r);
    detached->drawMenuPane(nullptr, r);
    detached->drawTabBody(nullptr, true, true, r);
    // Without a driver no title rectangle is worked out; the given one comes back unchanged.
    EXPECT_EQ(detached->drawWindowBackground(nullptr, true, SColor(0), r), r);
    EXPECT_TRUE(fills().empty());
}

TEST_F(CGUISkinDrawing, IconsDrawTheirSpriteCentredInBlack) {
    Ptr<CGUISkin> s = skin(EGST_WINDOWS_METALLIC);
    s->drawIcon(nullptr, EGDI_FILE, {50, 50}); // no bank yet: nothing
    Ptr<CGUISpriteBank> bank = new CGUISpriteBank(gui.environment.get());
    bank->addTexture(
        gui.device->getVideoDriver()
            ->getTextureManager()
            ->addTexture("icons", vantor::core::dimension2d<int>(16, 16), vantor::video::EPF_A8R8G8B8, false)
            .texture);
    bank->getRects().push_back({0, 0, 8, 6});
    bank->getSprites().resize(246);
    bank->getSprites()[245].Frames.push_back({0, 0});
    s->setSpriteBank(bank);
    s->drawIcon(nullptr, EGDI_FILE, {50, 50});
    ASSERT_EQ(gui.device->recorder->draws.size(), 1u);
    const tests::Recording2DDriver::SDraw& d = gui.device->recorder->draws[0];
    // An 8 by 6 rectangle centred on 50, 50 starts at 50 - 4 = 46 and 50 - 3 = 47.
    EXPECT_EQ(d.destination, rect<float>(46, 47, 54, 53));
    EXPECT_EQ(d.colors[0].color, 0xFF000000u);
}

TEST(CGUISkin, AttributesRoundTripAndMissingNamesReadAsZero) {
    Ptr<CGUISkin> source = new CGUISkin(EGST_BURNING_SKIN, nullptr);
    source->setColor(EGDC_ICON, SColor(0x01020304));
    source->setSize(EGDS_SCROLLBAR_SIZE, 21);
    source->setDefaultText(EGDT_MSG_BOX_NO, L"Nein");
    source->setIcon(EGDI_EXPAND, 7);
    Ptr<vantor::io::CAttributes> attributes = new vantor::io::CAttributes;
    source->serializeAttributes(attributes.get(), nullptr);
    ASSERT_EQ(attributes->getCount(), 21 + 10 + 8 + 23);
    // The groups are written in a fixed order, colours, sizes, texts, icons, so they start at 0,
    // 21, 21 + 10 = 31 and 31 + 8 = 39.
    EXPECT_STREQ(attributes->getNameAt(0), "3DDarkShadow");
    EXPECT_STREQ(attributes->getNameAt(21), "ScrollBarSize");
    EXPECT_STREQ(attributes->getNameAt(31), "MessageBoxOkay");
    EXPECT_STREQ(attributes->getNameAt(39), "windowMaximize");

    Ptr<CGUISkin> copy = new CGUISkin(EGST_WINDOWS_CLASSIC, nullptr);
    copy->deserializeAttributes(attributes.get(), nullptr);
    EXPECT_EQ(copy->getColor(EGDC_ICON).color, 0x01020304u);
    EXPECT_EQ(copy->getColor(EGDC_WINDOW).color, 0xF0F0F0F0u);
    EXPECT_EQ(copy->getSize(EGDS_SCROLLBAR_SIZE), 21);
    EXPECT_EQ(copy->getSize(EGDS_MENU_HEIGHT), 48);
    EXPECT_STREQ(copy->getDefaultText(EGDT_MSG_BOX_NO), L"Nein");
    EXPECT_EQ(copy->getIcon(EGDI_EXPAND), 7u);
    // The type is not among the attributes, so the copy keeps its own type while holding the other
    // skin's values.
    EXPECT_EQ(copy->getType(), EGST_WINDOWS_CLASSIC);

    // Reading replaces whole tables: a name that is absent sets its entry to zero or an empty text
    // instead of keeping the former value. A partial set of attributes is therefore no way to
    // change one entry.
    Ptr<vantor::io::CAttributes> partial = new vantor::io::CAttributes;
    partial->addInt("MenuHeight", 5);
    copy->deserializeAttributes(partial.get(), nullptr);
    EXPECT_EQ(copy->getSize(EGDS_MENU_HEIGHT), 5);
    EXPECT_EQ(copy->getSize(EGDS_BUTTON_HEIGHT), 0);
    EXPECT_STREQ(copy->getDefaultText(EGDT_MSG_BOX_OK), L"");
}

} // namespace
