/*
 * Makes GUI elements from a type value or a type name by calling the environment's matching add
 * operation with fixed arguments. A name is first turned into a type, so both ways end in the same
 * switch and a type without a case gives null. The lookups by index and by name share the table
 * from GetGUIElementTypeNames, whose positions have to match the enum's values.
 */
#include "vantor/gui/CDefaultGUIElementFactory.h"

#include "vantor/gui/IGUIButton.h"
#include "vantor/gui/IGUICheckBox.h"
#include "vantor/gui/IGUIColorSelectDialog.h"
#include "vantor/gui/IGUIComboBox.h"
#include "vantor/gui/IGUIContextMenu.h"
#include "vantor/gui/IGUIEditBox.h"
#include "vantor/gui/IGUIElement.h"
#include "vantor/gui/IGUIEnvironment.h"
#include "vantor/gui/IGUIFileOpenDialog.h"
#include "vantor/gui/IGUIImage.h"
#include "vantor/gui/IGUIInOutFader.h"
#include "vantor/gui/IGUIListBox.h"
#include "vantor/gui/IGUIMeshViewer.h"
#include "vantor/gui/IGUIScrollBar.h"
#include "vantor/gui/IGUISpinBox.h"
#include "vantor/gui/IGUIStaticText.h"
#include "vantor/gui/IGUITab.h"
#include "vantor/gui/IGUITable.h"
#include "vantor/gui/IGUIToolBar.h"
#include "vantor/gui/IGUIWindow.h"

#include <cstring>

namespace vantor::gui {

// Walks the name table up to its closing null entry; the position of the match is the type's
// value. A table out of step with the enum would make a different element than the one named.
E_GUI_ELEMENT_TYPE CDefaultGUIElementFactory::typeOfName(const char* typeName) {
    // Tested first because strcmp must not be given a null pointer.
    if (typeName == nullptr) {
        return EGUIET_ROOT;
    }
    const char* const* names = GetGUIElementTypeNames();
    for (uint32_t type = 0; names[type] != nullptr; ++type) {
        if (std::strcmp(names[type], typeName) == 0) {
            return static_cast<E_GUI_ELEMENT_TYPE>(type);
        }
    }
    return EGUIET_ROOT;
}

Ptr<IGUIElement> CDefaultGUIElementFactory::createElement(E_GUI_ELEMENT_TYPE type, const Ptr<IGUIElement>& parent) {
    // Each widget type's creating call joins here as its widget lands.
    static constexpr core::rect<int32_t> kRect(0, 0, 100, 100);
    // EGUIET_ROOT, the answer for an unknown name, has no case and so ends in the default branch
    // with null. A new element type needs its own case here, or it can be listed by the getters
    // below and still not be made.
    switch (type) {
    case EGUIET_BUTTON:
        return Environment->addButton(kRect, parent, -1, nullptr, nullptr);
    case EGUIET_CHECK_BOX:
        return Environment->addCheckBox(false, kRect, parent, -1, nullptr);
    case EGUIET_COMBO_BOX:
        return Environment->addComboBox(kRect, parent, -1);
    case EGUIET_CONTEXT_MENU:
        return Environment->addContextMenu(kRect, parent, -1);
    case EGUIET_MENU:
        return Environment->addMenu(parent, -1);
    case EGUIET_FILE_OPEN_DIALOG:
        return Environment->addFileOpenDialog(nullptr, true, parent, -1);
    case EGUIET_COLOR_SELECT_DIALOG:
        return Environment->addColorSelectDialog(nullptr, true, parent, -1);
    case EGUIET_IN_OUT_FADER:
        return Environment->addInOutFader(nullptr, parent, -1);
    case EGUIET_IMAGE:
        return Environment->addImage(nullptr, {0, 0}, true, parent, -1, nullptr);
    case EGUIET_EDIT_BOX:
        return Environment->addEditBox(nullptr, kRect, true, parent, -1);
    case EGUIET_LIST_BOX:
        return Environment->addListBox(kRect, parent, -1, false);
    case EGUIET_MESH_VIEWER:
        return Environment->addMeshViewer(kRect, parent, -1, nullptr);
    case EGUIET_MESSAGE_BOX:
        return Environment->addMessageBox(nullptr, nullptr, false, 0, parent, -1);
    case EGUIET_MODAL_SCREEN:
        return Environment->addModalScreen(parent);
    case EGUIET_SCROLL_BAR:
        return Environment->addScrollBar(false, kRect, parent, -1);
    case EGUIET_SPIN_BOX:
        // Unlike the other calls here that pass null for their texts, the spin box starts from a
        // wide literal.
        return Environment->addSpinBox(L"0.0", kRect, parent, -1);
    case EGUIET_STATIC_TEXT:
        return Environment->addStaticText(nullptr, kRect, false, true, parent, -1, false);
    case EGUIET_TAB:
        return Environment->addTab(kRect, parent, -1);
    case EGUIET_TAB_CONTROL:
        return Environment->addTabControl(kRect, parent, false, true, -1);
    case EGUIET_TABLE:
        return Environment->addTable(kRect, parent, -1, false);
    case EGUIET_TOOL_BAR:
        return Environment->addToolBar(parent, -1);
    case EGUIET_WINDOW:
        return Environment->addWindow(kRect, false, nullptr, parent, -1);
    default:
        return nullptr;
    }
}

Ptr<IGUIElement> CDefaultGUIElementFactory::createElement(const char* typeName, const Ptr<IGUIElement>& parent) {
    // A null or unknown name becomes EGUIET_ROOT and so gives null instead of an element.
    return createElement(typeOfName(typeName), parent);
}

E_GUI_ELEMENT_TYPE CDefaultGUIElementFactory::getCreatableType(uint32_t index) const {
    // The index is cast straight to the enum, which relies on the types being numbered from 0
    // without gaps. An index equal to EGUIET_COUNT is already out of range.
    return index < EGUIET_COUNT ? static_cast<E_GUI_ELEMENT_TYPE>(index) : EGUIET_ROOT;
}

const char* CDefaultGUIElementFactory::getCreatableTypeName(uint32_t index) const {
    // The bound is tested before the table is read, so an index past the last type gives null.
    return index < EGUIET_COUNT ? GetGUIElementTypeNames()[index] : nullptr;
}

const char* CDefaultGUIElementFactory::getCreatableTypeName(E_GUI_ELEMENT_TYPE type) const {
    // A negative type value turns into a very large unsigned index, fails the bound and gives
    // null.
    return getCreatableTypeName(static_cast<uint32_t>(type));
}

} // namespace vantor::gui
