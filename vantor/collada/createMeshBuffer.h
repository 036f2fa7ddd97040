#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/collada/DatabaseRecords.h"
#include "vantor/collada/TResRef.h"

namespace vantor::video {
class IVideoDriver;
}
namespace vantor::scene {
class CMeshBuffer;
}

namespace vantor::collada {

struct SBufferSettings;
struct SMeshDataSlots;

// The mesh buffer of buffer record `index` of mesh data: vertex streams over the GPU buffer of the mesh's vertex
// data and a primitive stream over the buffer of the record's index data. Both GPU buffers are made on first
// need with the settings' usage, borrowing the data where it lies, and kept in the slots, so that every mesh
// buffer of the mesh data uses the same ones. Null (logged) when the records do not describe data that lies
// inside the image: a stream or an index reaching past the vertex data, an index count past the index data, an
// unknown primitive, index or value type.
Ptr<scene::CMeshBuffer> createMeshBuffer(video::IVideoDriver* driver, const TResRef<SMesh>& meshData,
                                         SMeshDataSlots& slots, uint32_t index, const SBufferSettings& vertexSettings,
                                         const SBufferSettings& indexSettings);

} // namespace vantor::collada
