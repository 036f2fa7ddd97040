/*
 * Turns a skin record into a checked, decoded copy that meshes share. The get functions find or
 * make the copy under one process-wide lock, read checks and copies the skin-wide tables, and
 * readInfluences adds the lists of each mesh buffer; a failed check logs its reason and the
 * half-filled object is dropped. The GPU buffer is made later, under the same lock, and borrows
 * the copied vertex data, which must therefore stay unchanged and in place while the buffer uses
 * it.
 */
#include "vantor/collada/CSkinData.h"

#include "bkf/SpinLock.h"
#include "vantor/ILogSink.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CResFile.h"
#include "vantor/collada/CStreamedBlock.h"
#include "vantor/os/Printer.h"
#include "vantor/video/IVideoDriver.h"

#include <cstring>

namespace vantor::collada {

namespace {

// Guards the making of skin data and of the skins' shared GPU buffers.
bkf::SpinLock& skinLock() {
    static bkf::SpinLock lock;
    return lock;
}

bool refuse(const char* fileName, const char* reason) {
    os::Printer::logf(ELL_ERROR, "database %s: skin refused: %s", fileName != nullptr ? fileName : "", reason);
    return false;
}

// Whether a raw block of the image holds at least that many bytes.
bool holds(const CResRef& block, uint64_t bytes) {
    // Zero bytes are held even by a null block, so a skin without bones or vertices passes with
    // empty references.
    return bytes == 0 || (block && bytes <= block.bytesLeft());
}

} // namespace

Ptr<CSkinData> CSkinData::get(const CColladaDatabase& database, const TResRef<SSkin>& record, uint32_t bufferCount) {
    CResFile* file = database.getFile();
    // Without a file to register with, each call decodes a new copy; a null record also goes this
    // way and is refused by read.
    if (file == nullptr || !record) {
        return decode(record, bufferCount, database.getFileName());
    }
    // One lock covers lookup, decoding and registration, so two threads asking for the same skin
    // cannot both make it. A copy found here is returned as it is: bufferCount matters just to the
    // call that makes it.
    bkf::ScopedLock<bkf::SpinLock> hold(skinLock());
    if (auto* known = dynamic_cast<CSkinData*>(file->getCreatedObject(record))) {
        return Ptr<CSkinData>(known);
    }
    Ptr<CSkinData> data = decode(record, bufferCount, database.getFileName());
    // A refused record is not registered, so the next request decodes it and logs again.
    if (data != nullptr) {
        file->registerCreatedObject(record, data);
    }
    return data;
}

Ptr<CSkinData> CSkinData::get(Ptr<CSkinData>& holder, const TResRef<SSkin>& record, uint32_t bufferCount,
                              const char* fileName) {
    bkf::ScopedLock<bkf::SpinLock> hold(skinLock());
    if (holder == nullptr) {
        holder = decode(record, bufferCount, fileName);
    }
    return holder;
}

Ptr<CSkinData> CSkinData::decode(const TResRef<SSkin>& record, uint32_t bufferCount, const char* fileName) {
    Ptr<CSkinData> data(new CSkinData);
    if (!data->read(record, bufferCount, fileName)) {
        return nullptr;
    }
    return data;
}

bool CSkinData::read(const TResRef<SSkin>& record, uint32_t bufferCount, const char* fileName) {
    if (!record) {
        return refuse(fileName, "no skin record");
    }
    m_record = record;
    // The bone count is read at its full width; every table it sizes must lie inside the image.
    const uint32_t boneCount = record.get(SSkin::boneCount);
    const CResRef matrices = record.get(SSkin::inverseBindMatrices);
    // The product is taken in 64 bits: 0x04000000 bones x 64 bytes would wrap to 0 in 32 bits and
    // pass the test.
    if (!holds(matrices, uint64_t{boneCount} * 64)) {
        return refuse(fileName, "inverse bind matrices lie outside the file");
    }
    const TResTableRef<SStringEntry> names = record.get(SSkin::boneNames);
    if (boneCount != 0 && static_cast<uint32_t>(names.size()) != boneCount) {
        return refuse(fileName, "bone names lie outside the file");
    }
    m_inverseBindMatrices.resize(boneCount);
    m_boneNames.resize(boneCount);
    for (uint32_t bone = 0; bone < boneCount; ++bone) {
        const uint8_t* source = matrices.bytes() + uint64_t{bone} * 64;
        for (int i = 0; i < 16; ++i) {
            m_inverseBindMatrices[bone][i] = decodeLittleEndian<float>(source + 4 * i);
        }
        const char* name = names[static_cast<int32_t>(bone)].get(SStringEntry::text);
        m_boneNames[bone] = name != nullptr ? name : "";
    }
    const auto bindShape = record.get(SSkin::bindShapeMatrix);
    std::memcpy(m_bindShapeMatrix.M, bindShape.data(), sizeof(m_bindShapeMatrix.M));
    const char* geometry = skipReferenceMark(record.get(SSkin::geometryReference));
    m_geometryName = geometry != nullptr ? geometry : "";

    m_weightsPerVertex = record.get(SSkin::weightsPerVertex);
    // Checked before the vertex data because the stride depends on it: 3 weights give 4 + 4 x 3 =
    // 16 bytes per vertex.
    if (m_weightsPerVertex < 1 || m_weightsPerVertex > 4) {
        return refuse(fileName, "weights per vertex not between 1 and 4");
    }
    m_vertexCount = record.get(SSkin::vertexCount);
    const uint64_t vertexBytes = uint64_t{m_vertexCount} * getVertexStride();
    const CResRef vertices = record.get(SSkin::vertexData);
    // The 32-bit limit also keeps the offsets of getBoneIndices, which multiplies in 32 bits, and
    // the size used by getDataBuffer from wrapping.
    if (vertexBytes > 0xFFFFFFFFu || !holds(vertices, vertexBytes)) {
        return refuse(fileName, "skin vertex data lies outside the file");
    }
    m_vertexData.assign(vertices.bytes(), vertices.bytes() + vertexBytes);
    // A weighted slot must name a bone of the skin.
    for (uint32_t vertex = 0; vertex < m_vertexCount; ++vertex) {
        for (uint32_t slot = 0; slot < m_weightsPerVertex; ++slot) {
            // A slot of weight 0 may hold any index, so a reader has to look at the weight before
            // it uses the bone. Indices are single bytes, so a vertex can name bones 0 to 255 at
            // most, however many the skin has.
            if (getWeight(vertex, slot) != 0.0f && getBoneIndices(vertex)[slot] >= boneCount) {
                return refuse(fileName, "a skin vertex names a bone the skin does not have");
            }
        }
    }

    // Without the flag the list stays empty, which is what hasBoneBoxes tests.
    if (record.get(SSkin::boneBoxesPresent) != 0) {
        const CResRef boxes = record.get(SSkin::boneBoxes);
        if (!holds(boxes, uint64_t{boneCount} * 24)) {
            return refuse(fileName, "bone boxes lie outside the file");
        }
        m_boneBoxes.resize(boneCount);
        for (uint32_t bone = 0; bone < boneCount; ++bone) {
            float corners[6];
            for (int i = 0; i < 6; ++i) {
                corners[i] = decodeLittleEndian<float>(boxes.bytes() + uint64_t{bone} * 24 + 4 * i);
            }
            m_boneBoxes[bone] =
                core::aabbox3df({corners[0], corners[1], corners[2]}, {corners[3], corners[4], corners[5]});
        }
    }
    return readInfluences(record, bufferCount, fileName);
}

bool CSkinData::readInfluences(const TResRef<SSkin>& record, uint32_t bufferCount, const char* fileName) {
    const uint32_t boneCount = getBoneCount();
    const TResTableRef<SSkinBufferInfluences> lists(record.get(SSkin::influenceLists),
                                                    static_cast<int32_t>(bufferCount));
    if (bufferCount != 0 && static_cast<uint32_t>(lists.size()) != bufferCount) {
        return refuse(fileName, "influence lists lie outside the file");
    }
    m_buffers.resize(bufferCount);
    for (uint32_t buffer = 0; buffer < bufferCount; ++buffer) {
        const TResRef<SSkinBufferInfluences> list = lists[static_cast<int32_t>(buffer)];
        const TResTableRef<SSkinBoneInfluences> boneLists = list.get(SSkinBufferInfluences::bones);
        const int32_t bones = decodeLittleEndian<int32_t>(list.bytes());
        // The stored count, read raw from the list's first four bytes, is compared with the
        // table's size, so a table that does not deliver every entry it claims is refused. A
        // buffer may list fewer bones than the skin has.
        if (bones < 0 || static_cast<uint32_t>(bones) > boneCount || boneLists.size() != bones) {
            return refuse(fileName, "an influence list names more bones than the skin has or lies outside the file");
        }
        SBufferInfluences& out = m_buffers[buffer];
        // The leading 0 gives N bones N + 1 bounds: bones with 3, 0 and 2 influences yield {0, 3,
        // 3, 5}, and the bone without influences is an empty range.
        out.boneStart.assign(1, 0);
        for (int32_t bone = 0; bone < bones; ++bone) {
            const TResRef<SSkinBoneInfluences> boneList = boneLists[bone];
            const TResTableRef<SSkinInfluence> influences = boneList.get(SSkinBoneInfluences::influences);
            const int32_t storedCount = decodeLittleEndian<int32_t>(boneList.bytes());
            if (storedCount < 0 || influences.size() != storedCount) {
                return refuse(fileName, "a bone's influences lie outside the file");
            }
            for (int32_t i = 0; i < influences.size(); ++i) {
                const TResRef<SSkinInfluence> influence = influences[i];
                const SSkinInfluenceEntry entry{influence.get(SSkinInfluence::weight),
                                                influence.get(SSkinInfluence::vertex), 0};
                // Adding 1u widens the index first, so vertex 65535 gives 65536 and not 0.
                // Vertices 2, 7 and 4 give a span of 8, and one comparison with the span covers
                // the whole list.
                out.vertexSpan = std::max<uint32_t>(out.vertexSpan, entry.vertex + 1u);
                out.entries.push_back(entry);
            }
            out.boneStart.push_back(static_cast<uint32_t>(out.entries.size()));
        }
    }
    return true;
}

float CSkinData::getWeight(uint32_t vertex, uint32_t slot) const {
    // Slot 2 of vertex 3 in a skin with 4 weights lies at byte 3 x 20 + 4 + 8 = 72. Both arguments
    // must be in range.
    return decodeLittleEndian<float>(getBoneIndices(vertex) + 4 + 4 * slot);
}

Ptr<video::IBuffer> CSkinData::getDataBuffer(video::IVideoDriver& driver) {
    // Meshes of one skin may be prepared on several threads; the buffer is made once, under the lock.
    const uint32_t size = static_cast<uint32_t>(m_vertexData.size());
    bkf::ScopedLock<bkf::SpinLock> hold(skinLock());
    if (m_dataBuffer == nullptr || m_dataBuffer->getSize() < size) {
        m_dataBuffer =
            driver.createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, size, m_vertexData.data(), false);
    }
    return m_dataBuffer;
}

void CSkinData::releaseDataBuffer() {
    // The destructor of CSkinnedMesh calls this while it holds the streamed-block lock, so the
    // order is that lock first, then this one; taking them the other way round elsewhere could
    // deadlock.
    bkf::ScopedLock<bkf::SpinLock> hold(skinLock());
    CStreamedBlock::releaseBorrowedBuffer(m_dataBuffer, "Dyanmic Data is used somewhere else, clone the data");
}

} // namespace vantor::collada
