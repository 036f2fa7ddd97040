#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/video/CMaterial.h"
#include "vantor/video/CMaterialRenderer.h"

#include <cstdint>

namespace vantor::video {
class IVideoDriver;
}

namespace vantor::scene {

// The effect every shadow-volume node draws with, one per program: a material of the effect "ShadowVolume"
// of the scene database "ShadowVolume.bdae" and the ids of its techniques. The effect's techniques hold the
// stencil states (how the volumes are counted, how the shadowed area is darkened); the nodes only choose the
// technique of each pass. The first node to join loads it and the last to leave releases it.
class CShadowVolumeEffect {
public:
    enum E_TECHNIQUE : uint8_t {
        ET_DEPTH_PASS_FIRST_PASS,
        ET_DEPTH_PASS_SECOND_PASS,
        ET_DEPTH_FAIL_FIRST_PASS,
        ET_DEPTH_FAIL_SECOND_PASS,
        ET_DRAW_SHADOW_ZONE,
        ET_COUNT
    };

    // The technique names, by E_TECHNIQUE.
    static const char* getTechniqueName(E_TECHNIQUE technique);

    // A node joins: the first loads the effect for the driver.
    static void join(video::IVideoDriver* driver);
    // A node leaves: the last releases the effect.
    static void leave();
    static int getLiveNodeCount() { return s_liveNodes; }

    // The shared material; null when the effect could not be loaded.
    static const Ptr<video::CMaterial>& getMaterial() { return s_material; }
    // The renderer's id of the technique; CMaterialRenderer::kNoTechnique when the effect lacks it.
    static uint8_t getTechnique(E_TECHNIQUE technique) { return s_techniques[technique]; }
    // Makes a material of the renderer the shared one and looks its techniques up by name. The database's
    // effect comes through here; so does an effect built in code. The effect's stencil reference values are
    // made for 8 stencil bits: for another non-zero count the first pass of every technique counts from
    // the middle of the stencil range instead, ((1 << (bits - 1)) - 1) & 0xFF.
    static void setRenderer(const Ptr<video::CMaterialRenderer>& renderer, uint8_t stencilBits = 8);

private:
    static Ptr<video::CMaterialRenderer> load(video::IVideoDriver* driver);

    static Ptr<video::CMaterial> s_material;
    static uint8_t s_techniques[ET_COUNT];
    static int s_liveNodes;
};

} // namespace vantor::scene
