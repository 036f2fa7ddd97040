#pragma once

#include "vantor/collada/CStreamedBlock.h"
#include "vantor/collada/SMeshDataSlots.h"

namespace vantor::collada {

// Mesh data that a database streams from its file: a streamed block holding the mesh data record at its start,
// with the run-time slots of that data.
class CMeshDataStream : public CStreamedBlock {
public:
    // The stream of the descriptor that is loaded now, or a newly read one; null (logged) when the block cannot
    // be read or its relocation words do not name fields and targets inside it. Call under getLock.
    static Ptr<CMeshDataStream> acquire(CResFile& file, const TResRef<SMeshStream>& descriptor,
                                        io::CFileBlockReader* reader);

    // Buffers still held elsewhere are made to own their data first (logged), then the block is freed.
    ~CMeshDataStream() override;

    TResRef<SMesh> getMeshData() const { return getData().as<SMesh>(); }
    SMeshDataSlots& getSlots() { return m_slots; }

private:
    using CStreamedBlock::CStreamedBlock;

    SMeshDataSlots m_slots;
};

// Empties the run-time slots of mesh data: every buffer's index data and shared mesh buffer.
void destroyResource(SMeshDataSlots& slots);

} // namespace vantor::collada
