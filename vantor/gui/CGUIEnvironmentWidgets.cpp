// The environment's creating operations for images, faders, spin boxes, tabs, tool bars, tables, the colour and
// file dialogs and mesh viewers.
#include "vantor/gui/CGUIEnvironment.h"

#include "vantor/gui/CGUIColorSelectDialog.h"
#include "vantor/gui/CGUIFileOpenDialog.h"
#include "vantor/gui/CGUIImage.h"
#include "vantor/gui/CGUIInOutFader.h"
#include "vantor/gui/CGUIMeshViewer.h"
#include "vantor/gui/CGUISpinBox.h"
#include "vantor/gui/CGUITab.h"
#include "vantor/gui/CGUITabControl.h"
#include "vantor/gui/CGUITable.h"
#include "vantor/gui/CGUIToolBar.h"
#include "vantor/video/ITexture.h"

namespace vantor::gui {

// The element gets the texture's size: a 64 by 32 texture at position (20, 30) gives the area (20,
// 30) to (84, 62). Without a texture both corners stay at the position, so the area is empty until
// someone resizes the element.
Ptr<IGUIImage> CGUIEnvironment::addImage(const Ptr<video::ITexture>& image, const core::vector2d<int32_t>& position,
                                         bool useAlphaChannel, const Ptr<IGUIElement>& parent, int32_t id,
                                         const wchar_t* text) {
    core::rect<int32_t> area(position.X, position.Y, position.X, position.Y);
    if (image != nullptr) {
        area.LowerRightCorner.X += static_cast<int32_t>(image->getWidth());
        area.LowerRightCorner.Y += static_cast<int32_t>(image->getHeight());
    }
    // The environment is itself an element, so a null parent puts the image directly under it. The
    // same rule holds for each creating operation below.
    const Ptr<IGUIImage> element = new CGUIImage(this, parent != nullptr ? parent.get() : this, id, area);
    if (text != nullptr) {
        element->setCaption(text);
    }
    // The flag only switches alpha on. Passing false makes no call and leaves the element at
    // whatever it was constructed with.
    if (useAlphaChannel) {
        element->setUseAlphaChannel(true);
    }
    if (image != nullptr) {
        element->setImage(image);
    }
    return element;
}

// The caller's rectangle is used as it is and no texture is set, so the image has nothing to show
// until setImage is called on the result.
Ptr<IGUIImage> CGUIEnvironment::addImage(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent,
                                         int32_t id, const wchar_t* text) {
    const Ptr<IGUIImage> element = new CGUIImage(this, parent != nullptr ? parent.get() : this, id, rectangle);
    if (text != nullptr) {
        element->setCaption(text);
    }
    return element;
}

Ptr<IGUISpinBox> CGUIEnvironment::addSpinBox(const wchar_t* text, const core::rect<int32_t>& rectangle,
                                             const Ptr<IGUIElement>& parent, int32_t id) {
    return new CGUISpinBox(text, this, parent != nullptr ? parent.get() : this, id, rectangle);
}

Ptr<IGUIInOutFader> CGUIEnvironment::addInOutFader(const core::rect<int32_t>* rectangle,
                                                   const Ptr<IGUIElement>& parent, int32_t id) {
    // A null rectangle means the whole render target, measured once during this call. The
    // rectangle is copied, so the caller's pointer is not needed afterwards.
    const core::rect<int32_t> area = rectangle != nullptr ? *rectangle : renderTargetRect(getDriver());
    return new CGUIInOutFader(this, parent != nullptr ? parent.get() : this, id, area);
}

Ptr<IGUITabControl> CGUIEnvironment::addTabControl(const core::rect<int32_t>& rectangle,
                                                   const Ptr<IGUIElement>& parent, bool fillBackground, bool border,
                                                   int32_t id) {
    return new CGUITabControl(this, parent != nullptr ? parent.get() : this, rectangle, fillBackground, border, id);
}

Ptr<IGUITab> CGUIEnvironment::addTab(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent,
                                     int32_t id) {
    return new CGUITab(-1, this, parent != nullptr ? parent.get() : this, rectangle, id);
}

Ptr<IGUIToolBar> CGUIEnvironment::addToolBar(const Ptr<IGUIElement>& parent, int32_t id) {
    // The caller passes no rectangle, so the bar is constructed with a fixed area of 10 by 10
    // pixels at its parent's corner.
    return new CGUIToolBar(this, parent != nullptr ? parent.get() : this, id, {0, 0, 10, 10});
}

Ptr<IGUITable> CGUIEnvironment::addTable(const core::rect<int32_t>& rectangle, const Ptr<IGUIElement>& parent,
                                         int32_t id, bool drawBackground) {
    // Only drawBackground comes from the caller. The flags before and after it are fixed here, so
    // changing either affects each table made through this call.
    return new CGUITable(this, parent != nullptr ? parent.get() : this, id, rectangle, true, drawBackground, false);
}

Ptr<IGUIColorSelectDialog> CGUIEnvironment::addColorSelectDialog(const wchar_t* title, bool modal,
                                                                  const Ptr<IGUIElement>& parent, int32_t id) {
    // A counted pointer rather than a raw one, because the modal case replaces it with a newly
    // made screen that must stay alive until the dialog is constructed under it.
    Ptr<IGUIElement> under = parent != nullptr ? parent : Ptr<IGUIElement>(this);
    if (modal) {
        // The modal screen goes between the requested parent and the dialog: parent, screen,
        // dialog. The dialog's parent is then the screen and not the element the caller named.
        under = addModalScreen(under);
    }
    return new CGUIColorSelectDialog(title, this, under.get(), id);
}

Ptr<IGUIFileOpenDialog> CGUIEnvironment::addFileOpenDialog(const wchar_t* title, bool modal,
                                                            const Ptr<IGUIElement>& parent, int32_t id) {
    Ptr<IGUIElement> under = parent != nullptr ? parent : Ptr<IGUIElement>(this);
    if (modal) {
        // As with the colour dialog, the screen must exist before the dialog, since the dialog
        // takes its parent in the constructor.
        under = addModalScreen(under);
    }
    return new CGUIFileOpenDialog(title, this, under.get(), id);
}

Ptr<IGUIMeshViewer> CGUIEnvironment::addMeshViewer(const core::rect<int32_t>& rectangle,
                                                   const Ptr<IGUIElement>& parent, int32_t id, const wchar_t* text) {
    const Ptr<IGUIMeshViewer> viewer = new CGUIMeshViewer(this, parent != nullptr ? parent.get() : this, id, rectangle);
    // A null text makes no setCaption call, so the viewer keeps the caption it was constructed
    // with.
    if (text != nullptr) {
        viewer->setCaption(text);
    }
    return viewer;
}

} // namespace vantor::gui
