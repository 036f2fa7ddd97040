#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Packs rectangles into one bin by keeping its skyline: the first free row over every column, as a list of
// horizontal segments. Rectangles are placed edge to edge and never removed one by one; Reset empties the bin.
class SkylineBinPack {
public:
    // One horizontal segment of the skyline.
    struct SkylineNode {
        int32_t x;     // left edge
        int32_t y;     // first free row over the segment
        int32_t width; // length
        bool operator==(const SkylineNode&) const = default;
    };
    // {x0, y0, x1, y1} with x1 = x0 + width; all -1 when there is no place.
    struct Rect {
        int32_t x0 = -1;
        int32_t y0 = -1;
        int32_t x1 = -1;
        int32_t y1 = -1;
        bool operator==(const Rect&) const = default;
    };
    static constexpr int kBottomLeft = 0;
    static constexpr int kMinWaste = 1;

    void Init(int32_t width, int32_t height, uint8_t option, bool allowRotation);
    void Reset();
    // Places a width x height rectangle by the heuristic (kBottomLeft or kMinWaste); {-1, -1, -1, -1} when it
    // fits nowhere or the heuristic is unknown.
    Rect Insert(int32_t width, int32_t height, int heuristic);

    const std::vector<SkylineNode>& GetSkyline() const { return m_skyline; }
    int32_t GetUsedSurfaceArea() const { return m_usedSurfaceArea; }
    int32_t GetBinWidth() const { return m_binWidth; }
    int32_t GetBinHeight() const { return m_binHeight; }

private:
    // The row a rectangle with its left edge on node `index` rests on; false when it does not fit there.
    bool RestingHeight(std::size_t index, int32_t width, int32_t height, int32_t& y) const;
    // The area left empty under a rectangle resting at y from node `index`.
    int32_t WastedArea(std::size_t index, int32_t width, int32_t y) const;
    // The placement whose score (a pair, compared in order) is lowest over every node and orientation.
    template <class Score>
    Rect FitBest(int32_t width, int32_t height, int& bestIndex, Score score) const;
    Rect FitBottomLeft(int32_t width, int32_t height, int& bestIndex) const;
    Rect FitMinWaste(int32_t width, int32_t height, int& bestIndex) const;
    // Raises the skyline under the placed rectangle, which rests on node `index`.
    void AddLevel(std::size_t index, const Rect& placed);

    int32_t m_binWidth = 0;
    int32_t m_binHeight = 0;
    std::vector<SkylineNode> m_skyline;
    int32_t m_usedSurfaceArea = 0;
    uint8_t m_option = 0;
    bool m_allowRotation = false;
};
