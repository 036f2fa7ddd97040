/*
 * Drives context menus and menu bars with made-up pointer events and checks their size, the choice
 * of items, sub-menus and storage. Menus are added under a recording parent element, events go
 * straight into a menu's OnEvent, and what a menu reports is read back from the parent's
 * guiEvents. Expected sizes and pointer positions are computed from a fixed-size font, which the
 * fixture puts into the skin before a menu is made. The last two tests send menus through
 * attributes and through a saved layout instead.
 */
#include "vantor/gui/CGUIContextMenu.h"

#include "tests/support/MemoryWriteFile.h"
#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/gui/CGUIMenu.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/io/CAttributes.h"
#include "vantor/io/CMemoryReadFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bkf::CoreEvent;
using tests::gui::FixedFont;
using tests::gui::pointerEvent;
using tests::gui::RecordingElement;
using vantor::Ptr;
using vantor::core::rect;
using namespace vantor::gui;

class CGUIContextMenuTest : public ::testing::Test {
protected:
    CGUIContextMenuTest() : parent(gui.add({0, 0, 640, 256})) {
        gui.environment->getSkin()->setFont(new FixedFont, GUI_SKIN_FONT_MENU);
    }

    // A focused context menu at (10, 10) held only by its parent; the test keeps a plain pointer.
    CGUIContextMenu* addMenu(std::initializer_list<const wchar_t*> items) {
        // The local reference ends with this function, and from then on the parent's child list
        // keeps the menu alive. A test that uses a menu after its removal from the tree has to
        // hold a Ptr of its own.
        const Ptr<IGUIContextMenu> menu = gui.environment->addContextMenu({10, 10, 20, 20}, parent);
        for (const wchar_t* item : items) {
            menu->addItem(item, 7);
        }
        return static_cast<CGUIContextMenu*>(menu.get());
    }
    // The middle of item i's row in a menu at (10, 10) whose items are all text lines.
    static vantor::core::vector2d<int32_t> rowPoint(int32_t i) {
        // The 3 is the gap above the first row, so row i starts at 13 + i * kLineHeight and half a
        // line more reaches its middle. A separator above row i breaks the sum, since it adds 10
        // and not a line height.
        return {30, 10 + 3 + i * FixedFont::kLineHeight + FixedFont::kLineHeight / 2};
    }
    static void send(IGUIElement& element, CoreEvent::DataType event) { element.OnEvent(event); }
    // The move comes first because it marks the row under the pointer as selected; the release
    // then acts as the click.
    static void moveAndRelease(IGUIElement& menu, vantor::core::vector2d<int32_t> at) {
        const auto x = static_cast<int16_t>(at.X);
        const auto y = static_cast<int16_t>(at.Y);
        send(menu, pointerEvent(CoreEvent::IET_MOUSE_MOVED, x, y));
        send(menu, pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, x, y));
    }
    // Compares addresses and does not look into element, so it can be asked about a menu that the
    // tree has already let go.
    bool inTree(const IGUIElement* element) const {
        for (const auto& child : parent->getChildren()) {
            if (child.get() == element) {
                return true;
            }
        }
        return false;
    }
    int selections() const {
        int count = 0;
        for (const auto& seen : parent->guiEvents) {
            count += seen.kind == GUI_EVENT_MENU_ITEM_SELECTED ? 1 : 0;
        }
        return count;
    }

    // Must stay declared before parent, which the constructor takes from gui.add.
    tests::gui::GUITestEnvironment gui;
    RecordingElement* parent;
};

TEST_F(CGUIContextMenuTest, ItemsSizeTheMenuAndSeparatorsOnlyAddHeight) {
    const Ptr<CGUIContextMenu> empty = addMenu({});
    EXPECT_EQ(empty->getRelativePosition(), rect<int32_t>(10, 10, 110, 20));

    // Text widths 50, 150 and 70; each item is 40 wider than its text.
    const Ptr<CGUIContextMenu> menu = addMenu({L"12345", L"123456789012345", L"1234567"});
    // The widest text decides: 15 characters give 150, plus 40 makes 190.
    EXPECT_EQ(menu->getRelativePosition().getWidth(), 190);
    const int32_t height = menu->getRelativePosition().getHeight();
    EXPECT_EQ(height, 3 + 3 * FixedFont::kLineHeight + 5);
    menu->addSeparator();
    EXPECT_EQ(menu->getRelativePosition().getWidth(), 190);
    EXPECT_EQ(menu->getRelativePosition().getHeight(), height + 10);
    // Separators take an index too: the texts have 0 to 2 and the separator 3, so this item is 4.
    // A null text reads back as an empty string, while an index past the end gives null.
    EXPECT_EQ(menu->addItem(nullptr), 4u);
    EXPECT_STREQ(menu->getItemText(4), L"");
    EXPECT_EQ(menu->getItemText(9), nullptr);
    EXPECT_EQ(menu->getItemCommandId(9), -1);
    EXPECT_FALSE(menu->isItemEnabled(9));
    EXPECT_EQ(menu->getSubMenu(0), nullptr);
}

TEST_F(CGUIContextMenuTest, ClicksOnItemsThatCannotBeChosenKeepTheMenu) {
    // Each case spoils one property of an otherwise choosable item, so a failure points to that
    // property alone.
    struct SCase {
        const char* label;
        bool enabled;
        bool separator;
        bool subMenu;
    };
    for (const SCase& c : {SCase{"disabled", false, false, false}, SCase{"separator", true, true, false},
                           SCase{"sub-menu holder", true, false, true}}) {
        SCOPED_TRACE(c.label);
        CGUIContextMenu* menu = addMenu({});
        menu->addItem(c.separator ? nullptr : L"item", 3, c.enabled, c.subMenu);
        send(*menu, pointerEvent(CoreEvent::IET_MOUSE_MOVED, 30, static_cast<int16_t>(rowPoint(0).Y)));
        EXPECT_EQ(menu->getSelectedItem(), 0);
        EXPECT_EQ(menu->sendClick(rowPoint(0)), CGUIContextMenu::CLICK_NOT_CHOOSABLE);
        send(*menu, pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, 30, static_cast<int16_t>(rowPoint(0).Y)));
        EXPECT_TRUE(inTree(menu)) << "the menu stays open";
        EXPECT_EQ(selections(), 0);
        // The menu is still in the tree, so it is taken out before the next case adds another at
        // the same place.
        menu->remove();
    }
}

// The menu holds the only reference the tree has; its own click removes it inside its OnEvent.
TEST_F(CGUIContextMenuTest, AChosenItemIsToldOnceAndAFocusedMenuRemovesItself) {
    CGUIContextMenu* menu = addMenu({L"open", L"save", L"quit"});
    // Neither a row index nor -1, so a callback that never ran is noticed.
    int32_t selectedAtEvent = -2;
    parent->onEvent = [&](RecordingElement& element) {
        if (!element.guiEvents.empty() && element.guiEvents.back().kind == GUI_EVENT_MENU_ITEM_SELECTED) {
            // Read inside the event, while the menu is still there; after the click it has left
            // the tree and the plain pointer cannot be followed.
            selectedAtEvent = static_cast<IGUIContextMenu*>(element.guiEvents.back().caller)->getSelectedItem();
        }
    };
    ASSERT_TRUE(gui.environment->hasFocus(menu));
    moveAndRelease(*menu, rowPoint(1));
    EXPECT_EQ(selections(), 1);
    EXPECT_EQ(selectedAtEvent, 1);
    EXPECT_FALSE(inTree(menu)) << "losing the focus removed the menu";
    EXPECT_FALSE(gui.environment->hasFocus(menu));
}

TEST_F(CGUIContextMenuTest, ASubMenuOpensToTheRightAndPassesItsClickOn) {
    CGUIContextMenu* menu = addMenu({L"file"});
    menu->addItem(L"more", 5, true, true);
    // This reference keeps the sub-menu alive after its menu has left the tree, so its address can
    // still be compared with the caller at the end.
    const Ptr<IGUIContextMenu> sub = menu->getSubMenu(1);
    ASSERT_NE(sub, nullptr);
    sub->addItem(L"deep", 9);
    EXPECT_FALSE(sub->isVisible());
    send(*menu, pointerEvent(CoreEvent::IET_MOUSE_MOVED, 30, static_cast<int16_t>(rowPoint(1).Y)));
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(sub->getRelativePosition().UpperLeftCorner.X, menu->getRelativePosition().getWidth() - 5);
    const rect<int32_t>& at = sub->getAbsolutePosition();
    // Both events go to the outer menu although the point lies in the sub-menu, so the menu has to
    // hand them down. The point is the middle of the sub-menu's first row.
    moveAndRelease(*menu, {at.UpperLeftCorner.X + 30, at.UpperLeftCorner.Y + 3 + FixedFont::kLineHeight / 2});
    EXPECT_EQ(selections(), 1) << "the sub-menu tells the menu, which passes it up";
    EXPECT_EQ(parent->guiEvents.back().caller, sub.get());
    EXPECT_FALSE(inTree(menu));
}

TEST_F(CGUIContextMenuTest, AMenuBarSpansItsParentAndOpensOnClick) {
    const Ptr<IGUIContextMenu> bar = gui.environment->addMenu(parent);
    EXPECT_EQ(bar->getType(), EGUIET_MENU);
    bar->addItem(L"File", 1, true, true);
    bar->addItem(L"Edit", 2, true, true);
    EXPECT_EQ(bar->getAbsolutePosition().getWidth(), 640);
    EXPECT_EQ(bar->getAbsolutePosition().getHeight(), FixedFont::kLineHeight + 5);

    const Ptr<IGUIContextMenu> fileMenu = bar->getSubMenu(0);
    // The bar starts at (0, 0) like its parent, so x 5 falls on File and x 65 on Edit. The first
    // opening comes from a click; once a sub-menu is open, a move is enough to switch.
    send(*bar, pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, 5, 5));
    EXPECT_TRUE(fileMenu->isVisible());
    EXPECT_EQ(fileMenu->getRelativePosition().UpperLeftCorner.Y, FixedFont::kLineHeight + 5);
    send(*bar, pointerEvent(CoreEvent::IET_MOUSE_MOVED, 65, 5));
    EXPECT_FALSE(fileMenu->isVisible());
    EXPECT_TRUE(bar->getSubMenu(1)->isVisible()) << "moving along the bar moves the opening";
    send(*bar, pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, 65, 5));
    EXPECT_FALSE(bar->getSubMenu(1)->isVisible()) << "a second click closes";
}

// Item names carry the decimal index: item 0 and item 256 keep their texts and check marks.
TEST_F(CGUIContextMenuTest, AttributesKeepEveryItemAndReadTheOlderNaming) {
    CGUIContextMenu* menu = addMenu({});
    // An index kept in one 8-bit character would wrap after 255, and item 256 would collide with
    // item 0. Item 2 alone is disabled and items 0 and 256 alone are checked, so a mixed-up index
    // shows.
    for (int i = 0; i < 258; ++i) {
        menu->addItem(std::to_wstring(i).c_str(), 1000 + i, i != 2, false, i % 256 == 0);
    }
    menu->addSeparator();
    const Ptr<vantor::io::CAttributes> attributes = new vantor::io::CAttributes;
    menu->serializeAttributes(attributes.get(), nullptr);
    EXPECT_TRUE(attributes->contains("Text0"));
    EXPECT_TRUE(attributes->contains("Checked256"));
    EXPECT_FALSE(attributes->contains("Text"));

    // The stale item must vanish on loading: 258 texts and one separator make 259, not 260.
    CGUIContextMenu* copy = addMenu({L"stale"});
    copy->deserializeAttributes(attributes.get(), nullptr);
    ASSERT_EQ(copy->getItemCount(), 259u);
    EXPECT_STREQ(copy->getItemText(256), L"256");
    EXPECT_EQ(copy->getItemCommandId(256), 1256);
    EXPECT_TRUE(copy->isItemChecked(0));
    EXPECT_TRUE(copy->isItemChecked(256));
    EXPECT_FALSE(copy->isItemChecked(1));
    EXPECT_FALSE(copy->isItemEnabled(2));
    EXPECT_STREQ(copy->getItemText(258), L"");

    // The one-character naming: item 0 bare, item 1 with the character of code 1; a stated count past the
    // items present reads what is there.
    const Ptr<vantor::io::CAttributes> old = new vantor::io::CAttributes;
    old->addInt("ItemCount", 1'000'000'000);
    old->addBool("IsSeparator", false);
    old->addStringW("Text", L"first");
    old->addInt("CommandID", 4);
    old->addBool("Enabled", true);
    old->addBool("Checked", true);
    // The escape must stay last in the literal, as a hex digit after it would be read into the
    // same character. This item has no text entry and loads with an empty text.
    old->addBool("IsSeparator\x01", true);
    CGUIContextMenu* loaded = addMenu({});
    loaded->deserializeAttributes(old.get(), nullptr);
    ASSERT_EQ(loaded->getItemCount(), 2u);
    EXPECT_STREQ(loaded->getItemText(0), L"first");
    EXPECT_EQ(loaded->getItemCommandId(0), 4);
    EXPECT_TRUE(loaded->isItemChecked(0));
    EXPECT_STREQ(loaded->getItemText(1), L"");
}

TEST_F(CGUIContextMenuTest, ALayoutFileRebuildsSubMenusUnderTheirItems) {
    const Ptr<IGUIContextMenu> bar = gui.environment->addMenu(gui.environment.get());
    bar->addItem(L"File", 1, true, true, true);
    bar->getSubMenu(0)->addItem(L"Open", 11, true, false, true);
    const Ptr<tests::MemoryWriteFile> file = new tests::MemoryWriteFile("layout.xml");
    ASSERT_TRUE(gui.environment->saveLayout(file.get(), bar));
    // Without this, the search below could find the bar that was saved instead of the one that was
    // loaded.
    bar->remove();

    // file is declared before in and so is destroyed after it, which keeps the bytes in place for
    // as long as this reference is held.
    const Ptr<vantor::io::IReadFile> in = vantor::io::createMemoryReadFile(
        file->bytes.data(), static_cast<int32_t>(file->bytes.size()), "layout.xml", false);
    ASSERT_TRUE(gui.environment->loadLayout(in.get()));
    IGUIContextMenu* loaded = nullptr;
    for (const auto& child : gui.environment->getRoot()->getChildren()) {
        if (child->getType() == EGUIET_MENU) {
            loaded = static_cast<IGUIContextMenu*>(child.get());
        }
    }
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->getItemCount(), 1u);
    EXPECT_TRUE(loaded->isItemChecked(0));
    const Ptr<IGUIContextMenu> sub = loaded->getSubMenu(0);
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->getItemCount(), 1u);
    EXPECT_STREQ(sub->getItemText(0), L"Open");
    EXPECT_TRUE(sub->isItemChecked(0));
    EXPECT_FALSE(sub->isVisible());
}

} // namespace
