/*
 * Builds a dialog for choosing a colour from a hue ring picture and rows of number fields with
 * scroll bars. The constructor creates the child elements and finds or builds the shared ring
 * texture. Scroll bar movements arrive in OnEvent, which writes the new number into the edit box
 * of the same row, and getColor later parses the edit boxes, so the text is what counts as the
 * chosen value. Battery and kChannelRows run in parallel: entry i of one belongs to entry i of the
 * other.
 */
#include "vantor/gui/CGUIColorSelectDialog.h"

#include "vantor/GUIEvent.h"
#include "vantor/gui/GUIDialogParts.h"
#include "vantor/gui/IGUIButton.h"
#include "vantor/gui/IGUIEditBox.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUIImage.h"
#include "vantor/gui/IGUIScrollBar.h"
#include "vantor/gui/IGUIStaticText.h"
#include "vantor/video/CImage.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/E_DRIVER_FEATURE.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SColorHSL.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <numbers>

namespace vantor::gui {

namespace {

// Layout and range of one channel row, with x and y relative to the dialog. A null unit means that
// no unit text is added. The order of the table matters, since getColor takes rows 0 to 3 as
// alpha, red, green and blue.
struct SChannelRow {
    const wchar_t* label;
    const wchar_t* unit;
    int32_t x;
    int32_t y;
    int32_t low;
    int32_t high;
};

// Alpha, red, green, blue, then hue, saturation and lightness.
constexpr SChannelRow kChannelRows[] = {
    {L"A:", nullptr, 20, 165, 0, 255}, {L"R:", nullptr, 20, 205, 0, 255},  {L"G:", nullptr, 20, 230, 0, 255},
    {L"B:", nullptr, 20, 255, 0, 255}, {L"H:", L"\u00b0", 180, 205, 0, 360}, {L"S:", L"%", 180, 230, 0, 100},
    {L"L:", L"%", 180, 255, 0, 100},
};

constexpr uint32_t kRingSize = 128;

// A8R8G8B8 pixels are stored alpha, red, green, blue byte by byte.
void writePixel(video::CImage& image, uint32_t x, uint32_t y, video::SColor color) {
    // The row offset uses the pitch in bytes and a pixel takes 4 bytes: x 3, y 2 and a pitch of
    // 512 give byte 1036. There is no bounds check, so the caller must stay inside the image.
    auto* pixel = static_cast<uint8_t*>(image.getData()) + y * image.getPitch() + x * 4;
    pixel[0] = static_cast<uint8_t>(color.getAlpha());
    pixel[1] = static_cast<uint8_t>(color.getRed());
    pixel[2] = static_cast<uint8_t>(color.getGreen());
    pixel[3] = static_cast<uint8_t>(color.getBlue());
}

} // namespace

CGUIColorSelectDialog::CGUIColorSelectDialog(const wchar_t* title, IGUIEnvironment* environment,
                                             IGUIElement* parent, int32_t id)
    : IGUIColorSelectDialog(EGUIET_COLOR_SELECT_DIALOG, environment, parent, id,
                            centredDialogRect(parent, kWidth, kHeight)) {
    setCaption(title);
    const SDialogButtons buttons = addDialogButtons(*this);
    CloseButton = buttons.Close;
    OKButton = buttons.OK;
    CancelButton = buttons.Cancel;

    video::IVideoDriver* driver = Environment->getDriver();
    if (driver != nullptr) {
        // A ring already registered by another dialog is reused; it is built just when the name is
        // not found. Without a driver the texture stays null.
        ColorRingTexture = driver->getTextureManager()->findTexture(kRingTextureName);
        if (ColorRingTexture == nullptr) {
            buildColorRing(kRingSize, 1);
        }
    }
    ColorRingImage = Environment->addImage(ColorRingTexture, {20, 20}, true, this, -1, nullptr);
    ColorRingImage->setSubElement(true);

    for (const SChannelRow& row : kChannelRows) {
        const int32_t x = row.x;
        const int32_t y = row.y;
        Environment->addStaticText(row.label, {x, y, x + 15, y + 20}, false, false, this, -1, false)
            ->setSubElement(true);
        if (row.unit != nullptr) {
            Environment->addStaticText(row.unit, {x + 52, y, x + 67, y + 20}, false, false, this, -1, false)
                ->setSubElement(true);
        }
        SBatteryItem item;
        item.Edit = Environment->addEditBox(L"0", {x + 15, y, x + 50, y + 20}, true, this, -1);
        item.Edit->setSubElement(true);
        item.ScrollBar = Environment->addScrollBar(true, {x + 70, y + 4, x + 130, y + 16}, this, -1);
        item.ScrollBar->setSubElement(true);
        // The bar counts from zero, so its maximum is the width of the range; OnEvent adds the low
        // end back when it writes the number.
        item.ScrollBar->setMax(row.high - row.low);
        item.ScrollBar->setSmallStep(1);
        Battery.push_back(item);
    }
    bringToFront(CancelButton);
    bringToFront(OKButton);
}

CGUIColorSelectDialog::~CGUIColorSelectDialog() = default;

Ptr<video::CImage> CGUIColorSelectDialog::buildColorRingImage(uint32_t dimension, uint32_t supersample) {
    const uint32_t size = dimension * supersample;
    Ptr<video::CImage> work = new video::CImage(video::EPF_A8R8G8B8, {size, size});
    work->fill(video::SColor(128, 128, 128, 0));

    const auto centre = static_cast<int32_t>(size / 2);
    // The margin of 4 keeps the writes inside the image: a size of 128 gives centre 64 and radius
    // 60, so coordinates run from 4 to 124. For sizes below 10 no ring pixel is drawn, as the
    // radius is zero or less.
    const int32_t radius = centre - 4;
    constexpr float kInnerEdgeEnd = 0.55f;
    constexpr float kOuterEdgeStart = 0.95f;
    constexpr float kEdgeRamp = 5100.0f; // 255 over 0.05 of the radius
    for (int32_t dy = -radius; dy <= radius; ++dy) {
        for (int32_t dx = -radius; dx <= radius; ++dx) {
            if (dx * dx + dy * dy >= radius * radius) {
                continue; // outside the circle: the square's integer test before any root
            }
            const float r = std::sqrt(static_cast<float>(dx * dx + dy * dy));
            const float t = r / static_cast<float>(radius);
            // Leaves the hole of the ring as the transparent fill. It also skips the centre pixel,
            // where r is 0 and the division below would fail.
            if (t < 0.5f) {
                continue;
            }
            // The angle starts at 0 on the left and grows clockwise, as y points down: the top
            // gives pi/2, the right pi. The arc cosine covers half a turn, so the lower half is
            // mirrored to reach 3 pi/2 at the bottom. Subtracting pi/2 below then puts hue 0 at
            // the top.
            float angle = std::acos(static_cast<float>(-dx) / r);
            if (dy > 0) {
                angle = 2.0f * std::numbers::pi_v<float> - angle;
            }
            video::SColor color(0, 0, 0, 255);
            video::SColorHSL(angle - std::numbers::pi_v<float> / 2.0f, 1.0f, 0.5f).toRGB(color);
            uint32_t alpha = 255;
            if (t <= kInnerEdgeEnd) {
                // Fades the inner edge in: t = 0.525 gives 0.025 * 5100 = 127.5, cut to 127, and t
                // = 0.55 reaches full opacity.
                alpha = static_cast<uint32_t>((t - 0.5f) * kEdgeRamp);
            }
            if (t >= kOuterEdgeStart) {
                // Fades the outer edge out, from 255 at 0.95 towards 0 at the rim. Rounding near
                // the rim can make the difference slightly negative, which must not reach the
                // unsigned cast.
                alpha = static_cast<uint32_t>(std::max(255.0f - (t - kOuterEdgeStart) * kEdgeRamp, 0.0f));
            }
            color = video::SColor(color.getRed(), color.getGreen(), color.getBlue(), alpha);
            writePixel(*work, static_cast<uint32_t>(centre + dx), static_cast<uint32_t>(centre + dy), color);
        }
    }
    if (supersample > 1) {
        Ptr<video::CImage> scaled = new video::CImage(video::EPF_A8R8G8B8, {dimension, dimension});
        work->copyToImage(scaled.get());
        work = scaled;
    }
    return work;
}

void CGUIColorSelectDialog::buildColorRing(uint32_t dimension, uint32_t supersample) {
    video::IVideoDriver* driver = Environment->getDriver();
    const Ptr<video::CImage> image = buildColorRingImage(dimension, supersample);
    // The ring is drawn at its own size: no mip-map levels.
    const bool mipmaps = (driver->getFeatures() & video::EDF_MIPMAPS) != 0;
    // The mip-map feature is driver-wide state, so it is switched off just around the upload and
    // switched on again if it was on before. The caller must have checked that a driver exists.
    driver->enableFeatures(video::EDF_MIPMAPS, false);
    ColorRingTexture = driver->getTextureManager()->addTextureFromImage(kRingTextureName, image, false).texture;
    if (mipmaps) {
        driver->enableFeatures(video::EDF_MIPMAPS, true);
    }
}

video::SColor CGUIColorSelectDialog::getColor() const {
    uint32_t channels[4] = {};
    for (std::size_t i = 0; i < 4; ++i) {
        const wchar_t* text = Battery[i].Edit->getCaption();
        // Parses whatever the user typed: "300" is clamped to 255, "-5" to 0, "12x" reads as 12,
        // and text without a leading number gives 0.
        const long value = text != nullptr ? std::wcstol(text, nullptr, 10) : 0;
        channels[i] = static_cast<uint32_t>(std::clamp(value, 0L, 255L));
    }
    return video::SColor(channels[1], channels[2], channels[3], channels[0]);
}

bool CGUIColorSelectDialog::OnEvent(bkf::CoreEvent::DataType& event) {
    if (!isEnabled()) {
        return IGUIElement::OnEvent(event);
    }
    // Answering removes the dialog inside this call; it stays alive until the call returns.
    const Ptr<IGUIElement> self(this);
    GUIEvent gui;
    if (GUIEvent::fromRecord(event, gui)) {
        switch (gui.EventType) {
        case GUI_EVENT_FOCUS_LOST:
            Drag.Dragging = false;
            break;
        case GUI_EVENT_BUTTON_CLICKED:
            if (gui.Caller == CloseButton.get() || gui.Caller == CancelButton.get()) {
                answerDialog(*this, GUI_EVENT_DIALOG_CANCELLED);
                return true;
            }
            if (gui.Caller == OKButton.get()) {
                answerDialog(*this, GUI_EVENT_DIALOG_ACCEPTED);
                return true;
            }
            break;
        case GUI_EVENT_SCROLL_BAR_CHANGED:
            for (std::size_t i = 0; i < Battery.size(); ++i) {
                if (gui.Caller == Battery[i].ScrollBar.get()) {
                    wchar_t text[16];
                    // The buffer holds 16 characters, ample for the largest value in the table,
                    // 360, and its terminator.
                    std::swprintf(text, 16, L"%d", kChannelRows[i].low + Battery[i].ScrollBar->getValue());
                    Battery[i].Edit->setCaption(text);
                }
            }
            return true;
        default:
            break;
        }
        return IGUIElement::OnEvent(event);
    }

    if (Drag.handle(*this, event, true)) {
        return true;
    }
    return IGUIElement::OnEvent(event);
}

void CGUIColorSelectDialog::draw() {
    if (!Visible) {
        return;
    }
    drawDialogFrame(*this);
    IGUIElement::draw();
}

} // namespace vantor::gui
