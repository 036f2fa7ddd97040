// The level's controls sheet, drawn for the 960 x 640 screen: every frame a control scheme or the level interface
// paints, each a picture of what the control does.
#include "tools/bundle/SampleSprites.h"

#include "tools/bsprite/SampleIcons.h"
#include "tools/bsprite/SpriteSheetPacker.h"
#include "tools/level/SamplePlayer.h"

namespace tools {

namespace {

constexpr int32_t kControlFrames = 64;
constexpr int16_t kControlCell = 64;
constexpr uint32_t kIdleIcon = 0xF2F6FFFF;
constexpr uint32_t kLitIcon = 0xFFC848FF;
constexpr uint32_t kIdlePlate = 0x0A1018A8;
constexpr uint32_t kLitPlate = 0x3A4A62C8;
constexpr uint32_t kIdleRim = 0xDCE6F0D8;
constexpr uint32_t kFireRed = 0xE8402AFF;
constexpr uint32_t kStickRing = 0xDCE6F0FF;
constexpr uint32_t kKnob = 0x8CB4E6FF;

// How a frame looks: its icon, on a plate or bare, and lit (the pressed look) or not.
struct SControlLook {
    int32_t frame;
    ESampleIcon icon;
    bool plate;
    bool lit;
    int16_t size;
    int16_t x;
    int16_t y;
};

// Pressed frames are the lit looks. At the lower right corner the fire button (0, 2) is centred on its point, the
// iron sight (6, 7) and jump (8, 9) buttons stand in a row to its left and the powers selector (3, 30, with the
// powers' pictures 4, 13, 21, 23, 24, 26, 27 and 29) below it; the stick's base (10) and its knobs (11, 12) are
// centred on their points, the knobs smaller; so are the second fire button (31, 32) and the rush button (57).
constexpr SControlLook kLooks[] = {
    {0, ESampleIcon::Reticle, false, false, 64, -32, -32},
    {1, ESampleIcon::Reticle, false, false, 64, -32, -32},
    {2, ESampleIcon::Reticle, false, true, 64, -32, -32},
    {3, ESampleIcon::MedkitCross, true, false, 64, -32, 76},
    {30, ESampleIcon::MedkitCross, true, true, 64, -32, 76},
    {4, ESampleIcon::ArrowUp, true, false, 64, -32, 76},
    {13, ESampleIcon::Hook, true, false, 64, -32, 76},
    {21, ESampleIcon::Clock, true, false, 64, -32, 76},
    {23, ESampleIcon::Clock, true, true, 64, -32, 76},
    {24, ESampleIcon::Burst, true, false, 64, -32, 76},
    {26, ESampleIcon::Burst, true, true, 64, -32, 76},
    {27, ESampleIcon::Bolt, true, false, 64, -32, 76},
    {29, ESampleIcon::Bolt, true, true, 64, -32, 76},
    {6, ESampleIcon::Scope, true, false, 64, -144, -32},
    {7, ESampleIcon::Scope, true, true, 64, -144, -32},
    {8, ESampleIcon::ArrowUp, true, false, 64, -256, -32},
    {9, ESampleIcon::ArrowUp, true, true, 64, -256, -32},
    {10, ESampleIcon::StickRing, false, false, 64, -32, -32},
    {11, ESampleIcon::StickKnob, false, false, 32, -16, -16},
    {12, ESampleIcon::StickKnob, false, true, 32, -16, -16},
    {31, ESampleIcon::DoubleReticle, false, false, 64, -32, -32},
    {32, ESampleIcon::DoubleReticle, false, true, 64, -32, -32},
    {57, ESampleIcon::Chevrons, true, false, 64, -32, -32},
    {35, ESampleIcon::Pointer, true, false, 64, 0, 0},
    {36, ESampleIcon::Pointer, true, true, 64, 0, 0},
    {37, ESampleIcon::Bolt, true, false, 64, 0, 0},
    {38, ESampleIcon::Bolt, true, true, 64, 0, 0},
    {43, ESampleIcon::Plunger, true, false, 64, 0, 0},
    {44, ESampleIcon::Plunger, true, true, 64, 0, 0},
    {19, ESampleIcon::Seat, true, false, 64, 0, 0},
    {45, ESampleIcon::Seat, true, true, 64, 0, 0},
    {20, ESampleIcon::Seat, true, false, 64, 0, 0},
    {46, ESampleIcon::Seat, true, true, 64, 0, 0},
    {51, ESampleIcon::ExitDoor, true, false, 64, 0, 0},
    {52, ESampleIcon::ExitDoor, true, true, 64, 0, 0},
    {53, ESampleIcon::PedalUp, true, false, 64, 0, 0},
    {54, ESampleIcon::PedalUp, true, true, 64, 0, 0},
    {55, ESampleIcon::PedalDown, true, false, 64, 0, 0},
    {56, ESampleIcon::PedalDown, true, true, 64, 0, 0},
};

const SControlLook* LookOf(int frame) {
    for (const SControlLook& look : kLooks) {
        if (look.frame == frame) {
            return &look;
        }
    }
    return nullptr;
}

uint32_t IconColour(const SControlLook& look) {
    switch (look.icon) {
    case ESampleIcon::Reticle:
    case ESampleIcon::DoubleReticle:
        return look.lit ? kLitIcon : kFireRed;
    case ESampleIcon::StickRing:
        return kStickRing;
    case ESampleIcon::StickKnob:
        return look.lit ? kLitIcon : kKnob;
    default:
        return look.lit ? kLitIcon : kIdleIcon;
    }
}

void DrawLook(SpriteSheetImage& image, const SControlLook& look, float x, float y) {
    const SIconBox box{x, y, static_cast<float>(look.size)};
    if (look.plate) {
        DrawSampleIconPlate(image, box, look.lit ? kLitIcon : kIdleRim, look.lit ? kLitPlate : kIdlePlate);
        // The icon a little inside the plate's rim.
        const float inset = look.size / 8.0f;
        DrawSampleIcon(image, look.icon, {x + inset, y + inset, look.size - 2.0f * inset}, IconColour(look));
    } else {
        if (look.lit && look.icon != ESampleIcon::StickKnob) {
            image.AddEllipse(x + look.size / 2.0f, y + look.size / 2.0f, look.size / 2.0f, look.size / 2.0f,
                             0xFFC84838);
        }
        DrawSampleIcon(image, look.icon, box, IconColour(look));
    }
}

} // namespace

SSampleControlFrame SampleControlFrame(int frame) {
    SSampleControlFrame placed;
    placed.size = kControlCell;
    if (const SControlLook* look = LookOf(frame)) {
        placed.rgba = IconColour(*look);
        placed.size = look->size;
        placed.x = look->x;
        placed.y = look->y;
    } else {
        placed.rgba = kIdleIcon;
    }
    return placed;
}

std::vector<std::pair<std::string, std::string>> WriteSampleControlsSheet() {
    SpriteSheetPacker packer("controls.png", 512);
    // Frames no control of the sample shows: a plate with a dot.
    const uint16_t filler =
        packer.AddPicture(kControlCell, kControlCell, [](SpriteSheetImage& image, float x, float y) {
            DrawSampleIconPlate(image, {x, y, static_cast<float>(kControlCell)}, kIdleRim, kIdlePlate);
            DrawSampleIcon(image, ESampleIcon::Dot, {x, y, static_cast<float>(kControlCell)}, kIdleIcon);
        });
    packer.SetFiller({{filler, 0, 0, 0}});
    for (const SControlLook& look : kLooks) {
        const uint16_t module = packer.AddPicture(
            look.size, look.size, [look](SpriteSheetImage& image, float x, float y) { DrawLook(image, look, x, y); });
        packer.SetFrame(look.frame, module, look.x, look.y);
    }
    return {{SpriteVariantName("controls.bsprite", 960, 640), WriteSpriteSheet(packer.BuildSheet(kControlFrames))},
            {"controls.png", packer.BuildImage().WritePng()}};
}

std::vector<std::pair<std::string, std::string>> WriteSampleCrosshairSheet() {
    SpriteSheetPacker packer("crosshair_pistol.png", 128);
    // The pistol's picture, centred on its point.
    packer.SetFrame(0,
                    packer.AddPicture(64, 64,
                                      [](SpriteSheetImage& image, float x, float y) {
                                          DrawSampleIcon(image, ESampleIcon::Pistol, {x, y, 64}, kIdleIcon);
                                      }),
                    -32, -32);
    // White, for the tint it is drawn in: a dot in a thin ring, and four corner brackets about it.
    packer.SetFrame(4,
                    packer.AddPicture(20, 20,
                                      [](SpriteSheetImage& image, float x, float y) {
                                          image.AddRing(x + 10, y + 10, 9, 7, 0xFFFFFFE0);
                                          image.AddEllipse(x + 10, y + 10, 2.5f, 2.5f, 0xFFFFFFFF);
                                      }),
                    -10, -10);
    const uint16_t corner = packer.AddPicture(16, 16, [](SpriteSheetImage& image, float x, float y) {
        image.AddRoundedRect(x, y, 16, 3, 1, 0xFFFFFFE0);
        image.AddRoundedRect(x, y, 3, 16, 1, 0xFFFFFFE0);
    });
    // The corners turned by the frame-modules' flips: upper left, upper right, lower right, lower left.
    packer.SetFrame(5, {{corner, -22, -22, 0}});
    packer.SetFrame(6, {{corner, 6, -22, SpriteSheet::kFlipX}});
    packer.SetFrame(7, {{corner, 6, 6, SpriteSheet::kFlipX | SpriteSheet::kFlipY}});
    packer.SetFrame(8, {{corner, -22, 6, SpriteSheet::kFlipY}});
    packer.SetFiller({});
    return {{SpriteVariantName(kSamplePistolCrosshairSheet, 960, 640), WriteSpriteSheet(packer.BuildSheet(9))},
            {"crosshair_pistol.png", packer.BuildImage().WritePng()}};
}

} // namespace tools
