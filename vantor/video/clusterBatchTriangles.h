#pragma once

#include "vantor/core/CKdTree.h"

#include <cstdint>
#include <map>
#include <vector>

namespace vantor::video {

// Triangle numbers by cluster key, in ascending key order.
using SClusterTable = std::map<unsigned long, std::vector<unsigned int>>;

// The largest coordinate magnitude the clusterers measure distances with: squared distances between points
// inside it stay finite in float.
constexpr float kMaxClusterCoordinate = 1e18f;

// True when every coordinate of the box is a number within kMaxClusterCoordinate.
bool isClusterableBox(const core::aabbox3df& box);

// Clusters the triangles (element id = triangle number, box = the triangle's box) by the grid cell of their box
// centre: the cell numbers along x, y and z (truncated toward zero, held to the 32-bit range, 0 for a centre
// that is not a number) written one after another as decimal text and hashed into the key. Different cells
// whose texts hash alike share a cluster.
void clusterByGrid(const std::vector<core::SKdBoxElement>& elements, const core::vector3df& cellSize,
                   SClusterTable& clusters);

// The hash of a cell text: the boost hash_range combination over its characters as signed bytes.
uint32_t hashClusterCellText(const char* text);

// Clusters the triangles into spatially compact groups of about verticesPerCluster / 3 triangles: starting from
// the triangle farthest from the centre of bounds, each cluster takes it and its nearest unclaimed neighbours.
// Keys count up from 0; every triangle lands in exactly one cluster, those whose box is not clusterable
// (isClusterableBox) in one of their own after the rest. Bounds that are not clusterable are replaced by the
// box of the clusterable triangles.
void clusterByKdTree(const std::vector<core::SKdBoxElement>& elements, uint32_t verticesPerCluster,
                     const core::aabbox3df& bounds, SClusterTable& clusters);

} // namespace vantor::video
