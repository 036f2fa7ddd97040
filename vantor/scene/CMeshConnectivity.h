#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/scene/CMeshBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vantor::scene {

// The triangles of one indexed triangle-list mesh buffer over welded vertices, and its edges with the (at most
// two) triangles that share each. The shadow volumes read both tables to find silhouette edges.
class CMeshConnectivity {
public:
    struct SEdge {
        uint16_t first;  // the smaller vertex index
        uint16_t second; // the larger
        int32_t faces[2];
        uint16_t faceCount;
    };

    // Keeps a reference on the buffer; nothing is built yet.
    explicit CMeshConnectivity(const Ptr<CMeshBuffer>& meshBuffer) : m_meshBuffer(meshBuffer) {}

    // Fills the triangle table and the edge list from the buffer's 16-bit indices. With weld, vertices at exactly
    // the same position count as the first index that had it, so split seams still join their triangles. The
    // edge list is not cleared first: a connectivity is built once. Indices whose position lies outside the
    // vertex buffer are not welded, and indices beyond the index buffer's end are not read.
    void build(bool weld);

    // Records that triangle uses the edge (first < second): appended when new, else the triangle becomes its
    // second one; a third triangle on an edge is dropped with a warning.
    void addEdge(uint16_t first, uint16_t second, int32_t triangle);

    const Ptr<CMeshBuffer>& getMeshBuffer() const { return m_meshBuffer; }
    const std::vector<SEdge>& getEdges() const { return m_edges; }
    // Three vertex indices per triangle.
    const uint16_t* getTriangles() const { return m_triangles.get(); }
    uint32_t getTriangleCount() const { return m_triangleCount; }

private:
    Ptr<CMeshBuffer> m_meshBuffer;
    std::vector<SEdge> m_edges;
    std::unique_ptr<uint16_t[]> m_triangles;
    uint32_t m_triangleCount = 0;
};

} // namespace vantor::scene
