#pragma once

#include "vantor/gui/IGUIMeshViewer.h"
#include "vantor/scene/IMesh.h"
#include "vantor/video/CMaterial.h"

namespace vantor::gui {

// The mesh viewer widget. It narrows the current render target's viewport to its clipped inside while it draws
// and gives the previous viewport back afterwards; the world transform is left at identity.
class CGUIMeshViewer : public IGUIMeshViewer {
public:
    CGUIMeshViewer(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                   const core::rect<int32_t>& rectangle);

    void setMesh(const Ptr<scene::IMesh>& mesh) override { Mesh = mesh; }
    Ptr<scene::IMesh> getMesh() const override { return Mesh; }
    void setMaterial(const Ptr<video::CMaterial>& material) override { Material = material; }
    Ptr<video::CMaterial> getMaterial() const override { return Material; }

    void draw() override;

    // The inside of the frame clipped to the visible area; never inside out.
    core::rect<int32_t> viewRect() const;

private:
    Ptr<video::CMaterial> Material;
    Ptr<scene::IMesh> Mesh;
};

} // namespace vantor::gui
