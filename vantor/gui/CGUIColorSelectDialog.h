#pragma once

#include "vantor/gui/GUIDialogParts.h"
#include "vantor/gui/IGUIColorSelectDialog.h"

#include <vector>

namespace vantor::video {
class CImage;
class ITexture;
} // namespace vantor::video

namespace vantor::gui {

class IGUIButton;
class IGUIEditBox;
class IGUIImage;
class IGUIScrollBar;

// The colour-select dialog. Its hue ring picture is made once on the processor and shared by every open dialog
// through the texture manager under "#colorring"; it leaves the manager with the last dialog.
class CGUIColorSelectDialog : public IGUIColorSelectDialog {
public:
    // One channel row: its number as text and a scroll bar that writes it.
    struct SBatteryItem {
        Ptr<IGUIEditBox> Edit;
        Ptr<IGUIScrollBar> ScrollBar;
    };

    static constexpr int32_t kWidth = 350;
    static constexpr int32_t kHeight = 300;
    static constexpr const char* kRingTextureName = "#colorring";

    CGUIColorSelectDialog(const wchar_t* title, IGUIEnvironment* environment, IGUIElement* parent, int32_t id);
    ~CGUIColorSelectDialog() override;

    video::SColor getColor() const override;

    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    void draw() override;

    const std::vector<SBatteryItem>& getBattery() const { return Battery; }

    // The ring picture: a square of the dimension (times the supersampling, filtered down) filled with
    // transparent grey, a hue ring from half the radius out, red at the top and hue growing clockwise.
    static Ptr<video::CImage> buildColorRingImage(uint32_t dimension, uint32_t supersample);

private:
    void buildColorRing(uint32_t dimension, uint32_t supersample);

    SDialogDrag Drag;
    Ptr<IGUIButton> CloseButton;
    Ptr<IGUIButton> OKButton;
    Ptr<IGUIButton> CancelButton;
    std::vector<SBatteryItem> Battery;
    Ptr<IGUIImage> ColorRingImage;
    Ptr<video::ITexture> ColorRingTexture;
};

} // namespace vantor::gui
