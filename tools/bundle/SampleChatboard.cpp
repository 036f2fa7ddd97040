// The chat board sheet, drawn for the 960 x 640 screen: the pause screen's panels, rows, tabs, toggles, sliders
// and arrows, the dialogs' panel and buttons, and the few HUD frames the level draws from it. Every label is drawn
// by the game from the string table over these faces.
#include "tools/bundle/SampleSprites.h"

#include "tools/bsprite/SampleIcons.h"
#include "tools/bsprite/SpriteSheetPacker.h"

#include <algorithm>

namespace tools {

namespace {

constexpr int32_t kBoardFrames = 254;
constexpr uint32_t kRim = 0x6A8AC0FF;
constexpr uint32_t kFace = 0x15233AE6;
constexpr uint32_t kLitRim = 0xFFC848FF;
constexpr uint32_t kLitFace = 0x2E4A76F0;
constexpr uint32_t kPanelFace = 0x0A1322E0;
constexpr uint32_t kPanelRim = 0x4A6A9AFF;
constexpr uint32_t kOnRim = 0x58D070FF;
constexpr uint32_t kOnFace = 0x1E4A2EF0;
constexpr uint32_t kOffRim = 0x808890FF;
constexpr uint32_t kOffFace = 0x202430E6;
constexpr uint32_t kIcon = 0xF2F6FFFF;
constexpr uint32_t kGold = 0xF0B838FF;

using Draw = SpriteSheetPacker::Draw;

Draw Bar(float width, float height, float radius, uint32_t rim, uint32_t face) {
    return [=](SpriteSheetImage& image, float x, float y) {
        DrawSampleBar(image, x, y, width, height, radius, rim, face);
    };
}

Draw Icon(float size, ESampleIcon icon, uint32_t rgba) {
    return [=](SpriteSheetImage& image, float x, float y) { DrawSampleIcon(image, icon, {x, y, size}, rgba); };
}

Draw Line(float width, float height, uint32_t rgba) {
    return [=](SpriteSheetImage& image, float x, float y) { image.AddRoundedRect(x, y, width, height, 1, rgba); };
}

// A page or dialog panel over the whole 960 x 640 screen: a dark translucent face inside a rim. It is drawn as
// pieces on the image: its corners, a stretch of each side and a square of its face, which the frame repeats.
constexpr int32_t kPanelLeft = 12;
constexpr int32_t kPanelTop = 12;
constexpr int32_t kPanelWidth = 936;
constexpr int32_t kPanelHeight = 616;
constexpr int32_t kPanelBorder = 32;
constexpr int32_t kPanelTile = 256;

// The whole panel with its top-left corner at (x, y); a piece clips it to its place.
void Panel(SpriteSheetImage& image, float x, float y) {
    image.AddRoundedRect(x, y, kPanelWidth, kPanelHeight, 18, kPanelFace);
    image.AddFrame(x, y, kPanelWidth, kPanelHeight, 3, 18, kPanelRim);
}

// The piece of the panel from (x, y) of that size.
Draw PanelPiece(int32_t x, int32_t y) {
    return [=](SpriteSheetImage& image, float px, float py) {
        Panel(image, px - static_cast<float>(x), py - static_cast<float>(y));
    };
}

// Frame 112: the panel's pieces laid edge to edge (the inner pieces cut to what is left at the ends), and the rule
// under the title's band.
void AddPanelFrame(SpriteSheetPacker& packer) {
    constexpr int32_t b = kPanelBorder;
    constexpr int32_t t = kPanelTile;
    constexpr int32_t innerWidth = kPanelWidth - 2 * b;
    constexpr int32_t innerHeight = kPanelHeight - 2 * b;
    const uint16_t corners[4] = {packer.AddPicture(b, b, PanelPiece(0, 0)),
                                 packer.AddPicture(b, b, PanelPiece(kPanelWidth - b, 0)),
                                 packer.AddPicture(b, b, PanelPiece(0, kPanelHeight - b)),
                                 packer.AddPicture(b, b, PanelPiece(kPanelWidth - b, kPanelHeight - b))};
    const uint16_t top = packer.AddPicture(t, b, PanelPiece(b + t, 0));
    const uint16_t bottom = packer.AddPicture(t, b, PanelPiece(b + t, kPanelHeight - b));
    const uint16_t left = packer.AddPicture(b, t, PanelPiece(0, b + t));
    const uint16_t right = packer.AddPicture(b, t, PanelPiece(kPanelWidth - b, b + t));
    const uint16_t face = packer.AddPicture(t, t, PanelPiece(b + t, b + t));
    const uint16_t rule = packer.AddPicture(
        864, 2, [](SpriteSheetImage& image, float x, float y) { image.AddRoundedRect(x, y, 864, 2, 1, 0x4A6A9A90); });
    std::vector<SpriteSheet::FrameModule> entries;
    const auto place = [&](uint16_t module, int32_t x, int32_t y) {
        entries.push_back({module, static_cast<int16_t>(kPanelLeft + x), static_cast<int16_t>(kPanelTop + y), 0});
    };
    place(corners[0], 0, 0);
    place(corners[1], kPanelWidth - b, 0);
    place(corners[2], 0, kPanelHeight - b);
    place(corners[3], kPanelWidth - b, kPanelHeight - b);
    for (int32_t x = 0; x < innerWidth; x += t) {
        const int32_t w = std::min(t, innerWidth - x);
        place(w == t ? top : packer.AddPart(top, 0, 0, w, b), b + x, 0);
        place(w == t ? bottom : packer.AddPart(bottom, 0, 0, w, b), b + x, kPanelHeight - b);
        for (int32_t y = 0; y < innerHeight; y += t) {
            const int32_t h = std::min(t, innerHeight - y);
            place(w == t && h == t ? face : packer.AddPart(face, 0, 0, w, h), b + x, b + y);
        }
    }
    for (int32_t y = 0; y < innerHeight; y += t) {
        const int32_t h = std::min(t, innerHeight - y);
        place(h == t ? left : packer.AddPart(left, 0, 0, b, h), 0, b + y);
        place(h == t ? right : packer.AddPart(right, 0, 0, b, h), kPanelWidth - b, b + y);
    }
    entries.push_back({rule, 48, 116, 0});
    packer.SetFrame(112, entries);
}

// The coins button: a pill with a coin at its right end (the count is drawn at its left).
Draw CoinsPill(bool lit) {
    return [=](SpriteSheetImage& image, float x, float y) {
        DrawSampleBar(image, x, y, 200, 56, 28, lit ? kLitRim : kGold, lit ? kLitFace : kFace);
        DrawSampleIcon(image, ESampleIcon::Coin, {x + 148, y + 4, 48}, kGold);
    };
}

// A slider's track: a bar across the middle of its touch strip.
void SliderTrack(SpriteSheetImage& image, float x, float y) {
    image.AddRoundedRect(x, y + 24, 504, 12, 6, 0x0A1018C0);
    image.AddFrame(x, y + 24, 504, 12, 2, 6, kRim);
}

// A controls layout's picture: the screen's outline with its two sticks or a stick and the fire button.
Draw LayoutPicture(bool twoSticks) {
    return [=](SpriteSheetImage& image, float x, float y) {
        DrawSampleBar(image, x, y, 280, 160, 14, kRim, kFace);
        DrawSampleIcon(image, ESampleIcon::StickRing, {x + 20, y + 88, 56}, kIcon);
        DrawSampleIcon(image, twoSticks ? ESampleIcon::StickRing : ESampleIcon::Reticle, {x + 204, y + 88, 56},
                       twoSticks ? kIcon : 0xE8402AFF);
    };
}

} // namespace

std::vector<std::pair<std::string, std::string>> WriteSampleChatboard() {
    SpriteSheetPacker packer("chatboard.png", 1024);
    AddPanelFrame(packer);
    for (const int32_t frame : {168, 169}) {
        packer.SetFrame(frame, {{112, 0, 0, SpriteSheet::kNestedFrame}});
    }
    const auto pair = [&](int32_t idle, int32_t lit, int16_t width, int16_t height, float radius, int16_t x = 0,
                          int16_t y = 0) {
        packer.SetFrame(idle, packer.AddPicture(width, height, Bar(width, height, radius, kRim, kFace)), x, y);
        packer.SetFrame(lit, packer.AddPicture(width, height, Bar(width, height, radius, kLitRim, kLitFace)), x, y);
    };
    // Buttons (back, resume, buy, the dialogs' and notices' buttons, the mission-failed screen's), the option
    // pages' rows, the main page's command rows, the group tabs, the store's rows.
    pair(26, 27, 320, 64, 14);
    pair(29, 30, 640, 56, 12);
    pair(187, 188, 420, 56, 12);
    pair(189, 190, 200, 52, 12);
    pair(8, 9, 530, 56, 12);
    pair(227, 228, 200, 48, 12);
    // The mission page's two tabs look alike: the selected one shows by its text's colour.
    const uint16_t tab = packer.AddPicture(300, 60, Bar(300, 60, 14, kRim, kFace));
    packer.SetFrame(157, tab);
    packer.SetFrame(158, tab);
    // Toggles: on (lit green) and off (grey); the store's buy button takes the "on" face.
    packer.SetFrame(123, packer.AddPicture(160, 56, Bar(160, 56, 12, kOnRim, kOnFace)));
    packer.SetFrame(124, packer.AddPicture(160, 56, Bar(160, 56, 12, kOffRim, kOffFace)));
    // The main page's title plate and its rule, and the separators round its lists.
    packer.SetFrame(197, packer.AddPicture(374, 60, Bar(374, 60, 12, kPanelRim, 0x1A2C48E0)), 35, 62);
    packer.SetFrame(198, packer.AddPicture(374, 3, Line(374, 3, kLitRim)), 35, 126);
    const uint16_t separator = packer.AddPicture(410, 4, Line(410, 4, 0x5A7AAAC0));
    packer.SetFrame(185, separator);
    packer.SetFrame(186, separator);
    // The item drum's ground, centred on its point, and the arrows beside it.
    packer.SetFrame(191, packer.AddPicture(380, 170, Bar(380, 170, 20, kPanelRim, 0x0A121ED0)), -190, -85);
    packer.SetFrame(193, packer.AddPicture(48, 64, Icon(48, ESampleIcon::TriangleLeft, kIcon)));
    packer.SetFrame(194, packer.AddPicture(48, 64, Icon(48, ESampleIcon::TriangleLeft, kLitRim)));
    packer.SetFrame(195, packer.AddPicture(48, 64, Icon(48, ESampleIcon::TriangleRight, kIcon)), -48, 0);
    packer.SetFrame(196, packer.AddPicture(48, 64, Icon(48, ESampleIcon::TriangleRight, kLitRim)), -48, 0);
    // The coins button at the top left; the items' price badges and the store rows' icons are coins.
    const uint16_t coins = packer.AddPicture(200, 56, CoinsPill(false));
    packer.SetFrame(252, coins, 24, 16);
    packer.SetFrame(229, coins, 24, 16);
    packer.SetFrame(253, packer.AddPicture(200, 56, CoinsPill(true)), 24, 16);
    const uint16_t coin = packer.AddPicture(44, 44, Icon(44, ESampleIcon::Coin, kGold));
    packer.SetFrame(192, coin);
    packer.SetFrame(201, coin);
    // The pages' scroll bar and the sliders.
    // The scroll bar's track (372 high) is a stretch of plain bar repeated.
    const uint16_t track = packer.AddPicture(10, 64, [](SpriteSheetImage& image, float x, float y) {
        image.AddRoundedRect(x - 2, y - 2, 14, 68, 0, 0x0A1018C0);
        image.AddRoundedRect(x, y - 2, 2, 68, 0, kPanelRim);
        image.AddRoundedRect(x + 8, y - 2, 2, 68, 0, kPanelRim);
    });
    std::vector<SpriteSheet::FrameModule> trackPieces;
    for (int16_t y = 0; y < 372; y += 64) {
        const int32_t h = std::min<int32_t>(64, 372 - y);
        trackPieces.push_back({h == 64 ? track : packer.AddPart(track, 0, 0, 10, h), 0, y, 0});
    }
    packer.SetFrame(109, trackPieces);
    packer.SetFrame(110, packer.AddPicture(10, 64, Bar(10, 64, 5, kLitRim, kLitRim)));
    packer.SetFrame(127, packer.AddPicture(504, 60, SliderTrack));
    packer.SetFrame(128, packer.AddPicture(60, 60, Icon(60, ESampleIcon::StickKnob, 0x8CB4E6FF)), -30, -30);
    packer.SetFrame(129, packer.AddPicture(60, 60, Icon(60, ESampleIcon::StickKnob, kLitRim)), -30, -30);
    // The controls layout page's arrows (also the objectives' open and done marks), pictures and label plates.
    packer.SetFrame(19, packer.AddPicture(40, 40, Icon(40, ESampleIcon::TriangleLeft, kIcon)));
    packer.SetFrame(20, packer.AddPicture(40, 40, Icon(40, ESampleIcon::TriangleLeft, kLitRim)));
    packer.SetFrame(16, packer.AddPicture(40, 40, Icon(40, ESampleIcon::TriangleRight, kIcon)));
    packer.SetFrame(17, packer.AddPicture(40, 40, Icon(40, ESampleIcon::TriangleRight, kOnRim)));
    packer.SetFrame(18, packer.AddPicture(24, 24, Bar(24, 24, 4, kLitRim, kLitFace)));
    packer.SetFrame(159, packer.AddPicture(280, 160, LayoutPicture(true)));
    packer.SetFrame(160, packer.AddPicture(280, 160, LayoutPicture(false)));
    packer.SetFrame(163, packer.AddPicture(160, 44, Bar(160, 44, 10, kPanelRim, kFace)));
    // The hit marker, drawn over the crosshair's centre: four strokes leaning away from it, the centre left clear.
    packer.SetFrame(231,
                    packer.AddPicture(40, 40,
                                      [](SpriteSheetImage& image, float x, float y) {
                                          const float cx = x + 20.0f;
                                          const float cy = y + 20.0f;
                                          for (const float dx : {-1.0f, 1.0f}) {
                                              for (const float dy : {-1.0f, 1.0f}) {
                                                  image.AddLine(cx + dx * 6.0f, cy + dy * 6.0f, cx + dx * 16.0f,
                                                                cy + dy * 16.0f, 4.0f, kSampleHitMarkerRgba);
                                              }
                                          }
                                      }),
                    -20, -20);
    // The mission results' row panel, under each part of the score sheet and its total.
    packer.SetFrame(210, packer.AddPicture(760, 44, Bar(760, 44, 10, kPanelRim, 0x1A2C48E0)));
    // The HUD's level countdown plate.
    packer.SetFrame(230, packer.AddPicture(160, 48, Bar(160, 48, 12, kPanelRim, kFace)));
    // The mission page's tab bar: its frame is the page the tabs show (900 x 400), drawn clear: two clear texels
    // at its corners.
    const uint16_t clear = packer.AddPicture(1, 1, [](SpriteSheetImage&, float, float) {});
    packer.SetFrame(59, {{clear, 30, 0, 0}, {clear, 929, 399, 0}});
    // Frames none of the sample's screens shows: a small dot.
    packer.SetFiller({{packer.AddPicture(24, 24, Icon(24, ESampleIcon::Dot, 0xB4C8E0C0)), 0, 0, 0}});
    // The buttons' animations: idle, pressed, and an activation that blinks for 200 ms.
    packer.AddAnimation({{26, 1}});
    packer.AddAnimation({{27, 1}});
    packer.AddAnimation({{27, 1}, {26, 1}, {27, 1}, {26, 1}});
    return {{SpriteVariantName("Chatboard.bsprite", 960, 640), WriteSpriteSheet(packer.BuildSheet(kBoardFrames))},
            {"chatboard.png", packer.BuildImage().WritePng()}};
}

} // namespace tools
