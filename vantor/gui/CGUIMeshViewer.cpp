/*
 * Draws a one-pixel frame and, inside it, the buffers of a mesh with a single material. draw
 * confines the mesh to the rectangle from viewRect by changing the current render target's
 * viewport, and puts the earlier viewport back before the base class draws.
 */
#include "vantor/gui/CGUIMeshViewer.h"

#include "vantor/core/CMatrix4.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/scene/CMeshBuffer.h"
#include "vantor/video/IRenderTarget.h"
#include "vantor/video/IVideoDriver.h"

#include <algorithm>

namespace vantor::gui {

CGUIMeshViewer::CGUIMeshViewer(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                               const core::rect<int32_t>& rectangle)
    : IGUIMeshViewer(EGUIET_MESH_VIEWER, environment, parent, id, rectangle) {}

// The frame takes one pixel on each side, and the clip rectangle may cut off more. Horizontally,
// an element from 10 to 110 clipped to 0 to 60 gives 11 to 60. An element from 10 to 11 would give
// 11 to 10, so the left edge is pulled back to 10 and the width is zero.
core::rect<int32_t> CGUIMeshViewer::viewRect() const {
    core::rect<int32_t> view(std::max(AbsoluteRect.UpperLeftCorner.X + 1, ClipRect.UpperLeftCorner.X),
                             std::max(AbsoluteRect.UpperLeftCorner.Y + 1, ClipRect.UpperLeftCorner.Y),
                             std::min(AbsoluteRect.LowerRightCorner.X - 1, ClipRect.LowerRightCorner.X),
                             std::min(AbsoluteRect.LowerRightCorner.Y - 1, ClipRect.LowerRightCorner.Y));
    // A viewer under two pixels wide (or tall) collapses to nothing instead of turning inside out.
    view.UpperLeftCorner.Y = std::min(view.UpperLeftCorner.Y, view.LowerRightCorner.Y);
    view.UpperLeftCorner.X = std::min(view.UpperLeftCorner.X, view.LowerRightCorner.X);
    return view;
}

void CGUIMeshViewer::draw() {
    if (!Visible) {
        return;
    }
    // Without a skin the frame is left out; the mesh still draws.
    if (const Ptr<IGUISkin> skin = Environment->getSkin(); skin != nullptr) {
        const core::rect<int32_t>& r = AbsoluteRect;
        const int32_t left = r.UpperLeftCorner.X;
        const int32_t top = r.UpperLeftCorner.Y;
        const int32_t right = r.LowerRightCorner.X;
        const int32_t bottom = r.LowerRightCorner.Y;
        const video::SColor shadow = skin->getColor(EGDC_3D_SHADOW);
        const video::SColor light = skin->getColor(EGDC_3D_HIGH_LIGHT);
        // The light right and bottom edges are drawn after the shadow ones and so cover them at
        // the top right and bottom left corners.
        skin->drawFilledRect(this, shadow, {left, top, right, top + 1}, &ClipRect);
        skin->drawFilledRect(this, shadow, {left, top, left + 1, bottom}, &ClipRect);
        skin->drawFilledRect(this, light, {right - 1, top, right, bottom}, &ClipRect);
        skin->drawFilledRect(this, light, {left, bottom - 1, right, bottom}, &ClipRect);
    }

    video::IVideoDriver* driver = Environment->getDriver();
    video::IRenderTarget* target = driver != nullptr ? driver->getCurrentRenderTarget() : nullptr;
    // With no mesh, driver or render target, the viewport and transform stay untouched and only
    // the frame and the base drawing remain.
    if (Mesh != nullptr && target != nullptr) {
        const core::rect<int> saved = target->getViewport();
        target->setViewport(viewRect());
        // Mesh vertices are taken as world coordinates; the view and projection transforms are
        // whatever the driver already holds.
        driver->setTransform(video::ETS_WORLD, core::matrix4());
        driver->setMaterial(Material.get(), nullptr);
        for (uint32_t i = 0; i < Mesh->getMeshBufferCount(); ++i) {
            if (const Ptr<scene::CMeshBuffer> buffer = Mesh->getMeshBuffer(i); buffer != nullptr) {
                driver->drawMeshBuffer(*buffer);
            }
        }
        // Restored before the base class draws, so that drawing is not squeezed into the mesh
        // area.
        target->setViewport(saved);
    }
    IGUIElement::draw();
}

} // namespace vantor::gui
