/*
 * Builds a numeric field from an edit box and two stacked buttons at its right edge. A new value
 * takes one path: getValue parses the text, the number is stepped or clamped, and writeValue
 * prints it back through FormatString, so digits the format drops are gone at the next read.
 * Button clicks and Enter in the edit box arrive in OnEvent, which updates the text first and then
 * notifies the parent. setRange and setDecimalPlaces put the current text through the new bounds
 * or format at once.
 */
#include "vantor/gui/CGUISpinBox.h"

#include "vantor/GUIEvent.h"
#include "vantor/core/fast_atof.h"
#include "vantor/gui/IGUIButton.h"
#include "vantor/gui/IGUIEditBox.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/gui/IGUISpriteBank.h"
#include "vantor/io/IAttributes.h"

#include <algorithm>
#include <cwchar>
#include <string>

namespace vantor::gui {

CGUISpinBox::CGUISpinBox(const wchar_t* text, IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                         const core::rect<int32_t>& rectangle)
    : IGUISpinBox(EGUIET_SPIN_BOX, environment, parent, id, rectangle) {
    const int32_t width = rectangle.getWidth();
    const int32_t height = rectangle.getHeight();
    const Ptr<IGUISkin> skin = Environment->getSkin();
    // Without a skin the buttons fall back to 16 wide. For a 100 by 21 box this gives the upper
    // button 84,0 to 100,10, the lower one 84,11 to 100,21 and the edit box 0,0 to 83,21.
    const int32_t size = skin != nullptr ? skin->getSize(EGDS_SCROLLBAR_SIZE) : 16;

    DecrementButton = Environment->addButton({width - size, height / 2 + 1, width, height}, this, -1);
    DecrementButton->setSubElement(true);
    DecrementButton->setTabStop(false);
    // Both side edges follow the parent's right edge, so a resize keeps the button's width, while
    // the top edge follows the middle and the two buttons go on sharing the height.
    DecrementButton->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_CENTER, EGUIA_LOWERRIGHT);

    IncrementButton = Environment->addButton({width - size, 0, width, height / 2}, this, -1);
    IncrementButton->setSubElement(true);
    IncrementButton->setTabStop(false);
    IncrementButton->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_CENTER);

    const Ptr<IGUISpriteBank> sprites = skin != nullptr ? skin->getSpriteBank() : nullptr;
    if (sprites != nullptr) {
        const video::SColor symbol = skin->getColor(EGDC_WINDOW_SYMBOL);
        const auto setIcon = [&](IGUIButton& button, E_GUI_SKIN_ICON icon) {
            const auto index = static_cast<int32_t>(skin->getIcon(icon));
            button.setSpriteBank(sprites);
            // Released and pressed get the same icon, so the arrow stays visible while the button
            // is held down.
            button.setSprite(GUI_BUTTON_STATE_RELEASED, index, symbol, false);
            button.setSprite(GUI_BUTTON_STATE_PRESSED, index, symbol, false);
        };
        setIcon(*DecrementButton, EGDI_SMALL_CURSOR_DOWN);
        setIcon(*IncrementButton, EGDI_SMALL_CURSOR_UP);
    } else {
        DecrementButton->setCaption(L"-");
        IncrementButton->setCaption(L"+");
    }

    EditBox = Environment->addEditBox(text, {0, 0, width - size - 1, height}, true, this, -1);
    EditBox->setSubElement(true);
    EditBox->setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
}

CGUISpinBox::~CGUISpinBox() = default;

Ptr<IGUIEditBox> CGUISpinBox::getEditBox() const {
    return EditBox;
}

void CGUISpinBox::writeValue(float value) {
    wchar_t text[kTextCapacity];
    // The largest float has 39 digits; with a sign, a point and 20 decimals that is 61 characters,
    // well within kTextCapacity.
    const int written = std::swprintf(text, kTextCapacity, FormatString.c_str(), static_cast<double>(value));
    if (written < 0) {
        text[0] = L'\0'; // cannot happen within 20 decimals; never leave a half-written text
    }
    // Goes straight to the edit box: this class's own setCaption calls setValue, which would come
    // back here without end.
    EditBox->setCaption(text);
}

void CGUISpinBox::setValue(float value) {
    // Clamped as a number before it is formatted once: a bound the decimals cannot show (0.55 as "0.6") would
    // otherwise send clamping and formatting after each other for ever. A not-a-number compares with neither bound
    // and is written as it is.
    if (value < RangeMin) {
        value = RangeMin;
    } else if (value > RangeMax) {
        value = RangeMax;
    }
    writeValue(value);
}

float CGUISpinBox::getValue() const {
    const wchar_t* text = EditBox->getCaption();
    if (text == nullptr) {
        return 0.0f;
    }
    std::string narrow;
    // Digits, sign and point are ASCII, so they keep their value when cut to one byte for the
    // narrow-character parser.
    for (; *text != L'\0'; ++text) {
        narrow.push_back(static_cast<char>(*text & 0xFF));
    }
    float value = 0.0f;
    core::fast_atof_move(narrow.c_str(), value);
    return value;
}

// Unlike setValue, this writes only when a bound is crossed, so a typed "5" inside the range stays
// "5" even when the format would show "5.00".
void CGUISpinBox::clampValue() {
    const float value = getValue();
    if (value < RangeMin) {
        writeValue(RangeMin);
    } else if (value > RangeMax) {
        writeValue(RangeMax);
    }
}

void CGUISpinBox::setRange(float min, float max) {
    // Both bounds are stored before the check, so the text is never measured against one new and
    // one old bound.
    RangeMin = min;
    RangeMax = max;
    clampValue();
}

void CGUISpinBox::setDecimalPlaces(int32_t places) {
    // Counts below -1 would give printf a negative precision; counts above 20 cannot fit the text.
    DecimalPlaces = std::clamp(places, -1, kMaxDecimalPlaces);
    wchar_t format[16] = L"%f";
    if (DecimalPlaces >= 0) {
        // The doubled percent sign prints as one: 2 places give "%.2f". At -1 the plain "%f"
        // stays, which shows six decimals.
        std::swprintf(format, 16, L"%%.%df", DecimalPlaces);
    }
    FormatString = format;
    // Rewrites the text in the new format. Fewer places lose digits for good: 1.239 at 2 places
    // becomes "1.24", and going back to 4 places gives "1.2400".
    setValue(getValue());
}

void CGUISpinBox::setCaption(const wchar_t* text) {
    EditBox->setCaption(text);
    // Parses and reprints the given text, so "7" at 2 places is shown as "7.00".
    setValue(getValue());
    clampValue();
}

const wchar_t* CGUISpinBox::getCaption() const {
    return EditBox->getCaption();
}

bool CGUISpinBox::OnEvent(bkf::CoreEvent::DataType& event) {
    GUIEvent gui;
    if (isEnabled() && GUIEvent::fromRecord(event, gui)) {
        bool changed = false;
        if (gui.EventType == GUI_EVENT_BUTTON_CLICKED && gui.Caller == IncrementButton.get()) {
            // The step starts from the displayed number, so it must be large enough to show: at
            // one decimal, 1.0 plus 0.04 prints as "1.0" again.
            setValue(getValue() + StepSize);
            changed = true;
        } else if (gui.EventType == GUI_EVENT_BUTTON_CLICKED && gui.Caller == DecrementButton.get()) {
            setValue(getValue() - StepSize);
            changed = true;
        } else if (gui.EventType == GUI_EVENT_EDITBOX_ENTER && gui.Caller == EditBox.get()) {
            // Typed text is held to the range here, on Enter, and not while it is being typed.
            clampValue();
            changed = true;
        }
        if (changed) {
            // The text is already updated, so a parent that calls getValue while handling the
            // notice reads the new number. The notice is also sent when the value was already at
            // its bound.
            if (Parent != nullptr) {
                GUIEvent notice;
                notice.Caller = this;
                notice.Element = nullptr;
                notice.EventType = GUI_EVENT_SPINBOX_CHANGED;
                bkf::CoreEvent::DataType record = notice.toRecord();
                Parent->OnEvent(record);
            }
            return true;
        }
    }
    return IGUIElement::OnEvent(event);
}

void CGUISpinBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    IGUIElement::serializeAttributes(out, options);
    out->addFloat("Min", getMin());
    out->addFloat("Max", getMax());
    out->addFloat("Step", getStepSize());
    // FormatString is not stored, as setDecimalPlaces rebuilds it from this count.
    out->addInt("DecimalPlaces", DecimalPlaces);
}

void CGUISpinBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    IGUIElement::deserializeAttributes(in, options);
    // The range comes first and the decimal places last, so the closing rewrite of the text uses
    // both the restored bounds and the restored format.
    setRange(in->getFloat("Min"), in->getFloat("Max"));
    setStepSize(in->getFloat("Step"));
    setDecimalPlaces(in->getInt("DecimalPlaces"));
}

} // namespace vantor::gui
