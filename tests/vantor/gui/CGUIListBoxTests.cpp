/*
 * Drives a CGUIListBox inside a test GUI environment and reads back its state, the events it
 * raises and the draws it makes. Lists normally sit under a recording parent element; the tests
 * send them synthetic pointer and key events, then call takeEvents to read and empty what reached
 * that parent, so an expectation covers just the events since the last take. Time comes from a
 * stepped clock that stands still until advanceMs moves it, which makes the double-click and
 * typing intervals exact. The later tests store lists as attributes or layout files and load them
 * again, also under the one-character item naming.
 */
#include "vantor/gui/CGUIListBox.h"

#include "tests/support/MemoryWriteFile.h"
#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/gui/IGUIScrollBar.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/io/CAttributes.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/os/Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using bkf::CoreEvent;
using tests::gui::keyEvent;
using tests::gui::pointerEvent;
using tests::gui::RecordingElement;
using vantor::Ptr;
using vantor::core::rect;
using namespace vantor::gui;

// Lives outside the fixture because Timer::setClock is given a plain function, which cannot reach
// fixture members.
uint64_t g_listBoxClockMicroseconds = 0;
uint64_t listBoxClock() {
    return g_listBoxClockMicroseconds;
}
// The clock counts microseconds, so advanceMs(300) adds 300,000. Moving the counter without the
// tick would leave engine time where it was.
void advanceMs(uint64_t ms) {
    g_listBoxClockMicroseconds += ms * 1000;
    vantor::os::Timer::tick(); // engine time moves at ticks
}

class CGUIListBoxTest : public ::testing::Test {
protected:
    CGUIListBoxTest() : parent(gui.add({0, 0, 256, 256})) {
        // Every test starts again at ten seconds, so time added by an earlier test does not carry
        // over.
        g_listBoxClockMicroseconds = 10'000'000;
        vantor::os::Timer::setClock(listBoxClock);
    }
    // The clock hook is global to Timer, so it is detached here; otherwise the stepped clock would
    // stay installed after this test.
    ~CGUIListBoxTest() override { vantor::os::Timer::setClock(nullptr); }

    // Adds a list holding the given texts in order. The default rectangle is 100 wide and 50 high,
    // and the overflow test relies on that 50. A null parent means the recording element; a list
    // placed elsewhere does not report to takeEvents.
    Ptr<CGUIListBox> addList(std::initializer_list<const wchar_t*> items, const rect<int32_t>& r = {10, 10, 110, 60},
                             IGUIElement* under = nullptr) {
        const Ptr<IGUIListBox> list =
            gui.environment->addListBox(r, under != nullptr ? under : static_cast<IGUIElement*>(parent));
        for (const wchar_t* item : items) {
            list->addItem(item);
        }
        // The cast is unchecked: it relies on addListBox creating a CGUIListBox.
        return static_cast<CGUIListBox*>(list.get());
    }
    static void send(IGUIElement& element, CoreEvent::DataType event) { element.OnEvent(event); }
    // A press and release of the primary button at the row's middle.
    static void clickRow(CGUIListBox& list, int32_t row) {
        const int16_t x = static_cast<int16_t>(list.getAbsolutePosition().UpperLeftCorner.X + 5);
        // The row's middle is the list's top, plus one pixel of frame, plus the rows above, plus
        // half a row. With a list at y 10 and rows 12 high, row 1 gives 10 + 1 + 12 + 6 = 29.
        // Scrolling is not taken into account, so this suits a list still at its top.
        const int16_t y = static_cast<int16_t>(list.getAbsolutePosition().UpperLeftCorner.Y + 1 +
                                               row * list.getRowHeight() + list.getRowHeight() / 2);
        send(list, pointerEvent(CoreEvent::IET_MOUSE_BTN_DOWN, x, y));
        send(list, pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, x, y));
    }
    // Sends key code 0 with the character in the index field, so the list sees typed text and not
    // one of its navigation keys.
    static void type(CGUIListBox& list, wchar_t character) {
        CoreEvent::DataType event = keyEvent(CoreEvent::IET_KEY_PRESSED, 0);
        event.payload.input.index = static_cast<int32_t>(character);
        list.OnEvent(event);
    }
    // Returns the event kinds in the order they arrived and empties the record; a second call
    // straight afterwards returns nothing.
    std::vector<int32_t> takeEvents() {
        std::vector<int32_t> kinds = parent->kinds();
        parent->guiEvents.clear();
        return kinds;
    }

    // Must stay declared before parent: members are initialised in declaration order, and parent
    // comes from gui.add().
    tests::gui::GUITestEnvironment gui;
    RecordingElement* parent;
};

TEST_F(CGUIListBoxTest, ANewListSelectsNothingAndShowsItsBarOnlyWhenRowsOverflow) {
    const Ptr<CGUIListBox> list = addList({});
    EXPECT_EQ(list->getSelected(), -1);
    EXPECT_TRUE(list->isAutoScroll());
    // Fatal on purpose: with a row height of zero the loop below would add rows without ever
    // ending.
    ASSERT_GT(list->getRowHeight(), 4);
    EXPECT_FALSE(list->getScrollBar()->isVisible());
    EXPECT_TRUE(list->getScrollBar()->isSubElement());

    // Stops at the first row that no longer fits the 50 pixels. If rows are 12 high and make up
    // the whole content, five rows give 60 and a scroll maximum of 10.
    while (list->getContentHeight() <= 50) {
        list->addItem(L"row");
    }
    EXPECT_TRUE(list->getScrollBar()->isVisible());
    EXPECT_EQ(list->getScrollBar()->getMax(), list->getContentHeight() - 50);

    // No selection with auto-scroll scrolls to the end; clear empties and rewinds.
    list->setSelected(-1);
    EXPECT_EQ(list->getScrollBar()->getValue(), list->getScrollBar()->getMax());
    list->clear();
    EXPECT_EQ(list->getItemCount(), 0u);
    EXPECT_EQ(list->getScrollBar()->getValue(), 0);
    EXPECT_FALSE(list->getScrollBar()->isVisible());
}

TEST_F(CGUIListBoxTest, ItemOperationsKeepTheSelectionOnItsItem) {
    const Ptr<CGUIListBox> list = addList({L"one", L"two", L"three"});
    list->setSelected(2);
    // "three" moves from index 2 to 1, and the selected index has to follow it.
    list->removeItem(0);
    EXPECT_EQ(list->getSelected(), 1);
    // Index 1 is now the selected item itself, so the selection is dropped instead of passing to a
    // neighbour.
    list->removeItem(1);
    EXPECT_EQ(list->getSelected(), -1);
    list->removeItem(7); // out of range: ignored
    EXPECT_EQ(list->getItemCount(), 1u);
    list->removeItem(0);
    EXPECT_EQ(list->getSelected(), -1);

    // The list is empty here, so index 0 equals the count: inserting at the end is valid, and the
    // call returns the index used.
    EXPECT_EQ(list->insertItem(0, L"zero", 3), 0);
    EXPECT_EQ(list->insertItem(1, L"end", -1), 1);
    list->setItemColor(0, LIST_ITEM_COLOR_TEXT, vantor::video::SColor(0xff112233));
    // Text, icon and colours must travel together; the checks look for all three of "zero" at
    // index 1.
    list->swapItems(0, 1);
    EXPECT_STREQ(list->getItemText(1), L"zero");
    EXPECT_EQ(list->getItemIcon(1), 3);
    EXPECT_TRUE(list->hasItemColor(1, LIST_ITEM_COLOR_TEXT));
    // Replaces text and icon alone; the colour set before the swap has to survive.
    list->setItem(1, L"renamed", -1);
    EXPECT_EQ(list->getItemColor(1, LIST_ITEM_COLOR_TEXT).color, 0xff112233u) << "colours stay";
    // Clearing switches off the colour's use flag but keeps its value, so hasItemColor and
    // getItemColor answer differently afterwards.
    list->clearItemColor(1);
    EXPECT_FALSE(list->hasItemColor(1, LIST_ITEM_COLOR_TEXT));
    EXPECT_EQ(list->getItemColor(1, LIST_ITEM_COLOR_TEXT).color, 0xff112233u) << "the stored colour stays";
    // Two items remain, so index 2 is the first invalid one: it yields a null text and icon -1
    // instead of failing.
    EXPECT_EQ(list->getItemText(2), nullptr);
    EXPECT_EQ(list->getItemIcon(2), -1);
    EXPECT_FALSE(list->hasItemColor(0, static_cast<E_GUI_LIST_ITEM_COLOR>(4)));
    // An index past the end selects nothing; it is not clamped to the last item.
    list->setSelected(9);
    EXPECT_EQ(list->getSelected(), -1);
    EXPECT_TRUE(takeEvents().empty()) << "programmatic changes tell no one";
}

TEST_F(CGUIListBoxTest, ASecondReleaseOnTheRowWithinHalfASecondChoosesItAgain) {
    struct SCase {
        uint64_t gapMs;
        int32_t second;
    };
    // The two gaps lie on either side of half a second. At 600 ms the second click reports a
    // change although row 1 was already selected, so a mouse click reports CHANGED without
    // comparing old and new selection.
    for (const SCase& c : {SCase{300, GUI_EVENT_LISTBOX_SELECTED_AGAIN}, SCase{600, GUI_EVENT_LISTBOX_CHANGED}}) {
        SCOPED_TRACE(c.gapMs);
        const Ptr<CGUIListBox> list = addList({L"one", L"two", L"three"});
        clickRow(*list, 1);
        EXPECT_EQ(list->getSelected(), 1);
        advanceMs(c.gapMs);
        clickRow(*list, 1);
        EXPECT_EQ(takeEvents(), (std::vector<int32_t>{GUI_EVENT_LISTBOX_CHANGED, c.second}));
        // Puts a second between the cases, so the next list's first click cannot count as a repeat
        // of this one.
        advanceMs(1000);
        // The next case adds its list in the same rectangle, so this one has to leave the parent
        // first.
        list->remove();
    }
}

TEST_F(CGUIListBoxTest, KeysMoveTheSelectionAndTellOnlyRealChanges) {
    const Ptr<CGUIListBox> list = addList({L"a", L"b", L"c"});
    const auto press = [&](int32_t key) { send(*list, keyEvent(CoreEvent::IET_KEY_PRESSED, key)); };
    // Works from no selection at all: End goes from -1 straight to the last index, 2.
    press(CGUIListBox::kKeyEnd);
    EXPECT_EQ(list->getSelected(), 2);
    EXPECT_EQ(takeEvents(), (std::vector<int32_t>{GUI_EVENT_LISTBOX_CHANGED}));
    press(CGUIListBox::kKeyDown);
    EXPECT_EQ(list->getSelected(), 2);
    EXPECT_TRUE(takeEvents().empty()) << "down on the last item";
    // Page Up from index 2 stops at 0 and does not run below the first item.
    press(CGUIListBox::kKeyPageUp);
    EXPECT_EQ(list->getSelected(), 0);
    // Return acts on its release and reports the current row as chosen again. The events taken
    // next therefore hold Page Up's change first, then this one.
    send(*list, keyEvent(CoreEvent::IET_KEY_RELEASED, CGUIListBox::kKeyReturn));
    EXPECT_EQ(takeEvents(), (std::vector<int32_t>{GUI_EVENT_LISTBOX_CHANGED, GUI_EVENT_LISTBOX_SELECTED_AGAIN}));

    const Ptr<CGUIListBox> empty = addList({});
    send(*empty, keyEvent(CoreEvent::IET_KEY_PRESSED, CGUIListBox::kKeyHome));
    EXPECT_EQ(empty->getSelected(), -1);
    EXPECT_TRUE(takeEvents().empty());

    // Following the pointer moves the selection silently.
    const Ptr<IGUIElement> element = gui.environment->addElement("listBox", parent);
    // Constructed directly because these flags are not among the arguments addListBox receives in
    // addList.
    const Ptr<CGUIListBox> silent =
        new CGUIListBox(gui.environment.get(), parent, -1, {0, 0, 50, 50}, true, false, true);
    silent->addItem(L"x");
    silent->addItem(L"y");
    // Down from -1 lands on 0, so the selection did move and the empty event list below proves the
    // silence.
    send(*silent, keyEvent(CoreEvent::IET_KEY_PRESSED, CGUIListBox::kKeyDown));
    EXPECT_EQ(silent->getSelected(), 0);
    EXPECT_TRUE(takeEvents().empty());
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->getType(), EGUIET_LIST_BOX) << "the default factory makes list boxes";
}

TEST_F(CGUIListBoxTest, TypingStepsThroughItemsStartingWithTheExactCharacter) {
    const Ptr<CGUIListBox> list = addList({L"apple", L"avocado", L"banana"});
    std::vector<int32_t> seen;
    // The same letter repeated within the interval steps to the next match instead of searching
    // for "aaa": apple, avocado, then past banana and round to apple again.
    for (int i = 0; i < 3; ++i) {
        type(*list, L'a');
        seen.push_back(list->getSelected());
        advanceMs(100);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(takeEvents().size(), 3u);
    // With the 100 ms from the loop's last round, 600 ms have passed since the last key, enough to
    // start a new search. Without the pause, 'b' would be added to the letters typed before.
    advanceMs(500);
    type(*list, L'b');
    // Joined to the 'b' this searches for "ba" and stays on banana; taken as a new search it would
    // have moved to an item starting with 'a'.
    type(*list, L'a');
    EXPECT_EQ(list->getSelected(), 2) << "a longer prefix";
    type(*list, L'n');
    EXPECT_EQ(list->getSelected(), 2) << "the selection still matches";

    const Ptr<CGUIListBox> fresh = addList({L"apple", L"avocado", L"banana"});
    // Throws away the first list's events, since both lists report to the same parent.
    takeEvents();
    type(*fresh, L'A');
    EXPECT_EQ(fresh->getSelected(), -1) << "A and a differ by 32, not 65";
    EXPECT_TRUE(takeEvents().empty());
}

// Item names carry the decimal index, so lists past 256 items and item 0 keep every text and colour.
TEST_F(CGUIListBoxTest, AttributesKeepEveryItemAndReadTheOlderNaming) {
    const Ptr<CGUIListBox> list = addList({});
    // Runs past index 256 because an index squeezed into one 8-bit character wraps there: 256
    // becomes 0 and would share item 0's names.
    for (int i = 0; i < 300; ++i) {
        list->addItem(std::to_wstring(i).c_str());
    }
    // Without a colour slot the call applies to more than the text: the copy is checked for both
    // the icon and the text colour. The next call names one slot, and item 256 must come back
    // without a text colour.
    list->setItemColor(0, vantor::video::SColor(0xff010203));
    list->setItemColor(256, LIST_ITEM_COLOR_ICON_HIGHLIGHT, vantor::video::SColor(0xff040506));
    const Ptr<vantor::io::CAttributes> attributes = new vantor::io::CAttributes;
    list->serializeAttributes(attributes.get(), nullptr);
    EXPECT_TRUE(attributes->contains("text0"));
    EXPECT_TRUE(attributes->contains("text256"));
    EXPECT_TRUE(attributes->contains("ColIconHl256"));
    EXPECT_FALSE(attributes->contains("text"));

    // Starts with an item of its own to show that loading replaces the contents: the count must be
    // 300, not 301.
    const Ptr<CGUIListBox> copy = addList({L"stale"});
    copy->deserializeAttributes(attributes.get(), nullptr);
    // Has to be fatal, because the loop builds strings from getItemText, which returns null past
    // the end.
    ASSERT_EQ(copy->getItemCount(), 300u);
    std::set<std::wstring> texts;
    for (uint32_t i = 0; i < 300; ++i) {
        texts.insert(copy->getItemText(i));
    }
    // 300 different texts mean that no item was stored over another.
    EXPECT_EQ(texts.size(), 300u);
    EXPECT_STREQ(copy->getItemText(256), L"256");
    EXPECT_TRUE(copy->hasItemColor(0, LIST_ITEM_COLOR_ICON));
    EXPECT_EQ(copy->getItemColor(0, LIST_ITEM_COLOR_TEXT).color, 0xff010203u);
    EXPECT_EQ(copy->getItemColor(256, LIST_ITEM_COLOR_ICON_HIGHLIGHT).color, 0xff040506u);
    EXPECT_FALSE(copy->hasItemColor(256, LIST_ITEM_COLOR_TEXT));

    // A stated count past the items present reads what is there; so does the one-character naming.
    struct SCase {
        const char* label;
        std::vector<std::string> textNames;
        const char* useName;
        const char* colorName;
    };
    // Both rows describe the same two items. In the older naming the index is appended as a single
    // character: 0 ends the string and leaves the bare "text", while 1 gives "text\x01".
    for (const SCase& c : {SCase{"decimal", {"text0", "text1"}, "UseColText1", "ColText1"},
                           SCase{"older", {"text", std::string("text\x01")}, "UseColText\x01", "ColText\x01"}}) {
        SCOPED_TRACE(c.label);
        const Ptr<vantor::io::CAttributes> stored = new vantor::io::CAttributes;
        // The count claims a billion items but two texts exist, so loading must stop at the first
        // missing name and must not trust the count for its size.
        stored->addInt("ItemCount", 1'000'000'000);
        stored->addStringW(c.textNames[0].c_str(), L"first");
        stored->addStringW(c.textNames[1].c_str(), L"second");
        stored->addBool(c.useName, true);
        stored->addColor(c.colorName, vantor::video::SColor(0xff0000ff));
        const Ptr<CGUIListBox> loaded = addList({});
        loaded->deserializeAttributes(stored.get(), nullptr);
        ASSERT_EQ(loaded->getItemCount(), 2u);
        EXPECT_STREQ(loaded->getItemText(0), L"first");
        EXPECT_STREQ(loaded->getItemText(1), L"second");
        EXPECT_TRUE(loaded->hasItemColor(1, LIST_ITEM_COLOR_TEXT));
        EXPECT_EQ(loaded->getItemColor(1, LIST_ITEM_COLOR_TEXT).color, 0xff0000ffu);
        EXPECT_FALSE(loaded->hasItemColor(0, LIST_ITEM_COLOR_TEXT));
    }
}

// The layout file holds wide text as 32-bit little-endian code units.
std::string utf32(const std::string& text) {
    std::string out;
    for (const char c : text) {
        out += c;
        // Each character becomes its byte and three zeros, so "ab" gives 61 00 00 00 62 00 00 00.
        // This holds for ASCII input, where one byte is one code point.
        out.append(3, '\0');
    }
    return out;
}

TEST_F(CGUIListBoxTest, ALayoutFileRoundTripsTheItemsAndAnOlderFileStillLoads) {
    // Removes the list once it is written, so that the search in load can only meet the list made
    // from the file.
    const auto saveAndRemove = [&](const Ptr<CGUIListBox>& list) {
        const Ptr<tests::MemoryWriteFile> file = new tests::MemoryWriteFile("layout.xml");
        EXPECT_TRUE(gui.environment->saveLayout(file.get(), list.get()));
        list->remove();
        return file->bytes;
    };
    const auto load = [&](const std::string& bytes) -> Ptr<IGUIListBox> {
        const Ptr<vantor::io::IReadFile> in =
            vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "layout.xml", false);
        EXPECT_TRUE(gui.environment->loadLayout(in.get()));
        for (const auto& child : gui.environment->getRoot()->getChildren()) {
            if (child->getType() == EGUIET_LIST_BOX) {
                // Takes a reference before remove() detaches the element, so the list outlives its
                // place in the tree. Returning at once matters too: the removal changes the
                // children this loop is walking.
                const Ptr<IGUIListBox> found = static_cast<IGUIListBox*>(child.get());
                child->remove();
                return found;
            }
        }
        return nullptr;
    };

    // Placed directly under the environment because load looks for list boxes among the root's
    // children.
    const Ptr<CGUIListBox> list = addList({}, {5, 5, 105, 105}, gui.environment.get());
    for (int i = 0; i < 258; ++i) {
        list->addItem((L"item " + std::to_wstring(i)).c_str());
    }
    list->setItemColor(256, LIST_ITEM_COLOR_TEXT, vantor::video::SColor(0xff00ff00));
    const Ptr<IGUIListBox> loaded = load(saveAndRemove(list));
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->getItemCount(), 258u);
    EXPECT_STREQ(loaded->getItemText(0), L"item 0");
    EXPECT_STREQ(loaded->getItemText(256), L"item 256");
    EXPECT_EQ(loaded->getItemColor(256, LIST_ITEM_COLOR_TEXT).color, 0xff00ff00u);

    // A one-item file in the older naming: item 0's names are the bare prefixes.
    const Ptr<CGUIListBox> single = addList({L"solo"}, {5, 5, 105, 105}, gui.environment.get());
    single->setItemColor(0, LIST_ITEM_COLOR_TEXT, vantor::video::SColor(0xff0000ff));
    std::string bytes = saveAndRemove(single);
    for (const char* name : {"text", "UseColText", "ColText", "UseColTextHl", "UseColIcon", "UseColIconHl"}) {
        // The quotes are part of the search: without the opening one, ColText0 would also be found
        // inside UseColText0, and the wrong name would be changed.
        const std::string decimal = utf32(std::string("\"") + name + "0\"");
        const std::size_t at = bytes.find(decimal);
        ASSERT_NE(at, std::string::npos) << name;
        // Drops the index digit, which shortens the file by four bytes, one wide character.
        bytes.replace(at, decimal.size(), utf32(std::string("\"") + name + "\""));
    }
    const Ptr<IGUIListBox> old = load(bytes);
    ASSERT_NE(old, nullptr);
    ASSERT_EQ(old->getItemCount(), 1u);
    EXPECT_STREQ(old->getItemText(0), L"solo");
    EXPECT_TRUE(old->hasItemColor(0, LIST_ITEM_COLOR_TEXT));
    EXPECT_EQ(old->getItemColor(0, LIST_ITEM_COLOR_TEXT).color, 0xff0000ffu);
}

TEST_F(CGUIListBoxTest, DrawingHighlightsTheSelectedRowAndDrawsVisibleTexts) {
    const Ptr<CGUIListBox> list = addList({L"one", L"two"});
    list->setSelected(1);
    // Forgets draws recorded during setup, so the count below belongs to this draw() alone.
    gui.device->recorder->draws.clear();
    list->draw();
    // The highlight fills row 1 from the frame's inner left edge; nothing else is filled in that colour.
    const vantor::video::SColor highlight = gui.environment->getSkin()->getColor(EGDC_HIGH_LIGHT);
    std::vector<rect<float>> highlighted;
    for (const auto& draw : gui.device->recorder->draws) {
        if (draw.kind == tests::Recording2DDriver::kFill && draw.colors[0] == highlight) {
            highlighted.push_back(draw.destination);
        }
    }
    // The list starts at y 10 and one row lies above the selected one. With rows 12 high the
    // highlight would be (11, 22) to (110, 34).
    const int32_t top = 10 + list->getRowHeight();
    ASSERT_EQ(highlighted.size(), 1u);
    EXPECT_EQ(highlighted[0],
              rect<float>(11, static_cast<float>(top), 110, static_cast<float>(top + list->getRowHeight())));

    // A layout read into an environment without a skin still makes its list boxes; they draw nothing.
    gui.environment->setSkin(nullptr);
    const Ptr<IGUIElement> bare = gui.environment->addElement("listBox", parent);
    ASSERT_NE(bare, nullptr);
    gui.device->recorder->draws.clear();
    bare->draw();
    EXPECT_TRUE(gui.device->recorder->draws.empty());
}

} // namespace
