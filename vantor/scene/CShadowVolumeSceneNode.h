#pragma once

#include "vantor/core/plane3d.h"
#include "vantor/scene/CShadowVolumeBuilder.h"
#include "vantor/scene/IShadowVolumeSceneNode.h"
#include "vantor/video/CLight.h"
#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"

#include <memory>
#include <vector>

namespace vantor::io {
class IWriteFile;
}
namespace vantor::video {
class IVideoDriver;
}

namespace vantor::scene {

class CMeshBuffer;

// Stencil shadows of a mesh: for every shadow-casting light and every mesh buffer one volume (the
// silhouette as the light sees it, extruded away from the light, capped in depth-fail mode), built in the
// parent's object space, and drawn in the shadow pass twice, with the first-pass and the second-pass
// technique of the shared effect (CShadowVolumeEffect). The volumes write no colour; the effect's techniques
// count them into the stencil buffer.
//
// The owner fills the light list (when it is empty the driver's dynamic lights cast) and calls
// rebuildVolumes whenever the mesh or the lights moved; the volumes are drawn as last built. Volumes are
// reused from one build to the next in the order lights x mesh buffers, and only grow.
class CShadowVolumeSceneNode : public IShadowVolumeSceneNode {
public:
    // Mode mask: one bit per mode n (mask = 1 << n). Bit 0 of n selects depth fail (capped volumes), bit 1
    // the silhouette method, bit 2 a deforming mesh; the modes 0 to 3 keep positions, welding and
    // silhouettes between builds. The game uses kGameMode.
    static constexpr uint32_t kStaticModes = 0x0F;
    static constexpr uint32_t kDepthFailModes = 0xAA;
    static constexpr uint32_t kSilhouetteModes = 0xCC;
    static constexpr uint32_t kGameMode = 0x80;
    // Render data of the two passes.
    static constexpr uintptr_t kFirstPass = 1;
    static constexpr uintptr_t kSecondPass = 2;

    // The driver loads the shared effect when it is not loaded yet; it is not kept (drawing uses the scene
    // manager's). infinity is the extrusion length.
    CShadowVolumeSceneNode(video::IVideoDriver* driver, const Ptr<IMesh>& mesh, int32_t id, uint32_t modeMask,
                           float infinity);
    ~CShadowVolumeSceneNode() override;

    bool setCasterMesh(const Ptr<IMesh>& mesh) override;
    void rebuildVolumes() override;
    uint32_t saveVolumes(const char* fileName, bool write, const core::matrix4& transformation) override;
    // Rebuilds and writes the volumes in use as one shadow-volume chunk; nothing when write is false.
    virtual uint32_t writeVolumes(io::IWriteFile* file, bool write, const core::matrix4& transformation,
                                  bool bigEndian);

    // Both passes in the shadow list (the first only in single-pass mode), at the node's rendering layer.
    bool onRegisterSceneNodeInternal(const void* context) override;
    // Draws the volumes in use with the technique of the pass (render data kFirstPass or kSecondPass).
    void renderInternal(void* renderData) override;
    // Stays empty: the volumes are culled with their caster.
    const core::aabbox3df& getBoundingBox() const override { return m_box; }
    uint32_t getType() const override { return ESNT_SHADOW_VOLUME; }
    // A shadow volume cannot be cloned.
    Ptr<ISceneNode> clone() override { return nullptr; }

    // The lights that cast; the owner fills it. Empty: the driver's dynamic lights.
    std::vector<Ptr<video::CLight>>& getLights() { return m_lights; }
    // Every extruded vertex is clipped against these planes.
    std::vector<core::plane3df>& getClipPlanes() { return m_builder.clipPlanes; }

    bool isStatic() const { return m_builder.isStatic; }
    bool isDepthFail() const { return m_builder.depthFail; }
    bool usesSilhouette() const { return m_builder.useSilhouette; }
    bool isDirty() const { return m_dirty; }

    // The volumes built by the last rebuild, in the order lights x mesh buffers.
    uint32_t getVolumeCount() const { return m_inUse; }
    const SShadowVolumeEntry& getVolume(uint32_t index) const { return m_volumes[index]->entry; }

private:
    // One volume with what draws it: the stream set and the two buffers over the entry's own arrays.
    struct SVolume {
        SShadowVolumeEntry entry;
        Ptr<video::CVertexStreams> streams;
        Ptr<video::IBuffer> vertexBuffer;
        Ptr<video::IBuffer> indexBuffer;
        video::CPrimitiveStream primitives;
    };

    void buildVolume(const CMeshBuffer& buffer, const core::vector3df& light, video::E_LIGHT_TYPE type);
    // Makes or refreshes the buffers of the volume for a draw; false when it has nothing to draw.
    bool prepareDraw(SVolume& volume, video::IVideoDriver& driver);
    core::matrix4 getParentTransformation() const;

    std::vector<std::unique_ptr<SVolume>> m_volumes;
    // The volumes [0, m_inUse) are those of the last build.
    uint32_t m_inUse = 0;
    std::vector<Ptr<video::CLight>> m_lights;
    Ptr<IMesh> m_mesh;
    core::aabbox3df m_box = core::aabbox3df::empty();
    CShadowVolumeBuilder m_builder;
    bool m_dirty;
};

} // namespace vantor::scene
