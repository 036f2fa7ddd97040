/*
 * Turns presses, drags, wheel turns, keys and step button clicks into a value between 0 and Max,
 * and reports changes to the parent. User input ends in setValue, which clamps and then recomputes
 * the thumb; moveTo adds the report when the value really moved. OnEvent records what a press is
 * doing in MouseDown, DraggingThumb, TrackPress and TargetValue, while draw carries out the
 * paging, so a held track press advances only as frames are drawn. draw also stores ThumbRect,
 * which OnEvent uses for its hit tests, so presses are judged against the thumb as last painted.
 */
#include "vantor/gui/CGUIScrollBar.h"

#include "vantor/GUIEvent.h"
#include "vantor/gui/CGUIButton.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/gui/IGUISpriteBank.h"
#include "vantor/io/IAttributes.h"
#include "vantor/os/Timer.h"

#include <algorithm>

namespace vantor::gui {

CGUIScrollBar::CGUIScrollBar(bool horizontal, IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                             const core::rect<int32_t>& rectangle, bool noClip)
    : IGUIScrollBar(EGUIET_SCROLL_BAR, environment, parent, id, rectangle), Horizontal(horizontal) {
    // The step buttons are created here, and setMax later uses them without a null check.
    layOutButtons();
    setNotClipped(noClip);
    setTabStop(true);
    setTabOrder(-1);
    setValue(0);
}

int32_t CGUIScrollBar::thickness() const {
    return Horizontal ? RelativeRect.getHeight() : RelativeRect.getWidth();
}

int32_t CGUIScrollBar::length() const {
    return Horizontal ? RelativeRect.getWidth() : RelativeRect.getHeight();
}

void CGUIScrollBar::setMax(int32_t max) {
    // A negative maximum counts as 0, which disables both step buttons and leaves the bar without
    // a thumb.
    Max = max > 0 ? max : 0;
    const bool enable = Max != 0;
    DecreaseButton->setEnabled(enable);
    IncreaseButton->setEnabled(enable);
    // Clamps the current value to the new range: a value of 80 becomes 50 when the maximum drops
    // to 50. The parent is not told.
    setValue(Value);
}

void CGUIScrollBar::setValue(int32_t value) {
    Value = value < 0 ? 0 : std::min(value, Max);
    refreshThumb();
}

void CGUIScrollBar::refreshThumb() {
    // A bar shorter than three thicknesses has no travel: its thumb stays at the decrease button.
    const float ratio = Max != 0 && travel() > 0 ? static_cast<float>(travel()) / static_cast<float>(Max) : 0.0f;
    // The centre is measured from the end of the decrease button. On a 200 x 20 bar with Max 100
    // the travel is 140 and the ratio 1.4, so value 50 gives 70 + 10 = 80.
    ThumbCentre = static_cast<int32_t>(static_cast<float>(Value) * ratio + static_cast<float>(thickness()) * 0.5f);
    ThumbSize = thickness();
}

// The inverse of refreshThumb: it takes off the decrease button and half a thumb, 1.5 thicknesses,
// before scaling. On a horizontal 200 x 20 bar with Max 100, a pointer 100 pixels along gives (100
// - 30) / 140 * 100 = 50. Near the ends the result can fall below 0 or above Max, which setValue
// corrects.
int32_t CGUIScrollBar::valueAt(const core::vector2d<int32_t>& pointer) const {
    if (travel() <= 0) {
        return 0;
    }
    const int32_t along =
        Horizontal ? pointer.X - AbsoluteRect.UpperLeftCorner.X : pointer.Y - AbsoluteRect.UpperLeftCorner.Y;
    return static_cast<int32_t>((static_cast<float>(along) - 1.5f * static_cast<float>(thickness())) /
                                static_cast<float>(travel()) * static_cast<float>(Max));
}

void CGUIScrollBar::layOutButtons() {
    const Ptr<IGUISkin> skin = Environment != nullptr ? Environment->getSkin() : nullptr;
    const Ptr<IGUISpriteBank> sprites = skin != nullptr ? skin->getSpriteBank() : nullptr;
    const video::SColor symbol = skin != nullptr ? skin->getColor(EGDC_WINDOW_SYMBOL) : video::SColor(0);
    const int32_t t = thickness();
    const int32_t l = length();
    struct SPlace {
        Ptr<IGUIButton>* button;
        core::rect<int32_t> rectangle;
        E_GUI_SKIN_ICON icon;
        E_GUI_ALIGNMENT align[4];
    };
    // The alignments are in the order left, right, top, bottom. They tie a button to its own end
    // of the bar and let it stretch with the bar's thickness. On a horizontal 200 x 20 bar the
    // increase button covers 180 to 200.
    const SPlace places[] = {
        Horizontal ? SPlace{&DecreaseButton,
                            {0, 0, t, t},
                            EGDI_CURSOR_LEFT,
                            {EGUIA_UPPERLEFT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT}}
                   : SPlace{&DecreaseButton,
                            {0, 0, t, t},
                            EGDI_CURSOR_UP,
                            {EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT}},
        Horizontal ? SPlace{&IncreaseButton,
                            {l - t, 0, l, t},
                            EGDI_CURSOR_RIGHT,
                            {EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT}}
                   : SPlace{&IncreaseButton,
                            {0, l - t, t, l},
                            EGDI_CURSOR_DOWN,
                            {EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT}},
    };
    for (const SPlace& place : places) {
        Ptr<IGUIButton>& button = *place.button;
        // The buttons are created on the first call; later calls only refresh their sprites,
        // rectangles and alignment.
        if (button == nullptr) {
            button = new CGUIButton(Environment, this, -1, place.rectangle, NoClip);
            button->setSubElement(true);
            button->setTabStop(false);
        }
        // Without a sprite bank the buttons keep the sprites they had. A non-null bank also means
        // that skin is not null, so getIcon can be called on it.
        if (sprites != nullptr) {
            button->setSpriteBank(sprites);
            const int32_t icon = static_cast<int32_t>(skin->getIcon(place.icon));
            button->setSprite(GUI_BUTTON_STATE_RELEASED, icon, symbol, false);
            button->setSprite(GUI_BUTTON_STATE_PRESSED, icon, symbol, false);
        }
        button->setRelativeRect(place.rectangle);
        button->setAlignment(place.align[0], place.align[1], place.align[2], place.align[3]);
    }
}

void CGUIScrollBar::updateAbsoluteRect() {
    IGUIElement::updateAbsoluteRect();
    if (DecreaseButton != nullptr) { // not while the element base is being built
        // The thickness or length may have changed with the rectangle, and both the button squares
        // and the thumb depend on them.
        layOutButtons();
        refreshThumb();
    }
}

void CGUIScrollBar::sendChanged() {
    if (Parent == nullptr) {
        return;
    }
    GUIEvent changed;
    changed.Caller = this;
    changed.Element = nullptr;
    changed.EventType = GUI_EVENT_SCROLL_BAR_CHANGED;
    bkf::CoreEvent::DataType record = changed.toRecord();
    Parent->OnEvent(record);
}

void CGUIScrollBar::moveTo(int32_t value) {
    const int32_t before = Value;
    setValue(value);
    // The comparison comes after clamping, so a step beyond an end the value has already reached
    // stays silent.
    if (Value != before) {
        sendChanged();
    }
}

void CGUIScrollBar::draw() {
    const Ptr<IGUISkin> skin = Environment != nullptr ? Environment->getSkin() : nullptr;
    if (!Visible || skin == nullptr) {
        return;
    }
    if (MouseDown && !DraggingThumb && TrackPress) {
        const uint64_t now = os::Timer::getRealTime();
        // LastRepeatTime is not reset by a new press, so a quick second press still waits for the
        // rest of the interval.
        if (LastRepeatTime + kPagingIntervalMs < now) {
            LastRepeatTime = now;
            // The last page is shortened to land on the target. From 0 with a large step of 50 and
            // a target of 70, the value goes to 50 and then to 70, after which moveTo changes
            // nothing.
            if (TargetValue >= Value + LargeStep) {
                moveTo(Value + LargeStep);
            } else if (TargetValue <= Value - LargeStep) {
                moveTo(Value - LargeStep);
            } else {
                moveTo(TargetValue);
            }
        }
    }
    // Starts as the whole bar for the track fill and is narrowed to the thumb below. With Max 0 it
    // stays whole, so a press inside the bar then counts as a grab of the thumb.
    ThumbRect = AbsoluteRect;
    skin->drawFilledRect(this, skin->getColor(EGDC_SCROLLBAR), ThumbRect, &ClipRect);
    if (Max != 0) {
        // Continuing the 200 x 20 example at value 50: 20 + 80 - 10 = 90, so the thumb covers 90
        // to 110 from the bar's origin.
        const int32_t start = (Horizontal ? AbsoluteRect.UpperLeftCorner.X : AbsoluteRect.UpperLeftCorner.Y) +
                              thickness() + ThumbCentre - ThumbSize / 2;
        if (Horizontal) {
            ThumbRect.UpperLeftCorner.X = start;
            ThumbRect.LowerRightCorner.X = start + ThumbSize;
        } else {
            ThumbRect.UpperLeftCorner.Y = start;
            ThumbRect.LowerRightCorner.Y = start + ThumbSize;
        }
        skin->drawRaisedPane(this, ThumbRect, &ClipRect);
    }
    IGUIElement::draw();
}

bool CGUIScrollBar::OnEvent(bkf::CoreEvent::DataType& event) {
    if (!isEnabled()) {
        return IGUIElement::OnEvent(event);
    }
    GUIEvent gui;
    if (GUIEvent::fromRecord(event, gui)) {
        if (gui.EventType == GUI_EVENT_BUTTON_CLICKED &&
            (gui.Caller == DecreaseButton.get() || gui.Caller == IncreaseButton.get())) {
            // A click on a step button is reported even when clamping leaves the value where it
            // was, unlike a move through moveTo.
            setValue(gui.Caller == DecreaseButton.get() ? Value - SmallStep : Value + SmallStep);
            sendChanged();
            return true;
        }
        // Ends a drag or a paging press, since draw and the mouse move case both do nothing for
        // the press once MouseDown is false.
        if (gui.EventType == GUI_EVENT_FOCUS_LOST && gui.Caller == this) {
            MouseDown = false;
        }
        return IGUIElement::OnEvent(event);
    }
    const auto& input = event.payload.input;
    const core::vector2d<int32_t> pointer(input.pointer.x, input.pointer.y);
    switch (event.type) {
    case bkf::CoreEvent::IET_MOUSE_BTN_DOWN:
        // A press only records its kind and target. The value changes later, in draw for the track
        // or on the next mouse move or release for the thumb.
        if (input.index == 0 && IGUIElement::containsPoint(pointer)) {
            MouseDown = true;
            DraggingThumb = ThumbRect.UpperLeftCorner.X <= pointer.X && pointer.X <= ThumbRect.LowerRightCorner.X &&
                            ThumbRect.UpperLeftCorner.Y <= pointer.Y && pointer.Y <= ThumbRect.LowerRightCorner.Y;
            TrackPress = !DraggingThumb;
            TargetValue = valueAt(pointer);
            return true;
        }
        break;
    case bkf::CoreEvent::IET_MOUSE_WHEEL:
        if (Environment->hasFocus(this)) {
            // A positive wheel delta lowers the value: with a small step of 10, a delta of 1 takes
            // 50 to 40.
            setValue(getValue() - static_cast<int32_t>(input.pointer.wheelDelta) * SmallStep);
            sendChanged();
            return true;
        }
        break;
    case bkf::CoreEvent::IET_KEY_PRESSED: {
        int32_t value = 0;
        switch (input.key.key) {
        case kKeyUp:
        case kKeyLeft:
            value = Value - SmallStep;
            break;
        case kKeyRight:
        case kKeyDown:
            value = Value + SmallStep;
            break;
        case kKeyHome:
            value = 0;
            break;
        case kKeyEnd:
            value = Max;
            break;
        case kKeyPageUp:
            value = Value - LargeStep;
            break;
        case kKeyPageDown:
            value = Value + LargeStep;
            break;
        default:
            return IGUIElement::OnEvent(event);
        }
        // The sums above may leave the range; setValue clamps them. The key is consumed even when
        // the value stays the same.
        moveTo(value);
        return true;
    }
    case bkf::CoreEvent::IET_MOUSE_BTN_UP:
    case bkf::CoreEvent::IET_MOUSE_MOVED: {
        if (!MouseDown) {
            break;
        }
        const bool release = event.type == bkf::CoreEvent::IET_MOUSE_BTN_UP;
        // Releasing another button leaves the press active and is handled like a move.
        if (release && input.index == 0) {
            MouseDown = false;
        }
        const int32_t value = valueAt(pointer);
        if (!DraggingThumb && IGUIElement::containsPoint(pointer)) {
            // A track press that reaches the thumb becomes a drag at once.
            DraggingThumb = ThumbRect.UpperLeftCorner.X <= pointer.X && pointer.X <= ThumbRect.LowerRightCorner.X &&
                            ThumbRect.UpperLeftCorner.Y <= pointer.Y && pointer.Y <= ThumbRect.LowerRightCorner.Y;
            TrackPress = !DraggingThumb;
            if (!DraggingThumb) {
                TargetValue = value;
                return true;
            }
        } else if (!DraggingThumb) {
            // Off the bar, a track press pauses its paging but is not forgotten: coming back with
            // the button still down sets TrackPress again.
            TrackPress = false;
            if (release) {
                TargetValue = value;
            }
            return true;
        }
        // Reached only while dragging. The pointer may leave the bar and the value still follows:
        // 190 pixels along the 200 x 20 example gives 114, which is clamped to 100.
        moveTo(value);
        return true;
    }
    default:
        break;
    }
    return IGUIElement::OnEvent(event);
}

void CGUIScrollBar::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    IGUIElement::serializeAttributes(out, options);
    out->addBool("Horizontal", Horizontal);
    out->addInt("Value", Value);
    out->addInt("Max", Max);
    out->addInt("SmallStep", SmallStep);
    out->addInt("LargeStep", LargeStep);
}

void CGUIScrollBar::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    IGUIElement::deserializeAttributes(in, options);
    // The orientation comes first because thickness, length and so the thumb position in the calls
    // below depend on it.
    Horizontal = in->getBool("Horizontal");
    // Max must be set before Value. With the default maximum of 100, a stored value of 150 under a
    // stored maximum of 200 would otherwise be cut to 100.
    setMax(in->getInt("Max"));
    setValue(in->getInt("Value"));
    setSmallStep(in->getInt("SmallStep"));
    setLargeStep(in->getInt("LargeStep"));
    // Moves the buttons and changes their icons in case the orientation was switched.
    layOutButtons();
}

} // namespace vantor::gui
