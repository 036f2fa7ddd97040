/*
 * Builds up to two textured quads from sprite modules and draws them as one piece of geometry that
 * can slide along x. Setup makes the material that SetIcon binds its texture to, so it comes
 * first; SetIcon then writes four of the eight shared vertices per slot. The index count decides
 * how many of those quads renderInternal draws, and it stays at zero, drawing nothing, until a
 * count is set.
 */
#include "HUD/CHudButtonIconSceneNode.h"

#include "Device/ScreenSize.h"
#include "HUD/CSprite.h"
#include "HUD/HudNodeMaterial.h"

#include "vantor/video/IRenderTarget.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/IVideoDriver.h"

using vantor::core::vector3df;

namespace {

// Module pixels to node units, before the authored-to-screen ratio.
constexpr float kUnitsPerPixel = 0.12f;
// Units between the two quads.
constexpr float kIconGap = 3.0f;

uint32_t White(int32_t alpha) {
    return (static_cast<uint32_t>(alpha) << 24) | 0xFFFFFFu;
}

} // namespace

CHudButtonIconSceneNode::CHudButtonIconSceneNode(const vantor::Ptr<vantor::scene::ISceneNode>& parent)
    : CClientGeometrySceneNode(parent, std::vector<SClientVertex>(8), {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}) {
    // Drawn through the HUD camera, never culled: the world's view and zones would cull it away.
    setAutomaticCullingType(vantor::scene::EAC_OFF);
}

void CHudButtonIconSceneNode::Setup(const SRect& rectangle) {
    m_rectangle = rectangle;
    m_material = CreateHudNodeMaterial(GetEngineDriver());
}

int32_t CHudButtonIconSceneNode::SetIcon(int32_t slot, CSprite& sprite, int32_t frame, float xOffset, float alpha) {
    const int module = sprite.GetFrameFirstModule(frame);
    if ((slot != 0 && slot != 1) || module < 0) {
        return 0;
    }
    const vantor::Ptr<vantor::video::ITexture> texture = sprite.GetModuleTexture(module);
    // Both slots share this one material, so the texture bound by the latest call serves both
    // quads.
    BindTexture(m_material.get(), texture.get());
    float uv[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // left, top, right, bottom
    sprite.GetModuleUVInTexture(module, uv, sprite.GetFModuleFlags(sprite.GetFrameFirstFModule(frame)),
                                texture.get());

    const int32_t nearAlpha = static_cast<int32_t>(alpha * 255.0f);
    // The outer edge fades out first: alpha 0.75 gives 191 inside and 127 outside, and from 0.5
    // downwards the outer edge is fully transparent.
    const int32_t farAlpha = alpha >= 0.5f ? static_cast<int32_t>((alpha - 0.5f) * 2.0f * 255.0f) : 0;
    const uint32_t inner = White(nearAlpha);
    const uint32_t outer = White(farAlpha);

    // The authored layout is scaled to the viewport the HUD draws into.
    float viewportWidth = static_cast<float>(ScreenWidth);
    float viewportHeight = static_cast<float>(ScreenHeight);
    // The screen size stands in when there is no driver, no render target or an empty viewport,
    // which also keeps the divisions below away from a zero viewport.
    if (const vantor::video::IVideoDriver* driver = GetDriver()) {
        if (const vantor::video::IRenderTarget* target = driver->getCurrentRenderTarget()) {
            const vantor::core::rect<int>& viewport = target->getViewport();
            if (viewport.getWidth() > 0 && viewport.getHeight() > 0) {
                viewportWidth = static_cast<float>(viewport.getWidth());
                viewportHeight = static_cast<float>(viewport.getHeight());
            }
        }
    }
    // A module 40 pixels wide on a sheet authored for 480, drawn into a viewport 960 wide, gets a
    // half width of 40 x 0.12 x 0.5 = 2.4 units.
    const float halfWidth = sprite.GetModuleWidth(module) * kUnitsPerPixel *
                            (static_cast<float>(sprite.GetAuthoredWidth()) / viewportWidth);
    const float halfHeight = sprite.GetModuleHeight(module) * kUnitsPerPixel *
                             (static_cast<float>(sprite.GetAuthoredHeight()) / viewportHeight);
    // Slot 0 stays centred on the node. With slot 0's half width of 5 passed as xOffset and a half
    // width of 4 here, slot 1 is centred at 12, so its left edge at 8 lies 3 units from its
    // neighbour.
    const float centre = static_cast<float>(slot) * (halfWidth + xOffset + kIconGap);

    SClientVertex* quad = m_vertices.data() + 4 * slot;
    // The inner edges are the ones facing each other: the right edge of slot 0 and the left edge
    // of slot 1.
    quad[0] = {vector3df(centre - halfWidth, 0.0f, -halfHeight), uv[0], uv[3], slot == 0 ? outer : inner};
    quad[1] = {vector3df(centre + halfWidth, 0.0f, -halfHeight), uv[2], uv[3], slot == 0 ? inner : outer};
    quad[2] = {vector3df(centre + halfWidth, 0.0f, halfHeight), uv[2], uv[1], slot == 0 ? inner : outer};
    quad[3] = {vector3df(centre - halfWidth, 0.0f, halfHeight), uv[0], uv[1], slot == 0 ? outer : inner};
    return static_cast<int32_t>(halfWidth);
}

// Sets the position outright instead of adding to it, so repeating a fraction does not move the
// icons further.
void CHudButtonIconSceneNode::SetScroll(float fraction, float totalWidth) {
    setPosition(vector3df(fraction * totalWidth, 0.0f, 0.0f));
}

void CHudButtonIconSceneNode::renderInternal(void* /*renderData*/) {
    vantor::video::IVideoDriver* driver = GetDriver();
    if (driver == nullptr || m_indexCount == 0) {
        return;
    }
    // The first six indices use only vertices 0 to 3, so a count of 6 draws slot 0 alone.
    DrawGeometry(*driver, getAbsoluteTransformation(), static_cast<uint32_t>(m_indexCount), 8, true);
}
