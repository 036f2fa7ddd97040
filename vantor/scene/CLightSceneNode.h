#pragma once

#include "vantor/core/aabbox3d.h"
#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CLight.h"
#include "vantor/video/SColorf.h"

#include <cstdint>

namespace vantor::scene {

constexpr uint32_t ESNT_LIGHT = makeTypeCode('l', 'g', 'h', 't');

// A dynamic light placed in the scene graph. The node owns the light data and points the light's transform at
// its own absolute transformation, so the light follows the node without copies. It registers for the light
// pass and, when that pass draws, hands its light to the video driver as the next dynamic light. For culling it
// offers a box around the light's reach in its local space; directional lights are never culled.
class CLightSceneNode : public ISceneNode {
public:
    // Id -1 at the origin, with the light's defaults.
    CLightSceneNode();
    // The light's "Radius" and "DiffuseColor" come from the arguments, its "SpecularColor" is 0.7 x colour + 0.3.
    CLightSceneNode(int32_t id, const core::vector3df& position, const video::SColorf& color, float radius);
    // When the light is still held elsewhere it keeps a copy of the node's last world transformation.
    ~CLightSceneNode() override;

    void renderInternal(void* renderData) override;
    bool onRegisterSceneNodeInternal(const void* context) override;
    // The light volume; refreshed first when the light's type changed since the last refresh.
    const core::aabbox3df& getBoundingBox() const override;
    // The node culls as a whole.
    void getCullingData(ICullingDataConsumer& consumer) override;
    // The light node keeps its culling kind as a full value of its own.
    void setAutomaticCulling(const void* cullingData, E_CULLING_TYPE type) override;
    E_CULLING_TYPE getAutomaticCulling(const void* cullingData = nullptr) const override;
    uint32_t getType() const override { return ESNT_LIGHT; }
    // The node's attributes, then the light's inside the group "Light".
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;
    // A node with a copy of the light (with its own transform), this node's volume and culling kind and the
    // base members.
    Ptr<ISceneNode> clone() override;

    // Fits the volume and culling kind to the light: a directional light gets the zero box and is never culled;
    // a point or spot light of radius r gets the box of half size r x r / 2 and box culling, or no culling (and
    // its old box) when r is FLT_MAX; other types change nothing.
    void updateLightVolume();

    const Ptr<video::CLight>& getLight() const { return m_light; }

protected:
    // The copy form of clone.
    explicit CLightSceneNode(const CLightSceneNode& source);

private:
    // Makes the light read this node's absolute transformation directly.
    void attachTransformToNode();

    // The light's transform field, which the node points at its absolute transformation.
    core::matrix4** m_transformLink = nullptr;
    Ptr<video::CLight> m_light;
    uint32_t m_cachedLightType = video::ELT_POINT;
    core::aabbox3df m_lightVolume = core::aabbox3df::empty();
    E_CULLING_TYPE m_cullingKind = EAC_OFF;
};

} // namespace vantor::scene
