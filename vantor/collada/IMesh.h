#pragma once

#include "vantor/collada/IObject.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/scene/IMesh.h"

namespace vantor::video {
class IVideoDriver;
}

namespace vantor::collada {

// Results of onPrepareBuffer.
constexpr uint32_t kBufferPrepared = 4;     // drawn; bit 2 asks for onPostRenderBuffer after the draw
constexpr uint32_t kBoundingBoxOnly = 5;    // nothing to draw, the box was refreshed
constexpr uint32_t kBufferUnprocessed = 16; // drawn as it is

// A mesh built from a scene database: a scene mesh that keeps its database handle and record id, with the hooks
// its mesh nodes call around each buffer's draw. Skinned and morphing meshes override the hooks.
class IMesh : public scene::IMesh, public IObject {
public:
    enum E_MESH_TYPE : uint32_t { EMT_STATIC = 0, EMT_MORPHING = 1, EMT_SKINNED = 2, EMT_MODULAR_SKINNED = 3 };

    explicit IMesh(const CColladaDatabase& database) : IObject(database) {}

    virtual uint32_t getMeshType() const = 0;
    // Time-driven updates of the geometry (morph weights); nothing by default.
    virtual void onAnimate(float /*elapsedMs*/) {}
    // Asked before a buffer is registered (pass 0) and drawn (pass 1); answers one of the results above.
    virtual uint32_t onPrepareBuffer(uint32_t /*pass*/, video::IVideoDriver* /*driver*/, uint32_t /*buffer*/) {
        return kBufferUnprocessed;
    }
    virtual void onPostRenderBuffer(video::IVideoDriver* /*driver*/, uint32_t /*buffer*/) {}
    virtual void setupBuffers() {}
    // The buffers whose processing is still pending (one bit each); none by default.
    virtual uint32_t getPendingBufferMask() const { return 0; }
    // Makes the node's matrix the driver's world transform.
    virtual void setTransform(video::IVideoDriver* driver, const core::matrix4& nodeMatrix);
    // The mesh data the mesh was built from (null for meshes built otherwise).
    virtual TResRef<SMesh> getMeshData() const = 0;
};

} // namespace vantor::collada
