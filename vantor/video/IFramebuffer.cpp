/*
 * Converts rectangles between the logical area and the turned device surface, and keeps size,
 * offset and margin consistent when the surface or its orientation changes. Both mappings read the
 * current m_size, m_offset, m_margin and m_orientation, so their result depends on when they are
 * called. setOrientation builds on this: it maps out to device coordinates under the old state,
 * changes the fields, and maps back under the new one. It and resize both finish in setViewport,
 * which clamps the viewport to the new size.
 */
#include "vantor/video/IFramebuffer.h"

#include <algorithm>
#include <utility>

namespace vantor::video {

void IFramebuffer::logicalToDevice(core::rect<int>& rectangle) const {
    if (isPlain()) {
        return;
    }
    const int32_t w = getSurfaceWidth();
    const int32_t h = getSurfaceHeight();
    // The offset is added first because w and h span the whole surface, margin included. On a 100
    // x 50 surface with no offset, orientation 1 takes the point (10, 5) to (5, 90).
    auto map = [&](core::vector2d<int>& corner) {
        const int32_t x = corner.X + m_offset.X;
        const int32_t y = corner.Y + m_offset.Y;
        switch (m_orientation) {
        case 1:
            corner = {y, w - x};
            break;
        case 2:
            corner = {w - x, h - y};
            break;
        case 3:
            corner = {h - y, x};
            break;
        default:
            corner = {x, y};
            break;
        }
    };
    map(rectangle.UpperLeftCorner);
    map(rectangle.LowerRightCorner);
    // A turn reverses one axis or both, which would leave the corners inverted. With w = 100 in
    // orientation 1, X from 10 to 30 becomes Y from 90 to 70, and the swap restores 70 to 90.
    if (m_orientation == 1 || m_orientation == 2) {
        std::swap(rectangle.UpperLeftCorner.Y, rectangle.LowerRightCorner.Y);
    }
    if (m_orientation == 2 || m_orientation == 3) {
        std::swap(rectangle.UpperLeftCorner.X, rectangle.LowerRightCorner.X);
    }
}

void IFramebuffer::deviceToLogical(core::rect<int>& rectangle) const {
    if (isPlain()) {
        return;
    }
    const int32_t w = getSurfaceWidth();
    const int32_t h = getSurfaceHeight();
    // Each case solves its counterpart in logicalToDevice for x and y, then takes the offset off:
    // with w = 100 in orientation 1, (5, 90) gives back (10, 5).
    auto map = [&](core::vector2d<int>& corner) {
        const int32_t x = corner.X;
        const int32_t y = corner.Y;
        switch (m_orientation) {
        case 1:
            corner = {w - y - m_offset.X, x - m_offset.Y};
            break;
        case 2:
            corner = {w - x - m_offset.X, h - y - m_offset.Y};
            break;
        case 3:
            corner = {y - m_offset.X, h - x - m_offset.Y};
            break;
        default:
            corner = {x - m_offset.X, y - m_offset.Y};
            break;
        }
    };
    map(rectangle.UpperLeftCorner);
    map(rectangle.LowerRightCorner);
    if (m_orientation == 1 || m_orientation == 2) {
        std::swap(rectangle.UpperLeftCorner.X, rectangle.LowerRightCorner.X);
    }
    if (m_orientation == 2 || m_orientation == 3) {
        std::swap(rectangle.UpperLeftCorner.Y, rectangle.LowerRightCorner.Y);
    }
}

void IFramebuffer::setOrientation(int orientation) {
    core::rect<int> viewport = m_viewport;
    logicalToDevice(viewport);
    core::rect<int> area(m_offset.X, m_offset.Y, m_offset.X + m_size.Width, m_offset.Y + m_size.Height);

    // The whole surface becomes the logical area before the area is mapped out and back.
    m_size = {getSurfaceWidth(), getSurfaceHeight()};
    // The area's corners already include the offset, so it must be zero here or the mapping would
    // add it twice.
    m_offset = {};
    m_margin = {};
    logicalToDevice(area);
    // Width and height trade places only between an even and an odd orientation: 0 to 3 swaps
    // them, 1 to 3 does not. The test needs the old m_orientation, so it comes before the
    // assignment.
    if (((orientation ^ m_orientation) & 1) != 0) {
        std::swap(m_size.Width, m_size.Height);
    }
    m_orientation = orientation;
    deviceToLogical(area);

    // The edges are clamped to the surface and the margin takes what is left: on a width of 100,
    // an area from 10 to 90 gives offset 10, margin 20 and size 80.
    const int32_t ux = std::min(m_size.Width, area.LowerRightCorner.X);
    const int32_t tx = std::min(ux, std::max(area.UpperLeftCorner.X, 0));
    const int32_t uy = std::min(m_size.Height, area.LowerRightCorner.Y);
    const int32_t ty = std::min(uy, std::max(area.UpperLeftCorner.Y, 0));
    m_offset = {tx, ty};
    m_margin = {m_size.Width + tx - ux, m_size.Height + ty - uy};
    m_size = {ux - tx, uy - ty};

    deviceToLogical(viewport);
    setViewport(viewport);
}

void IFramebuffer::resize(const core::dimension2d<int>& size, int orientation) {
    int32_t width = size.Width;
    int32_t height = size.Height;
    if ((orientation & 1) != 0) {
        std::swap(width, height);
    }
    // With a margin, the logical area keeps its place and size as far as the surface allows. A
    // width of 770 at offset 10 stays 770 on a surface 1000 wide (margin 230), and shrinks to 490
    // on one 500 wide (margin 10).
    if (m_margin.Width != 0 || m_margin.Height != 0) {
        const int32_t rx = std::min(width, m_size.Width + m_offset.X);
        m_offset.X = std::min(rx, std::max(m_offset.X, 0));
        m_margin.Width = m_offset.X + width - rx;
        const int32_t ry = std::min(height, m_size.Height + m_offset.Y);
        m_offset.Y = std::min(ry, std::max(m_offset.Y, 0));
        m_margin.Height = m_offset.Y + height - ry;
    }
    // This must be decided before m_size changes, since it compares the viewport with the old
    // size.
    const bool wholeViewport = m_viewport.getWidth() == m_size.Width && m_viewport.getHeight() == m_size.Height;
    const core::rect<int> oldViewport = m_viewport;
    m_size = {width - m_margin.Width, height - m_margin.Height};
    setViewport(wholeViewport ? core::rect<int>(0, 0, m_size.Width, m_size.Height) : oldViewport);
}

} // namespace vantor::video
