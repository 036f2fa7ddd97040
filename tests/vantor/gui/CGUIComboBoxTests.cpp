/*
 * Checks the combo box: its selection, the list it opens, mouse wheel steps, and saving and
 * loading. The fixture makes combos under a recording parent, sends events directly to the combo
 * or its list, and counts the change events that reach the parent. User input is expected to raise
 * such an event when the selection changes, while calls such as setSelected() stay silent. The
 * index, the caption looked up from it and the text shown in the field are checked separately,
 * because they can differ.
 */
#include "vantor/gui/CGUIComboBox.h"

#include "tests/support/MemoryWriteFile.h"
#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/gui/IGUIButton.h"
#include "vantor/gui/IGUIListBox.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/gui/IGUIStaticText.h"
#include "vantor/io/CAttributes.h"
#include "vantor/io/CMemoryReadFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bkf::CoreEvent;
using tests::gui::FixedFont;
using tests::gui::keyEvent;
using tests::gui::pointerEvent;
using tests::gui::RecordingElement;
using vantor::Ptr;
using vantor::core::rect;
using namespace vantor::gui;

class CGUIComboBoxTest : public ::testing::Test {
protected:
    CGUIComboBoxTest() : parent(gui.add({0, 0, 256, 256})) {}

    // The combo is 100 by 20 pixels, which the list and button positions below depend on. It is
    // returned as the concrete class so that tests can reach the open list and the inner button.
    Ptr<CGUIComboBox> addCombo(std::initializer_list<const wchar_t*> items) {
        const Ptr<IGUIComboBox> combo = gui.environment->addComboBox({10, 10, 110, 30}, parent);
        for (const wchar_t* item : items) {
            combo->addItem(item);
        }
        return static_cast<CGUIComboBox*>(combo.get());
    }
    static void send(IGUIElement& element, CoreEvent::DataType event) { element.OnEvent(event); }
    // The delta is set by hand after building the event. A negative delta steps to the next item,
    // a positive one to the item before.
    static void wheel(IGUIElement& element, float delta) {
        CoreEvent::DataType event = pointerEvent(CoreEvent::IET_MOUSE_WHEEL, 20, 20);
        event.payload.input.pointer.wheelDelta = delta;
        element.OnEvent(event);
    }
    // Totals over the whole test, as the fixture does not clear the parent's record.
    int changes() const {
        int count = 0;
        for (const auto& seen : parent->guiEvents) {
            count += seen.kind == GUI_EVENT_COMBO_BOX_CHANGED ? 1 : 0;
        }
        return count;
    }

    // Has to come before parent, which the constructor obtains from it.
    tests::gui::GUITestEnvironment gui;
    RecordingElement* parent;
};

TEST_F(CGUIComboBoxTest, TheFirstItemIsSelectedAndClearingEmptiesTheField) {
    const Ptr<CGUIComboBox> combo = addCombo({});
    EXPECT_EQ(combo->getSelected(), -1);
    EXPECT_EQ(combo->getCaption(), nullptr);
    combo->addItem(L"red");
    EXPECT_EQ(combo->getSelected(), 0);
    EXPECT_STREQ(combo->getSelectedText()->getCaption(), L"red");
    combo->addItem(L"green");
    combo->addItem(L"blue");
    EXPECT_EQ(combo->getSelected(), 0);
    combo->setSelected(2);
    combo->setSelected(5); // ignored
    combo->setSelected(-2);
    EXPECT_EQ(combo->getSelected(), 2);
    // Two items remain, so index 2 is now past the end. getCaption() looks the item up and returns
    // null, while the field still shows "blue".
    combo->removeItem(0); // the index stays; the shown text keeps the old item
    EXPECT_EQ(combo->getSelected(), 2);
    EXPECT_EQ(combo->getCaption(), nullptr);
    EXPECT_STREQ(combo->getSelectedText()->getCaption(), L"blue");
    combo->clear();
    EXPECT_EQ(combo->getSelected(), -1);
    // After clear() the field holds an empty string, unlike getCaption() on an empty combo, which
    // is null.
    EXPECT_STREQ(combo->getSelectedText()->getCaption(), L"");
    EXPECT_EQ(changes(), 0);
    EXPECT_TRUE(combo->getListButton()->isSubElement());
    // The combo is 100 wide, so the button ends 2 pixels short of its right edge.
    EXPECT_EQ(combo->getListButton()->getRelativePosition().LowerRightCorner.X, 98);
}

TEST_F(CGUIComboBoxTest, TheOpenListShowsUpToFiveRows) {
    // A font of fixed size makes the row height known: 16 pixels in the cases below.
    gui.environment->getSkin()->setFont(new FixedFont, GUI_SKIN_FONT_DEFAULT);
    struct SCase {
        int items;
        int32_t listHeight;
    };
    // Eight items are cut to five rows, 5 * 16 = 80. An empty combo still opens one row high, 16,
    // and two items take 32.
    for (const SCase& c : {SCase{8, 80}, SCase{0, 16}, SCase{2, 32}}) {
        SCOPED_TRACE(c.items);
        const Ptr<CGUIComboBox> combo = addCombo({});
        for (int i = 0; i < c.items; ++i) {
            combo->addItem(std::to_wstring(i).c_str());
        }
        send(*combo, keyEvent(CoreEvent::IET_KEY_PRESSED, CGUIComboBox::kKeyReturn));
        ASSERT_NE(combo->getListBox(), nullptr);
        // Relative to the combo: the list starts at its lower edge, y = 20, and has its full
        // width.
        EXPECT_EQ(combo->getListBox()->getRelativePosition(), rect<int32_t>(0, 20, 100, 20 + c.listHeight));
        EXPECT_EQ(combo->getListBox()->getItemCount(), static_cast<uint32_t>(c.items));
        // Opening moves the focus to the list; closing with the second Return has to give it back
        // to the combo.
        EXPECT_TRUE(gui.environment->hasFocus(combo->getListBox().get()));
        EXPECT_FALSE(combo->getListButton()->isPressed());
        send(*combo, keyEvent(CoreEvent::IET_KEY_PRESSED, CGUIComboBox::kKeyReturn));
        EXPECT_EQ(combo->getListBox(), nullptr);
        EXPECT_TRUE(gui.environment->hasFocus(combo.get()));
        combo->remove();
    }
}

TEST_F(CGUIComboBoxTest, ChoosingARowSelectsItClosesTheListAndTells) {
    const Ptr<CGUIComboBox> combo = addCombo({L"one", L"two", L"three"});
    send(*combo, pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, 20, 15)); // on the field: opens
    const Ptr<IGUIListBox> list = combo->getListBox();
    ASSERT_NE(list, nullptr);

    // A list-box event from another list is consumed without effect.
    const Ptr<IGUIListBox> stranger = gui.environment->addListBox({0, 0, 10, 10}, parent);
    vantor::GUIEvent foreign;
    foreign.Caller = stranger.get();
    foreign.EventType = GUI_EVENT_LISTBOX_CHANGED;
    // OnEvent takes an event it may change, so the record needs a variable of its own.
    CoreEvent::DataType record = foreign.toRecord();
    EXPECT_TRUE(combo->OnEvent(record));
    EXPECT_NE(combo->getListBox(), nullptr);
    EXPECT_EQ(changes(), 0);

    // The list follows the keys silently; Return chooses its row.
    send(*list, keyEvent(CoreEvent::IET_KEY_PRESSED, 83));
    EXPECT_EQ(combo->getSelected(), 0);
    EXPECT_NE(combo->getListBox(), nullptr);
    send(*list, keyEvent(CoreEvent::IET_KEY_RELEASED, 55));
    EXPECT_EQ(combo->getSelected(), 2);
    EXPECT_EQ(combo->getListBox(), nullptr);
    // Moving the row and choosing it must add up to a single change event for the parent.
    EXPECT_EQ(changes(), 1);
    EXPECT_STREQ(combo->getSelectedText()->getCaption(), L"three");
}

TEST_F(CGUIComboBoxTest, TheWheelStepsAndStopsAtTheEnds) {
    const Ptr<CGUIComboBox> combo = addCombo({L"a", L"b", L"c"});
    wheel(*combo, -1.0f);
    EXPECT_EQ(combo->getSelected(), 1);
    EXPECT_EQ(changes(), 1);
    // Raises no event, so the count of 1 from the first wheel step still holds after the step that
    // has nowhere to go.
    combo->setSelected(2);
    wheel(*combo, -1.0f);
    EXPECT_EQ(combo->getSelected(), 2);
    EXPECT_EQ(changes(), 1) << "no event on the last item";
    combo->setSelected(0);
    wheel(*combo, 1.0f);
    EXPECT_EQ(combo->getSelected(), 0);
    EXPECT_EQ(changes(), 1);
}

TEST_F(CGUIComboBoxTest, AttributesKeepEveryItemAndReadTheOlderNaming) {
    const Ptr<CGUIComboBox> combo = addCombo({});
    // 258 items take the indices past 255, so a name or selection that kept just one byte of the
    // index would show up here.
    for (int i = 0; i < 258; ++i) {
        combo->addItem(std::to_wstring(i).c_str());
    }
    combo->setSelected(256);
    combo->setTextAlignment(EGUIA_CENTER, EGUIA_LOWERRIGHT);
    const Ptr<vantor::io::CAttributes> attributes = new vantor::io::CAttributes;
    combo->serializeAttributes(attributes.get(), nullptr);
    EXPECT_TRUE(attributes->contains("Item0Text"));
    EXPECT_TRUE(attributes->contains("Item256Text"));

    // The stale item has to be dropped on loading; otherwise the count would be 259 and item 0
    // would be wrong.
    const Ptr<CGUIComboBox> copy = addCombo({L"stale"});
    copy->deserializeAttributes(attributes.get(), nullptr);
    ASSERT_EQ(copy->getItemCount(), 258u);
    EXPECT_STREQ(copy->getItem(0), L"0");
    EXPECT_STREQ(copy->getItem(256), L"256");
    EXPECT_EQ(copy->getSelected(), 256);

    // Item 0 bare, item 1 with the character of code 1; the stated count is only a bound.
    const Ptr<vantor::io::CAttributes> old = new vantor::io::CAttributes;
    old->addInt("Selected", 1);
    // Loading must stop where the item names run out, after two, instead of making or trying a
    // billion entries.
    old->addInt("ItemCount", 1'000'000'000);
    old->addStringW("Item", L"first");
    // The T is not a hex digit, so the escape ends after 01 and the name is "Item", the character
    // of code 1, then "Text".
    old->addStringW("Item\x01Text", L"second");
    const Ptr<CGUIComboBox> loaded = addCombo({});
    loaded->deserializeAttributes(old.get(), nullptr);
    ASSERT_EQ(loaded->getItemCount(), 2u);
    EXPECT_STREQ(loaded->getItem(0), L"first");
    EXPECT_STREQ(loaded->getCaption(), L"second");
}

TEST_F(CGUIComboBoxTest, ALayoutFileKeepsTheItemsAndTheSelection) {
    // Made without a parent, so it hangs from the root, where the loaded copy is looked for below.
    const Ptr<IGUIComboBox> combo = gui.environment->addComboBox({5, 5, 105, 25});
    for (int i = 0; i < 257; ++i) {
        combo->addItem(std::to_wstring(i).c_str());
    }
    combo->setSelected(256);
    const Ptr<tests::MemoryWriteFile> file = new tests::MemoryWriteFile("layout.xml");
    ASSERT_TRUE(gui.environment->saveLayout(file.get(), combo));
    // Taken out of the tree before loading, so a combo box found under the root afterwards must
    // come from the file.
    combo->remove();

    const Ptr<vantor::io::IReadFile> in = vantor::io::createMemoryReadFile(
        file->bytes.data(), static_cast<int32_t>(file->bytes.size()), "layout.xml", false);
    ASSERT_TRUE(gui.environment->loadLayout(in.get()));
    IGUIComboBox* loaded = nullptr;
    for (const auto& child : gui.environment->getRoot()->getChildren()) {
        if (child->getType() == EGUIET_COMBO_BOX) {
            loaded = static_cast<IGUIComboBox*>(child.get());
        }
    }
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->getItemCount(), 257u);
    EXPECT_STREQ(loaded->getItem(0), L"0");
    // Index 256 is the last of the 257 items, so both the selection and the final item have
    // survived the file.
    EXPECT_STREQ(loaded->getCaption(), L"256");
}

} // namespace
