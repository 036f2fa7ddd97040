#pragma once

#include "vantor/gui/IGUIElement.h"
#include "vantor/video/SColor.h"

namespace vantor::gui {

// A tab (element type "tab"): a page of a tab control that the application fills with its own children.
class IGUITab : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    // The tab's index within its control; -1 for a free tab.
    virtual int32_t getTabNumber() const = 0;
    virtual void setDrawBackground(bool draw) = 0;
    virtual void setBackColor(video::SColor color) = 0;
    virtual bool getDrawBackground() const = 0;
    virtual video::SColor getBackColor() const = 0;
    // The colour of the tab's header caption.
    virtual void setTextColor(video::SColor color) = 0;
    virtual video::SColor getTextColor() const = 0;
};

// A tab control (element type "tabControl"): an ordered row of tabs of which only the active one shows, with a
// header per tab along its top or bottom edge.
class IGUITabControl : public IGUIElement {
public:
    using IGUIElement::IGUIElement;

    // A new tab after the last; null without a skin.
    virtual Ptr<IGUITab> addTab(const wchar_t* caption, int32_t id = -1) = 0;
    // Entries, empty ones included.
    virtual int32_t getTabCount() const = 0;
    virtual Ptr<IGUITab> getTab(int32_t index) const = 0;
    virtual bool setActiveTab(int32_t index) = 0;
    virtual bool setActiveTab(IGUITab* tab) = 0;
    virtual int32_t getActiveTab() const = 0;
    virtual void setTabHeight(int32_t height) = 0;
    virtual int32_t getTabHeight() const = 0;
    // Upper-left puts the headers along the top edge, any other alignment along the bottom.
    virtual void setTabVerticalAlignment(E_GUI_ALIGNMENT alignment) = 0;
    virtual E_GUI_ALIGNMENT getTabVerticalAlignment() const = 0;
    // Pixels added to a caption's width to give its header's width.
    virtual void setTabExtraWidth(int32_t extraWidth) = 0;
    virtual int32_t getTabExtraWidth() const = 0;
};

} // namespace vantor::gui
