#pragma once

#include "vantor/gui/IGUIListBox.h"

#include <array>
#include <vector>

namespace vantor::gui {

class IGUIFont;
class IGUIScrollBar;

// The list box widget: rows one font line + 4 pixels high under a vertical scroll bar that shows only when the
// rows overflow. A second click on the selected row within 500 ms of engine time chooses it again; typed
// characters within 500 ms of each other build a prefix that selects the next item beginning with it.
class CGUIListBox : public IGUIListBox {
public:
    static constexpr uint32_t kDoubleClickMs = 500;
    static constexpr uint32_t kTypeAheadMs = 500;
    static constexpr int32_t kKeyUp = 36;
    static constexpr int32_t kKeyDown = 38;
    static constexpr int32_t kKeyReturn = 55;
    static constexpr int32_t kKeySpace = 73;
    static constexpr int32_t kKeyHome = 82;
    static constexpr int32_t kKeyEnd = 83;
    static constexpr int32_t kKeyPageUp = 84;
    static constexpr int32_t kKeyPageDown = 85;

    struct SItemColor {
        bool Use = false;
        video::SColor Color = video::SColor(0);
    };
    struct SListItem {
        core::stringw Text;
        int32_t Icon = -1;
        std::array<SItemColor, LIST_ITEM_COLOR_COUNT> ItemColors;
    };

    CGUIListBox(IGUIEnvironment* environment, IGUIElement* parent, int32_t id, const core::rect<int32_t>& rectangle,
                bool clip = true, bool drawBack = false, bool moveOverSelect = false);
    ~CGUIListBox() override;

    uint32_t getItemCount() const override { return static_cast<uint32_t>(Items.size()); }
    const wchar_t* getItemText(uint32_t index) const override;
    uint32_t addItem(const wchar_t* text) override { return addItem(text, -1); }
    uint32_t addItem(const wchar_t* text, int32_t icon) override;
    void removeItem(uint32_t index) override;
    int32_t getItemIcon(uint32_t index) const override;
    void setSpriteBank(const Ptr<IGUISpriteBank>& bank) override;
    void clear() override;
    int32_t getSelected() const override { return Selected; }
    void setSelected(int32_t index) override;
    void setAutoScroll(bool scroll) override { AutoScroll = scroll; }
    bool isAutoScroll() const override { return AutoScroll; }
    void setItemColor(uint32_t index, video::SColor color) override;
    void setItemColor(uint32_t index, E_GUI_LIST_ITEM_COLOR kind, video::SColor color) override;
    void clearItemColor(uint32_t index) override;
    void clearItemColor(uint32_t index, E_GUI_LIST_ITEM_COLOR kind) override;
    bool hasItemColor(uint32_t index, E_GUI_LIST_ITEM_COLOR kind) const override;
    video::SColor getItemColor(uint32_t index, E_GUI_LIST_ITEM_COLOR kind) const override;
    video::SColor getDefaultItemColor(E_GUI_LIST_ITEM_COLOR kind) const override;
    void setItem(uint32_t index, const wchar_t* text, int32_t icon) override;
    int32_t insertItem(uint32_t index, const wchar_t* text, int32_t icon) override;
    void swapItems(uint32_t index1, uint32_t index2) override;

    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    void updateAbsoluteRect() override;
    void draw() override;
    // Item attributes carry the item's decimal index ("text0", "UseColText0" ...); the reader also takes files
    // whose names end in one character of code index mod 256 (item 0's names bare).
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    const Ptr<IGUIScrollBar>& getScrollBar() const { return ScrollBar; }
    int32_t getRowHeight() const { return RowHeight; }
    int32_t getContentHeight() const { return ContentHeight; }

private:
    void recalculateRowHeight();
    void recalculateIconColumn(int32_t icon);
    void scrollToSelection();
    void selectAt(int32_t y, bool hover);
    bool navigate(int32_t key);
    void typeAhead(wchar_t character);
    bool matchesPrefix(const SListItem& item) const;
    void sendEvent(int32_t kind);
    video::SColor colorOf(uint32_t index, E_GUI_LIST_ITEM_COLOR kind) const;

    std::vector<SListItem> Items;
    int32_t Selected = -1;
    int32_t RowHeight = 0;
    int32_t ContentHeight = 0;
    int32_t IconColumnWidth = 0;
    Ptr<IGUIFont> Font;
    Ptr<IGUISpriteBank> SpriteBank;
    Ptr<IGUIScrollBar> ScrollBar;
    bool MousePressed = false;
    bool DrawBack;
    bool MoveOverSelect;
    uint32_t LastSelectTime = 0;
    bool AutoScroll = true;
    core::stringw TypedPrefix;
    uint32_t LastTypeTime = 0;
};

} // namespace vantor::gui
