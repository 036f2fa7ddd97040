#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/TResRef.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/aabbox3d.h"
#include "vantor/video/IBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantor::video {
class IVideoDriver;
}

namespace vantor::collada {

class CColladaDatabase;

// One vertex a bone moves, as skinning reads it: its weight and its index relative to the buffer's first vertex.
struct SSkinInfluenceEntry {
    float weight;
    uint16_t vertex;
    uint16_t padding;
};
static_assert(sizeof(SSkinInfluenceEntry) == 8);

// The checked copy of a skin record that skinning reads, made once per skin and shared by every mesh that
// deforms with it; the database file keeps it (and through it the skin's GPU buffer) until the file goes.
// Every count and offset of the record is checked when it is made; a record that does not hold together
// gives no data.
class CSkinData : public IReferenceCounted {
public:
    // The influences of one mesh buffer, bone after bone: bone b's entries are [boneStart[b], boneStart[b + 1]).
    struct SBufferInfluences {
        std::vector<uint32_t> boneStart;
        std::vector<SSkinInfluenceEntry> entries;
        // One past the largest vertex index the lists name (0 without entries).
        uint32_t vertexSpan = 0;

        uint32_t getBoneCount() const { return boneStart.empty() ? 0 : static_cast<uint32_t>(boneStart.size() - 1); }
    };

    // The skin's data for the record, made and registered with the database's file on first use; bufferCount is
    // the number of mesh buffers of the skinned geometry. Null (and a logged line) for a record that does not
    // hold together.
    static Ptr<CSkinData> get(const CColladaDatabase& database, const TResRef<SSkin>& record, uint32_t bufferCount);
    // The skin's data for a record of a streamed block, made once into the block's holder.
    static Ptr<CSkinData> get(Ptr<CSkinData>& holder, const TResRef<SSkin>& record, uint32_t bufferCount,
                              const char* fileName);
    // The same without registering (a record outside any file, tests).
    static Ptr<CSkinData> decode(const TResRef<SSkin>& record, uint32_t bufferCount, const char* fileName);

    const TResRef<SSkin>& getRecord() const { return m_record; }
    // The bone count at its full 32-bit width.
    uint32_t getBoneCount() const { return static_cast<uint32_t>(m_inverseBindMatrices.size()); }
    const core::matrix4& getInverseBindMatrix(uint32_t bone) const { return m_inverseBindMatrices[bone]; }
    const core::matrix4& getBindShapeMatrix() const { return m_bindShapeMatrix; }
    // The name of the skinned geometry or controller, without its reference mark.
    const std::string& getGeometryName() const { return m_geometryName; }
    // The name of the node that drives the bone (empty when the record names none).
    const std::string& getBoneName(uint32_t bone) const { return m_boneNames[bone]; }

    uint32_t getVertexCount() const { return m_vertexCount; }
    // Weights per skin vertex, 1 to 4.
    uint32_t getWeightsPerVertex() const { return m_weightsPerVertex; }
    // Bytes per skin vertex: 4 bone indices, then the weights.
    uint32_t getVertexStride() const { return 4 + 4 * m_weightsPerVertex; }
    const std::vector<uint8_t>& getVertexData() const { return m_vertexData; }
    // Bone indices and weights of skin vertex v.
    const uint8_t* getBoneIndices(uint32_t vertex) const { return m_vertexData.data() + vertex * getVertexStride(); }
    float getWeight(uint32_t vertex, uint32_t slot) const;

    bool hasBoneBoxes() const { return !m_boneBoxes.empty(); }
    const core::aabbox3df& getBoneBox(uint32_t bone) const { return m_boneBoxes[bone]; }

    uint32_t getBufferCount() const { return static_cast<uint32_t>(m_buffers.size()); }
    const SBufferInfluences& getBufferInfluences(uint32_t buffer) const { return m_buffers[buffer]; }

    // The GPU buffer of the per-vertex data that every mesh and buffer of the skin shares: made through the
    // driver on first use (static usage hint 4, over this object's copy of the data, which the buffer borrows)
    // under a process-wide lock, so that meshes prepared on several threads make it once. Null without data.
    Ptr<video::IBuffer> getDataBuffer(video::IVideoDriver& driver);
    const Ptr<video::IBuffer>& peekDataBuffer() const { return m_dataBuffer; }
    // Forgets the GPU buffer before this data goes with its streamed block: a buffer still held elsewhere copies
    // the data it borrows from here into memory of its own first (logged).
    void releaseDataBuffer();

private:
    CSkinData() = default;
    bool read(const TResRef<SSkin>& record, uint32_t bufferCount, const char* fileName);
    bool readInfluences(const TResRef<SSkin>& record, uint32_t bufferCount, const char* fileName);

    TResRef<SSkin> m_record;
    std::vector<core::matrix4> m_inverseBindMatrices;
    core::matrix4 m_bindShapeMatrix;
    std::string m_geometryName;
    std::vector<std::string> m_boneNames;
    uint32_t m_vertexCount = 0;
    uint32_t m_weightsPerVertex = 1;
    std::vector<uint8_t> m_vertexData;
    std::vector<core::aabbox3df> m_boneBoxes;
    std::vector<SBufferInfluences> m_buffers;
    Ptr<video::IBuffer> m_dataBuffer;
};

} // namespace vantor::collada
