/*
 * Sorts triangles into clusters by the position of their boxes, either by hashing the grid cell of
 * the box centre or by repeatedly taking the farthest triangle and its neighbours out of a k-d
 * tree. Both add triangle numbers to the caller's table without clearing it first.
 */
#include "vantor/video/clusterBatchTriangles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <utility>

namespace vantor::video {

uint32_t hashClusterCellText(const char* text) {
    uint32_t seed = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        // Goes through signed char so that a byte above 127 gives the same hash whether plain char
        // is signed or not.
        const auto value = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
        seed ^= value + 0x9e3779b9u + (seed << 6) + (seed >> 2);
    }
    return seed;
}

namespace {

bool isClusterableCoordinate(float value) {
    return std::fabs(value) <= kMaxClusterCoordinate; // false for NaN
}

// The grid cell number of a coordinate: truncated toward zero and held to the 32-bit range (a float to int
// conversion out of range is undefined); 0 for NaN.
int32_t gridCellNumber(float coordinate) {
    if (std::isnan(coordinate)) {
        return 0;
    }
    // 2147483520 is the largest float below 2^31.
    return static_cast<int32_t>(std::clamp(coordinate, -2147483648.0f, 2147483520.0f));
}

} // namespace

bool isClusterableBox(const core::aabbox3df& box) {
    return isClusterableCoordinate(box.MinEdge.X) && isClusterableCoordinate(box.MinEdge.Y) &&
           isClusterableCoordinate(box.MinEdge.Z) && isClusterableCoordinate(box.MaxEdge.X) &&
           isClusterableCoordinate(box.MaxEdge.Y) && isClusterableCoordinate(box.MaxEdge.Z);
}

void clusterByGrid(const std::vector<core::SKdBoxElement>& elements, const core::vector3df& cellSize,
                   SClusterTable& clusters) {
    std::string text;
    for (const core::SKdBoxElement& element : elements) {
        const core::vector3df sum = element.second.MinEdge + element.second.MaxEdge;
        // No separator stands between the numbers, so cells (1, 23, 4) and (12, 3, 4) both give
        // "1234" and share a cluster.
        text = std::to_string(gridCellNumber(sum.X * 0.5f / cellSize.X)) +
               std::to_string(gridCellNumber(sum.Y * 0.5f / cellSize.Y)) +
               std::to_string(gridCellNumber(sum.Z * 0.5f / cellSize.Z));
        clusters[hashClusterCellText(text.c_str())].push_back(element.first);
    }
}

void clusterByKdTree(const std::vector<core::SKdBoxElement>& elements, uint32_t verticesPerCluster,
                     const core::aabbox3df& bounds, SClusterTable& clusters) {
    // Boxes with coordinates that are not numbers, or so large that distances overflow, have no place in the
    // tree: they would be found neither as the farthest nor when removed.
    std::vector<unsigned int> unclusterable;
    core::aabbox3df clusterableBounds = core::aabbox3df::empty();
    for (const core::SKdBoxElement& element : elements) {
        if (isClusterableBox(element.second)) {
            clusterableBounds.addInternalPoint(element.second.MinEdge);
            clusterableBounds.addInternalPoint(element.second.MaxEdge);
        } else {
            unclusterable.push_back(element.first);
        }
    }
    const auto clusterCount = static_cast<uint32_t>(3 * elements.size() / std::max(verticesPerCluster, 1u));
    // The tree's first argument grows with the logarithm of the expected cluster count: 1000
    // triangles at 300 vertices per cluster give 3000 / 300 = 10, whose bit width is 4.
    core::CKdTree<> tree(static_cast<uint32_t>(std::bit_width(clusterCount)),
                         isClusterableBox(bounds) ? bounds : clusterableBounds);
    for (const core::SKdBoxElement& element : elements) {
        if (isClusterableBox(element.second)) {
            tree.add(element);
        }
    }
    // Three vertices make a triangle, so 300 vertices ask for 100 neighbours; the maximum keeps at
    // least one.
    const uint32_t perCluster = std::max(verticesPerCluster / 3, 1u);
    unsigned long key = 0;
    std::vector<core::SKdBoxElement> nearest;
    while (tree.getElementCount() != 0) {
        const core::SKdBoxElement* found = tree.findFarthest();
        if (found == nullptr) {
            break;
        }
        // Copied, because the pointer leads into the tree and the element is removed next.
        const core::SKdBoxElement farthest = *found;
        // Removed before the search, so that it is not found as its own neighbour. A removal that
        // takes nothing ends the loop, which would otherwise find the same element for ever.
        if (tree.remove(farthest) == 0) {
            break;
        }
        nearest.clear();
        tree.findKNearest(perCluster, farthest, nearest);
        std::vector<unsigned int>& cluster = clusters[key];
        cluster.push_back(farthest.first);
        for (const core::SKdBoxElement& element : nearest) {
            tree.remove(element);
            cluster.push_back(element.first);
        }
        ++key;
    }
    if (!unclusterable.empty()) {
        // After the loop key is the first unused number.
        clusters[key] = std::move(unclusterable);
    }
}

} // namespace vantor::video
