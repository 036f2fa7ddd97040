#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/scene/IMesh.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>

namespace vantor::scene {

constexpr uint32_t ESNT_SHADOW_VOLUME = makeTypeCode('s', 'h', 'd', 'w');

// A node that casts the stencil shadows of a mesh: attached below the node that shows the mesh, it builds
// volumes in its parent's object space on request and draws them in the shadow pass.
class IShadowVolumeSceneNode : public ISceneNode {
public:
    explicit IShadowVolumeSceneNode(int32_t id)
        : ISceneNode(id, core::vector3df(0.0f, 0.0f, 0.0f), core::quaternion(), core::vector3df(1.0f, 1.0f, 1.0f)) {}

    // Replaces the mesh that casts the shadow; the next rebuild starts again from its positions.
    virtual bool setCasterMesh(const Ptr<IMesh>& mesh) = 0;
    // Rebuilds the volumes for the current lights and the caster's current positions.
    virtual void rebuildVolumes() = 0;
    // Rebuilds the volumes and writes them to the named file as one shadow-volume chunk (little-endian);
    // nothing when write is false. Answers the bytes written.
    virtual uint32_t saveVolumes(const char* fileName, bool write, const core::matrix4& transformation) = 0;

    // The node is culled as itself.
    void getCullingData(ICullingDataConsumer& consumer) override { consumer.consume(this, nullptr); }

    // With single pass set the node registers its first pass only.
    bool isSinglePass() const { return m_singlePass; }
    void setSinglePass(bool singlePass) { m_singlePass = singlePass; }

private:
    bool m_singlePass = false;
};

} // namespace vantor::scene
