/*
 * Turns an icon's name and a square of a sheet image into a series of vector shapes.
 * DrawSampleIcon wraps the image and the square in a Pen and picks a drawing function, whose
 * coordinates on the 64-unit grid the Pen scales and hands to the image. The shapes are blended in
 * the order they are added, so dark edges and backgrounds come first and the details on them last.
 * Many parts that join overlap a little, which leaves no seam between them.
 */
#include "tools/bsprite/SampleIcons.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace tools {

namespace {

constexpr uint32_t kDark = 0x0A0E14C8;
constexpr uint32_t kWhite = 0xF4F7FCF0;
constexpr uint32_t kRed = 0xD8302CFF;

// Draws in a box's 64-unit grid.
class Pen {
public:
    // The unit is one grid step in pixels: a box of side 128 at x = 10 has a unit of 2, so grid x
    // 32 lands on 10 + 64 = 74.
    Pen(SpriteSheetImage& image, SIconBox box) : m_image(image), m_box(box), m_unit(box.size / 64.0f) {}

    float X(float x) const { return m_box.x + x * m_unit; }
    float Y(float y) const { return m_box.y + y * m_unit; }
    float L(float length) const { return length * m_unit; }

    void Rect(float x0, float y0, float x1, float y1, float radius, uint32_t rgba) {
        m_image.AddRoundedRect(X(x0), Y(y0), L(x1 - x0), L(y1 - y0), L(radius), rgba);
    }
    void Disc(float cx, float cy, float r, uint32_t rgba) { m_image.AddEllipse(X(cx), Y(cy), L(r), L(r), rgba); }
    void Ellipse(float cx, float cy, float rx, float ry, uint32_t rgba) {
        m_image.AddEllipse(X(cx), Y(cy), L(rx), L(ry), rgba);
    }
    void Ring(float cx, float cy, float outer, float inner, uint32_t rgba, float from = 0.0f, float to = 360.0f) {
        m_image.AddRing(X(cx), Y(cy), L(outer), L(inner), rgba, from, to);
    }
    void Line(float x0, float y0, float x1, float y1, float width, uint32_t rgba) {
        m_image.AddLine(X(x0), Y(y0), X(x1), Y(y1), L(width), rgba);
    }
    void Polygon(std::initializer_list<float> points, uint32_t rgba) { Polygon(std::vector<float>(points), rgba); }
    void Polygon(const std::vector<float>& points, uint32_t rgba) {
        std::vector<float> placed;
        bool isX = true;
        // Points are x, y in turn, so the flag alternates the scaling: X for values 0, 2, 4 and Y
        // for 1, 3, 5.
        for (const float value : points) {
            placed.push_back(isX ? X(value) : Y(value));
            isX = !isX;
        }
        m_image.AddPolygon(placed, rgba);
    }

private:
    // Held by reference, so the image must outlive the Pen.
    SpriteSheetImage& m_image;
    SIconBox m_box;
    float m_unit;
};

// A point on a circle about (32, 32) at the angle (degrees clockwise from +x).
struct SPoint {
    float x;
    float y;
};
SPoint OnCircle(float radius, float degrees) {
    // As y grows downwards, 90 degrees is the bottom of the circle: radius 26 gives (32, 58).
    const float a = degrees * std::numbers::pi_v<float> / 180.0f;
    return {32.0f + radius * std::cos(a), 32.0f + radius * std::sin(a)};
}

void Reticle(Pen& pen, uint32_t rgba, bool doubled) {
    // The outer guide ring, edged dark so it reads on any ground.
    pen.Ring(32, 32, 31, 24, kDark);
    // The dark ring reaches 1.5 units beyond the white one on both sides: 31 against 29.5, 24
    // against 25.5.
    pen.Ring(32, 32, 29.5f, 25.5f, kWhite);
    if (doubled) {
        pen.Ring(32, 32, 19, 13, kDark);
        pen.Ring(32, 32, 17.5f, 14.5f, rgba);
    } else {
        pen.Ring(32, 32, 16.5f, 9.5f, kDark);
        pen.Ring(32, 32, 15, 11, rgba);
        // Four ticks from the guide ring inwards.
        for (const float degrees : {0.0f, 90.0f, 180.0f, 270.0f}) {
            const SPoint outer = OnCircle(26, degrees);
            const SPoint inner = OnCircle(18.5f, degrees);
            // Line ends are round, so the dark tick reaches 2.75 units past 18.5 to 15.75 and
            // joins the inner ring's dark edge at 16.5.
            pen.Line(outer.x, outer.y, inner.x, inner.y, 5.5f, kDark);
            pen.Line(outer.x, outer.y, inner.x, inner.y, 3.0f, kWhite);
        }
    }
    pen.Disc(32, 32, 4.5f, kDark);
    pen.Disc(32, 32, 3.0f, rgba);
}

void Scope(Pen& pen, uint32_t rgba) {
    pen.Rect(6, 24, 17, 40, 3, rgba);  // eyepiece
    pen.Rect(14, 27, 48, 37, 4, rgba); // tube
    pen.Rect(44, 20, 59, 44, 4, rgba); // objective bell
    pen.Rect(22, 36, 27, 46, 1, rgba); // mounts
    pen.Rect(36, 36, 41, 46, 1, rgba);
    pen.Rect(16, 45, 48, 50, 2, rgba); // rail
    // Must follow the bell, which it lies on: 44.5 to 58.5 across, within the bell's 44 to 59.
    pen.Ring(51.5f, 32, 7, 5, kDark);  // the lens's rim
}

void CircularArrow(Pen& pen, uint32_t rgba) {
    constexpr float kOuter = 23.0f;
    constexpr float kInner = 15.0f;
    constexpr float kEnd = 300.0f;
    // The arc sweeps 270 degrees and leaves a gap from 300 round to 30 for the head.
    pen.Ring(32, 32, kOuter, kInner, rgba, 30.0f, kEnd);
    // The head at the arc's end, pointing on round the circle.
    const float a = kEnd * std::numbers::pi_v<float> / 180.0f;
    const float mid = (kOuter + kInner) / 2.0f;
    const SPoint at = OnCircle(mid, kEnd);
    // (tx, ty) is the direction of travel round the circle at the end angle and (nx, ny) points
    // outwards from the centre; both have length 1.
    const float tx = -std::sin(a);
    const float ty = std::cos(a);
    const float nx = std::cos(a);
    const float ny = std::sin(a);
    // The tip lies 13 units ahead of the arc's end, at about (52.8, 22.1). The base is 24 units
    // wide against the stroke's 8 and set 1 unit back, so that it overlaps the arc.
    pen.Polygon({at.x + tx * 13.0f, at.y + ty * 13.0f, at.x + nx * 12.0f - tx * 1.0f, at.y + ny * 12.0f - ty * 1.0f,
                 at.x - nx * 12.0f - tx * 1.0f, at.y - ny * 12.0f - ty * 1.0f},
                rgba);
}

void Grenade(Pen& pen, uint32_t rgba) {
    pen.Ellipse(30, 40, 15, 18, rgba);
    // Its grooves.
    pen.Rect(16, 33, 44, 35.5f, 1, kDark);
    pen.Rect(16, 44, 44, 46.5f, 1, kDark);
    pen.Rect(28.5f, 23, 31.5f, 57, 1, kDark);
    pen.Rect(23, 14, 37, 24, 2, rgba);                   // the fuse's cap
    pen.Polygon({35, 14, 40, 14, 50, 30, 46, 33}, rgba); // the lever
    pen.Ring(19, 15, 7, 4, rgba);                        // the pin's ring
}

void PauseBars(Pen& pen, uint32_t rgba) {
    pen.Rect(18, 14, 28, 50, 2, rgba);
    pen.Rect(36, 14, 46, 50, 2, rgba);
}

void Pistol(Pen& pen, uint32_t rgba) {
    pen.Rect(6, 18, 58, 30, 2, rgba);                   // slide and barrel
    pen.Rect(8, 14, 12, 19, 1, rgba);                   // rear sight
    pen.Rect(52, 14, 55, 19, 1, rgba);                  // front sight
    pen.Polygon({10, 29, 28, 29, 25, 54, 8, 54}, rgba); // grip
    // 0 to 180 degrees is the lower half, so the guard hangs below the slide.
    pen.Ring(32, 31, 9, 6, rgba, 0.0f, 180.0f);         // trigger guard
    pen.Rect(29, 29, 32, 36, 1, rgba);                  // trigger
}

void MedkitCross(Pen& pen, uint32_t rgba) {
    pen.Rect(10, 14, 54, 54, 7, rgba);
    pen.Rect(24, 8, 40, 16, 3, rgba); // handle
    // The cross keeps its red whatever colour the case takes; both bars are 28 by 9 and centred on
    // (32, 34), the middle of the case.
    pen.Rect(27.5f, 20, 36.5f, 48, 1.5f, kRed);
    pen.Rect(18, 29.5f, 46, 38.5f, 1.5f, kRed);
}

void ArrowUp(Pen& pen, uint32_t rgba) {
    pen.Polygon({32, 8, 54, 32, 41, 32, 41, 56, 23, 56, 23, 32, 10, 32}, rgba);
}

void Chevrons(Pen& pen, uint32_t rgba) {
    // Each chevron is 12 units thick across, so a shift of 16 leaves a gap of 4.
    for (const float dx : {0.0f, 16.0f}) {
        pen.Polygon({10 + dx, 14, 22 + dx, 14, 38 + dx, 32, 22 + dx, 50, 10 + dx, 50, 26 + dx, 32}, rgba);
    }
}

void Pointer(Pen& pen, uint32_t rgba) {
    pen.Ring(32, 32, 26, 21, rgba);
    pen.Disc(32, 32, 10, rgba);
}

void Bolt(Pen& pen, uint32_t rgba) {
    pen.Polygon({38, 4, 14, 36, 29, 36, 22, 60, 50, 24, 34, 24, 44, 4}, rgba);
}

void Plunger(Pen& pen, uint32_t rgba) {
    pen.Rect(14, 34, 50, 56, 3, rgba);
    pen.Rect(29, 16, 35, 35, 1, rgba);
    pen.Rect(16, 10, 48, 17, 2, rgba);
}

void ExitDoor(Pen& pen, uint32_t rgba) {
    pen.Rect(8, 8, 13, 56, 1, rgba);
    pen.Rect(8, 8, 34, 13, 1, rgba);
    pen.Rect(8, 51, 34, 56, 1, rgba);
    // The right side is in two pieces, with a gap from 22 to 42 for the arrow, whose shaft takes
    // 28 to 36.
    pen.Rect(29, 8, 34, 22, 1, rgba);
    pen.Rect(29, 42, 34, 56, 1, rgba);
    pen.Polygon({22, 28, 42, 28, 42, 18, 58, 32, 42, 46, 42, 36, 22, 36}, rgba);
}

void Seat(Pen& pen, uint32_t rgba) {
    pen.Rect(14, 8, 24, 46, 3, rgba);
    pen.Rect(14, 38, 50, 47, 3, rgba);
    pen.Rect(40, 46, 45, 58, 1, rgba);
}

// The down form has the up form's plate and triangle mirrored about y = 32: the plate's 30 to 58
// becomes 6 to 34.
void Pedal(Pen& pen, uint32_t rgba, bool up) {
    if (up) {
        pen.Rect(18, 30, 46, 58, 4, rgba);
        pen.Polygon({32, 4, 46, 22, 18, 22}, rgba);
    } else {
        pen.Rect(18, 6, 46, 34, 4, rgba);
        pen.Polygon({18, 42, 46, 42, 32, 60}, rgba);
    }
    // The grooves start 8 and 16 units below the plate's upper edge in either form.
    pen.Rect(22, up ? 38 : 14, 42, up ? 41 : 17, 1, kDark);
    pen.Rect(22, up ? 46 : 22, 42, up ? 49 : 25, 1, kDark);
}

void Clock(Pen& pen, uint32_t rgba) {
    pen.Ring(32, 32, 26, 21, rgba);
    pen.Line(32, 32, 32, 15, 4.5f, rgba);
    pen.Line(32, 32, 44, 38, 4.5f, rgba);
}

void Burst(Pen& pen, uint32_t rgba) {
    std::vector<float> points;
    for (int spike = 0; spike < 16; ++spike) {
        // Even steps lie on the outer radius and odd ones on the inner, which gives eight spikes.
        // Sixteen steps of 22.5 degrees make the full turn, and the -90 points the first spike
        // straight up, to (32, 4).
        const SPoint at = OnCircle(spike % 2 == 0 ? 28.0f : 12.0f, static_cast<float>(spike) * 22.5f - 90.0f);
        points.push_back(at.x);
        points.push_back(at.y);
    }
    pen.Polygon(points, rgba);
}

void Hook(Pen& pen, uint32_t rgba) {
    // The bend runs from the shank on the right, round underneath, to 20 degrees past the left
    // side, where it meets the barb.
    pen.Ring(32, 38, 16, 10, rgba, 0.0f, 200.0f);
    pen.Rect(45, 10, 51, 40, 2, rgba);
    pen.Polygon({10, 38, 22, 38, 16, 26}, rgba);
}

void Triangle(Pen& pen, uint32_t rgba, bool left) {
    if (left) {
        pen.Polygon({12, 32, 48, 8, 48, 56}, rgba);
    } else {
        pen.Polygon({52, 32, 16, 8, 16, 56}, rgba);
    }
}

void Coin(Pen& pen, uint32_t rgba) {
    pen.Disc(32, 32, 26, rgba);
    pen.Ring(32, 32, 26, 22, 0x8A5A10FF);
    pen.Ring(32, 32, 15, 11, 0x8A5A10FF, 45.0f, 315.0f);
}

} // namespace

void DrawSampleIcon(SpriteSheetImage& image, ESampleIcon icon, SIconBox box, uint32_t rgba) {
    Pen pen(image, box);
    // Each enumerator has a case and there is no default, so a value outside the enum draws
    // nothing.
    switch (icon) {
    case ESampleIcon::Reticle:
        Reticle(pen, rgba, false);
        break;
    case ESampleIcon::DoubleReticle:
        Reticle(pen, rgba, true);
        break;
    case ESampleIcon::Scope:
        Scope(pen, rgba);
        break;
    case ESampleIcon::CircularArrow:
        CircularArrow(pen, rgba);
        break;
    case ESampleIcon::Grenade:
        Grenade(pen, rgba);
        break;
    case ESampleIcon::PauseBars:
        PauseBars(pen, rgba);
        break;
    case ESampleIcon::Pistol:
        Pistol(pen, rgba);
        break;
    case ESampleIcon::MedkitCross:
        MedkitCross(pen, rgba);
        break;
    case ESampleIcon::ArrowUp:
        ArrowUp(pen, rgba);
        break;
    case ESampleIcon::Chevrons:
        Chevrons(pen, rgba);
        break;
    case ESampleIcon::Pointer:
        Pointer(pen, rgba);
        break;
    case ESampleIcon::Bolt:
        Bolt(pen, rgba);
        break;
    case ESampleIcon::Plunger:
        Plunger(pen, rgba);
        break;
    case ESampleIcon::ExitDoor:
        ExitDoor(pen, rgba);
        break;
    case ESampleIcon::Seat:
        Seat(pen, rgba);
        break;
    case ESampleIcon::PedalUp:
        Pedal(pen, rgba, true);
        break;
    case ESampleIcon::PedalDown:
        Pedal(pen, rgba, false);
        break;
    case ESampleIcon::Clock:
        Clock(pen, rgba);
        break;
    case ESampleIcon::Burst:
        Burst(pen, rgba);
        break;
    case ESampleIcon::Hook:
        Hook(pen, rgba);
        break;
    case ESampleIcon::StickRing:
        pen.Ring(32, 32, 31, 26, kDark);
        pen.Ring(32, 32, 30, 27, rgba);
        pen.Disc(32, 32, 26, 0xFFFFFF18);
        break;
    case ESampleIcon::StickKnob:
        pen.Disc(32, 32, 31, kDark);
        pen.Disc(32, 32, 28, rgba);
        // A highlight off the knob's middle, which keeps its own colour.
        pen.Disc(24, 20, 7, 0xFFFFFF40);
        break;
    case ESampleIcon::TriangleLeft:
        Triangle(pen, rgba, true);
        break;
    case ESampleIcon::TriangleRight:
        Triangle(pen, rgba, false);
        break;
    case ESampleIcon::Coin:
        Coin(pen, rgba);
        break;
    case ESampleIcon::Dot:
        pen.Disc(32, 32, 8, rgba);
        break;
    }
}

void DrawSampleIconPlate(SpriteSheetImage& image, SIconBox box, uint32_t rim, uint32_t fill) {
    Pen pen(image, box);
    pen.Disc(32, 32, 31, fill);
    pen.Ring(32, 32, 31, 28, rim);
}

void DrawSampleBar(SpriteSheetImage& image, float x, float y, float width, float height, float radius, uint32_t rim,
                   uint32_t face) {
    image.AddRoundedRect(x, y, width, height, radius, face);
    // These are image pixels, not grid units. The sheen starts 3 pixels in and ends at half
    // height: a bar 60 high is lightened from 3 to 30. Its radius shrinks by the same 3, floored
    // at 0, to follow the rim's inner corners.
    image.AddRoundedRect(x + 3.0f, y + 3.0f, width - 6.0f, height / 2.0f - 3.0f, std::max(radius - 3.0f, 0.0f),
                         0xFFFFFF1C);
    image.AddFrame(x, y, width, height, 3.0f, radius, rim);
}

} // namespace tools
