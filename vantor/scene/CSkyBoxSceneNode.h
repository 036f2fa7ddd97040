#pragma once

#include "vantor/scene/ISceneNode.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialVertexAttributeMap.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/ITexture.h"

namespace vantor::video {
class IVideoDriver;
}

namespace vantor::scene {

class ICameraSceneNode;

constexpr uint32_t ESNT_SKY_BOX = makeTypeCode('s', 'k', 'y', '_');

// Six textured squares around the camera: the background follows the camera's rotation but never its
// position. Drawn in the sky-box pass as triangle fans on a 20-unit cube centred on the camera. Face 0 lies
// in the plane z = -10, face 1 in x = 10, face 2 in z = 10, face 3 in x = -10, face 4 in y = 10 and face 5 in
// y = -10; a face without a texture is not drawn.
class CSkyBoxSceneNode : public ISceneNode {
public:
    static constexpr uint32_t kFaceCount = 6;
    // Vertex layout: texture coordinate u, v then position x, y, z, all floats.
    static constexpr uint16_t kVertexStride = 20;

    // The textures are those of the faces 4 (top), 5 (bottom), 1, 3, 0 and 2, in this order; any may be null.
    CSkyBoxSceneNode(video::IVideoDriver* driver, const Ptr<video::ITexture>& top, const Ptr<video::ITexture>& bottom,
                     const Ptr<video::ITexture>& positiveX, const Ptr<video::ITexture>& negativeX,
                     const Ptr<video::ITexture>& negativeZ, const Ptr<video::ITexture>& positiveZ, int32_t id);
    ~CSkyBoxSceneNode() override;

    bool onRegisterSceneNodeInternal(const void* context) override;
    void renderInternal(void* renderData) override;
    const core::aabbox3df& getBoundingBox() const override { return m_box; }
    void getCullingData(ICullingDataConsumer& consumer) override;
    Ptr<video::CMaterial> getMaterial(uint32_t index) override {
        return index < kFaceCount ? m_materials[index] : nullptr;
    }
    uint32_t getMaterialCount() const override { return kFaceCount; }
    uint32_t getType() const override { return ESNT_SKY_BOX; }
    // A sky box of the same driver sharing this one's face materials and textures.
    Ptr<ISceneNode> clone() override;

    const Ptr<video::ITexture>& getFaceTexture(uint32_t face) const { return m_textures[face]; }
    const Ptr<video::CVertexStreams>& getVertexStreams() const { return m_vertexStreams; }
    // The face an orthogonal camera looking along direction shows: the dominant axis decides, ties going to
    // x, then y, then z.
    static uint32_t getFaceForDirection(const core::vector3df& direction);

private:
    // The driver's built-in effect "Unlit Textured On Far", which draws each face unlit on the far plane.
    static constexpr uint16_t kUnlitTexturedOnFar = 12;

    // One material of the built-in effect per face, textured where the node was given a texture; none when
    // the driver has no such effect.
    void createFaceMaterials(video::IVideoDriver& driver);
    // The texture the face draws with; null for a face that is not drawn.
    Ptr<video::ITexture> getDrawnTexture(uint32_t face) const;
    // An orthogonal camera sees the face it looks at as a 2D image over the whole render target.
    void renderOrthogonal(video::IVideoDriver& driver, ICameraSceneNode& camera);

    core::aabbox3df m_box{core::vector3df(0.0f), core::vector3df(0.0f)};
    Ptr<video::CVertexStreams> m_vertexStreams;
    Ptr<video::CMaterial> m_materials[kFaceCount];
    Ptr<video::CMaterialVertexAttributeMap> m_attributeMap;
    // The effect's "Texture" parameter; 0xFFFF without one.
    uint16_t m_textureParameter = 0xFFFF;
    // The textures the faces draw with; the face materials take them once materials hold textures.
    Ptr<video::ITexture> m_textures[kFaceCount];
    video::IVideoDriver* m_driver; // the driver outlives the scene
};

} // namespace vantor::scene
