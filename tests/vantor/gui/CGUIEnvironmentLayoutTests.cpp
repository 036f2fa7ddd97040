/*
 * Saves GUI element trees to an XML layout held in memory, loads them into an environment and
 * compares the two trees. The fixture owns a capturing log sink and a test environment whose
 * factory list is extended, so that types without a widget still get an element. A test usually
 * builds with add(), turns the tree into bytes with save(), feeds those or hand-written XML to
 * load(), and walks both trees with expectSameTree(). Broken, unknown or null input is judged by
 * the elements that remain and by the messages in the sink.
 */
#include "vantor/gui/CGUIEnvironment.h"

#include "tests/support/MemoryWriteFile.h"
#include "tests/vantor/CapturingLogSink.h"
#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/gui/IGUIButton.h"
#include "vantor/gui/IGUICheckBox.h"
#include "vantor/gui/IGUIContextMenu.h"
#include "vantor/gui/IGUIEditBox.h"
#include "vantor/gui/IGUIScrollBar.h"
#include "vantor/gui/IGUISkin.h"
#include "vantor/gui/IGUIStaticText.h"
#include "vantor/io/CAttributes.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/io/IAttributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::core::rect;
using namespace vantor::gui;

// An element storing only its id, so that a whole file can be spelt out.
class IdOnlyElement : public IGUIElement {
public:
    using IGUIElement::IGUIElement;
    // The base version is not called, so the attributes block holds this one integer and the
    // expected text can list it in full.
    void serializeAttributes(vantor::io::IAttributes* out, vantor::io::SAttributeReadWriteOptions*) const override {
        out->addInt("Id", getId());
    }
};

// The text of a layout file as the XML writer stores it (UTF-32 little-endian after a byte-order mark).
std::wstring textOf(const std::string& bytes) {
    std::wstring text;
    // Four bytes make one character, and a rest of fewer than four at the end is ignored. The
    // bytes 3C 00 00 00 give L'<'.
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const auto byte = [&](std::size_t k) {
            // The step through unsigned char keeps bytes above 0x7F from being sign-extended.
            // Without it 0xFF would become 0xFFFFFFFF and swamp the other three bytes.
            return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + k]));
        };
        // Lowest byte first: the mark FF FE 00 00 becomes 0xFF | 0xFE << 8 = 0xFEFF.
        text.push_back(static_cast<wchar_t>(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24));
    }
    return text;
}

// Every attribute of the element as name=value text, in order. The size limits are integer vectors, which the
// attribute files do not read back: a loaded element keeps its own.
std::vector<std::string> attributesOf(const IGUIElement& element) {
    const Ptr<vantor::io::CAttributes> attributes = new vantor::io::CAttributes;
    // The element writes into an attribute list in memory, so a difference shows up by name and
    // value without any XML in between.
    element.serializeAttributes(attributes.get(), nullptr);
    std::vector<std::string> out;
    for (int32_t i = 0; i < attributes->getCount(); ++i) {
        const std::string name = attributes->getNameAt(i);
        if (name != "MinSize" && name != "MaxSize") {
            // Keeping the order means that comparing two of these lists also catches attributes
            // written in another sequence.
            out.push_back(name + "=" + attributes->getStringAt(i).c_str());
        }
    }
    return out;
}

// The children written to a layout (no sub-elements).
std::vector<Ptr<IGUIElement>> storedChildren(const IGUIElement& element) {
    std::vector<Ptr<IGUIElement>> out;
    for (const Ptr<IGUIElement>& child : element.getChildren()) {
        if (!child->isSubElement()) {
            out.push_back(child);
        }
    }
    return out;
}

// Compares two elements and then their stored children pair by pair, depth first. The traces of
// the nested calls pile up, so a failure deep in the tree is reported with the names of the
// elements above it.
void expectSameTree(const IGUIElement& expected, const IGUIElement& actual) {
    SCOPED_TRACE(expected.getName());
    EXPECT_EQ(expected.getType(), actual.getType());
    EXPECT_EQ(attributesOf(expected), attributesOf(actual));
    const auto expectedChildren = storedChildren(expected);
    const auto actualChildren = storedChildren(actual);
    // A different child count ends the comparison at this level only; the callers carry on with
    // their next pair. It must be fatal here, as the loop below indexes both lists by the first
    // one's size.
    ASSERT_EQ(expectedChildren.size(), actualChildren.size());
    for (std::size_t i = 0; i < expectedChildren.size(); ++i) {
        expectSameTree(*expectedChildren[i], *actualChildren[i]);
    }
}

class CGUIEnvironmentLayout : public ::testing::Test {
protected:
    // The members are already built when this body runs, so the environment exists. The added
    // factory comes after the default one and catches the types that one does not make.
    CGUIEnvironmentLayout() { gui.environment->addFactory(new tests::gui::PlainElementFactory(gui.environment.get())); }

    // An element as the environment's factories make it: the widget where one exists, else a plain element.
    Ptr<IGUIElement> add(E_GUI_ELEMENT_TYPE type, IGUIElement* parent, const rect<int32_t>& r) {
        // The type goes in by its name, the same way a layout file names it. Some factory must
        // know the name, since the result is used without a null check. A null parent puts the
        // element under the root.
        const Ptr<IGUIElement> element = gui.environment->addElement(GetGUIElementTypeNames()[type], parent);
        element->setRelativeRect(r);
        return element;
    }
    // Returns the raw bytes as written, zero bytes included; textOf() makes them readable. Without
    // a start element the save begins at the root.
    std::string save(const Ptr<IGUIElement>& start = nullptr) {
        const Ptr<tests::MemoryWriteFile> file = new tests::MemoryWriteFile("layout.xml");
        EXPECT_TRUE(gui.environment->saveLayout(file.get(), start));
        return file->bytes;
    }
    bool load(CGUIEnvironment& environment, const std::string& bytes, const Ptr<IGUIElement>& parent = nullptr) {
        // The size is passed explicitly because saved text has four bytes to a character and is
        // full of zero bytes, so no terminator could mark its end.
        const Ptr<vantor::io::IReadFile> file =
            vantor::io::createMemoryReadFile(bytes.data(), static_cast<int32_t>(bytes.size()), "layout.xml", false);
        return environment.loadLayout(file.get(), parent);
    }
    // A second environment on the same device, with the same factory.
    Ptr<CGUIEnvironment> freshEnvironment() {
        // Shares the file system and the video driver with the first environment but has its own
        // tree, skin and factory list, so whatever is found in it came from the file. It has to go
        // before the fixture's device, which holds for a local of the test body.
        Ptr<CGUIEnvironment> environment =
            new CGUIEnvironment(gui.device->getFileSystem(), gui.device->getVideoDriver(), nullptr);
        environment->addFactory(new tests::gui::PlainElementFactory(environment.get()));
        return environment;
    }
    // Text and level must both match exactly; part of a message is not enough.
    bool logged(const std::string& text, int level) const {
        return std::any_of(sink->messages.begin(), sink->messages.end(),
                           [&](const auto& message) { return message.text == text && message.level == level; });
    }

    // Declared before the environment, so it already listens while that is built and still does
    // while it is torn down.
    vantor::testing::ScopedCapturingLogSink sink;
    tests::gui::GUITestEnvironment gui;
};

// Builds one nested window plus one element of each type, moves values off their defaults, saves,
// loads into a second environment and compares. The steps before the save bring elements that lay
// themselves out into the state that reading will give them, as the comparison also covers their
// rectangles.
TEST_F(CGUIEnvironmentLayout, ATreeRoundTripsAttributeForAttributeWithTheSkin) {
    const Ptr<IGUIElement> window = add(EGUIET_WINDOW, nullptr, {10, 20, 110, 90});
    window->setName("main");
    // Covers characters outside ASCII as well as the three that XML must escape. Each hex escape
    // ends where it should, since neither the letter l nor a space is a hex digit.
    window->setCaption(L"T\x00E9l\x00E9 <&>");
    window->setToolTip(L"not stored");
    window->setId(7);
    window->setAlignment(EGUIA_LOWERRIGHT, EGUIA_SCALE, EGUIA_CENTER, EGUIA_UPPERLEFT);
    // Set away from zero so that the check on the loaded window can tell a lost limit from one
    // that was never given.
    window->setMaxSize({300, 200});
    window->setTabGroup(true);
    const Ptr<IGUIElement> closeButton = add(EGUIET_BUTTON, window.get(), {80, 2, 98, 18});
    // As a sub-element it is left out of the file, and storedChildren() leaves it out of the
    // comparison too.
    closeButton->setSubElement(true);
    const Ptr<IGUIElement> button = add(EGUIET_BUTTON, window.get(), {5, 5, 50, 25});
    button->setName("ok");
    button->setEnabled(false);
    button->setTabStop(true);
    button->setTabOrder(3);
    // Hangs below the button, so the file has to nest three elements deep: window, button, text.
    const Ptr<IGUIElement> text = add(EGUIET_STATIC_TEXT, button.get(), {1, 1, 9, 9});
    text->setVisible(false);
    text->setNotClipped(true);
    text->setCaption(L"Two words");
    // The cast is unchecked and relies on a factory having made the real static text widget for
    // this type, not a plain element.
    auto& label = static_cast<IGUIStaticText&>(*text);
    label.setDrawBorder(true);
    label.setWordWrap(false);
    label.setOverrideColor(vantor::video::SColor(1, 2, 3, 4));
    label.setTextAlignment(EGUIA_CENTER, EGUIA_LOWERRIGHT);
    // A context menu holds the focus and closes when another element takes it (a message box does), here and
    // when read back: it comes last.
    const auto addOfType = [&](uint32_t type) {
        // The width is the type number plus one, so type 0 is 1 wide and not empty, and two types
        // never share a rectangle. The id of 100 plus the type is how the elements are found again
        // below, clear of the window's id 7.
        add(static_cast<E_GUI_ELEMENT_TYPE>(type), nullptr, {0, 0, static_cast<int32_t>(type) + 1, 5})
            ->setId(100 + type);
    };
    for (uint32_t type = 0; type < EGUIET_COUNT; ++type) {
        if (type != EGUIET_CONTEXT_MENU) {
            addOfType(type);
        }
    }
    addOfType(EGUIET_CONTEXT_MENU);
    // The widgets' own values, away from their defaults.
    const auto widget = [&](E_GUI_ELEMENT_TYPE type) { return gui.environment->findElementById(100 + type, nullptr); };
    // The Ptr that widget() returns is gone at the end of the statement. The reference stays good
    // because the tree still holds the element.
    auto& push = static_cast<IGUIButton&>(*widget(EGUIET_BUTTON));
    push.setIsPushButton(true);
    push.setPressed(true);
    push.setDrawBorder(false);
    static_cast<IGUICheckBox&>(*widget(EGUIET_CHECK_BOX)).setChecked(true);
    auto& bar = static_cast<IGUIScrollBar&>(*widget(EGUIET_SCROLL_BAR));
    // The maximum goes first, so that 120 does not lie above it when the value is set.
    bar.setMax(300);
    bar.setValue(120);
    bar.setSmallStep(7);
    bar.setLargeStep(70);
    auto& edit = static_cast<IGUIEditBox&>(*widget(EGUIET_EDIT_BOX));
    edit.setCaption(L"two words");
    edit.setMaxChars(12);
    edit.setMultiLine(true);
    edit.setWordWrap(true);
    edit.setOverrideColor(vantor::video::SColor(5, 6, 7, 8));
    edit.setTextAlignment(EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT);
    const Ptr<IGUISkin> skin = gui.environment->createSkin(EGST_BURNING_SKIN);
    // The four bytes of the colour all differ, so a swapped or dropped channel would show in the
    // check after loading.
    skin->setColor(EGDC_WINDOW, vantor::video::SColor(0x12345678));
    skin->setSize(EGDS_TEXT_DISTANCE_X, 9);
    // This has to come before the message box is laid out below, as the box takes its measures
    // from the current skin. It also puts the skin into the root's attributes, which are saved
    // with the tree.
    gui.environment->setSkin(skin);
    // Menus size themselves from their items and the skin's font (a bar spans its parent), as they do again
    // when read back.
    static_cast<IGUIContextMenu&>(*widget(EGUIET_CONTEXT_MENU)).removeAllItems();
    static_cast<IGUIContextMenu&>(*widget(EGUIET_MENU)).removeAllItems();
    // A message box lays itself out from the skin whenever it is read.
    const Ptr<IGUIElement> messageBox = widget(EGUIET_MESSAGE_BOX);
    // The box reads back its own attributes, so it goes through the same layout under the new skin
    // as the loaded box will. Otherwise a box laid out at creation would be compared with one laid
    // out on reading.
    const Ptr<vantor::io::CAttributes> own = new vantor::io::CAttributes;
    messageBox->serializeAttributes(own.get(), nullptr);
    messageBox->deserializeAttributes(own.get(), nullptr);
    // A modal screen stores no attributes, so a file never holds one.
    widget(EGUIET_MODAL_SCREEN)->remove();

    const std::string file = save();
    const std::wstring written = textOf(file);
    // The text itself is searched as well, because a writer and a reader that agreed on a wrong
    // tag name would still pass the round trip.
    EXPECT_NE(written.find(L"<vantor_gui>"), std::wstring::npos);
    EXPECT_NE(written.find(L"<element type=\"window\">"), std::wstring::npos);
    EXPECT_NE(written.find(L"<enum name=\"Skin\" value=\"burning\" />"), std::wstring::npos);

    const Ptr<CGUIEnvironment> copy = freshEnvironment();
    ASSERT_TRUE(load(*copy, file));
    // Starts at the two roots, so the skin values stored as root attributes are compared along
    // with the elements.
    expectSameTree(*gui.environment, *copy);
    const Ptr<IGUIElement> loadedWindow = copy->findElementByName("main", nullptr);
    ASSERT_NE(loadedWindow, nullptr);
    // The original window has five children: three of its own, the sub-element and the stored
    // button. The copy makes its three again and reads one, which gives four.
    EXPECT_EQ(loadedWindow->getChildren().size(), 4u)
        << "its own three title buttons and the stored button; the sub-element is its owner's to make";
    const Ptr<vantor::io::CAttributes> limits = new vantor::io::CAttributes;
    loadedWindow->serializeAttributes(limits.get(), nullptr);
    EXPECT_EQ(limits->getVector2DI("MaxSize"), vantor::core::vector2di(0, 0)) << "integer vectors are not read back";
    ASSERT_NE(copy->getSkin(), nullptr);
    EXPECT_EQ(copy->getSkin()->getType(), EGST_BURNING_SKIN);
    EXPECT_EQ(copy->getSkin()->getColor(EGDC_WINDOW).color, 0x12345678u);
    EXPECT_EQ(copy->getSkin()->getSize(EGDS_TEXT_DISTANCE_X), 9);
    // Shows that the second environment found a factory for each type name in the file.
    EXPECT_FALSE(logged("Could not create GUI element of unknown type", 1));
}

// Compares the whole file character by character, which pins down indentation and line ends that a
// round trip would not notice.
TEST_F(CGUIEnvironmentLayout, AFileIsLaidOutTagByTagWithEmptyLinesBetween) {
    // Without a skin the root has nothing to store, so the long list of skin values stays out of
    // the expected text.
    gui.environment->setSkin(nullptr);
    const Ptr<IGUIElement> outer =
        new IdOnlyElement(EGUIET_TAB, gui.environment.get(), gui.environment.get(), 4, {0, 0, 10, 10});
    // The constructor hangs the element under its parent, which then holds it, so the bare result
    // can be dropped here.
    new IdOnlyElement(EGUIET_IMAGE, gui.environment.get(), outer.get(), -2, {0, 0, 5, 5});
    // Lines end in a lone carriage return, and two in a row make an empty line. One follows an
    // element's opening tag, its closing tag and the end of its attributes block, but not the
    // start of that block or a value. Each level adds one tab.
    const std::wstring expected = std::wstring(1, L'\xFEFF') + L"<?xml version=\"1.0\"?>\r"
                                                               L"<element type=\"tab\">\r\r"
                                                               L"\t<attributes>\r"
                                                               L"\t\t<int name=\"Id\" value=\"4\" />\r"
                                                               L"\t</attributes>\r\r"
                                                               L"\t<element type=\"image\">\r\r"
                                                               L"\t\t<attributes>\r"
                                                               L"\t\t\t<int name=\"Id\" value=\"-2\" />\r"
                                                               L"\t\t</attributes>\r\r"
                                                               L"\t</element>\r\r"
                                                               L"</element>\r\r";
    EXPECT_EQ(textOf(save()), expected) << "a root without a skin stores nothing and gets no tag";
}

// With no root tag the elements stand directly below the XML declaration, and the loader has to
// take them from there.
TEST_F(CGUIEnvironmentLayout, ARootWithoutSkinWritesNoRootTagAndStillLoads) {
    add(EGUIET_BUTTON, nullptr, {1, 2, 3, 4})->setName("b1");
    add(EGUIET_TAB, nullptr, {5, 6, 7, 8})->setName("t1");
    gui.environment->setSkin(nullptr);
    const std::string file = save();
    EXPECT_EQ(textOf(file).find(L"vantor_gui"), std::wstring::npos);

    const Ptr<CGUIEnvironment> copy = freshEnvironment();
    // Held from before the load, so the old skin stays alive and the pointers compared at the end
    // cannot match by a reused address.
    const Ptr<IGUISkin> skin = copy->getSkin();
    ASSERT_TRUE(load(*copy, file));
    const auto children = storedChildren(*copy);
    ASSERT_EQ(children.size(), 2u);
    // The children are compared and not the roots, since the first root has lost its skin while
    // the copy still has the one it started with.
    expectSameTree(*storedChildren(*gui.environment)[0], *children[0]);
    expectSameTree(*storedChildren(*gui.environment)[1], *children[1]);
    EXPECT_EQ(copy->getSkin(), skin) << "no skin block, no skin change";
}

// The elements at the top level of the file go under the given parent. Those inside the root tag
// still go under the root, and the attributes of that tag are not applied.
TEST_F(CGUIEnvironmentLayout, LoadingUnderAParentKeepsTheFilesRootBlockAway) {
    // Written in plain single-byte text, unlike what save() gives, so the reader has to cope with
    // both. The root tag comes last, after two ordinary elements with a comment and blank text
    // between them.
    const std::string file = "<?xml version=\"1.0\"?>\n"
                             "<element type=\"button\"><attributes><string name=\"Name\" value=\"top\" /></attributes>"
                             "</element>\n"
                             "<!-- indented text and comments between elements are no elements -->\n    \n"
                             "<element type=\"button\"><attributes><string name=\"Name\" value=\"next\" /></attributes>"
                             "</element>\n"
                             "<vantor_gui><attributes><enum name=\"Skin\" value=\"windowsClassic\" /></attributes>"
                             "<element type=\"tab\"><attributes><string name=\"Name\" value=\"inner\" /></attributes>"
                             "</element></vantor_gui>\n";
    const Ptr<IGUIElement> parent = add(EGUIET_WINDOW, nullptr, {0, 0, 100, 100});
    const Ptr<IGUISkin> skin = gui.environment->getSkin();
    ASSERT_TRUE(load(*gui.environment, file, parent));

    const Ptr<IGUIElement> top = gui.environment->findElementByName("top", nullptr);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->getParent(), parent.get());
    // Found only if the reader gets past the comment and the whitespace without losing its place
    // or its parent.
    const Ptr<IGUIElement> next = gui.environment->findElementByName("next", nullptr);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getParent(), parent.get());
    const Ptr<IGUIElement> inner = gui.environment->findElementByName("inner", nullptr);
    ASSERT_NE(inner, nullptr);
    // The parent was passed to load(), yet this element goes to the root because it stood inside
    // the root tag.
    EXPECT_EQ(inner->getParent(), gui.environment.get());
    EXPECT_EQ(gui.environment->getSkin(), skin);
    // The file asked for windowsClassic, so the metallic type shows that the block was passed
    // over.
    EXPECT_EQ(skin->getType(), EGST_WINDOWS_METALLIC);
}

TEST_F(CGUIEnvironmentLayout, UnknownTypesAndTagsAreLoggedAndTheirChildrenKept) {
    // No factory knows the type "dial", and no reader knows the tag "widget". The first holds a
    // button and the second sits inside a tab, so the test also covers what stands around the
    // unknown part.
    const std::string file = "<?xml version=\"1.0\"?>\n"
                             "<element type=\"dial\"><attributes><string name=\"Name\" value=\"lost\" /></attributes>"
                             "<element type=\"button\"><attributes><string name=\"Name\" value=\"kept\" />"
                             "</attributes></element></element>\n"
                             "<element type=\"tab\"><attributes><string name=\"Name\" value=\"tab\" /></attributes>"
                             "<widget /></element>\n";
    const Ptr<IGUIElement> parent = add(EGUIET_WINDOW, nullptr, {0, 0, 100, 100});
    ASSERT_TRUE(load(*gui.environment, file, parent));
    EXPECT_TRUE(logged("Could not create GUI element of unknown type", 1));
    EXPECT_TRUE(logged("Found unknown element in vantor GUI file", 1));
    // The name belonged to the element that was never made, and it must not end up on another one.
    EXPECT_EQ(gui.environment->findElementByName("lost", nullptr), nullptr);
    const Ptr<IGUIElement> kept = gui.environment->findElementByName("kept", nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getParent(), gui.environment.get()) << "children of an element never made go under the root";
    const Ptr<IGUIElement> tab = gui.environment->findElementByName("tab", nullptr);
    ASSERT_NE(tab, nullptr);
    // The tab comes after the failed element and still gets the parent passed to load(), so the
    // failure did not disturb the elements that follow.
    EXPECT_EQ(tab->getParent(), parent.get());
}

// Feeds the attributes to the root directly, without a file, in three rounds: the same skin type,
// another type and an unknown type.
TEST_F(CGUIEnvironmentLayout, TheSkinBlockKeepsASkinOfTheSameTypeAndTheRootTakesTheScreen) {
    const Ptr<IGUISkin> skin = gui.environment->getSkin();
    const Ptr<vantor::io::CAttributes> attributes = new vantor::io::CAttributes;
    attributes->addEnum("Skin", "windowsMetallic", GetGUISkinTypeNames());
    attributes->addInt("ScrollBarSize", 33);
    // Moved off the screen size on purpose, so the two rectangle checks below show that reading
    // the attributes puts the root back to 256 by 256.
    gui.environment->setRelativeRect({5, 5, 20, 20});
    gui.environment->deserializeAttributes(attributes.get(), nullptr);
    // The type matches the current skin, so the same object stays and the 33 is written into it.
    EXPECT_EQ(gui.environment->getSkin(), skin);
    EXPECT_EQ(skin->getSize(EGDS_SCROLLBAR_SIZE), 33);
    EXPECT_EQ(gui.environment->getAbsolutePosition(), rect<int32_t>(0, 0, 256, 256));
    EXPECT_EQ(gui.environment->getRelativePosition(), rect<int32_t>(0, 0, 256, 256));

    // Only the type changes for this round. The first skin is still held by the test, so the new
    // pointer is sure to differ from it.
    attributes->setEnum("Skin", "windowsClassic", GetGUISkinTypeNames());
    gui.environment->deserializeAttributes(attributes.get(), nullptr);
    EXPECT_NE(gui.environment->getSkin(), skin);
    EXPECT_EQ(gui.environment->getSkin()->getType(), EGST_WINDOWS_CLASSIC);

    // A type name not in the table keeps the skin and still reads its values.
    const Ptr<IGUISkin> classic = gui.environment->getSkin();
    attributes->setEnum("Skin", "chrome", nullptr);
    // Changed from 33 to 12, so a skin that ignored this round would still show the old size.
    attributes->setInt("ScrollBarSize", 12);
    gui.environment->deserializeAttributes(attributes.get(), nullptr);
    EXPECT_EQ(gui.environment->getSkin(), classic);
    EXPECT_EQ(classic->getSize(EGDS_SCROLLBAR_SIZE), 12);
}

// Loading reports success for damaged files too: what was complete before the damage stays in the
// tree, and the trouble goes to the log.
TEST_F(CGUIEnvironmentLayout, BrokenFilesEndCleanlyKeepingWhatWasRead) {
    add(EGUIET_BUTTON, nullptr, {1, 2, 3, 4})->setName("first");
    add(EGUIET_TAB, nullptr, {5, 6, 7, 8})->setName("second");
    const std::string whole = save();
    // Looks for the letters "sec" as stored, four bytes each. The length of 12 is needed because
    // the string would otherwise end at its first zero byte. Cutting at the last match leaves the
    // first element whole and breaks off inside the second one's name.
    const std::string cutInSecond = whole.substr(0, whole.rfind(std::string("s\0\0\0e\0\0\0c\0\0\0", 12)));
    const std::string tooDeep = "<?xml version=\"1.0\"?>" + [] {
        std::string nested;
        // Opens 20 elements more than the limit allows and closes none of them.
        for (uint32_t i = 0; i < CGUIEnvironment::kMaxLayoutDepth + 20; ++i) {
            nested += "<element type=\"tab\">";
        }
        return nested;
    }();
    // Claims 999999 strings but brings one. The name stands before the array, so the element can
    // still be found by it.
    std::string manyStrings = "<?xml version=\"1.0\"?><element type=\"tab\"><attributes>"
                              "<string name=\"Name\" value=\"listed\" /><stringwarray name=\"Items\" count=\"999999\" "
                              "value0=\"a\" /></attributes></element>";
    // A null kept skips the search for an element. A null message means that any logged message
    // will do, and the level is then not looked at.
    struct Case {
        const char* what;
        std::string file;
        const char* kept;
        const char* message;
        int level;
    };
    const Case cases[] = {
        {"cut inside the second element", cutInSecond, "first", "GUI file ends inside an element", 2},
        {"nested past the limit", tooDeep, nullptr, "GUI file nests elements too deeply, skipped", 2},
        {"a string count past the values", manyStrings, "listed", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Messages of the case before must not satisfy this one. The new environment does the same
        // for the elements.
        sink->messages.clear();
        const Ptr<CGUIEnvironment> copy = freshEnvironment();
        EXPECT_TRUE(load(*copy, c.file));
        if (c.kept != nullptr) {
            EXPECT_NE(copy->findElementByName(c.kept, nullptr), nullptr);
        }
        if (c.message != nullptr) {
            EXPECT_TRUE(logged(c.message, c.level));
        } else {
            EXPECT_FALSE(sink->messages.empty()) << "the cut count is logged";
        }
    }
}

TEST_F(CGUIEnvironmentLayout, FilesThatCannotBeOpenedOrMadeFail) {
    // The overload taking a name logs "gui file" and the one taking a file logs "GUI file". As
    // logged() compares exactly, the two checks cannot stand in for each other.
    EXPECT_FALSE(gui.environment->loadLayout("absent.xml"));
    EXPECT_TRUE(logged("Unable to open gui file", 3));
    // The cast picks the overload, since a bare null pointer would fit a name just as well.
    EXPECT_FALSE(gui.environment->loadLayout(static_cast<vantor::io::IReadFile*>(nullptr)));
    EXPECT_TRUE(logged("Unable to open GUI file", 3));
    EXPECT_FALSE(gui.environment->saveLayout(static_cast<vantor::io::IWriteFile*>(nullptr)));
    // There is no result to check: the test asks only that both calls return when given no reader
    // or writer.
    gui.environment->readElement(nullptr, nullptr);
    gui.environment->writeElement(nullptr, gui.environment.get());
}

} // namespace
