/*
 * Picks a level of detail from a box's projected area or from its distance to the camera, and
 * writes a selector's data to a file. Both selectors scan their values from level 0, take the
 * first that fits and fall back to n when none does; the margins shift the comparison depending on
 * the current level. The outline table serves the area method: it names the corners that form the
 * box's silhouette for the side the eye is on.
 */
#include "vantor/scene/CLODSelector.h"

#include "vantor/io/IWriteFile.h"
#include "vantor/scene/ICameraSceneNode.h"
#include "vantor/scene/ISceneNode.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

namespace vantor::scene {

namespace {

// The outline of a box seen from outside, by which of its six slabs the eye lies beyond: bits 1 and 2 for
// x below and above, 4 and 8 for y, 16 above z and 32 below. Corners are numbered 0 (min, min, min),
// 1 (max, min, min), 2 (max, max, min), 3 (min, max, min), then 4 to 7 the same at max z.
struct SBoxOutline {
    uint8_t corners[6];
    uint8_t count;
};

// Fills index 0, the eye inside the box, and the side combinations that cannot occur, such as
// below and above x at once. The 255 entries are padding beyond count.
constexpr SBoxOutline kNone{{255, 255, 255, 255, 255, 255}, 0};

// Corners run round each outline in order and in the same sense, since the signed area sum depends
// on both. One visible face gives four corners, two or three give six. Index 21 (below x, below y,
// above z) leaves out corner 4, the nearest, and corner 2, the farthest, because both project
// inside the outline.
constexpr std::array<SBoxOutline, 64> makeOutlines() {
    std::array<SBoxOutline, 64> table{};
    for (SBoxOutline& outline : table) {
        outline = kNone;
    }
    table[1] = {{0, 4, 7, 3, 255, 255}, 4};
    table[2] = {{1, 2, 6, 5, 255, 255}, 4};
    table[4] = {{0, 1, 5, 4, 255, 255}, 4};
    table[5] = {{0, 1, 5, 4, 7, 3}, 6};
    table[6] = {{0, 1, 2, 6, 5, 4}, 6};
    table[8] = {{2, 3, 7, 6, 255, 255}, 4};
    table[9] = {{0, 4, 7, 6, 2, 3}, 6};
    table[10] = {{1, 2, 3, 7, 6, 5}, 6};
    table[16] = {{4, 5, 6, 7, 255, 255}, 4};
    table[17] = {{0, 4, 5, 6, 7, 3}, 6};
    table[18] = {{1, 2, 6, 7, 4, 5}, 6};
    table[20] = {{0, 1, 5, 6, 7, 4}, 6};
    table[21] = {{0, 1, 5, 6, 7, 3}, 6};
    table[22] = {{0, 1, 2, 6, 7, 4}, 6};
    table[24] = {{2, 3, 7, 4, 5, 6}, 6};
    table[25] = {{0, 4, 5, 6, 2, 3}, 6};
    table[26] = {{1, 2, 3, 7, 4, 5}, 6};
    table[32] = {{0, 3, 2, 1, 255, 255}, 4};
    table[33] = {{0, 4, 7, 3, 2, 1}, 6};
    table[34] = {{0, 3, 2, 6, 5, 1}, 6};
    table[36] = {{0, 3, 2, 1, 5, 4}, 6};
    table[37] = {{1, 5, 4, 7, 3, 2}, 6};
    table[38] = {{0, 3, 2, 6, 5, 4}, 6};
    table[40] = {{0, 3, 7, 6, 2, 1}, 6};
    table[41] = {{0, 4, 7, 6, 2, 1}, 6};
    table[42] = {{0, 3, 7, 6, 5, 1}, 6};
    return table;
}

constexpr std::array<SBoxOutline, 64> kOutlines = makeOutlines();

core::vector3df getCorner(const core::aabbox3df& box, uint32_t corner) {
    const core::vector3df& a = box.MinEdge;
    const core::vector3df& b = box.MaxEdge;
    return {(corner == 1 || corner == 2 || corner == 5 || corner == 6) ? b.X : a.X,
            (corner == 2 || corner == 3 || corner == 6 || corner == 7) ? b.Y : a.Y, corner >= 4 ? b.Z : a.Z};
}

} // namespace

// Layout: the values, the margins, the name's length including its terminator as four bytes,
// lowest first, then the name. No count is written, so a reader has to know n beforehand. A
// three-letter name stores length 4.
void CLODSelector::write(io::IWriteFile& file) const {
    if (!m_values.empty()) {
        file.write(m_values.data(), static_cast<int32_t>(m_values.size() * sizeof(float)));
    }
    if (!m_margins.empty()) {
        file.write(m_margins.data(), static_cast<int32_t>(m_margins.size() * sizeof(float)));
    }
    const auto length = static_cast<uint32_t>(m_name.size() + 1);
    const uint8_t lengthBytes[4] = {static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
                                    static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
    file.write(lengthBytes, 4);
    file.write(m_name.c_str(), static_cast<int32_t>(length));
}

float CProjectedAreaLODSelector::getProjectedArea(ICameraSceneNode& camera, const core::aabbox3df& box) {
    const core::vector3df eye = camera.getAbsolutePosition();
    // An eye below the x range and above the y range gives 1 | 8 = 9. The comparisons are strict,
    // so an eye exactly on a face counts as within that slab.
    const uint32_t side = (eye.X < box.MinEdge.X ? 1u : 0u) | (eye.X > box.MaxEdge.X ? 2u : 0u) |
                          (eye.Y < box.MinEdge.Y ? 4u : 0u) | (eye.Y > box.MaxEdge.Y ? 8u : 0u) |
                          (eye.Z > box.MaxEdge.Z ? 16u : 0u) | (eye.Z < box.MinEdge.Z ? 32u : 0u);
    const SBoxOutline& outline = kOutlines[side];
    if (outline.count == 0) {
        return -1.0f;
    }
    const core::matrix4& view = camera.getViewMatrix();
    const core::matrix4& projection = camera.getProjectionMatrix();
    float x[6];
    float y[6];
    for (uint32_t c = 0; c < outline.count; ++c) {
        const core::vector3df p = view.transformVect(getCorner(box, outline.corners[c]));
        // transformVect yields a point without w, so the projection is worked out by hand;
        // dividing by w gives device coordinates.
        const float w = projection[3] * p.X + projection[7] * p.Y + projection[11] * p.Z + projection[15];
        x[c] = (projection[0] * p.X + projection[4] * p.Y + projection[8] * p.Z + projection[12]) / w;
        y[c] = (projection[1] * p.X + projection[5] * p.Y + projection[9] * p.Z + projection[13]) / w;
    }
    float sum = 0.0f;
    for (uint32_t a = 0; a < outline.count; ++a) {
        const uint32_t b = (a + 1) % outline.count;
        // Trapezoid sum over the edges, the last corner joined to the first. The full screen, from
        // (-1, -1) by way of (1, -1) and (1, 1) to (-1, 1), gives 4 + 0 + 4 + 0, halved to 4.
        sum += (x[a] - x[b]) * (y[a] + y[b]);
    }
    return 0.5f * sum;
}

uint32_t CProjectedAreaLODSelector::selectLevel(ICameraSceneNode* camera, const core::aabbox3df& worldBox,
                                                uint32_t currentLevel, float /*cutOff*/) const {
    const float area = camera != nullptr ? getProjectedArea(*camera, worldBox) : 0.0f;
    const auto n = static_cast<uint32_t>(m_values.size());
    uint32_t level = 0;
    // With thresholds 1 and 0.25, an area of 0.5 gives level 1. The negated test also sends a NaN
    // area to level n.
    while (level < n && !(m_values[level] < area)) {
        ++level;
    }
    // A finer level than the current one must be earned by the margin.
    if (level < n && level < currentLevel && area - m_margins[level] < m_values[level]) {
        // One step coarser at most: in the same case, with current level 2 and margin 0.3, 0.5 -
        // 0.3 is below 0.25, so level 2 stays.
        ++level;
    }
    return level;
}

uint32_t CProjectedAreaLODSelector::getType() const {
    return makeTypeCode('p', 'r', 'o', 'j');
}

uint32_t CDistanceRangeLODSelector::selectLevel(ICameraSceneNode* camera, const core::aabbox3df& worldBox,
                                                uint32_t currentLevel, float cutOff) const {
    const auto n = static_cast<uint32_t>(m_values.size());
    if (n == 0) {
        return 0;
    }
    // Without a camera no finite range lies beyond this distance, so the result is n.
    float distance = FLT_MAX;
    if (camera != nullptr) {
        const core::vector3df eye = camera->getAbsolutePosition();
        const auto into = [](float value, float low, float high) { return std::max(low, std::min(value, high)); };
        // Clamping the eye into the box gives the box's nearest point; an eye inside yields
        // distance 0.
        const core::vector3df nearest(into(eye.X, worldBox.MinEdge.X, worldBox.MaxEdge.X),
                                      into(eye.Y, worldBox.MinEdge.Y, worldBox.MaxEdge.Y),
                                      into(eye.Z, worldBox.MinEdge.Z, worldBox.MaxEdge.Z));
        distance = eye.getDistanceFrom(nearest);
    }
    // A negative cut-off disables this test; otherwise it takes precedence over ranges and
    // margins.
    if (cutOff >= 0.0f && distance >= cutOff) {
        return n;
    }
    for (uint32_t level = 0; level < n; ++level) {
        // Levels coarser than the current one compare the distance moved by their margin.
        const float limit = level > currentLevel ? distance + m_margins[level] : distance;
        if (m_values[level] > limit) {
            return level;
        }
    }
    return n;
}

uint32_t CDistanceRangeLODSelector::getType() const {
    return makeTypeCode('r', 'a', 'n', 'g');
}

} // namespace vantor::scene
