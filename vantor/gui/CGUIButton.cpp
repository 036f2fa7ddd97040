/*
 * A clickable GUI button that is either momentary or, with IsPushButton, stays in the state it was
 * switched to. OnEvent turns mouse, key and focus events into changes of Pressed through
 * setPressed, which also stamps the time, and sendClick reports a click to the parent. draw then
 * picks pane, image and sprite by Pressed and hands the stamped time to the sprite bank. The image
 * setters fill the pressed image from the released one while none is set, so the order in which
 * they are called matters.
 */
#include "vantor/gui/CGUIButton.h"

#include "vantor/GUIEvent.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/io/IAttributes.h"
#include "vantor/os/Timer.h"
#include "vantor/video/IVideoDriver.h"

namespace vantor::gui {

namespace {

// The lower-right corner is exclusive, so a 64 by 32 texture gives (0, 0, 64, 32).
core::rect<int32_t> wholeTexture(const video::ITexture& texture) {
    return {0, 0, static_cast<int32_t>(texture.getWidth()), static_cast<int32_t>(texture.getHeight())};
}

} // namespace

CGUIButton::CGUIButton(IGUIEnvironment* environment, IGUIElement* parent, int32_t id,
                       const core::rect<int32_t>& rectangle, bool noClip)
    : IGUIButton(EGUIET_BUTTON, environment, parent, id, rectangle) {
    setNotClipped(noClip);
    setTabStop(true);
    setTabOrder(-1);
}

void CGUIButton::setImage(const Ptr<video::ITexture>& image) {
    Image = image;
    // A null image leaves the earlier ImageRect in place; draw uses the rectangle only together
    // with an image.
    if (image != nullptr) {
        ImageRect = wholeTexture(*image);
    }
    // Only a missing pressed image is filled in: after setImage(A) and then setImage(B) the button
    // shows B released and still A pressed.
    if (PressedImage == nullptr) {
        setPressedImage(Image);
    }
}

void CGUIButton::setImage(const Ptr<video::ITexture>& image, const core::rect<int32_t>& source) {
    Image = image;
    ImageRect = source;
    if (PressedImage == nullptr) {
        setPressedImage(Image, source);
    }
}

void CGUIButton::setPressedImage(const Ptr<video::ITexture>& image) {
    PressedImage = image;
    if (image != nullptr) {
        PressedImageRect = wholeTexture(*image);
    }
}

void CGUIButton::setPressedImage(const Ptr<video::ITexture>& image, const core::rect<int32_t>& source) {
    PressedImage = image;
    PressedImageRect = source;
}

void CGUIButton::setSprite(E_GUI_BUTTON_STATE state, int32_t index, video::SColor color, bool loop) {
    if (state >= EGBS_COUNT) {
        return;
    }
    // Without a sprite bank the request is dropped and the state's sprite cleared, so the bank has
    // to be there before sprites are set.
    if (SpriteBank == nullptr) {
        ButtonSprites[state].Index = -1;
        return;
    }
    ButtonSprites[state] = {index, color, loop};
}

void CGUIButton::setPressed(bool pressed) {
    // Only a real change stamps ClickTime, so a repeated key-down on a held button does not
    // restart its sprite's timing.
    if (Pressed != pressed) {
        ClickTime = os::Timer::getTime();
        Pressed = pressed;
    }
}

// The click goes to the parent as an event record with this button as caller; a button without a
// parent sends nothing.
void CGUIButton::sendClick() {
    if (Parent == nullptr) {
        return;
    }
    GUIEvent click;
    click.Caller = this;
    click.Element = nullptr;
    click.EventType = GUI_EVENT_BUTTON_CLICKED;
    bkf::CoreEvent::DataType record = click.toRecord();
    Parent->OnEvent(record);
}

bool CGUIButton::OnEvent(bkf::CoreEvent::DataType& event) {
    if (!isEnabled()) {
        return IGUIElement::OnEvent(event);
    }
    GUIEvent gui;
    if (GUIEvent::fromRecord(event, gui)) {
        // A momentary button that loses the focus while held is let go without a click; a push
        // button keeps its state. The event still goes on to the base class.
        if (gui.EventType == GUI_EVENT_FOCUS_LOST && gui.Caller == this && !IsPushButton) {
            setPressed(false);
        }
        return IGUIElement::OnEvent(event);
    }
    const auto& input = event.payload.input;
    const core::vector2d<int32_t> at(input.pointer.x, input.pointer.y);
    switch (event.type) {
    case bkf::CoreEvent::IET_MOUSE_BTN_DOWN:
        if (input.index != 0) {
            break;
        }
        // A press outside the focused button gives the focus up and answers false, so the press is
        // not reported as handled.
        if (Environment->hasFocus(this) && !IGUIElement::containsPoint(at)) {
            Environment->removeFocus(this);
            return false;
        }
        if (!IsPushButton) {
            setPressed(true);
        }
        Environment->setFocus(this);
        return true;
    case bkf::CoreEvent::IET_MOUSE_BTN_UP: {
        if (input.index != 0) {
            break;
        }
        // Releasing outside the button takes a momentary press back without a click, yet the event
        // counts as handled.
        if (!IGUIElement::containsPoint(at)) {
            if (!IsPushButton) {
                setPressed(false);
            }
            return true;
        }
        // Read before setPressed clears it: a momentary button clicks only if it was still
        // pressed, so a release whose press began elsewhere sends nothing. A push button toggles
        // and clicks on every release inside it.
        const bool wasPressed = Pressed;
        if (!IsPushButton) {
            setPressed(false);
            if (wasPressed) {
                sendClick();
            }
        } else {
            setPressed(!wasPressed);
            sendClick();
        }
        return true;
    }
    case bkf::CoreEvent::IET_KEY_PRESSED:
        // The key going down only changes the state; the click is left to the key's release.
        if (input.key.key == kReturnKey || input.key.key == kSpaceKey) {
            setPressed(IsPushButton ? !Pressed : true);
            return true;
        }
        // Escape cancels a held momentary press; as Pressed is then false, releasing the other key
        // sends no click.
        if (input.key.key == kEscapeKey && Pressed && !IsPushButton) {
            setPressed(false);
            return true;
        }
        break;
    case bkf::CoreEvent::IET_KEY_RELEASED:
        if (Pressed && (input.key.key == kReturnKey || input.key.key == kSpaceKey)) {
            if (!IsPushButton) {
                setPressed(false);
            }
            sendClick();
            return true;
        }
        break;
    default:
        break;
    }
    return IGUIElement::OnEvent(event);
}

void CGUIButton::drawImage(const Ptr<video::ITexture>& image, const core::rect<int32_t>& source,
                           core::vector2d<int32_t> centre) {
    video::IVideoDriver* driver = Environment->getDriver();
    if (driver == nullptr) {
        return;
    }
    // Halves are whole numbers: a source 33 wide around x = 50 starts at 50 - 16 = 34.
    const core::vector2d<int32_t> at(centre.X - source.getWidth() / 2, centre.Y - source.getHeight() / 2);
    driver->draw2DImagePart(image.get(), at, source, &ClipRect, video::SColor(0xFFFFFFFF), UseAlphaChannel);
}

void CGUIButton::drawSprite(const SButtonSprite& sprite, const core::vector2d<int32_t>& centre) {
    // -1 marks a state without a sprite and must be caught before the cast, which would make it
    // 4294967295.
    if (SpriteBank != nullptr && sprite.Index != -1) {
        SpriteBank->drawSprite(static_cast<uint32_t>(sprite.Index), centre, &ClipRect, sprite.Color, ClickTime,
                               os::Timer::getTime(), sprite.Loop, true);
    }
}

void CGUIButton::draw() {
    if (!Visible) {
        return;
    }
    const Ptr<IGUISkin> skin = Environment != nullptr ? Environment->getSkin() : nullptr;
    // An override font wins over the skin's button font; with neither, the font is null and the
    // caption is left out.
    const Ptr<IGUIFont> font =
        OverrideFont != nullptr ? OverrideFont : (skin != nullptr ? skin->getFont(GUI_SKIN_FONT_BUTTON) : nullptr);
    const core::rect<int32_t>& r = AbsoluteRect;
    const core::vector2d<int32_t> centre((r.UpperLeftCorner.X + r.LowerRightCorner.X) / 2,
                                         (r.UpperLeftCorner.Y + r.LowerRightCorner.Y) / 2);
    if (!Pressed) {
        if (DrawBorder && skin != nullptr) {
            skin->drawRaisedPane(this, r, &ClipRect);
        }
        if (Image != nullptr) {
            drawImage(Image, ImageRect, centre);
        }
        drawSprite(ButtonSprites[GUI_BUTTON_STATE_RELEASED], centre);
    } else {
        if (DrawBorder && skin != nullptr) {
            skin->drawPressedPane(this, r, &ClipRect);
        }
        if (PressedImage != nullptr) {
            // The same picture as released is shown pushed in.
            const bool same = PressedImage == Image && PressedImageRect == ImageRect;
            // Identical pictures are moved one pixel right and down, so that the press shows; a
            // distinct pressed image stays centred.
            drawImage(PressedImage, PressedImageRect,
                      same ? core::vector2d<int32_t>(centre.X + 1, centre.Y + 1) : centre);
        }
        drawSprite(ButtonSprites[GUI_BUTTON_STATE_PRESSED], centre);
    }
    // The skin is needed even with an override font, because the text colour comes from it.
    if (!Caption.empty() && font != nullptr && skin != nullptr) {
        core::rect<int32_t> area = r;
        if (Pressed) {
            area.UpperLeftCorner.Y += 2;
        }
        font->draw(Caption.c_str(), area, skin->getColor(isEnabled() ? EGDC_BUTTON_TEXT : EGDC_GRAY_TEXT), true, true,
                   &ClipRect);
    }
    IGUIElement::draw();
}

void CGUIButton::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const {
    IGUIElement::serializeAttributes(out, options);
    out->addBool("PushButton", IsPushButton);
    // A momentary press is passing input, so Pressed is stored for push buttons only, and reading
    // applies the same condition.
    if (IsPushButton) {
        out->addBool("Pressed", Pressed);
    }
    out->addTexture("Image", Image);
    out->addRect("ImageRect", ImageRect);
    out->addTexture("PressedImage", PressedImage);
    out->addRect("PressedImageRect", PressedImageRect);
    out->addBool("Border", DrawBorder);
    out->addBool("UseAlphaChannel", UseAlphaChannel);
}

void CGUIButton::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) {
    IGUIElement::deserializeAttributes(in, options);
    IsPushButton = in->getBool("PushButton");
    // Set directly, not through setPressed, so loading does not stamp ClickTime.
    Pressed = IsPushButton && in->getBool("Pressed");
    // Equal corners still count as valid; only an inverted rectangle such as (10, 0, 5, 5) falls
    // back to the whole texture.
    const auto valid = [](const core::rect<int32_t>& r) {
        return r.LowerRightCorner.X >= r.UpperLeftCorner.X && r.LowerRightCorner.Y >= r.UpperLeftCorner.Y;
    };
    const core::rect<int32_t> imageRect = in->getRect("ImageRect");
    if (valid(imageRect)) {
        setImage(in->getTexture("Image"), imageRect);
    } else {
        setImage(in->getTexture("Image"));
    }
    // Read after the released image, since setImage may have copied that one into an empty
    // PressedImage; the stored pressed image, null included, then replaces the copy.
    const core::rect<int32_t> pressedRect = in->getRect("PressedImageRect");
    if (valid(pressedRect)) {
        setPressedImage(in->getTexture("PressedImage"), pressedRect);
    } else {
        setPressedImage(in->getTexture("PressedImage"));
    }
    setDrawBorder(in->getBool("Border"));
    UseAlphaChannel = in->getBool("UseAlphaChannel");
    updateAbsoluteRect();
}

} // namespace vantor::gui
