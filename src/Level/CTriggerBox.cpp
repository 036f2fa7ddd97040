/*
 * Keeps one size as two axis-aligned boxes, local and placed in the world, and answers either test
 * by clipping the segment's line against the matching box.
 */
#include "Level/CTriggerBox.h"

#include "vantor/core/GeometryHelpers.h"
#include "vantor/core/line3d.h"

namespace {

bool SegmentMeetsBox(const vantor::core::aabbox3df& box, const SCapsule& segment) {
    float entry = 0.0f;
    float exit = 0.0f;
    return ClipSegmentToBox(box, vantor::core::line3df(segment.start, segment.end), entry, exit);
}

} // namespace

CTriggerBox::CTriggerBox(const vantor::core::vector3df& size, const vantor::core::vector3df& position,
                         const vantor::core::vector3df& scale) {
    const vantor::core::vector3df low(-size.X * 0.5f, -size.Y * 0.5f, 0.0f);
    const vantor::core::vector3df high(size.X * 0.5f, size.Y * 0.5f, size.Z);
    // The box starts as one corner point and grows to take in the other.
    m_localBox.reset(low);
    m_localBox.addInternalPoint(high);
    // A negative scale swaps the corners of an axis: the box takes them in order again.
    const auto scaled = [&scale](const vantor::core::vector3df& corner) {
        return vantor::core::vector3df(corner.X * scale.X, corner.Y * scale.Y, corner.Z * scale.Z);
    };
    // With size (2, 4, 3), position (10, 0, 0) and scale (-1, 1, 1), the corners land at x 11 and
    // 9, and the box runs from 9 to 11.
    m_worldBox.reset(position + scaled(low));
    m_worldBox.addInternalPoint(position + scaled(high));
}

bool CTriggerBox::TestWorld(const SCapsule& segment) const {
    return SegmentMeetsBox(m_worldBox, segment);
}

bool CTriggerBox::TestLocal(const SCapsule& segment) const {
    return SegmentMeetsBox(m_localBox, segment);
}
