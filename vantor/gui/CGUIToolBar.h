#pragma once

#include "vantor/gui/IGUIToolBar.h"

namespace vantor::gui {

// The tool-bar widget: always as wide as its parent; swallows primary presses on its free space.
class CGUIToolBar : public IGUIToolBar {
public:
    CGUIToolBar(IGUIEnvironment* environment, IGUIElement* parent, int32_t id, const core::rect<int32_t>& rectangle);

    Ptr<IGUIButton> addButton(int32_t id = -1, const wchar_t* text = nullptr, const wchar_t* toolTipText = nullptr,
                              const Ptr<video::ITexture>& image = nullptr,
                              const Ptr<video::ITexture>& pressedImage = nullptr, bool isPushButton = false,
                              bool useAlphaChannel = false) override;

    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    void updateAbsoluteRect() override;
    void draw() override;

private:
    // Left edge of the next button: 3 pixels after the last image button's right edge.
    int32_t ButtonX = 5;
};

} // namespace vantor::gui
