/*
 * Turns a buffer's 16-bit index list into a triangle table and a list of distinct edges. build
 * copies the indices out of the mapped buffer, welds them if asked, then stores each full triangle
 * and passes its three sides to addEdge, which finds or creates the edge. Welding has to come
 * first, since edges are matched by index alone.
 */
#include "vantor/scene/CMeshConnectivity.h"

#include "vantor/os/Printer.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/SMapBufferScope.h"

#include <algorithm>
#include <cstring>

namespace vantor::scene {

namespace {

// A position already met and the index that stands for it from then on.
struct SWeldRecord {
    uint16_t index;
    float position[3];
};

// Reads vertex positions (three floats) from a mapped position stream, refusing any that lie outside it.
class SPositionReader {
public:
    SPositionReader(const uint8_t* data, uint32_t size, const video::SVertexStream& stream)
        : m_data(data), m_size(size), m_offset(stream.offset), m_stride(stream.stride) {}

    bool read(uint16_t index, float (&out)[3]) const {
        // Worked out in 64 bits, so that a large offset or stride cannot wrap round and pass the
        // bounds check. With offset 12 and stride 32, index 3 starts at byte 108 and needs the
        // buffer to hold 120 bytes.
        const uint64_t start = uint64_t{m_offset} + uint64_t{index} * m_stride;
        if (m_data == nullptr || start + sizeof(out) > m_size) {
            return false;
        }
        std::memcpy(out, m_data + start, sizeof(out));
        return true;
    }

private:
    const uint8_t* m_data;
    uint32_t m_size;
    uint32_t m_offset;
    uint32_t m_stride;
};

// Every index replaced by the first index that has exactly the same position.
void weldIndices(std::vector<uint16_t>& indices, const SPositionReader& positions) {
    std::vector<SWeldRecord> seen;
    for (uint16_t& index : indices) {
        SWeldRecord record{index, {}};
        if (!positions.read(index, record.position)) {
            continue;
        }
        // If indices 4 and 9 share a position and 4 comes first in the list, each 9 becomes 4. The
        // search is linear, so the cost grows with the indices times the distinct positions.
        const auto same = std::find_if(seen.begin(), seen.end(), [&record](const SWeldRecord& other) {
            return other.position[0] == record.position[0] && other.position[1] == record.position[1] &&
                   other.position[2] == record.position[2];
        });
        if (same != seen.end()) {
            index = same->index;
        } else {
            seen.push_back(record);
        }
    }
}

} // namespace

void CMeshConnectivity::build(bool weld) {
    const video::CPrimitiveStream& primitives = m_meshBuffer->getPrimitiveStream();
    const video::SMapBufferScope indexMapping(primitives.indexBuffer, video::IBuffer::kAccessRead);
    const auto* indexData = static_cast<const uint8_t*>(indexMapping.getData());
    uint32_t indexCount = 0;
    if (indexData != nullptr && primitives.indexOffset <= primitives.indexBuffer->getSize()) {
        // Counts the whole indices between the offset and the buffer's end: 100 bytes with offset
        // 40 leave 30, so a count of 36 is cut to 30.
        const uint32_t available = (primitives.indexBuffer->getSize() - primitives.indexOffset) / sizeof(uint16_t);
        indexCount = std::min(primitives.count, available);
    }
    std::vector<uint16_t> indices(indexCount);
    if (indexCount != 0) {
        std::memcpy(indices.data(), indexData + primitives.indexOffset, indexCount * sizeof(uint16_t));
    }

    const Ptr<video::CVertexStreams>& streams = m_meshBuffer->getVertexStreams();
    if (weld && streams && streams->getStreamCount() != 0) {
        const video::SVertexStream& positionStream = (*streams)[0];
        if (positionStream.componentType == video::EVAVT_FLOAT && positionStream.componentCount >= 3) {
            const video::SMapBufferScope vertexMapping(positionStream.buffer, video::IBuffer::kAccessRead);
            const uint32_t size = positionStream.buffer ? positionStream.buffer->getSize() : 0;
            weldIndices(indices,
                        SPositionReader(static_cast<const uint8_t*>(vertexMapping.getData()), size, positionStream));
        }
    }

    // The division drops an incomplete last triangle: 32 indices give 10 triangles.
    m_triangleCount = indexCount / 3;
    m_triangles = std::make_unique<uint16_t[]>(size_t{m_triangleCount} * 3);
    for (uint32_t triangle = 0; triangle < m_triangleCount; ++triangle) {
        const uint16_t a = indices[triangle * 3];
        const uint16_t b = indices[triangle * 3 + 1];
        const uint16_t c = indices[triangle * 3 + 2];
        m_triangles[triangle * 3] = a;
        m_triangles[triangle * 3 + 1] = b;
        m_triangles[triangle * 3 + 2] = c;
        const auto t = static_cast<int32_t>(triangle);
        // Ordering each pair lets a side match from either direction: triangles 1, 2, 3 and 3, 2,
        // 4 both name the edge (2, 3).
        addEdge(std::min(a, b), std::max(a, b), t);
        addEdge(std::min(b, c), std::max(b, c), t);
        addEdge(std::min(c, a), std::max(c, a), t);
    }
}

void CMeshConnectivity::addEdge(uint16_t first, uint16_t second, int32_t triangle) {
    const auto found = std::find_if(m_edges.begin(), m_edges.end(), [first, second](const SEdge& edge) {
        return edge.first == first && edge.second == second;
    });
    if (found == m_edges.end()) {
        m_edges.push_back({first, second, {triangle, -1}, 1});
    } else if (found->faceCount >= 2) {
        os::Printer::log("Edge Warning : An edge have more than 2 faces, it might gives unexpected results.",
                         ELL_ERROR);
    } else {
        // faceCount doubles as the next free slot: it is 1 here, so faces[1] loses its -1.
        found->faces[found->faceCount++] = triangle;
    }
}

} // namespace vantor::scene
