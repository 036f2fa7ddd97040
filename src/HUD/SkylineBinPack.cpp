/*
 * Packs rectangles into a bin by tracking the first free row over each stretch of its width.
 * Insert tries the rectangle on the skyline nodes through FitBest, which takes the row from
 * RestingHeight and the score from the chosen heuristic; AddLevel then raises the skyline under
 * the winner. The nodes run from left to right without gaps and together span the bin's width, and
 * the walks over them rely on that. Init has to come before the first Insert, because without it
 * there is no node to rest on.
 */
#include "HUD/SkylineBinPack.h"

#include <algorithm>
#include <limits>
#include <utility>

void SkylineBinPack::Init(int32_t width, int32_t height, uint8_t option, bool allowRotation) {
    m_binWidth = width;
    m_binHeight = height;
    m_option = option;
    m_allowRotation = allowRotation;
    Reset();
}

void SkylineBinPack::Reset() {
    m_usedSurfaceArea = 0;
    m_skyline.assign(1, SkylineNode{0, 0, m_binWidth});
}

SkylineBinPack::Rect SkylineBinPack::Insert(int32_t width, int32_t height, int heuristic) {
    int index = -1;
    Rect placed;
    if (heuristic == kMinWaste) {
        placed = FitMinWaste(width, height, index);
    } else if (heuristic == kBottomLeft) {
        placed = FitBottomLeft(width, height, index);
    }
    // The index stays -1 both when no node fits and for an unknown heuristic; the skyline and the
    // used area are then left untouched.
    if (index < 0) {
        return Rect{};
    }
    AddLevel(static_cast<size_t>(index), placed);
    m_usedSurfaceArea += width * height;
    return placed;
}

bool SkylineBinPack::RestingHeight(std::size_t index, int32_t width, int32_t height, int32_t& y) const {
    if (m_skyline[index].x + width > m_binWidth) {
        return false;
    }
    int32_t left = width;
    y = m_skyline[index].y;
    // The x test above keeps the walk inside the skyline, which covers the whole bin width.
    for (size_t i = index; left > 0 && i < m_skyline.size(); ++i) {
        // The highest node under the rectangle carries it. With nodes {0, 10, 4} and {4, 6, 6},
        // width 6 rests at row 10 on node 0 but at row 6 on node 1.
        y = std::max(y, m_skyline[i].y);
        if (y + height > m_binHeight) {
            return false;
        }
        left -= m_skyline[i].width;
    }
    return y + height <= m_binHeight;
}

int32_t SkylineBinPack::WastedArea(std::size_t index, int32_t width, int32_t y) const {
    const int32_t right = m_skyline[index].x + width;
    int32_t waste = 0;
    for (size_t i = index; i < m_skyline.size() && m_skyline[i].x < right; ++i) {
        const SkylineNode& node = m_skyline[i];
        // Each node adds its gap below y times the part of it under the rectangle. Width 6 at y =
        // 10 over nodes {0, 10, 4} and {4, 6, 6} wastes 0 + 4 * 2 = 8. With y from RestingHeight
        // no gap is negative.
        waste += (y - node.y) * (std::min(node.x + node.width, right) - node.x);
    }
    return waste;
}

template <class Score>
SkylineBinPack::Rect SkylineBinPack::FitBest(int32_t width, int32_t height, int& bestIndex, Score score) const {
    constexpr int32_t kWorst = std::numeric_limits<int32_t>::max();
    std::pair<int32_t, int32_t> best{kWorst, kWorst};
    Rect placed;
    bestIndex = -1;
    const auto consider = [&](size_t i, int32_t w, int32_t h) {
        int32_t y = 0;
        if (!RestingHeight(i, w, h, y)) {
            return;
        }
        // Strictly better only: on a full tie the node found first, the leftmost, stays.
        const std::pair<int32_t, int32_t> scored = score(i, w, h, y);
        if (scored < best) {
            best = scored;
            bestIndex = static_cast<int>(i);
            const SkylineNode& node = m_skyline[i];
            placed = Rect{node.x, y, node.x + w, y + h};
        }
    };
    for (size_t i = 0; i < m_skyline.size(); ++i) {
        consider(i, width, height);
        if (m_allowRotation) {
            // The turned rectangle is tried second, so on equal scores the unturned one stays. A
            // caller can tell the turn from the returned corners.
            consider(i, height, width);
        }
    }
    return placed;
}

SkylineBinPack::Rect SkylineBinPack::FitBottomLeft(int32_t width, int32_t height, int& bestIndex) const {
    // The lowest top edge; on equal tops the narrower node.
    return FitBest(width, height, bestIndex, [this](size_t i, int32_t /*w*/, int32_t h, int32_t y) {
        return std::pair{y + h, m_skyline[i].width};
    });
}

SkylineBinPack::Rect SkylineBinPack::FitMinWaste(int32_t width, int32_t height, int& bestIndex) const {
    // The least area left empty under the rectangle; on equal waste the lower top edge.
    return FitBest(width, height, bestIndex, [this](size_t i, int32_t w, int32_t h, int32_t y) {
        return std::pair{WastedArea(i, w, y), y + h};
    });
}

// A 4 x 3 rectangle on a fresh skyline 10 wide inserts {0, 3, 4} and cuts {0, 0, 10} down to {4,
// 0, 6}, so the widths still add up to 10.
void SkylineBinPack::AddLevel(std::size_t index, const Rect& placed) {
    const SkylineNode added{placed.x0, placed.y1, placed.x1 - placed.x0};
    m_skyline.insert(m_skyline.begin() + static_cast<std::ptrdiff_t>(index), added);
    const int32_t right = added.x + added.width;
    // Cut the nodes now under the new one from the left; drop those covered whole.
    for (size_t i = index + 1; i < m_skyline.size();) {
        SkylineNode& node = m_skyline[i];
        if (node.x >= right) {
            break;
        }
        const int32_t overlap = right - node.x;
        node.x += overlap;
        node.width -= overlap;
        if (node.width > 0) {
            break;
        }
        // The following node moves into slot i, so i must not advance here.
        m_skyline.erase(m_skyline.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // Neighbours of one height become one node.
    for (size_t i = 0; i + 1 < m_skyline.size();) {
        if (m_skyline[i].y == m_skyline[i + 1].y) {
            // Staying at i lets a run of three or more equal heights collapse into one node.
            m_skyline[i].width += m_skyline[i + 1].width;
            m_skyline.erase(m_skyline.begin() + static_cast<std::ptrdiff_t>(i + 1));
        } else {
            ++i;
        }
    }
}
