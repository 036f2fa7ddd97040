#include "vantor/scene/CMeshConnectivity.h"

#include "vantor/os/Printer.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace vantor::scene {

namespace {

// A position's bits as a welding key; -0 and +0 are one position.
struct SPositionKey {
    uint32_t bits[3];
    bool operator==(const SPositionKey&) const = default;
};

struct SPositionKeyHash {
    std::size_t operator()(const SPositionKey& key) const {
        uint64_t hash = 0xcbf29ce484222325ull;
        for (const uint32_t word : key.bits) {
            hash = (hash ^ word) * 0x100000001b3ull;
        }
        return static_cast<std::size_t>(hash ^ (hash >> 29));
    }
};

SPositionKey makeKey(const core::vector3df& p) {
    return {{std::bit_cast<uint32_t>(p.X + 0.0f), std::bit_cast<uint32_t>(p.Y + 0.0f),
             std::bit_cast<uint32_t>(p.Z + 0.0f)}};
}

// For every vertex, the first vertex with an equal position (itself when none comes before). A position
// that is not a number equals nothing.
std::vector<uint32_t> weldByPosition(const STriangleListView& list) {
    std::vector<uint32_t> welded(list.vertexCount);
    std::unordered_map<SPositionKey, uint32_t, SPositionKeyHash> first;
    first.reserve(list.vertexCount);
    for (uint32_t v = 0; v < list.vertexCount; ++v) {
        const core::vector3df p = list.getPosition(v);
        if (std::isnan(p.X) || std::isnan(p.Y) || std::isnan(p.Z)) {
            welded[v] = v;
            continue;
        }
        welded[v] = first.try_emplace(makeKey(p), v).first->second;
    }
    return welded;
}

} // namespace

void CMeshConnectivity::build(const STriangleListView& list, bool weld) {
    m_edges.clear();
    m_edgeIndex.clear();
    m_triangles.clear();
    m_triangleCount = 0;

    const std::vector<uint32_t> welded = weld ? weldByPosition(list) : std::vector<uint32_t>();
    const uint32_t listed = list.getTriangleCount();
    m_triangles.reserve(static_cast<std::size_t>(listed) * 3);
    m_edges.reserve(static_cast<std::size_t>(listed) * 3 / 2 + 1);
    m_edgeIndex.reserve(static_cast<std::size_t>(listed) * 3 / 2 + 1);
    uint32_t leftOut = 0;
    for (uint32_t t = 0; t < listed; ++t) {
        uint32_t corners[3];
        if (!list.getTriangle(t, corners)) {
            ++leftOut;
            continue;
        }
        if (weld) {
            for (uint32_t& corner : corners) {
                corner = welded[corner];
            }
        }
        const uint32_t triangle = m_triangleCount++;
        m_triangles.insert(m_triangles.end(), corners, corners + 3);
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t a = corners[c];
            const uint32_t b = corners[(c + 1) % 3];
            SEdge edge;
            edge.firstVertex = std::min(a, b);
            edge.secondVertex = std::max(a, b);
            addEdge(edge, triangle);
        }
    }
    if (leftOut != 0) {
        os::Printer::logf(ELL_WARNING,
                          "Mesh connectivity: %u of %u triangles refer to vertices past the %u of the mesh "
                          "buffer and are left out.",
                          leftOut, listed, list.vertexCount);
    }
}

void CMeshConnectivity::addEdge(const SEdge& edge, uint32_t triangle) {
    static constexpr const char* kTooManyFaces =
        "Edge Warning : An edge have more than 2 faces, it might gives unexpected results.";
    const auto [found, added] =
        m_edgeIndex.try_emplace(edgeKey(edge.firstVertex, edge.secondVertex), static_cast<uint32_t>(m_edges.size()));
    SEdge* target = nullptr;
    if (added) {
        target = &m_edges.emplace_back(edge);
    } else {
        target = &m_edges[found->second];
    }
    if (target->faceCount >= 2) {
        os::Printer::log(kTooManyFaces, ELL_ERROR);
        return;
    }
    target->faces[target->faceCount++] = triangle;
}

void CMeshConnectivity::computeSilhouette(const STriangleListView& positions, const core::vector3df& light,
                                          video::E_LIGHT_TYPE type) {
    m_litBits.assign((m_triangleCount + 31) / 32, 0u);
    m_litBitCount = m_triangleCount;
    for (uint32_t t = 0; t < m_triangleCount; ++t) {
        const uint32_t* corners = getTriangle(t);
        const core::vector3df v0 = positions.getPosition(corners[0]);
        const core::vector3df normal =
            (positions.getPosition(corners[1]) - v0).crossProduct(positions.getPosition(corners[2]) - v0);
        const core::vector3df towardsLight = type == video::ELT_DIRECTIONAL ? light : light - v0;
        if (normal.dotProduct(towardsLight) >= 0.0f) {
            m_litBits[t / 32] |= 1u << (t % 32);
        }
    }

    for (const SEdge& edge : m_edges) {
        uint32_t litFace = 0;
        if (edge.faceCount == 2 && isLit(edge.faces[0]) != isLit(edge.faces[1])) {
            litFace = isLit(edge.faces[0]) ? edge.faces[0] : edge.faces[1];
        } else if (edge.faceCount == 1 && isLit(edge.faces[0])) {
            litFace = edge.faces[0];
        } else {
            continue;
        }
        // The pair goes the way the lit triangle's winding passes along the edge.
        const uint32_t* corners = getTriangle(litFace);
        for (uint32_t c = 0; c < 3; ++c) {
            const uint32_t from = corners[c];
            const uint32_t to = corners[(c + 1) % 3];
            if (std::min(from, to) == edge.firstVertex && std::max(from, to) == edge.secondVertex) {
                m_silhouette.push_back({from, to});
                break;
            }
        }
    }
}

} // namespace vantor::scene
