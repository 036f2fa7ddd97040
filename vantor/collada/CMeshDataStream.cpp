/*
 * Loads mesh data blocks on demand through the common streamed-block code, and lets go of their
 * run-time buffers before the block itself goes.
 */
#include "vantor/collada/CMeshDataStream.h"

namespace vantor::collada {

void destroyResource(SMeshDataSlots& slots) {
    for (SMeshDataSlots::SBufferSlots& buffer : slots.buffers) {
        buffer.sharedMeshBuffer = nullptr;
        buffer.indexData = nullptr;
    }
}

Ptr<CMeshDataStream> CMeshDataStream::acquire(CResFile& file, const TResRef<SMeshStream>& descriptor,
                                              io::CFileBlockReader* reader) {
    return CStreamedBlock::acquire<CMeshDataStream>(file, descriptor, reader, "geometry", SMesh::kSize,
                                                    [&] { return new CMeshDataStream(file, descriptor); });
}

CMeshDataStream::~CMeshDataStream() {
    for (SMeshDataSlots::SBufferSlots& buffer : m_slots.buffers) {
        // Dropped first, so that a mesh buffer held only by this slot no longer counts as a user
        // of the index and vertex data released next.
        buffer.sharedMeshBuffer = nullptr;
        releaseBorrowedBuffer(buffer.indexData, "Dynamic Index Data is used somewhere else, clone the data");
    }
    releaseBorrowedBuffer(m_slots.vertexData, "Dyanmic Source Data is used somewhere else, clone the data");
    destroyResource(m_slots);
}

} // namespace vantor::collada
