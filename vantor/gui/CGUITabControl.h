#pragma once

#include "vantor/gui/IGUITab.h"

#include <vector>

namespace vantor::gui {

class CGUITab;
class IGUIButton;

// The tab control widget. Two small scroll buttons show when the headers do not fit, and scroll the header row by
// whole tabs.
class CGUITabControl : public IGUITabControl {
public:
    CGUITabControl(IGUIEnvironment* environment, IGUIElement* parent, const core::rect<int32_t>& rectangle,
                   bool fillBackground, bool border, int32_t id);
    ~CGUITabControl() override;

    Ptr<IGUITab> addTab(const wchar_t* caption, int32_t id = -1) override;
    int32_t getTabCount() const override { return static_cast<int32_t>(Tabs.size()); }
    Ptr<IGUITab> getTab(int32_t index) const override;
    bool setActiveTab(int32_t index) override;
    bool setActiveTab(IGUITab* tab) override;
    int32_t getActiveTab() const override { return ActiveTab; }
    void setTabHeight(int32_t height) override;
    int32_t getTabHeight() const override { return TabHeight; }
    void setTabVerticalAlignment(E_GUI_ALIGNMENT alignment) override;
    E_GUI_ALIGNMENT getTabVerticalAlignment() const override { return TabVerticalAlignment; }
    void setTabExtraWidth(int32_t extraWidth) override;
    int32_t getTabExtraWidth() const override { return TabExtraWidth; }

    // Puts an existing tab at its number, moving an occupant to the end; a tab numbered -1 goes to the end.
    virtual void addTab(CGUITab* tab);

    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    void updateAbsoluteRect() override;
    void removeChild(const Ptr<IGUIElement>& child) override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    int32_t getFirstVisibleTab() const { return FirstVisibleTab; }
    bool hasScrollControl() const { return ScrollControl; }

private:
    // Width of tab i's header: its caption in the skin's default font plus the extra width.
    int32_t headerWidth(int32_t index) const;
    // Whether the headers from the start index on run past the right edge (less the buttons' room if reserved).
    bool tabsOverflow(int32_t start, bool reserveButtons) const;
    void updateScrollButtons();
    // Activates the tab whose header holds the point.
    bool selectTabAt(const core::vector2d<int32_t>& point);
    // Draws one header with its caption centred.
    void drawHeader(IGUISkin& skin, IGUIFont& font, const CGUITab& tab, bool active, const core::rect<int32_t>& frame);
    void sendTabChanged();

    std::vector<Ptr<CGUITab>> Tabs;
    int32_t ActiveTab = -1;
    bool Border;
    bool FillBackground;
    bool ScrollControl = false;
    int32_t TabHeight = 0;
    E_GUI_ALIGNMENT TabVerticalAlignment = EGUIA_UPPERLEFT;
    Ptr<IGUIButton> UpButton;
    Ptr<IGUIButton> DownButton;
    int32_t ScrollButtonsWidth = 0;
    int32_t FirstVisibleTab = 0;
    int32_t TabExtraWidth = 20;
};

} // namespace vantor::gui
