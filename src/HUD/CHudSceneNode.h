#pragma once

#include "Render/CClientGeometrySceneNode.h"

// The HUD's ammunition bar: one textured strip of the HUD texture, cut off in proportion to the fill. The cut
// is slightly slanted: below half full the lower edge leads, above half the upper one.
class CHudSceneNode : public CClientGeometrySceneNode {
public:
    // Lets code that sets a material parameter over a node tree treat the bar like a mesh node.
    static constexpr uint32_t kType = vantor::scene::makeTypeCode('h', 'u', 'd', 'c');
    static constexpr const char* kTextureFile = "vq_hud.tga";

    // Takes the source node's box; the strip is laid out when the source holds a mesh with buffers, else it
    // stays a degenerate quad at the origin.
    CHudSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent, vantor::scene::ISceneNode& source);
    CHudSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent, const vantor::core::aabbox3df& box,
                  bool withStrip);

    uint32_t getType() const override { return kType; }
    void renderInternal(void* renderData) override;

    // The material with the HUD texture.
    void Setup();
    // Fills the strip to the fraction (1 full); at most 0 hides the node, above 0 shows it while show-on-fill is
    // set.
    void SetValue(float fill);
    float GetValue() const { return m_value; }
    void SetShowOnFill(bool show) { m_showOnFill = show; }

private:
    struct SCorner {
        vantor::core::vector3df position;
        float u = 0.0f;
        float v = 0.0f;
    };
    static SCorner Between(const SCorner& from, const SCorner& to, float t);

    float m_value = 100.0f;
    bool m_showOnFill = true;
    // A and B the empty end, C and D the full end; A-C and B-D the long edges.
    SCorner m_a, m_b, m_c, m_d;
};
