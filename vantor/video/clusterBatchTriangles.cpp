#include "vantor/video/clusterBatchTriangles.h"

#include <bit>
#include <string>

namespace vantor::video {

uint32_t hashClusterCellText(const char* text) {
    uint32_t seed = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        const auto value = static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
        seed ^= value + 0x9e3779b9u + (seed << 6) + (seed >> 2);
    }
    return seed;
}

void clusterByGrid(const std::vector<core::SKdBoxElement>& elements, const core::vector3df& cellSize,
                   SClusterTable& clusters) {
    std::string text;
    for (const core::SKdBoxElement& element : elements) {
        const core::vector3df sum = element.second.MinEdge + element.second.MaxEdge;
        text = std::to_string(static_cast<int32_t>(sum.X * 0.5f / cellSize.X)) +
               std::to_string(static_cast<int32_t>(sum.Y * 0.5f / cellSize.Y)) +
               std::to_string(static_cast<int32_t>(sum.Z * 0.5f / cellSize.Z));
        clusters[hashClusterCellText(text.c_str())].push_back(element.first);
    }
}

void clusterByKdTree(const std::vector<core::SKdBoxElement>& elements, uint32_t verticesPerCluster,
                     const core::aabbox3df& bounds, SClusterTable& clusters) {
    const auto clusterCount = static_cast<uint32_t>(3 * elements.size() / std::max(verticesPerCluster, 1u));
    core::CKdTree<> tree(static_cast<uint32_t>(std::bit_width(clusterCount)), bounds);
    for (const core::SKdBoxElement& element : elements) {
        tree.add(element);
    }
    const uint32_t perCluster = std::max(verticesPerCluster / 3, 1u);
    unsigned long key = 0;
    std::vector<core::SKdBoxElement> nearest;
    while (tree.getElementCount() != 0) {
        const core::SKdBoxElement farthest = *tree.findFarthest();
        tree.remove(farthest);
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
}

} // namespace vantor::video
