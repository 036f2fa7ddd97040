#pragma once

#include "vantor/gui/CGUIContextMenu.h"

namespace vantor::gui {

// The menu bar (element type "menu"): the context menu's items laid out left to right across the whole width of
// its parent, drawn as a tool bar. A click on an item opens its sub-menu below the bar, a second click on the bar
// closes it, and moving over the bar while one is open moves the opening along.
class CGUIMenu : public CGUIContextMenu {
public:
    CGUIMenu(IGUIEnvironment* environment, IGUIElement* parent, int32_t id, const core::rect<int32_t>& rectangle);

    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    void updateAbsoluteRect() override;
    void draw() override;
    void recalculateSize() override;
    core::rect<int32_t> getHRect(const SItem& item, const core::rect<int32_t>& parentRect) const override;
    core::rect<int32_t> getRect(const SItem& item, const core::rect<int32_t>& parentRect) const override;
};

} // namespace vantor::gui
