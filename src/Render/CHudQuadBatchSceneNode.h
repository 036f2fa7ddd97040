#pragma once

#include "Render/CClientGeometrySceneNode.h"
#include "Render/QuadLayout.h"

// Up to a fixed number of textured rectangles in the node's x-z plane (QuadLayout), filled anew each frame and
// drawn in one call: the HUD's 3-D number displays, one rectangle per sprite module.
class CHudQuadBatchSceneNode : public CClientGeometrySceneNode {
public:
    static constexpr uint32_t kType = vantor::scene::makeTypeCode('v', 'q', 'q', 'b');

    // Room for capacity rectangles; with builtIn the material is the driver's "Unlit Textured Blend".
    CHudQuadBatchSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent, uint32_t capacity, bool builtIn);

    uint32_t getType() const override { return kType; }
    // The rectangles added since the last Clear; nothing when there are none.
    void renderInternal(void* renderData) override;

    // Binds the texture to the material's texture parameter.
    void SetTexture(vantor::video::ITexture* texture);
    bool HasTexture() const { return m_hasTexture; }
    // Appends one rectangle and grows the box over it; false (nothing added) when the batch is full.
    bool AddQuad(const SQuadRect& rectangle, const SQuadRect& textureRectangle, const vantor::core::vector3df& position);
    // Forgets every rectangle (the vertex data stays as it was) and empties the box to the zero box.
    void Clear();
    int32_t GetVertexCount() const { return m_vertexCount; }
    uint32_t GetCapacity() const { return m_capacity; }

private:
    uint32_t m_capacity;
    int32_t m_vertexCount = 0;
    bool m_hasTexture = false;
};
