#pragma once

#include "vantor/gui/IGUIContextMenu.h"

#include <vector>

namespace vantor::gui {

class IGUIFont;

// The context menu widget. Items are laid out top to bottom from the skin's menu font, 40 pixels wider than their
// text (at least 100); sub-menus are its hidden children, shown while their item is highlighted. A menu allowed
// the focus removes itself when the focus goes to an element outside it.
class CGUIContextMenu : public IGUIContextMenu {
public:
    // What sendClick did.
    enum EClickResult : uint32_t { CLICK_NOTHING = 0, CLICK_CHOSEN = 1, CLICK_NOT_CHOOSABLE = 2 };

    struct SItem {
        core::stringw Text;
        bool IsSeparator = false;
        bool Enabled = true;
        bool Checked = false;
        core::dimension2d<int32_t> Dim;
        int32_t PosY = 0;
        Ptr<CGUIContextMenu> SubMenu;
        int32_t CommandId = -1;
    };

    CGUIContextMenu(IGUIEnvironment* environment, IGUIElement* parent, int32_t id, const core::rect<int32_t>& rectangle,
                    bool getFocus = true, bool allowFocus = true);
    ~CGUIContextMenu() override;

    uint32_t getItemCount() const override { return static_cast<uint32_t>(Items.size()); }
    uint32_t addItem(const wchar_t* text, int32_t commandId = -1, bool enabled = true, bool hasSubMenu = false,
                     bool checked = false) override;
    void addSeparator() override { addItem(nullptr, -1, true, false, false); }
    const wchar_t* getItemText(uint32_t index) const override;
    void setItemText(uint32_t index, const wchar_t* text) override;
    bool isItemEnabled(uint32_t index) const override;
    void setItemEnabled(uint32_t index, bool enabled) override;
    void setItemChecked(uint32_t index, bool checked) override;
    bool isItemChecked(uint32_t index) const override;
    void removeItem(uint32_t index) override;
    void removeAllItems() override;
    int32_t getSelectedItem() const override { return HighLighted; }
    int32_t getItemCommandId(uint32_t index) const override;
    void setItemCommandId(uint32_t index, int32_t id) override;
    Ptr<IGUIContextMenu> getSubMenu(uint32_t index) const override;

    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    void draw() override;
    // Hiding or showing clears the highlight and hides every sub-menu.
    void setVisible(bool visible) override;
    // Item attributes carry the item's decimal index ("Text0", "Checked0" ...); the reader also takes files whose
    // names end in one character of code index mod 256 (item 0's names bare).
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    // The menu must not be null. It is hidden and may no longer hold the focus.
    virtual void setSubMenu(uint32_t index, const Ptr<CGUIContextMenu>& menu);
    virtual void recalculateSize();
    // Highlights the item under the point, open sub-menus first; true when an item was hit.
    virtual bool highlight(const core::vector2d<int32_t>& point, bool canOpenSubMenu);
    virtual uint32_t sendClick(const core::vector2d<int32_t>& point);
    // The item's full row, and its text area.
    virtual core::rect<int32_t> getHRect(const SItem& item, const core::rect<int32_t>& parentRect) const;
    virtual core::rect<int32_t> getRect(const SItem& item, const core::rect<int32_t>& parentRect) const;

    bool getAllowFocus() const { return AllowFocus; }
    const core::vector2d<int32_t>& getPosition() const { return Pos; }

protected:
    void closeAllSubMenus();
    void setEventParent(IGUIElement* parent);
    bool hasOpenSubMenu() const;
    // Takes the skin's menu font; true when it changed.
    bool refreshFont();

    int32_t HighLighted = -1;
    std::vector<SItem> Items;
    core::vector2d<int32_t> Pos;
    uint32_t ChangeTime = 0;
    IGUIElement* EventParent = nullptr;
    bool AllowFocus;
    Ptr<IGUIFont> LastFont;
};

} // namespace vantor::gui
