/*
 * Draws a tab page and carries its settings to and from a layout. The page only fills its
 * background; its header is drawn by the tab control, which reads the caption and text colour from
 * it. On reading, the page registers itself with its parent control.
 */
#include "vantor/gui/CGUITab.h"

#include "vantor/gui/CGUITabControl.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/io/IAttributes.h"

namespace vantor::gui {

CGUITab::CGUITab(int32_t number, IGUIEnvironment* environment, IGUIElement* parent,
                 const core::rect<int32_t>& rectangle, int32_t id)
    : IGUITab(EGUIET_TAB, environment, parent, id, rectangle), TabNumber(number) {
    const Ptr<IGUISkin> skin = Environment->getSkin();
    TextColor = skin != nullptr ? skin->getColor(EGDC_BUTTON_TEXT) : video::SColor(0, 0, 0, 255);
}

void CGUITab::draw() {
    if (!Visible) {
        return;
    }
    const Ptr<IGUISkin> skin = Environment->getSkin();
    if (skin != nullptr && DrawBackground) {
        skin->drawFilledRect(this, BackColor, AbsoluteRect, &ClipRect);
    }
    // The base draw follows the fill, so what it paints lies on the background. It also runs when
    // there is no fill.
    IGUIElement::draw();
}

void CGUITab::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    IGUIElement::serializeAttributes(out, options);
    out->addInt("TabNumber", TabNumber);
    out->addBool("DrawBackground", DrawBackground);
    out->addColor("BackColor", BackColor);
    out->addColor("TextColor", TextColor);
}

void CGUITab::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    IGUIElement::deserializeAttributes(in, options);
    // The number must be read before addTab below, which uses it as the place in the control's
    // table.
    setTabNumber(in->getInt("TabNumber"));
    setDrawBackground(in->getBool("DrawBackground"));
    setBackColor(in->getColor("BackColor"));
    setTextColor(in->getColor("TextColor"));
    // Only our own tab control takes tabs by number; another element of that type keeps it as a plain child.
    auto* control = Parent != nullptr && Parent->getType() == EGUIET_TAB_CONTROL
                        ? dynamic_cast<CGUITabControl*>(Parent)
                        : nullptr;
    if (control != nullptr) {
        // Does nothing if the control already lists this tab, so reading attributes twice adds no
        // second entry.
        control->addTab(this);
        if (isVisible()) {
            control->setActiveTab(this);
        }
    }
}

} // namespace vantor::gui
