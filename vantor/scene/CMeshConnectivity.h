#pragma once

#include "vantor/core/vector3d.h"
#include "vantor/scene/STriangleListView.h"
#include "vantor/video/E_LIGHT_TYPE.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vantor::scene {

// The edge adjacency of one triangle list: for every undirected edge, the (at most two) triangles that share
// it. From it and a light it finds the silhouette as the light sees it: the edges between a lit and an unlit
// triangle and the open edges of lit triangles, each oriented in the winding of its lit triangle.
//
// Vertex indices are 32-bit throughout, so that meshes of more than 65,536 vertices keep every index.
class CMeshConnectivity {
public:
    struct SEdge {
        // The smaller vertex index, then the larger.
        uint32_t firstVertex = 0;
        uint32_t secondVertex = 0;
        uint32_t faces[2] = {};
        uint16_t faceCount = 0;

        // Edges are equal when their vertices are; faces are not compared.
        bool operator==(const SEdge& other) const {
            return firstVertex == other.firstVertex && secondVertex == other.secondVertex;
        }
    };

    // A silhouette edge, in the winding of its lit triangle.
    struct SSilhouetteEdge {
        uint32_t from;
        uint32_t to;
        bool operator==(const SSilhouetteEdge&) const = default;
    };

    // Reads the triangles of the list (optionally welding vertices of equal position to the first vertex that
    // has that position) and records the three edges of every triangle. A triangle with a corner past the
    // positions is left out and logged. Anything built before is replaced.
    void build(const STriangleListView& triangles, bool weld);
    // Records that the triangle uses the edge. A new edge is appended; a third triangle on an edge logs a
    // warning and is not recorded.
    void addEdge(const SEdge& edge, uint32_t triangle);
    // Sets the lit bit of every triangle for the light (a position for point and spot lights, a direction
    // towards the light for directional ones) and appends the silhouette edges. Positions are read through
    // the list with the indices of build; the caller clears the silhouette first.
    void computeSilhouette(const STriangleListView& positions, const core::vector3df& light, video::E_LIGHT_TYPE type);
    void clearSilhouette() { m_silhouette.clear(); }

    const std::vector<SEdge>& getEdges() const { return m_edges; }
    uint32_t getTriangleCount() const { return m_triangleCount; }
    // The three (welded) vertex indices of triangle t.
    const uint32_t* getTriangle(uint32_t t) const { return &m_triangles[static_cast<std::size_t>(t) * 3]; }
    const std::vector<SSilhouetteEdge>& getSilhouette() const { return m_silhouette; }
    bool isLit(uint32_t triangle) const { return (m_litBits[triangle / 32] >> (triangle % 32) & 1u) != 0; }
    // Triangles counted at the last silhouette computation.
    uint32_t getLitBitCount() const { return m_litBitCount; }

private:
    static uint64_t edgeKey(uint32_t first, uint32_t second) { return static_cast<uint64_t>(first) << 32 | second; }

    std::vector<SEdge> m_edges;
    // Three vertex indices per triangle.
    std::vector<uint32_t> m_triangles;
    uint32_t m_triangleCount = 0;
    std::vector<SSilhouetteEdge> m_silhouette;
    std::vector<uint32_t> m_litBits;
    uint32_t m_litBitCount = 0;
    // Where each edge lies in m_edges, so that recording an edge does not search the list.
    std::unordered_map<uint64_t, uint32_t> m_edgeIndex;
};

} // namespace vantor::scene
