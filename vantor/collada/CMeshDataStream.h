#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/collada/SMeshDataSlots.h"
#include "vantor/collada/SResFileImage.h"
#include "vantor/collada/TResRef.h"

namespace vantor::io {
class CFileBlockReader;
}

namespace vantor::collada {

class CResFile;

// Mesh data that a database streams from its file: read on demand from the block its stream descriptor names,
// shared by every mesh of that geometry while one holds it, and freed with the last of them. The block becomes
// an image of its own with one main block, so its records are read through the same views as the database's;
// its self-relative pointers are turned into offsets of that image when it is read.
class CMeshDataStream : public IReferenceCounted {
public:
    // The stream of the descriptor that is loaded now, or a newly read one; null (logged) when the block cannot
    // be read or its relocation words do not name fields and targets inside it.
    static Ptr<CMeshDataStream> acquire(CResFile& file, const TResRef<SMeshStream>& descriptor,
                                        io::CFileBlockReader* reader);

    // Buffers still held elsewhere are made to own their data first (logged), then the block is freed.
    ~CMeshDataStream() override;

    TResRef<SMesh> getMeshData() const { return m_meshData; }
    SMeshDataSlots& getSlots() { return m_slots; }

private:
    CMeshDataStream(CResFile& file, const TResRef<SMeshStream>& descriptor) : m_file(&file), m_descriptor(descriptor) {}
    bool load(io::CFileBlockReader& reader);

    CResFile* m_file; // not counted: the meshes that hold the stream hold the database
    TResRef<SMeshStream> m_descriptor;
    SResFileImage m_image;
    SResFileImage::Block m_block;
    TResRef<SMesh> m_meshData;
    SMeshDataSlots m_slots;
};

// Empties the run-time slots of mesh data: every buffer's index data and shared mesh buffer.
void destroyResource(SMeshDataSlots& slots);

} // namespace vantor::collada
