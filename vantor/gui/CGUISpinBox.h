#pragma once

#include "vantor/gui/IGUISpinBox.h"

#include <limits>

namespace vantor::gui {

class IGUIButton;

// The spin box widget. It keeps no number of its own: the edit box's text is the value.
class CGUISpinBox : public IGUISpinBox {
public:
    // Decimal places beyond this are written as this many.
    static constexpr int32_t kMaxDecimalPlaces = 20;
    // The formatted text's room, terminator included.
    static constexpr std::size_t kTextCapacity = 99;

    CGUISpinBox(const wchar_t* text, IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                const core::rect<int32_t>& rectangle);
    ~CGUISpinBox() override;

    Ptr<IGUIEditBox> getEditBox() const override;
    void setValue(float value) override;
    float getValue() const override;
    void setRange(float min, float max) override;
    float getMin() const override { return RangeMin; }
    float getMax() const override { return RangeMax; }
    void setStepSize(float step) override { StepSize = step; }
    void setDecimalPlaces(int32_t places) override;
    float getStepSize() const override { return StepSize; }

    // Moves a text outside the range to the nearer bound.
    virtual void clampValue();

    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    void setCaption(const wchar_t* text) override;
    const wchar_t* getCaption() const override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    const wchar_t* getFormatString() const { return FormatString.c_str(); }
    int32_t getDecimalPlaces() const { return DecimalPlaces; }

private:
    // Writes the number in the current format, without clamping.
    void writeValue(float value);

    Ptr<IGUIEditBox> EditBox;
    Ptr<IGUIButton> IncrementButton;
    Ptr<IGUIButton> DecrementButton;
    float StepSize = 1.0f;
    float RangeMin = std::numeric_limits<float>::lowest();
    float RangeMax = std::numeric_limits<float>::max();
    core::stringw FormatString = L"%f";
    int32_t DecimalPlaces = -1;
};

} // namespace vantor::gui
