#pragma once

#include "vantor/gui/IGUIElement.h"

namespace vantor::gui {

// The modal screen (element type "modalScreen"): an invisible element covering its parent that keeps the focus
// among its children. It swallows every input that reaches it; a focus change to an element outside it is
// refused and makes the children's frames blink for 300 ms. It removes itself with its last child and writes
// no attributes at all.
class CGUIModalScreen : public IGUIElement {
public:
    static constexpr uint32_t kBlinkMs = 300;
    static constexpr uint32_t kBlinkPhaseMs = 70;

    // The parent is required: the screen covers it.
    CGUIModalScreen(IGUIEnvironment* environment, IGUIElement* parent, int32_t id);

    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    void draw() override;
    // The new child takes the focus.
    void addChild(const Ptr<IGUIElement>& child) override;
    void removeChild(const Ptr<IGUIElement>& child) override;
    void updateAbsoluteRect() override { IGUIElement::updateAbsoluteRect(); }
    void serializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions*) const override {}
    void deserializeAttributes(io::IAttributes*, io::SAttributeReadWriteOptions*) override {}

private:
    uint32_t MouseDownTime = 0;
};

} // namespace vantor::gui
