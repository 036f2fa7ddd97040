#pragma once

#include "Render/CClientGeometrySceneNode.h"
#include "Render/QuadLayout.h"

// One premultiplied-alpha textured rectangle in the node's x-z plane (QuadLayout), with the effect
// "UnlitTexturePremultiply-fx" of "UnlitTexturesPremultiply.bdae": the menus show images in their 3-D scenes
// with it. Its depth test can be switched off for its own draw, so it draws over the scene.
class CUnlitQuadSceneNode : public CClientGeometrySceneNode {
public:
    // "vqgy": the one type code of quad nodes, by which the menus' touch picking recognises them.
    static constexpr uint32_t kType = vantor::scene::makeTypeCode('v', 'q', 'g', 'y');
    static constexpr const char* kEffectFile = "UnlitTexturesPremultiply.bdae";
    static constexpr const char* kEffectName = "UnlitTexturePremultiply-fx";

    explicit CUnlitQuadSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent);

    uint32_t getType() const override { return kType; }
    void renderInternal(void* renderData) override;

    // Binds the texture, lays the rectangle out at the position and fits the box to it.
    void SetQuad(vantor::video::ITexture* texture, const SQuadRect& rectangle, const SQuadRect& textureRectangle,
                 const vantor::core::vector3df& position);
    // The four vertex colours (32-bit ARGB).
    void SetColor(uint32_t color);
    uint32_t GetColor() const { return m_color; }
    const vantor::core::vector3df& GetPosition() const { return m_position; }
    // The client data the touch picking intersects its ray with.
    const SClientVertex* GetVertexData() const { return m_vertices.data(); }
    const uint16_t* GetIndexData() const { return m_indices.data(); }
    void SetDepthTest(bool on) { m_depthTest = on; }
    bool GetDepthTest() const { return m_depthTest; }

private:
    vantor::core::vector3df m_position;
    bool m_depthTest = true;
    uint32_t m_color = 0;
};
