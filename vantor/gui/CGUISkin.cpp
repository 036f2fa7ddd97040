/*
 * Holds the colours, sizes, texts, icons and fonts of a GUI look and paints the standard panes,
 * windows, tabs and bars with them. The constructor fills the tables from the defaults for the
 * chosen type, and the setters or deserializeAttributes may replace entries afterwards. The
 * drawing methods read the tables at each call, so a change shows the next time something is
 * painted. Bevels are built from overlapping filled rectangles, which makes the order of the fills
 * part of the result. The public drawing methods check Driver before they reach the private
 * helpers, which use it unchecked.
 */
#include "vantor/gui/CGUISkin.h"

#include "vantor/io/IAttributes.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>

namespace vantor::gui {

namespace {

using video::SColor;

// Full alpha matters here: mix blends alpha too, so fading toward white or black also makes a
// translucent colour more opaque.
constexpr SColor kWhite(0xFFFFFFFF);
constexpr SColor kOpaqueBlack(0xFF000000);

// The fractions the looks mix with, computed in float as the looks were tuned (1 - 0.9 is 0.10000002,
// 1 - 0.8 is 0.19999999, which is why 0 mixed 0.2 toward white is 50).
constexpr float kFaceFade = 0.6f;
// The fractions are weights of the second colour given to mix, so a title fade of 0.8 leaves a
// fifth of the original colour.
constexpr float kTitleFade = 0.8f;
const float kTenth = 1.0f - 0.9f;
const float kFifth = 1.0f - 0.8f;

// Defaults by colour: the two Windows looks share a column, "burning" has its own.
constexpr uint32_t kWindowsColors[EGDC_COUNT] = {
    0x65323232, 0x65828282, 0x65D2D2D2, 0x65FFFFFF, 0x65D2D2D2, 0x65730E10, 0xC8FFFFFF,
    0x65646464, 0xF00A0A0A, 0xF0828282, 0x656B2408, 0xF0FFFFFF, 0x65A5A5A5, 0x65D2D2D2,
    0xC8000000, 0xC8E1FFFF, 0x65E6E6E6, 0x65FFFFFF, 0xC80A0A0A, 0xC8FFFFFF, 0xC86B2408,
};
constexpr uint32_t kBurningColors[EGDC_COUNT] = {
    0x60827976, 0x50F1E8E4, 0xC0D9D2CB, 0x40DCCCC7, 0x803A312E, 0x80404040, 0xF0D0D0D0,
    0xC0646464, 0xD0161616, 0x3C141414, 0x6C606060, 0xD0E0E0E0, 0xF0A5A5A5, 0xF0D2D2D2,
    0xF033200F, 0xC0D9D2CB, 0xF0E0E0E0, 0xF0F0F0F0, 0xD0161616, 0xD0161616, 0xD0606060,
};
// Entries follow the order of the size enumeration, as those of the colour, text and icon tables
// follow theirs; a new enumerator needs its entry at the same position.
constexpr int32_t kWindowsSizes[EGDS_COUNT] = {14, 30, 15, 18, 500, 200, 80, 30, 2, 0};
constexpr int32_t kBurningSizes[EGDS_COUNT] = {14, 48, 15, 18, 500, 200, 80, 30, 3, 2};
constexpr const wchar_t* kTexts[EGDT_COUNT] = {L"OK",    L"Cancel",   L"Yes",      L"No",
                                               L"Close", L"Maximize", L"Minimize", L"Restore"};
// Sprites of the built-in font's bank; "cursorRight" and "menuMore" share one.
constexpr uint32_t kIcons[EGDI_COUNT] = {225, 226, 227, 228, 242, 229, 230, 231, 232, 232, 233, 234,
                                         235, 236, 237, 238, 239, 240, 241, 243, 244, 245, 246};

core::rect<int32_t> box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return {x1, y1, x2, y2};
}

} // namespace

CGUISkin::CGUISkin(E_GUI_SKIN_TYPE type, video::IVideoDriver* driver)
    : Driver(driver), UseGradient(type == EGST_WINDOWS_METALLIC || type == EGST_BURNING_SKIN), Type(type) {
    // Any type after EGST_WINDOWS_METALLIC takes the burning tables, whereas the drawing methods
    // and UseGradient test for EGST_BURNING_SKIN itself.
    const bool burning = type > EGST_WINDOWS_METALLIC;
    for (uint32_t i = 0; i < EGDC_COUNT; ++i) {
        Colors[i] = SColor(burning ? kBurningColors[i] : kWindowsColors[i]);
    }
    // Both arrays have the same type, so the conditional yields an array rather than a pointer,
    // and std::begin and std::end can work on it.
    std::copy(std::begin(burning ? kBurningSizes : kWindowsSizes), std::end(burning ? kBurningSizes : kWindowsSizes),
              std::begin(Sizes));
    for (uint32_t i = 0; i < EGDT_COUNT; ++i) {
        Texts[i] = kTexts[i];
    }
    std::copy(std::begin(kIcons), std::end(kIcons), std::begin(Icons));
}

// Moves each channel, alpha included, from c toward d by the share t: 0 gives c and 1 gives d. A
// channel of 100 taken 0.8 of the way to 0 becomes 20. Fractions are cut off, not rounded.
SColor CGUISkin::mix(SColor c, SColor d, float t) {
    const auto channel = [t](uint32_t from, uint32_t to) {
        const float value = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
        return static_cast<uint32_t>(std::clamp(value, 0.0f, 255.0f));
    };
    return SColor(channel(c.getRed(), d.getRed()), channel(c.getGreen(), d.getGreen()),
                  channel(c.getBlue(), d.getBlue()), channel(c.getAlpha(), d.getAlpha()));
}

SColor CGUISkin::getColor(E_GUI_SKIN_COLOR color) const {
    // An index out of range yields a colour of all zeros, and setColor ignores such an index.
    return color < EGDC_COUNT ? Colors[color] : SColor(0);
}

void CGUISkin::setColor(E_GUI_SKIN_COLOR which, SColor color) {
    if (which < EGDC_COUNT) {
        Colors[which] = color;
    }
}

int32_t CGUISkin::getSize(E_GUI_SKIN_SIZE size) const {
    return size < EGDS_COUNT ? Sizes[size] : 0;
}

void CGUISkin::setSize(E_GUI_SKIN_SIZE which, int32_t size) {
    if (which < EGDS_COUNT) {
        Sizes[which] = size;
    }
}

const wchar_t* CGUISkin::getDefaultText(E_GUI_SKIN_TEXT text) const {
    // An index out of range falls back to the OK text. The pointer leads into the stored string,
    // so callers should not keep it across a change of that text.
    return (text < EGDT_COUNT ? Texts[text] : Texts[EGDT_MSG_BOX_OK]).c_str();
}

void CGUISkin::setDefaultText(E_GUI_SKIN_TEXT which, const wchar_t* newText) {
    if (which < EGDT_COUNT) {
        // A null pointer is stored as an empty text, since a string cannot be assigned from null.
        Texts[which] = newText != nullptr ? newText : L"";
    }
}

// Looks in the requested slot first, then at the built-in font while that is in use, and last at
// the default slot. The result is null when none of them supplies a font.
Ptr<IGUIFont> CGUISkin::getFont(E_GUI_SKIN_FONT which) const {
    if (which < GUI_SKIN_FONT_COUNT && Fonts[which] != nullptr) {
        return Fonts[which];
    }
    if (FontFromBuiltIn) {
        return BuiltInFont->font();
    }
    return Fonts[GUI_SKIN_FONT_DEFAULT];
}

void CGUISkin::setFont(const Ptr<IGUIFont>& font, E_GUI_SKIN_FONT which) {
    if (which < GUI_SKIN_FONT_COUNT) {
        Fonts[which] = font;
        // Setting the default slot ends the use of the built-in font, even when the new font is
        // null. Filling another slot leaves it in place as the fallback.
        FontFromBuiltIn = FontFromBuiltIn && which != GUI_SKIN_FONT_DEFAULT;
    }
}

Ptr<IGUISpriteBank> CGUISkin::getSpriteBank() const {
    // May be null. drawIcon then paints nothing, and the scroll bar leaves its button sprites
    // alone.
    return SpriteBankFromBuiltIn ? BuiltInFont->spriteBank() : SpriteBank;
}

void CGUISkin::setSpriteBank(const Ptr<IGUISpriteBank>& bank) {
    SpriteBank = bank;
    // Passing null also switches the built-in bank off; it does not bring it back.
    SpriteBankFromBuiltIn = false;
}

void CGUISkin::setBuiltInFont(const Ptr<CGUIBuiltInFont>& builtIn) {
    // The flags guard the later uses of BuiltInFont, so they must be true only while it is set.
    // Null turns both fallbacks off.
    BuiltInFont = builtIn;
    FontFromBuiltIn = builtIn != nullptr;
    SpriteBankFromBuiltIn = builtIn != nullptr;
}

uint32_t CGUISkin::getIcon(E_GUI_SKIN_ICON icon) const {
    return icon < EGDI_COUNT ? Icons[icon] : 0;
}

void CGUISkin::setIcon(E_GUI_SKIN_ICON icon, uint32_t index) {
    if (icon < EGDI_COUNT) {
        Icons[icon] = index;
    }
}

// Needs a driver; callers check for one first. The same holds for gradient, fillFace and
// drawFrame.
void CGUISkin::fill(SColor color, const core::rect<int32_t>& rect, const core::rect<int32_t>* clip) {
    Driver->draw2DRectangle(color, rect, clip);
}

void CGUISkin::gradient(const core::rect<int32_t>& rect, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                        SColor lowerRight, const core::rect<int32_t>* clip) {
    // The driver takes its corners down the left edge first.
    Driver->draw2DRectangle(rect, upperLeft, lowerLeft, upperRight, lowerRight, clip);
}

// Fills with the face colour, fading down to the given bottom colour in the gradient looks. In the
// flat look the bottom colour is ignored.
void CGUISkin::fillFace(const core::rect<int32_t>& rect, SColor bottom, const core::rect<int32_t>* clip) {
    const SColor face = Colors[EGDC_3D_FACE];
    if (UseGradient) {
        gradient(rect, face, face, bottom, bottom, clip);
    } else {
        fill(face, rect, clip);
    }
}

void CGUISkin::drawRaisedPane(IGUIElement* element, const core::rect<int32_t>& r, const core::rect<int32_t>* clip) {
    if (Driver == nullptr) {
        return;
    }
    const int32_t x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const int32_t x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    if (Type == EGST_BURNING_SKIN) {
        // The burning look draws a raised pane as a deep sunken one, grown by a pixel on each side
        // and filled with the window colour lightened by a tenth.
        drawSunkenPane(element, mix(Colors[EGDC_WINDOW], kWhite, kTenth), false, true,
                       box(x1 - 1, y1 - 1, x2 + 1, y2 + 1), clip);
        return;
    }
    // Each fill covers all but a one pixel strip of the one before. For a pane from 0 to 20, the
    // dark shadow stays at column and row 19, the highlight at 0 and the shadow at 18, with the
    // face from 1 to 18.
    fill(Colors[EGDC_3D_DARK_SHADOW], r, clip);
    fill(Colors[EGDC_3D_HIGH_LIGHT], box(x1, y1, x2 - 1, y2 - 1), clip);
    fill(Colors[EGDC_3D_SHADOW], box(x1 + 1, y1 + 1, x2 - 1, y2 - 1), clip);
    fillFace(box(x1 + 1, y1 + 1, x2 - 2, y2 - 2), mix(Colors[EGDC_3D_FACE], Colors[EGDC_3D_DARK_SHADOW], kFaceFade),
             clip);
}

void CGUISkin::drawPressedPane(IGUIElement* /*element*/, const core::rect<int32_t>& r,
                               const core::rect<int32_t>* clip) {
    if (Driver == nullptr) {
        return;
    }
    const int32_t x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const int32_t x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    // The raised order with light and dark exchanged: the highlight remains at the right and
    // bottom, the dark shadow and then the shadow at the left and top. For a pane from 0 to 20 the
    // face covers 2 to 19, one pixel further right and down than when raised, so the surface seems
    // to move in.
    fill(Colors[EGDC_3D_HIGH_LIGHT], r, clip);
    fill(Colors[EGDC_3D_DARK_SHADOW], box(x1, y1, x2 - 1, y2 - 1), clip);
    fill(Colors[EGDC_3D_SHADOW], box(x1 + 1, y1 + 1, x2 - 1, y2 - 1), clip);
    fillFace(box(x1 + 2, y1 + 2, x2 - 1, y2 - 1), mix(Colors[EGDC_3D_FACE], Colors[EGDC_3D_DARK_SHADOW], kFaceFade),
             clip);
}

void CGUISkin::drawSunkenPane(IGUIElement* /*element*/, SColor background, bool flat, bool fillBackground,
                              const core::rect<int32_t>& r, const core::rect<int32_t>* clip) {
    if (Driver == nullptr) {
        return;
    }
    const int32_t x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const int32_t x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    if (flat) {
        if (fillBackground) {
            fill(background, r, clip);
        }
        // Four one pixel lines, dark at the top and left, light at the right and bottom. The light
        // ones are drawn later and so take the two corners they share with the dark ones.
        fill(Colors[EGDC_3D_SHADOW], box(x1, y1, x2, y1 + 1), clip);
        fill(Colors[EGDC_3D_SHADOW], box(x1, y1, x1 + 1, y2), clip);
        fill(Colors[EGDC_3D_HIGH_LIGHT], box(x2 - 1, y1, x2, y2), clip);
        fill(Colors[EGDC_3D_HIGH_LIGHT], box(x1, y2 - 1, x2, y2), clip);
        return;
    }
    if (fillBackground) {
        fill(Colors[EGDC_3D_HIGH_LIGHT], r, clip);
    }
    // The deep form has two rings, each one pixel wide. For a pane from 0 to 20, the shadow stays
    // at 0, the light colour at 18 and the dark shadow at 1, and the background fills 2 to 18.
    fill(Colors[EGDC_3D_SHADOW], box(x1, y1, x2 - 1, y2 - 1), clip);
    fill(Colors[EGDC_3D_LIGHT], box(x1 + 1, y1 + 1, x2 - 1, y2 - 1), clip);
    fill(Colors[EGDC_3D_DARK_SHADOW], box(x1 + 1, y1 + 1, x2 - 2, y2 - 2), clip);
    fill(background, box(x1 + 2, y1 + 2, x2 - 2, y2 - 2), clip);
}

// Draws the outline of a window or menu and returns the area left inside it. The top and left
// edges take one line, the right and bottom two, so 0 to 20 leaves 1 to 18.
core::rect<int32_t> CGUISkin::drawFrame(const core::rect<int32_t>& r, const core::rect<int32_t>* clip) {
    const int32_t x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const int32_t x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    // The lines overlap at the corners, so the dark right and bottom edges must follow the
    // highlight to keep those corners dark.
    fill(Colors[EGDC_3D_HIGH_LIGHT], box(x1, y1, x2, y1 + 1), clip);
    fill(Colors[EGDC_3D_HIGH_LIGHT], box(x1, y1, x1 + 1, y2), clip);
    fill(Colors[EGDC_3D_DARK_SHADOW], box(x2 - 1, y1, x2, y2), clip);
    fill(Colors[EGDC_3D_SHADOW], box(x2 - 2, y1 + 1, x2 - 1, y2 - 1), clip);
    fill(Colors[EGDC_3D_DARK_SHADOW], box(x1, y2 - 1, x2, y2), clip);
    fill(Colors[EGDC_3D_SHADOW], box(x1 + 1, y2 - 2, x2 - 1, y2 - 1), clip);
    return box(x1 + 1, y1 + 1, x2 - 2, y2 - 2);
}

core::rect<int32_t> CGUISkin::drawWindowBackground(IGUIElement* /*element*/, bool drawTitleBar, SColor titleBarColor,
                                                   const core::rect<int32_t>& r, const core::rect<int32_t>* clip) {
    if (Driver == nullptr) {
        // Without a driver nothing is painted and the full rectangle is returned in place of the
        // title area.
        return r;
    }
    const core::rect<int32_t> inner = drawFrame(r, clip);
    if (!UseGradient) {
        fill(Colors[EGDC_3D_FACE], inner, clip);
    } else if (Type == EGST_BURNING_SKIN) {
        const SColor top = mix(Colors[EGDC_WINDOW], kWhite, kTenth);
        const SColor bottom = mix(Colors[EGDC_WINDOW], kWhite, kFifth);
        gradient(inner, top, top, bottom, bottom, clip);
    } else {
        const SColor face = Colors[EGDC_3D_FACE];
        // Three corners have the face colour, so the shading gathers toward the lower right.
        gradient(inner, face, face, face, Colors[EGDC_3D_SHADOW], clip);
    }

    const int32_t x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y, x2 = r.LowerRightCorner.X;
    // Computed whether or not the bar is drawn, since callers receive it either way. With a window
    // button width of 15 the title runs from y1 + 2 to y1 + 19, two pixels more than the button.
    const core::rect<int32_t> title = box(x1 + 2, y1 + 2, x2 - 2, y1 + Sizes[EGDS_WINDOW_BUTTON_WIDTH] + 4);
    if (drawTitleBar) {
        const SColor c = titleBarColor;
        if (Type == EGST_BURNING_SKIN) {
            // The burning title lightens from top to bottom. The other looks darken theirs from
            // left to right, and do so even when UseGradient is false.
            const SColor light = mix(c, kWhite, kFifth);
            gradient(title, c, c, light, light, clip);
        } else {
            const SColor dark = mix(c, kOpaqueBlack, kTitleFade);
            gradient(title, c, dark, c, dark, clip);
        }
    }
    return title;
}

void CGUISkin::drawMenuPane(IGUIElement* element, const core::rect<int32_t>& r, const core::rect<int32_t>* clip) {
    if (Driver == nullptr) {
        return;
    }
    if (Type == EGST_BURNING_SKIN) {
        core::rect<int32_t> raised = r;
        // drawRaisedPane adds another pixel on each side, so a menu whose top is at 30 is painted
        // from 26.
        raised.UpperLeftCorner.Y -= 3;
        drawRaisedPane(element, raised, clip);
        return;
    }
    // drawFrame runs first, as the argument, and hands over the interior, so the face does not
    // cover the outline.
    fillFace(drawFrame(r, clip), Colors[EGDC_3D_SHADOW], clip);
}

void CGUISkin::drawToolBar(IGUIElement* /*element*/, const core::rect<int32_t>& r, const core::rect<int32_t>* clip) {
    if (Driver == nullptr) {
        return;
    }
    const int32_t x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const int32_t x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    // The bottom line occupies the last row; the flat and metallic fills below stop one pixel
    // short to leave it visible.
    fill(Colors[EGDC_3D_SHADOW], box(x1, y2 - 1, x2, y2), clip);
    const SColor face = Colors[EGDC_3D_FACE];
    const SColor shadow = Colors[EGDC_3D_SHADOW];
    if (!UseGradient) {
        fill(face, box(x1, y1, x2, y2 - 1), clip);
    } else if (Type == EGST_BURNING_SKIN) {
        // The bar is kept nearly opaque and covers its bottom line too.
        const SColor f(face.color | 0xF0000000u);
        const SColor s(shadow.color | 0xF0000000u);
        gradient(r, f, s, f, s, clip);
    } else {
        gradient(box(x1, y1, x2, y2 - 1), face, face, shadow, shadow, clip);
    }
}

void CGUISkin::drawTabButton(IGUIElement* /*element*/, bool /*active*/, const core::rect<int32_t>& r,
                             const core::rect<int32_t>* clip, E_GUI_ALIGNMENT alignment) {
    if (Driver == nullptr) {
        return;
    }
    const int32_t x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const int32_t x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    // The tab has no line on the side that meets the tab body. The top line stops short at both
    // ends, which makes the corners look rounded.
    if (alignment == EGUIA_UPPERLEFT) {
        fill(Colors[EGDC_3D_HIGH_LIGHT], box(x1 + 1, y1, x2 - 2, y1 + 1), clip);
        fill(Colors[EGDC_3D_HIGH_LIGHT], box(x1, y1 + 1, x1 + 1, y2), clip);
        fill(Colors[EGDC_3D_FACE], box(x1 + 1, y1 + 1, x2 - 2, y2), clip);
        fill(Colors[EGDC_3D_SHADOW], box(x2 - 2, y1 + 1, x2 - 1, y2), clip);
        fill(Colors[EGDC_3D_DARK_SHADOW], box(x2 - 1, y1 + 2, x2, y2), clip);
    } else {
        fill(Colors[EGDC_3D_HIGH_LIGHT], box(x1 + 1, y2 - 1, x2 - 2, y2), clip);
        fill(Colors[EGDC_3D_HIGH_LIGHT], box(x1, y1, x1 + 1, y2 - 1), clip);
        // For the other alignment the face and the two right-hand lines start one pixel above the
        // rectangle, toward the body.
        fill(Colors[EGDC_3D_FACE], box(x1 + 1, y1 - 1, x2 - 2, y2 - 1), clip);
        fill(Colors[EGDC_3D_SHADOW], box(x2 - 2, y1 - 1, x2 - 1, y2 - 1), clip);
        fill(Colors[EGDC_3D_DARK_SHADOW], box(x2 - 1, y1 - 1, x2, y2 - 2), clip);
    }
}

void CGUISkin::drawTabBody(IGUIElement* /*element*/, bool border, bool background, const core::rect<int32_t>& r,
                           const core::rect<int32_t>* clip, int32_t tabHeight, E_GUI_ALIGNMENT alignment) {
    if (Driver == nullptr) {
        return;
    }
    const int32_t x1 = r.UpperLeftCorner.X, y1 = r.UpperLeftCorner.Y;
    const int32_t x2 = r.LowerRightCorner.X, y2 = r.LowerRightCorner.Y;
    // The strip left for the tabs, two pixels more than their height. A height of -1 stands for
    // the skin's button height; a height of 30 leaves 32, so under tabs at the top the body begins
    // at y1 + 32.
    const int32_t g = (tabHeight == -1 ? Sizes[EGDS_BUTTON_HEIGHT] : tabHeight) + 2;
    const bool above = alignment == EGUIA_UPPERLEFT;
    // Three sides are drawn; the one facing the tabs is left out so that they can join the body.
    if (border) {
        if (above) {
            fill(Colors[EGDC_3D_HIGH_LIGHT], box(x1, y1 + g, x1 + 1, y2), clip);
            fill(Colors[EGDC_3D_SHADOW], box(x2 - 1, y1 + g, x2, y2), clip);
            fill(Colors[EGDC_3D_SHADOW], box(x1, y2 - 1, x2, y2), clip);
        } else {
            fill(Colors[EGDC_3D_HIGH_LIGHT], box(x1, y1, x1 + 1, y2 - g), clip);
            fill(Colors[EGDC_3D_SHADOW], box(x2 - 1, y1, x2, y2 - g), clip);
            fill(Colors[EGDC_3D_HIGH_LIGHT], box(x1, y1, x2, y1 + 1), clip);
        }
    }
    if (background) {
        const core::rect<int32_t> body =
            above ? box(x1 + 1, y1 + g, x2 - 1, y2 - 1) : box(x1 + 1, y1 - 1, x2 - 1, y2 - g);
        // Uses the shadow as the bottom colour, as drawMenuPane does, so a body fades downward in
        // the gradient looks.
        fillFace(body, Colors[EGDC_3D_SHADOW], clip);
    }
}

void CGUISkin::drawIcon(IGUIElement* /*element*/, E_GUI_SKIN_ICON icon, const core::vector2d<int32_t>& position,
                        uint32_t startTime, uint32_t currentTime, bool loop, const core::rect<int32_t>* clip) {
    // The bank is not even asked for without a driver, so a single null test covers both cases.
    const Ptr<IGUISpriteBank> bank = Driver != nullptr ? getSpriteBank() : nullptr;
    if (bank == nullptr) {
        return;
    }
    // The sprite is drawn in opaque black, independent of the skin's colours.
    bank->drawSprite(getIcon(icon), position, clip, SColor(0, 0, 0, 255), startTime, currentTime, loop, true);
}

void CGUISkin::drawFilledRect(IGUIElement* /*element*/, SColor color, const core::rect<int32_t>& rect,
                              const core::rect<int32_t>* clip) {
    // The modal screen's blinking frames and the scroll bar's track come through here, so the
    // driver check protects them as well.
    if (Driver != nullptr) {
        fill(color, rect, clip);
    }
}

// Writes the four tables under their attribute names. The type, the fonts and the sprite bank are
// not written, so a reader must set those up separately.
void CGUISkin::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* /*options*/) const {
    for (uint32_t i = 0; i < EGDC_COUNT; ++i) {
        out->addColor(GetGUISkinColorNames()[i], Colors[i]);
    }
    for (uint32_t i = 0; i < EGDS_COUNT; ++i) {
        out->addInt(GetGUISkinSizeNames()[i], Sizes[i]);
    }
    for (uint32_t i = 0; i < EGDT_COUNT; ++i) {
        out->addStringW(GetGUISkinTextNames()[i], Texts[i].c_str());
    }
    for (uint32_t i = 0; i < EGDI_COUNT; ++i) {
        // Icons are stored as signed integers because that is what addInt takes;
        // deserializeAttributes casts them back.
        out->addInt(GetGUISkinIconNames()[i], static_cast<int32_t>(Icons[i]));
    }
}

// Replaces every entry of the four tables with what the getters return, without first checking
// that a name is present. The type stays as constructed, so loaded colours are painted in the
// shapes of the existing look.
void CGUISkin::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* /*options*/) {
    for (uint32_t i = 0; i < EGDC_COUNT; ++i) {
        Colors[i] = in->getColor(GetGUISkinColorNames()[i]);
    }
    for (uint32_t i = 0; i < EGDS_COUNT; ++i) {
        Sizes[i] = in->getInt(GetGUISkinSizeNames()[i]);
    }
    for (uint32_t i = 0; i < EGDT_COUNT; ++i) {
        Texts[i] = in->getStringW(GetGUISkinTextNames()[i]).c_str();
    }
    for (uint32_t i = 0; i < EGDI_COUNT; ++i) {
        Icons[i] = static_cast<uint32_t>(in->getInt(GetGUISkinIconNames()[i]));
    }
}

} // namespace vantor::gui
