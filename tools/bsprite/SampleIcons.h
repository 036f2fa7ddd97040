#pragma once

#include "tools/bsprite/SpriteSheetWriter.h"

#include <cstdint>

namespace tools {

// The sample bundle's pictures, drawn from vector shapes into a sheet image: each in a square of the image given by
// its top-left corner and side, its main strokes in the colour given (0xRRGGBBAA). Laid out on a grid of 64 units a
// side, scaled to the square.
struct SIconBox {
    float x = 0.0f;
    float y = 0.0f;
    float size = 64.0f;
};

enum class ESampleIcon {
    // Fire: a reticle (a ring with four ticks and a centre dot, clear between them).
    Reticle,
    // The second fire button: two rings round a dot.
    DoubleReticle,
    // Iron sight: a telescopic sight seen from the side.
    Scope,
    // Reload: an arrow bent round most of a circle.
    CircularArrow,
    // A hand grenade: its body, lever and pin ring.
    Grenade,
    // Pause: two upright bars.
    PauseBars,
    // Weapons: a pistol's silhouette, muzzle to the right.
    Pistol,
    // Consumables: a medkit's cross.
    MedkitCross,
    // Jump: an arrow pointing up.
    ArrowUp,
    // Rush: two chevrons pointing right.
    Chevrons,
    // Use: a hand's pointer on a ring.
    Pointer,
    // A special power: a lightning bolt.
    Bolt,
    // The detonator: a plunger box.
    Plunger,
    // Leaving a vehicle: an arrow out of a door.
    ExitDoor,
    // A seat of a vehicle.
    Seat,
    // The accelerator and the brake: a pedal with an arrow up or down.
    PedalUp,
    PedalDown,
    // Slow motion: a clock face.
    Clock,
    // A power's hit: a burst of spikes.
    Burst,
    // A power's pull: a hand's grip, as a hook.
    Hook,
    // The stick's base (a ring in the colour round a faint disc), its knob (a disc in the colour, which its middle
    // shows).
    StickRing,
    StickKnob,
    // Page arrows: a triangle pointing left or right.
    TriangleLeft,
    TriangleRight,
    // A coin.
    Coin,
    // A small round mark, for frames no screen of the sample shows.
    Dot,
};

// Draws the icon in the box in the colour.
void DrawSampleIcon(SpriteSheetImage& image, ESampleIcon icon, SIconBox box, uint32_t rgba);

// A round button plate under an icon: a translucent dark disc and a rim in the colour.
void DrawSampleIconPlate(SpriteSheetImage& image, SIconBox box, uint32_t rim, uint32_t fill);

// A framed bar, as the menus' buttons and rows are drawn: a dark translucent face with a lighter top half, a rim in
// the colour, rounded corners of the radius.
void DrawSampleBar(SpriteSheetImage& image, float x, float y, float width, float height, float radius, uint32_t rim,
                   uint32_t face);

} // namespace tools
