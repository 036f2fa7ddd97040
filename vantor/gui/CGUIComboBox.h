#pragma once

#include "vantor/gui/IGUIComboBox.h"

#include <vector>

namespace vantor::gui {

class IGUIButton;
class IGUIListBox;
class IGUIStaticText;

// The combo box widget: a static text showing the selection and a drop-down button, both sub-elements. Opening
// makes a fresh list box (1 to 5 rows) below the field, filled from the items; closing removes it.
class CGUIComboBox : public IGUIComboBox {
public:
    static constexpr int32_t kKeyReturn = 55;
    static constexpr int32_t kKeySpace = 73;
    static constexpr int32_t kMaxListRows = 5;

    CGUIComboBox(IGUIEnvironment* environment, IGUIElement* parent, int32_t id, const core::rect<int32_t>& rectangle);
    ~CGUIComboBox() override;

    uint32_t getItemCount() const override { return static_cast<uint32_t>(Items.size()); }
    const wchar_t* getItem(uint32_t index) const override;
    uint32_t addItem(const wchar_t* text) override;
    void removeItem(uint32_t index) override;
    void clear() override;
    int32_t getSelected() const override { return Selected; }
    void setSelected(int32_t index) override;
    void setTextAlignment(E_GUI_ALIGNMENT horizontal, E_GUI_ALIGNMENT vertical) override;
    // The selected item's text; null with no selection.
    const wchar_t* getCaption() const override { return getItem(static_cast<uint32_t>(Selected)); }

    bool OnEvent(bkf::CoreEvent::DataType& event) override;
    void draw() override;
    // Item attributes carry the item's decimal index ("Item0Text" ...); the reader also takes files whose names
    // carry one character of code index mod 256 (item 0 named "Item").
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options) override;

    const Ptr<IGUIButton>& getListButton() const { return ListButton; }
    const Ptr<IGUIStaticText>& getSelectedText() const { return SelectedText; }
    // The open list; null while closed.
    const Ptr<IGUIListBox>& getListBox() const { return ListBox; }

private:
    void openCloseMenu();
    void sendChanged();

    Ptr<IGUIButton> ListButton;
    Ptr<IGUIStaticText> SelectedText;
    Ptr<IGUIListBox> ListBox;
    std::vector<core::stringw> Items;
    int32_t Selected = -1;
    bool HasFocus = false;
    IGUIElement* LastFocus = nullptr;
    E_GUI_ALIGNMENT HAlign = EGUIA_UPPERLEFT;
    E_GUI_ALIGNMENT VAlign = EGUIA_CENTER;
};

} // namespace vantor::gui
