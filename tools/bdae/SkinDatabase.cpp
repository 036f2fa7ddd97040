#include "tools/bdae/SkinDatabase.h"

#include "tools/bdae/CBdaeWriter.h"

#include <cstring>

namespace tools {

namespace {

using namespace vantor::collada;
using W = CBdaeWriter;

void appendFloat(std::string& bytes, float value) {
    char word[4];
    std::memcpy(word, &value, 4);
    bytes.append(word, 4);
}

void appendWord(std::string& bytes, uint32_t value) {
    uint8_t word[4];
    encodeLittleEndian(word, value);
    bytes.append(reinterpret_cast<const char*>(word), 4);
}

} // namespace

std::string WriteSkinDatabase(const SSkinDescription& skin) {
    W writer;
    const auto root = writer.root();
    const auto vertexCount = static_cast<uint32_t>(skin.vertices.size());
    const auto boneCount = static_cast<uint32_t>(skin.boneNames.size());
    std::vector<uint32_t> starts = {0};
    starts.insert(starts.end(), skin.bufferStarts.begin(), skin.bufferStarts.end());
    starts.push_back(vertexCount);
    const auto bufferCount = static_cast<int32_t>(starts.size() - 1);

    // The geometry.
    const int32_t geometryChunk = writer.addChunk(kGeometryChunk);
    std::string vertexBytes;
    for (const auto& vertex : skin.vertices) {
        for (const float value : vertex.position) {
            appendFloat(vertexBytes, value);
        }
        for (const float value : vertex.normal) {
            appendFloat(vertexBytes, value);
        }
    }
    const W::SPlace vertexData = writer.addBytes(vertexBytes, geometryChunk);
    const auto mesh = writer.add<SMesh>();
    writer.set(mesh, SMesh::vertexCount, static_cast<int32_t>(vertexCount));
    writer.set(mesh, SMesh::attributeMask, 0x10001u);
    const auto streams = writer.addTable<SVertexStream>(2);
    writer.set(streams[0], SVertexStream::valueType, 6);
    writer.set(streams[0], SVertexStream::componentCount, 3);
    writer.set(streams[0], SVertexStream::stride, static_cast<uint16_t>(24));
    writer.set(streams[1], SVertexStream::attribute, 16);
    writer.set(streams[1], SVertexStream::valueType, 6);
    writer.set(streams[1], SVertexStream::componentCount, 3);
    writer.set(streams[1], SVertexStream::offset, static_cast<uint16_t>(12));
    writer.set(streams[1], SVertexStream::stride, static_cast<uint16_t>(24));
    writer.set(mesh, SMesh::streams, streams);
    writer.set(mesh, SMesh::vertexDataSize, static_cast<uint32_t>(vertexBytes.size()));
    writer.set(mesh, SMesh::vertexData, vertexData);
    const auto buffers = writer.addTable<SMeshBuffer>(bufferCount);
    for (int32_t b = 0; b < bufferCount; ++b) {
        std::string indices;
        for (uint32_t v = starts[b]; v < starts[b + 1]; ++v) {
            indices.push_back(static_cast<char>(v & 0xFF));
            indices.push_back(static_cast<char>(v >> 8));
        }
        writer.set(buffers[b], SMeshBuffer::primitiveType, 6);
        writer.set(buffers[b], SMeshBuffer::indexType, 1);
        writer.set(buffers[b], SMeshBuffer::indexCount, static_cast<int32_t>(starts[b + 1] - starts[b]));
        writer.set(buffers[b], SMeshBuffer::firstVertex, static_cast<int32_t>(starts[b]));
        writer.set(buffers[b], SMeshBuffer::vertexEnd, static_cast<int32_t>(starts[b + 1]));
        writer.set(buffers[b], SMeshBuffer::indexDataSize, static_cast<uint32_t>(indices.size()));
        if (!indices.empty()) {
            // Pointers from the main data name a chunk's start: each buffer's indices get a chunk of their own.
            const int32_t indexChunk = writer.addChunk(kGeometryChunk);
            writer.addBytes(indices, indexChunk);
            writer.set(buffers[b], SMeshBuffer::indexData, W::chunkData(indexChunk));
        }
    }
    writer.set(mesh, SMesh::buffers, buffers);
    const auto geometries = writer.addTable<SGeometry>(1);
    writer.set(geometries[0], SGeometry::name, skin.geometryName);
    writer.set(geometries[0], SGeometry::mesh, mesh);
    writer.set(root, SResRoot::geometries, geometries);

    // The skin, in a controller chunk.
    const int32_t chunk = writer.addChunk(kControllerChunk);
    const auto record = writer.add<SSkin>(chunk);
    std::string matrices;
    for (uint32_t bone = 0; bone < boneCount; ++bone) {
        const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (const float value : bone < skin.inverseBindMatrices.size() ? skin.inverseBindMatrices[bone] : identity) {
            appendFloat(matrices, value);
        }
    }
    if (!matrices.empty()) {
        writer.set(record, SSkin::inverseBindMatrices, writer.addBytes(matrices, chunk));
    }
    writer.set<SSkin, 8, 16>(record, SSkin::bindShapeMatrix, skin.bindShapeMatrix);
    writer.set(record, SSkin::geometryReference, "#" + skin.geometryName);
    const auto names = writer.addTable<SStringEntry>(static_cast<int32_t>(boneCount), chunk);
    for (uint32_t bone = 0; bone < boneCount; ++bone) {
        writer.set(names[static_cast<int32_t>(bone)], SStringEntry::text, skin.boneNames[bone]);
    }
    writer.set(record, SSkin::boneNames, names);
    if (skin.storedBoneCount != 0) {
        writer.set(record, SSkin::boneCount, skin.storedBoneCount);
    }

    const uint32_t slots = skin.weightsPerVertex;
    std::string perVertex;
    for (const auto& vertex : skin.vertices) {
        for (const uint8_t bone : vertex.bones) {
            perVertex.push_back(static_cast<char>(bone));
        }
        for (uint32_t slot = 0; slot < slots && slot < 4; ++slot) {
            appendFloat(perVertex, vertex.weights[slot]);
        }
    }
    writer.set(record, SSkin::vertexCount, vertexCount);
    if (!perVertex.empty()) {
        writer.set(record, SSkin::vertexData, writer.addBytes(perVertex, chunk));
    }
    writer.set(record, SSkin::weightsPerVertex, skin.weightsPerVertex);

    // Influence lists: per buffer, per bone, the (weight, relative vertex) pairs of the vertices it moves.
    const auto lists = writer.addTable<SSkinBufferInfluences>(bufferCount, chunk);
    for (int32_t b = 0; b < bufferCount; ++b) {
        const auto boneLists = writer.addTable<SSkinBoneInfluences>(static_cast<int32_t>(boneCount), chunk);
        for (uint32_t bone = 0; bone < boneCount; ++bone) {
            std::string entries;
            int32_t count = 0;
            for (uint32_t v = starts[b]; v < starts[b + 1]; ++v) {
                const auto& vertex = skin.vertices[v];
                for (uint32_t slot = 0; slot < slots && slot < 4; ++slot) {
                    if (vertex.weights[slot] != 0.0f && vertex.bones[slot] == bone) {
                        appendFloat(entries, vertex.weights[slot]);
                        appendWord(entries, v - starts[b]);
                        ++count;
                    }
                }
            }
            const auto boneList = boneLists[static_cast<int32_t>(bone)];
            if (count > 0) {
                writer.set(boneList, SSkinBoneInfluences::influences,
                           W::TTable<SSkinInfluence>{writer.addBytes(entries, chunk), count});
            }
        }
        writer.set(lists[b], SSkinBufferInfluences::bones, boneLists);
    }
    writer.set(record, SSkin::influenceLists, lists[0]);

    if (!skin.boneBoxes.empty()) {
        std::string boxes;
        for (const auto& box : skin.boneBoxes) {
            for (const float value : box) {
                appendFloat(boxes, value);
            }
        }
        writer.set(record, SSkin::boneBoxesPresent, 1);
        writer.set(record, SSkin::boneBoxes, writer.addBytes(boxes, chunk));
    }

    const auto controllers = writer.addTable<SController>(1);
    writer.set(controllers[0], SController::kind, kSkinController);
    writer.set(controllers[0], SController::name, skin.controllerName);
    writer.set(controllers[0], SController::data, record);
    writer.set(root, SResRoot::controllers, controllers);
    return writer.write();
}

} // namespace tools
