#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/video/E_BUFFER_USAGE.h"
#include "vantor/video/SMappedVertexStream.h"

#include <cstdint>

namespace vantor::video {
class IVideoDriver;
}

namespace vantor::scene {

class CMesh;
class CMeshBuffer;

// Generated meshes of the built-in node kinds. Each holds one mesh buffer of 16-bit indexed triangles whose
// vertex attributes (those of the mask) are interleaved in one vertex buffer with their default formats; an
// attribute the mask leaves out is simply not written. Both buffers keep their data in client memory owned by
// the buffer and are created with the given usage.

// A cube of the given edge length centred on the origin: four vertices per face (faces -Z, +X, +Z, -X, +Y,
// -Y), face normals, texture coordinates spanning each face, white vertex colours.
Ptr<CMesh> createCubeMesh(uint32_t mask, video::IVideoDriver* driver, float size, video::E_BUFFER_USAGE usage);

// A sphere of the radius around the origin with polyCountX segments around the y axis and polyCountY rings
// (at least 2 each; cut down so that every index stays below 32,768), a seam column for the texture
// coordinates and a vertex at each pole.
Ptr<CMesh> createSphereMesh(uint32_t mask, video::IVideoDriver* driver, float radius, uint32_t polyCountX,
                            uint32_t polyCountY, video::E_BUFFER_USAGE usage);

// An empty mesh buffer of that many vertices and 16-bit indices (a triangle list over all vertices).
Ptr<CMeshBuffer> createMeshBuffer(uint32_t mask, video::IVideoDriver* driver, uint32_t vertexCount, uint32_t indexCount,
                                  video::E_BUFFER_USAGE usage);

// Maps the position stream and those of TexCoord0, Normal and Color0 that the buffer has; an absent one stays
// unmapped (null data).
void mapMeshBufferStreams(const CMeshBuffer& buffer, video::SMappedVertexStream& position,
                          video::SMappedVertexStream& texCoord, video::SMappedVertexStream& normal,
                          video::SMappedVertexStream& color, uint32_t access);

} // namespace vantor::scene
