#pragma once

#include "vantor/gui/IGUIElement.h"

namespace vantor::scene {
class IMesh;
}
namespace vantor::video {
class CMaterial;
}

namespace vantor::gui {

// A mesh viewer (element type "meshViewer"): a framed rectangle that draws a mesh with one material into its
// own part of the screen, with the driver's view and projection.
class IGUIMeshViewer : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    virtual void setMesh(const Ptr<scene::IMesh>& mesh) = 0;
    virtual Ptr<scene::IMesh> getMesh() const = 0;
    virtual void setMaterial(const Ptr<video::CMaterial>& material) = 0;
    virtual Ptr<video::CMaterial> getMaterial() const = 0;
};

} // namespace vantor::gui
