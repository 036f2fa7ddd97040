#pragma once

#include "vantor/gui/IGUICheckBox.h"

namespace vantor::gui {

// The check box widget: a press marks it pressed, the release inside it (or the Return or Space release)
// toggles it and tells the parent; a release outside or Escape leave it as it was.
class CGUICheckBox : public IGUICheckBox {
public:
    CGUICheckBox(bool checked, IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                 const core::rect<int32_t>& rectangle);

    void setChecked(bool checked) override { Checked = checked; }
    bool isChecked() const override { return Checked; }

    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

private:
    // Inverts the state and tells the parent; nothing without a parent.
    void toggle();

    bool Pressed = false;
    bool Checked;
    uint32_t CheckTime = 0;
};

} // namespace vantor::gui
