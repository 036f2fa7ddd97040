#pragma once

#include "vantor/gui/IGUITab.h"

namespace vantor::gui {

// A tab page. Read from a layout, it joins its parent tab control at its number, and makes itself the active
// tab when it was saved visible.
class CGUITab : public IGUITab {
public:
    CGUITab(int32_t number, IGUIEnvironment* environment, IGUIElement* parent, const core::rect<int32_t>& rectangle,
            int32_t id);

    int32_t getTabNumber() const override { return TabNumber; }
    virtual void setTabNumber(int32_t number) { TabNumber = number; }
    void setDrawBackground(bool draw) override { DrawBackground = draw; }
    void setBackColor(video::SColor color) override { BackColor = color; }
    bool getDrawBackground() const override { return DrawBackground; }
    video::SColor getBackColor() const override { return BackColor; }
    void setTextColor(video::SColor color) override { TextColor = color; }
    video::SColor getTextColor() const override { return TextColor; }

    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

private:
    int32_t TabNumber;
    bool DrawBackground = false;
    video::SColor BackColor;
    video::SColor TextColor;
};

} // namespace vantor::gui
