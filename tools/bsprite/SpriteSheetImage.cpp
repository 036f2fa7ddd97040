// The sheet images' pixels: the rectangle fills, then the vector shapes blended over them.
#include "tools/bsprite/SpriteSheetWriter.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tools {

namespace {

using Shape = SpriteSheetImage::Shape;

// Whether the point lies inside a rounded rectangle.
bool InRoundedRect(const Shape& shape, float px, float py) {
    if (px < shape.x || py < shape.y || px > shape.x + shape.width || py > shape.y + shape.height) {
        return false;
    }
    // A radius over half the shorter side is cut to it: a 40 by 10 rectangle with radius 8 gets
    // round ends of 5.
    const float r = std::min({shape.radius, shape.width / 2.0f, shape.height / 2.0f});
    if (r <= 0.0f) {
        return true;
    }
    // The clamp finds the nearest point of the rectangle shrunk by r. Beside a straight side it
    // differs on one axis by at most r; in a corner it is the corner circle's centre, so the test
    // below rounds only the corners.
    const float cx = std::clamp(px, shape.x + r, shape.x + shape.width - r);
    const float cy = std::clamp(py, shape.y + r, shape.y + shape.height - r);
    return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
}

// Whether the angle (degrees, any turn) lies on the arc from `from` clockwise to `to`.
bool OnArc(float degrees, float from, float to) {
    // Tested first because the reduction below would turn a span of 360 into 0.
    if (to - from >= 360.0f) {
        return true;
    }
    // The second fmod, after adding a turn, brings negative differences into 0 to 360. From 180 to
    // 270 the span is 90; a point at -135 differs by -315, becomes 45 and is on the arc.
    const float span = std::fmod(std::fmod(to - from, 360.0f) + 360.0f, 360.0f);
    const float offset = std::fmod(std::fmod(degrees - from, 360.0f) + 360.0f, 360.0f);
    return offset <= span;
}

// The shape keeps the ellipse's bounding box, so the radii are half its sides. They scale the
// point onto a unit circle, where inner is the hole's share of the radius.
bool InEllipse(const Shape& shape, float px, float py) {
    const float rx = shape.width / 2.0f;
    const float ry = shape.height / 2.0f;
    if (rx <= 0.0f || ry <= 0.0f) {
        return false;
    }
    const float dx = (px - shape.x - rx) / rx;
    const float dy = (py - shape.y - ry) / ry;
    const float distance = dx * dx + dy * dy;
    if (distance > 1.0f || distance < shape.inner * shape.inner) {
        return false;
    }
    // Multiplied back by the radii, so the angle is the one seen on the image and not that of the
    // unit circle. With y downwards it runs clockwise from +x.
    const float degrees = std::atan2(dy * ry, dx * rx) * 180.0f / std::numbers::pi_v<float>;
    return OnArc(degrees, shape.from, shape.to);
}

// Counts the edges that a ray from the point towards +x crosses; an odd count is inside, so a
// notch stays clear. Starting j at the last point includes the edge that closes the outline.
bool InPolygon(const Shape& shape, float px, float py) {
    const std::vector<float>& p = shape.points;
    const size_t count = p.size() / 2;
    bool inside = false;
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        const float xi = p[2 * i];
        const float yi = p[2 * i + 1];
        const float xj = p[2 * j];
        const float yj = p[2 * j + 1];
        // The strict comparison puts an end level with the ray on one fixed side, so edges sharing
        // that corner agree about it. A level edge fails here, which keeps yj - yi from being 0 in
        // the division.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) {
            inside = !inside;
        }
    }
    return inside;
}

bool InLine(const Shape& shape, float px, float py) {
    const float x0 = shape.points[0];
    const float y0 = shape.points[1];
    const float dx = shape.points[2] - x0;
    const float dy = shape.points[3] - y0;
    const float length = dx * dx + dy * dy;
    // How far along the segment the nearest point lies, held to 0 to 1, which rounds the ends.
    // length is the squared length; when it is 0 both ends coincide and the line is a dot.
    const float t = length > 0.0f ? std::clamp(((px - x0) * dx + (py - y0) * dy) / length, 0.0f, 1.0f) : 0.0f;
    const float ex = px - (x0 + t * dx);
    const float ey = py - (y0 + t * dy);
    return ex * ex + ey * ey <= shape.radius * shape.radius;
}

bool Covers(const Shape& shape, float px, float py) {
    switch (shape.kind) {
    case Shape::Kind::RoundedRect:
        return InRoundedRect(shape, px, py);
    case Shape::Kind::Ellipse:
        return InEllipse(shape, px, py);
    case Shape::Kind::Polygon:
        return shape.points.size() >= 6 && InPolygon(shape, px, py);
    case Shape::Kind::Line:
        return shape.points.size() >= 4 && InLine(shape, px, py);
    }
    return false;
}

// The pixels the shape may touch: x0, y0, x1, y1 (exclusive).
std::array<float, 4> BoundsOf(const Shape& shape) {
    if (shape.kind == Shape::Kind::RoundedRect || shape.kind == Shape::Kind::Ellipse) {
        return {shape.x, shape.y, shape.x + shape.width, shape.y + shape.height};
    }
    // Starts inside out, so the first point sets all four sides. With no points it stays so, and
    // Render visits no pixel.
    std::array<float, 4> box{1e9f, 1e9f, -1e9f, -1e9f};
    for (size_t i = 0; i + 1 < shape.points.size(); i += 2) {
        box = {std::min(box[0], shape.points[i]), std::min(box[1], shape.points[i + 1]),
               std::max(box[2], shape.points[i]), std::max(box[3], shape.points[i + 1])};
    }
    const float grow = shape.kind == Shape::Kind::Line ? shape.radius : 0.0f;
    return {box[0] - grow, box[1] - grow, box[2] + grow, box[3] + grow};
}

// Where a pixel lies against a shape, told cheaply: wholly inside, wholly outside, or across its edge.
enum class EPlace { Inside, Outside, Edge };

EPlace PlaceOf(const Shape& shape, float x, float y) {
    if (shape.kind == Shape::Kind::RoundedRect) {
        const float x1 = shape.x + shape.width;
        const float y1 = shape.y + shape.height;
        if (x + 1.0f <= shape.x || y + 1.0f <= shape.y || x >= x1 || y >= y1) {
            return EPlace::Outside;
        }
        const float r = std::min({shape.radius, shape.width / 2.0f, shape.height / 2.0f});
        const bool acrossX = x >= shape.x && x + 1.0f <= x1;
        const bool acrossY = y >= shape.y && y + 1.0f <= y1;
        const bool innerX = x >= shape.x + r && x + 1.0f <= x1 - r;
        const bool innerY = y >= shape.y + r && y + 1.0f <= y1 - r;
        // Inside means within the cross left by taking out the four corner squares of side r;
        // pixels touching those squares are left to the samples.
        return (acrossX && innerY) || (acrossY && innerX) ? EPlace::Inside : EPlace::Edge;
    }
    if (shape.kind == Shape::Kind::Ellipse) {
        const float rx = shape.width / 2.0f;
        const float ry = shape.height / 2.0f;
        if (rx <= 0.0f || ry <= 0.0f) {
            return EPlace::Outside;
        }
        const float dx = (x + 0.5f - shape.x - rx) / rx;
        const float dy = (y + 0.5f - shape.y - ry) / ry;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Half the pixel's diagonal, in the ellipse's unit, with room for its flattening.
        const float margin = 0.75f / std::min(rx, ry);
        // d is measured at the pixel's centre and the margin covers the rest of it: with radius 15
        // it is 0.05, so pixels below 0.95 are within the outer edge and those beyond 1.05 are
        // outside.
        if (d - margin > 1.0f || d + margin < shape.inner) {
            return EPlace::Outside;
        }
        // This test ignores angles, so a partial arc is never reported as Inside.
        const bool whole = shape.to - shape.from >= 360.0f;
        return whole && d + margin < 1.0f && d - margin > shape.inner ? EPlace::Inside : EPlace::Edge;
    }
    return EPlace::Edge;
}

// The share of the pixel at (x, y) the shape covers: whole or none where that is plain, or where its corners and
// centre agree; else 4 x 4 samples.
float Coverage(const Shape& shape, int32_t x, int32_t y) {
    const auto fx = static_cast<float>(x);
    const auto fy = static_cast<float>(y);
    switch (PlaceOf(shape, fx, fy)) {
    case EPlace::Inside:
        return 1.0f;
    case EPlace::Outside:
        return 0.0f;
    case EPlace::Edge:
        break;
    }
    const bool a = Covers(shape, fx, fy);
    if (shape.kind != Shape::Kind::RoundedRect && shape.kind != Shape::Kind::Ellipse &&
        a == Covers(shape, fx + 1.0f, fy) && a == Covers(shape, fx, fy + 1.0f) &&
        a == Covers(shape, fx + 1.0f, fy + 1.0f) && a == Covers(shape, fx + 0.5f, fy + 0.5f)) {
        return a ? 1.0f : 0.0f;
    }
    int inside = 0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            // Samples sit at the middles of a 4 by 4 grid, 0.125 to 0.875 across the pixel; 10
            // hits give 0.625.
            inside +=
                Covers(shape, fx + (static_cast<float>(sx) + 0.5f) / 4.0f, fy + (static_cast<float>(sy) + 0.5f) / 4.0f)
                    ? 1
                    : 0;
        }
    }
    return static_cast<float>(inside) / 16.0f;
}

// The colour over the pixel with the coverage, straight alpha.
uint32_t BlendOver(uint32_t below, uint32_t colour, float coverage) {
    const float sa = static_cast<float>(colour & 0xFF) / 255.0f * coverage;
    const float da = static_cast<float>(below & 0xFF) / 255.0f;
    const float a = sa + da * (1.0f - sa);
    if (a <= 0.0f) {
        return 0;
    }
    uint32_t out = static_cast<uint32_t>(std::lround(a * 255.0f));
    // Shifts 8, 16 and 24 are blue, green and red. Each is weighted by its own alpha and divided
    // by the total, so over a clear pixel the colour stays as given. White at alpha 0x80 over
    // opaque black gives 0x808080FF.
    for (int shift = 8; shift <= 24; shift += 8) {
        const float s = static_cast<float>((colour >> shift) & 0xFF);
        const float d = static_cast<float>((below >> shift) & 0xFF);
        const float c = (s * sa + d * da * (1.0f - sa)) / a;
        out |= static_cast<uint32_t>(std::clamp(std::lround(c), 0L, 255L)) << shift;
    }
    return out;
}

} // namespace

void SpriteSheetImage::AddRoundedRect(float x, float y, float w, float h, float radius, uint32_t rgba) {
    Shape shape;
    shape.kind = Shape::Kind::RoundedRect;
    shape.x = x;
    shape.y = y;
    shape.width = w;
    shape.height = h;
    shape.radius = radius;
    shape.rgba = rgba;
    // The image's clip at the time of the call goes with the shape; Render cuts the shape's box to
    // it.
    shape.clip = clip;
    shapes.push_back(shape);
}

void SpriteSheetImage::AddFrame(float x, float y, float w, float h, float thickness, float radius, uint32_t rgba) {
    // Four bars whose ends meet at the corners, rounded with the outer corners when the radius asks.
    if (radius <= 0.0f) {
        // The sides start and stop a thickness short of the corners, so no area is blended twice
        // when the colour is translucent: a frame 50 high and 3 thick has sides of 44.
        AddRoundedRect(x, y, w, thickness, 0.0f, rgba);
        AddRoundedRect(x, y + h - thickness, w, thickness, 0.0f, rgba);
        AddRoundedRect(x, y + thickness, thickness, h - 2.0f * thickness, 0.0f, rgba);
        AddRoundedRect(x + w - thickness, y + thickness, thickness, h - 2.0f * thickness, 0.0f, rgba);
        return;
    }
    const float r = radius;
    // Radius 10 and thickness 3 leave an inner radius of 7. A thickness above the radius gives 0
    // and solid corners.
    const float inner = std::max(r - thickness, 0.0f);
    AddRoundedRect(x + r, y, w - 2.0f * r, thickness, 0.0f, rgba);
    AddRoundedRect(x + r, y + h - thickness, w - 2.0f * r, thickness, 0.0f, rgba);
    AddRoundedRect(x, y + r, thickness, h - 2.0f * r, 0.0f, rgba);
    AddRoundedRect(x + w - thickness, y + r, thickness, h - 2.0f * r, 0.0f, rgba);
    const float share = r > 0.0f ? inner / r : 0.0f;
    // Each corner is a quarter ring; angles run clockwise with y downwards, so 180 to 270 is the
    // upper left.
    const struct {
        float cx, cy, from, to;
    } corners[] = {{x + r, y + r, 180.0f, 270.0f},
                   {x + w - r, y + r, 270.0f, 360.0f},
                   {x + w - r, y + h - r, 0.0f, 90.0f},
                   {x + r, y + h - r, 90.0f, 180.0f}};
    for (const auto& corner : corners) {
        AddRing(corner.cx, corner.cy, r, share * r, rgba, corner.from, corner.to);
    }
}

void SpriteSheetImage::AddEllipse(float centreX, float centreY, float radiusX, float radiusY, uint32_t rgba) {
    Shape shape;
    shape.kind = Shape::Kind::Ellipse;
    shape.x = centreX - radiusX;
    shape.y = centreY - radiusY;
    shape.width = 2.0f * radiusX;
    shape.height = 2.0f * radiusY;
    shape.rgba = rgba;
    shape.clip = clip;
    shapes.push_back(shape);
}

void SpriteSheetImage::AddRing(float centreX, float centreY, float outer, float inner, uint32_t rgba, float from,
                               float to) {
    // Adds a full ellipse, then turns it into a ring in place. The reference holds as long as
    // nothing else is added to shapes.
    AddEllipse(centreX, centreY, outer, outer, rgba);
    Shape& shape = shapes.back();
    shape.inner = outer > 0.0f ? inner / outer : 0.0f;
    shape.from = from;
    shape.to = to;
}

void SpriteSheetImage::AddPolygon(const std::vector<float>& points, uint32_t rgba) {
    Shape shape;
    shape.kind = Shape::Kind::Polygon;
    shape.points = points;
    shape.rgba = rgba;
    shape.clip = clip;
    shapes.push_back(shape);
}

void SpriteSheetImage::AddLine(float x0, float y0, float x1, float y1, float thickness, uint32_t rgba) {
    Shape shape;
    shape.kind = Shape::Kind::Line;
    shape.points = {x0, y0, x1, y1};
    shape.radius = thickness / 2.0f;
    shape.rgba = rgba;
    shape.clip = clip;
    shapes.push_back(shape);
}

std::vector<uint32_t> SpriteSheetImage::Render() const {
    std::vector<uint32_t> pixels(size_t{width} * height, 0u);
    const auto w = static_cast<int64_t>(width);
    const auto h = static_cast<int64_t>(height);
    for (const Fill& fill : fills) {
        // Computed in 64 bits, so x + width can't overflow before being cut to the image.
        const int64_t x0 = std::clamp<int64_t>(fill.x, 0, w);
        const int64_t y0 = std::clamp<int64_t>(fill.y, 0, h);
        const int64_t x1 = std::clamp<int64_t>(int64_t{fill.x} + fill.width, 0, w);
        const int64_t y1 = std::clamp<int64_t>(int64_t{fill.y} + fill.height, 0, h);
        for (int64_t y = y0; y < y1; ++y) {
            // Fills replace what is there, alpha included, and a later one wins; shapes are drawn
            // after all of them, whatever the order of adding.
            std::fill(pixels.begin() + y * w + x0, pixels.begin() + y * w + x1, fill.rgba);
        }
    }
    for (const Shape& shape : shapes) {
        std::array<float, 4> box = BoundsOf(shape);
        box = {std::max(box[0], shape.clip[0]), std::max(box[1], shape.clip[1]), std::min(box[2], shape.clip[2]),
               std::min(box[3], shape.clip[3])};
        // Rounded outwards so partly covered pixels are visited: 10.4 to 20.2 gives 10 up to but
        // not including 21. The clamp also keeps the casts in range for huge coordinates.
        const auto x0 = static_cast<int32_t>(std::clamp<float>(std::floor(box[0]), 0.0f, static_cast<float>(w)));
        const auto y0 = static_cast<int32_t>(std::clamp<float>(std::floor(box[1]), 0.0f, static_cast<float>(h)));
        const auto x1 = static_cast<int32_t>(std::clamp<float>(std::ceil(box[2]), 0.0f, static_cast<float>(w)));
        const auto y1 = static_cast<int32_t>(std::clamp<float>(std::ceil(box[3]), 0.0f, static_cast<float>(h)));
        for (int32_t y = y0; y < y1; ++y) {
            for (int32_t x = x0; x < x1; ++x) {
                const float coverage = Coverage(shape, x, y);
                if (coverage > 0.0f) {
                    uint32_t& pixel = pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
                    pixel = BlendOver(pixel, shape.rgba, coverage);
                }
            }
        }
    }
    return pixels;
}

uint32_t SpriteSheetImage::PixelAt(uint32_t x, uint32_t y) const {
    // Renders the whole image for one pixel, so to read many, call Render once. Outside the image
    // the answer is 0.
    return x < width && y < height ? Render()[size_t{y} * width + x] : 0u;
}

std::string SpriteSheetImage::WritePng() const {
    std::vector<uint8_t> bytes;
    bytes.reserve(size_t{width} * height * 4);
    for (const uint32_t rgba : Render()) {
        // Highest byte first gives R, G, B, A in memory on any machine, as PNG_FORMAT_RGBA asks.
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<uint8_t>((rgba >> shift) & 0xFF));
        }
    }
    // Written by libpng at its fastest compression: the sheets are large and mostly clear.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    image.flags = PNG_IMAGE_FLAG_FAST;
    png_alloc_size_t size = 0;
    // With no buffer this call only reports the size needed; the second writes. Either failing
    // gives an empty string.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, bytes.data(), 0, nullptr) == 0) {
        return {};
    }
    std::string png(size, '\0');
    if (png_image_write_to_memory(&image, png.data(), &size, 0, bytes.data(), 0, nullptr) == 0) {
        return {};
    }
    png.resize(size);
    return png;
}

} // namespace tools
