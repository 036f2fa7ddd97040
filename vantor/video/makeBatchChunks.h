#pragma once

#include "vantor/core/CKdTree.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/clusterBatchTriangles.h"

#include <utility>
#include <vector>

namespace vantor::video {

class IVideoDriver;

// One draw's share of a batch: its own vertices and indices.
using SBatchChunk = std::pair<Ptr<CVertexStreams>, CPrimitiveStream>;

// The box of every triangle of a draw (element i: triangle i), read as a 16-bit triangle list over float
// positions, and the box of them all. False, writing nothing, when the index or position data cannot be read.
bool computeTriangleBoxes(const CVertexStreams& streams, const CPrimitiveStream& primitives,
                          std::vector<core::SKdBoxElement>& elements, core::aabbox3df& bounds);

// Cuts a draw into one chunk per cluster, in ascending key order. Each chunk has its own vertex buffer holding
// only the vertices its triangles use (shared ones once; a vertex used by two clusters is copied into both),
// in the source layout when that is interleaved and packed stream after stream otherwise, and its own 16-bit
// triangle list. Buffers are made through the driver in client memory.
void makeClusterChunks(IVideoDriver& driver, const CVertexStreams& streams, const CPrimitiveStream& primitives,
                       const SClusterTable& clusters, std::vector<SBatchChunk>& chunks);

// Whether the streams share one stride and together span at most that stride from their smallest offset.
// Layouts whose streams all start at the same offset (a lone position stream) count as not interleaved.
bool isInterleavedLayout(const CVertexStreams& streams, uint32_t& smallestOffset);

} // namespace vantor::video
