/*
 * Drives the environment with synthetic input and watches how it moves hover and focus, routes
 * keys and pointer events, and passes GUI events up the tree and on to the application. Recording
 * elements note what reaches them and can refuse or consume events. Most tests call the
 * environment's OnEvent directly; the last one sends input through the event manager of an app
 * with a real device. Others cover resizing, sprite banks, factories, lookup, and how long the
 * environment and its elements live.
 */
#include "vantor/gui/CGUIEnvironment.h"

#include "tests/vantor/gui/GUITestSupport.h"
#include "vantor/CBkfDevice.h"
#include "vantor/gui/CDefaultGUIElementFactory.h"
#include "vantor/gui/IGUISpriteBank.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using tests::gui::GUITestEnvironment;
using tests::gui::keyEvent;
using tests::gui::pointerEvent;
using tests::gui::RecordingElement;
using vantor::Ptr;
using vantor::core::rect;
using namespace vantor::gui;
using bkf::CoreEvent;

constexpr uint32_t kReverse = CGUIEnvironment::kReverseModifier;
constexpr uint32_t kGroup = CGUIEnvironment::kGroupModifier;

// Holds an environment and one log shared by several elements, so the order of events across
// elements can be checked and not just the order within each.
class CGUIEnvironmentTest : public ::testing::Test {
protected:
    // Takes the event by value because OnEvent wants a changeable reference. A freshly built event
    // can thus be passed straight in.
    bool send(CoreEvent::DataType event) { return gui.environment->OnEvent(event); }

    // Every GUI event the elements see, in order, as (element, kind).
    void logAll(std::initializer_list<RecordingElement*> elements) {
        for (RecordingElement* element : elements) {
            element->onEvent = [this](RecordingElement& self) {
                // The callback may run for events that are no GUI events, so an entry is made only
                // when the element's own list has grown. A missing entry in seenBy starts at 0, so
                // the first GUI event counts as growth.
                if (!self.guiEvents.empty() && self.guiEvents.size() > seenBy[&self]) {
                    seenBy[&self] = self.guiEvents.size();
                    log.emplace_back(&self, self.guiEvents.back().kind);
                }
            };
        }
    }

    GUITestEnvironment gui;
    std::vector<std::pair<IGUIElement*, int32_t>> log;
    std::map<RecordingElement*, std::size_t> seenBy;
};

TEST_F(CGUIEnvironmentTest, ThePointerLeavesOneElementBeforeHoveringTheNext) {
    RecordingElement* a = gui.add({10, 10, 50, 50});
    RecordingElement* b = gui.add({60, 10, 100, 50});
    logAll({a, b});
    send(pointerEvent(CoreEvent::IET_MOUSE_MOVED, 20, 20));
    send(pointerEvent(CoreEvent::IET_MOUSE_MOVED, 70, 20));
    send(pointerEvent(CoreEvent::IET_MOUSE_MOVED, 900, 900)); // outside the root: nothing
    // Moving from a to b gives the leave before the hover. The last move clears the hovered
    // element, as checked below, but adds no leave event for b.
    const std::vector<std::pair<IGUIElement*, int32_t>> expected = {
        {a, GUI_EVENT_HOVERED}, {a, GUI_EVENT_LEFT}, {b, GUI_EVENT_HOVERED}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(b->guiEvents.back().caller, b);
    EXPECT_EQ(gui.environment->getHovered(), nullptr);
}

TEST_F(CGUIEnvironmentTest, ButtonZeroFocusesTheHoveredElementAndTheBareRootRemovesTheFocus) {
    RecordingElement* a = gui.add({10, 10, 50, 50});
    // No move comes first: the press itself has to find the element under the pointer before it
    // can focus it.
    send(pointerEvent(CoreEvent::IET_MOUSE_BTN_DOWN, 20, 20));
    EXPECT_EQ(gui.environment->getFocus().get(), a);
    EXPECT_EQ(a->guiEvents.back().kind, GUI_EVENT_FOCUSED);
    // Hits the root where no element lies, which takes the focus away without giving it to
    // another.
    send(pointerEvent(CoreEvent::IET_MOUSE_BTN_DOWN, 200, 200));
    EXPECT_EQ(gui.environment->getFocus(), nullptr);
    EXPECT_EQ(a->guiEvents.back().kind, GUI_EVENT_FOCUS_LOST);
}

// Both sides are asked: the element to be focused may refuse to gain the focus, and the one that
// has it may refuse to lose it. Either refusal leaves the focus as it was.
TEST_F(CGUIEnvironmentTest, HandlersVetoFocusChanges) {
    RecordingElement* a = gui.add({10, 10, 50, 50});
    RecordingElement* b = gui.add({60, 10, 100, 50});
    b->vetoed = {GUI_EVENT_FOCUSED};
    EXPECT_FALSE(gui.environment->setFocus(b));
    EXPECT_EQ(gui.environment->getFocus(), nullptr);
    ASSERT_TRUE(gui.environment->setFocus(a));
    EXPECT_FALSE(gui.environment->setFocus(a)) << "already focused";
    // Now the refusal comes from the side that holds the focus, while b would accept it.
    a->vetoed = {GUI_EVENT_FOCUS_LOST};
    b->vetoed.clear();
    EXPECT_FALSE(gui.environment->setFocus(b));
    EXPECT_FALSE(gui.environment->removeFocus(a));
    EXPECT_EQ(gui.environment->getFocus().get(), a);
    // The last event came from removeFocus, where no next element exists to be named.
    EXPECT_EQ(a->guiEvents.back().element, nullptr);
    a->vetoed.clear();
    EXPECT_TRUE(gui.environment->removeFocus(b)) << "another element's removal clears the focus too";
    EXPECT_EQ(gui.environment->getFocus(), nullptr);
}

// Three stops with tab orders 1, 2 and 3. Each case starts from a given stop, sends one Tab press
// and names the stop that must have the focus afterwards.
TEST_F(CGUIEnvironmentTest, TabMovesThroughTheStopsAndWraps) {
    RecordingElement* stops[3];
    for (int i = 0; i < 3; ++i) {
        // The rectangles start at 0, 10 and 20 and are 5 wide, so they do not overlap.
        stops[i] = gui.add({10 * i, 0, 10 * i + 5, 5});
        stops[i]->setTabStop(true);
        stops[i]->setTabOrder(i + 1);
    }
    // from and to are indexes into stops, not tab orders, so index 0 is the stop with order 1.
    struct Case {
        const char* what;
        int from;
        uint32_t modifiers;
        int to; // -1: no focus
    };
    const Case cases[] = {
        {"forward", 0, 0, 1},
        {"reverse from the first wraps to the last", 0, kReverse, 2},
        {"forward from the last wraps to the first", 2, 0, 0},
        {"the group bit without another group removes the focus", 1, kGroup, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed because setFocus returns false for an element that already has the focus. The
        // second case ends on stop 2 and the third starts there, so the assertion below would fail
        // without this.
        gui.environment->removeFocus(gui.environment->getFocus());
        ASSERT_TRUE(gui.environment->setFocus(stops[c.from]));
        // Tab counts as used in each case, even where it leaves no element focused.
        EXPECT_TRUE(send(keyEvent(CoreEvent::IET_KEY_PRESSED, CGUIEnvironment::kTabKey, c.modifiers)));
        EXPECT_EQ(gui.environment->getFocus().get(), c.to < 0 ? nullptr : stops[c.to]);
    }
}

// The order of routing: keys go to the focused element, and pointer events go there as well as
// long as one exists. The hovered element gets pointer events only when there is no focus.
TEST_F(CGUIEnvironmentTest, KeysGoToTheFocusAndAnUnusedPointerEventStaysFromTheHovered) {
    RecordingElement* a = gui.add({10, 10, 50, 50});
    RecordingElement* b = gui.add({60, 10, 100, 50});
    // Tab without any tab stop passes the key to the focus.
    ASSERT_TRUE(gui.environment->setFocus(a));
    EXPECT_FALSE(send(keyEvent(CoreEvent::IET_KEY_PRESSED, CGUIEnvironment::kTabKey)));
    EXPECT_FALSE(send(keyEvent(CoreEvent::IET_KEY_RELEASED, 10)));
    // Both events reached a although it consumed neither, which is why the two sends returned
    // false.
    EXPECT_EQ(a->frameworkEvents, (std::vector<uint16_t>{CoreEvent::IET_KEY_PRESSED, CoreEvent::IET_KEY_RELEASED}));
    // Button 1 does not move the focus; the focus does not consume it, and the hovered element never sees it.
    EXPECT_FALSE(send(pointerEvent(CoreEvent::IET_MOUSE_BTN_DOWN, 70, 20, 1)));
    EXPECT_TRUE(b->frameworkEvents.empty());
    a->consumesInput = true;
    // The pointer is over b, yet a has the focus and consumes the wheel.
    EXPECT_TRUE(send(pointerEvent(CoreEvent::IET_MOUSE_WHEEL, 70, 20)));
    // Without a focus the hovered element gets pointer events.
    ASSERT_TRUE(gui.environment->removeFocus(a));
    send(pointerEvent(CoreEvent::IET_MOUSE_BTN_UP, 70, 20));
    // The list holds the release alone, so the earlier press and wheel never reached b.
    EXPECT_EQ(b->frameworkEvents, std::vector<uint16_t>{CoreEvent::IET_MOUSE_BTN_UP});
    // An event type that is neither key nor pointer input is left unhandled.
    EXPECT_FALSE(send(pointerEvent(CoreEvent::AET_SYSTEM, 0, 0)));
}

// Receives the application's GUI events; optionally sends each straight back to the environment.
class GUIEventReceiver : public bkf::EventReceiver {
public:
    bool OnEvent(CoreEvent::DataType& event) override {
        vantor::GUIEvent gui;
        // The receiver is registered for the GUI event type only, so each record that arrives must
        // convert.
        EXPECT_TRUE(vantor::GUIEvent::fromRecord(event, gui));
        received.push_back(gui);
        if (echoTo != nullptr) {
            // The environment must not take an event that comes straight back to it. If it sent
            // the event on again, this receiver would be called from within itself without end.
            EXPECT_FALSE(echoTo->OnEvent(event));
        }
        return consume;
    }
    std::vector<vantor::GUIEvent> received;
    // True by default, which makes the sender's OnEvent return true. A test that needs focus
    // changes to go through must turn it off.
    bool consume = true;
    // Not owned; null means that nothing is sent back.
    bkf::EventReceiver* echoTo = nullptr;
};

// An event fired at a button climbs through its panel to the root and is passed to the
// application. The receiver throws it back at once, and it must not be passed on a second time.
TEST_F(CGUIEnvironmentTest, GUIEventsReachingTheRootAreSentOnOnce) {
    RecordingElement* panel = gui.add({0, 0, 100, 100});
    RecordingElement* button = gui.add({10, 10, 20, 20}, panel);
    GUIEventReceiver receiver;
    receiver.echoTo = gui.environment.get();
    const int types[] = {vantor::GUIEvent::getTypeId()};
    gui.app.GetEventManager().AddEventReceiver(&receiver, 10, types);

    vantor::GUIEvent clicked;
    clicked.Caller = button;
    clicked.EventType = GUI_EVENT_BUTTON_CLICKED;
    CoreEvent::DataType record = clicked.toRecord();
    // Names the base class to bypass the recording override, so the button does not handle the
    // event itself and it starts climbing at once.
    EXPECT_TRUE(button->IGUIElement::OnEvent(record)); // climbs through the panel to the root
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0].Caller, button);
    EXPECT_EQ(receiver.received[0].EventType, GUI_EVENT_BUTTON_CLICKED);
    // The echo went in at the root, so the panel saw the event only on its way up.
    EXPECT_EQ(panel->guiEvents.size(), 1u);
    // The receiver is a local object, so it is taken off the manager before it goes out of scope.
    gui.app.GetEventManager().RemoveEventReceiver(&receiver);
}

TEST_F(CGUIEnvironmentTest, DrawingTakesUpAResizedScreenAndRealignsTheTree) {
    // A 50 by 50 square in the lower right corner of the 256 by 256 root.
    RecordingElement* corner = gui.add({206, 206, 256, 256});
    corner->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT);
    EXPECT_EQ(gui.environment->getAbsolutePosition(), rect<int32_t>(0, 0, 256, 256));
    // Only the driver is told of the new size; the environment takes it up in the draw call.
    gui.device->getVideoDriver()->onResize({128, 64});
    gui.environment->drawElements();
    EXPECT_EQ(gui.environment->getAbsolutePosition(), rect<int32_t>(0, 0, 128, 64));
    // The root became 128 narrower and 192 lower, and all four edges follow its lower right
    // corner: 206 - 128 = 78, 206 - 192 = 14, 256 - 128 = 128 and 256 - 192 = 64.
    EXPECT_EQ(corner->getAbsolutePosition(), rect<int32_t>(78, 14, 128, 64));
}

TEST_F(CGUIEnvironmentTest, SpriteBanksByName) {
    const Ptr<IGUISpriteBank> icons = gui.environment->createSpriteBank("Icons");
    ASSERT_NE(icons, nullptr);
    // A name already taken gives null and leaves the first bank in place, as the lookups below
    // show.
    EXPECT_EQ(gui.environment->createSpriteBank("Icons"), nullptr);
    // Both sides lower-case the name, so a bank named with capitals is found under any case.
    EXPECT_EQ(gui.environment->getSpriteBank("Icons"), icons);
    EXPECT_EQ(gui.environment->getSpriteBank("ICONS"), icons);
    EXPECT_EQ(gui.environment->createSpriteBank("icons"), nullptr);
}

// A factory of the application's own, making plain elements of one name.
class PanelFactory : public IGUIElementFactory {
public:
    explicit PanelFactory(IGUIEnvironment* environment) : m_environment(environment) {}
    // Creation by type number is declined, so elements come from this factory only by name.
    Ptr<IGUIElement> createElement(E_GUI_ELEMENT_TYPE, const Ptr<IGUIElement>&) override { return nullptr; }
    Ptr<IGUIElement> createElement(const char* typeName, const Ptr<IGUIElement>& parent) override {
        // Compares the characters and not the pointers, and returns null for a foreign name so
        // that another factory can be asked.
        if (std::string(typeName) != "panel") {
            return nullptr;
        }
        return new IGUIElement(EGUIET_UNKNOWN, m_environment, parent.get(), -1, {0, 0, 100, 100});
    }
    int32_t getCreatableTypeCount() const override { return 1; }
    E_GUI_ELEMENT_TYPE getCreatableType(uint32_t) const override { return EGUIET_UNKNOWN; }
    const char* getCreatableTypeName(uint32_t) const override { return "panel"; }
    const char* getCreatableTypeName(E_GUI_ELEMENT_TYPE) const override { return "panel"; }

private:
    // A plain pointer, because the environment holds the factory. A counted one would keep both
    // alive forever.
    IGUIEnvironment* m_environment;
};

TEST_F(CGUIEnvironmentTest, FactoriesAreAskedInOrderByExactTypeName) {
    const Ptr<IGUIElementFactory> defaults = gui.environment->getDefaultFactory();
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->getCreatableTypeCount(), 22);
    // Index 22 is one past the end, and the root type stands for "no such type". The same value
    // comes back below for an unknown name.
    EXPECT_EQ(defaults->getCreatableType(22), EGUIET_ROOT);
    // The unsigned suffix selects the overload taking an index over the one taking a type.
    EXPECT_EQ(defaults->getCreatableTypeName(22u), nullptr);
    EXPECT_STREQ(defaults->getCreatableTypeName(EGUIET_WINDOW), "window");
    EXPECT_EQ(CDefaultGUIElementFactory::typeOfName("button"), EGUIET_BUTTON);
    // The comparison respects case, so "Button" matches nothing and addElement returns null for
    // it.
    EXPECT_EQ(CDefaultGUIElementFactory::typeOfName("Button"), EGUIET_ROOT);
    EXPECT_EQ(gui.environment->addElement("Button", nullptr), nullptr);
    EXPECT_EQ(gui.environment->getFactory(1), nullptr);

    gui.environment->addFactory(nullptr);
    gui.environment->addFactory(new PanelFactory(gui.environment.get()));
    // The default factory and the panel factory: the null one before them was not stored.
    EXPECT_EQ(gui.environment->getFactoryCount(), 2u);
    const Ptr<IGUIElement> panel = gui.environment->addElement("panel", nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getParent(), gui.environment.get());
    // The element carries the type it was constructed with, not the name under which the factory
    // was asked.
    EXPECT_STREQ(panel->getTypeName(), "unknown");
}

TEST_F(CGUIEnvironmentTest, FindsByIdAndNameAndClears) {
    RecordingElement* panel = gui.add({0, 0, 100, 100}, nullptr, 4);
    RecordingElement* inner = gui.add({0, 0, 10, 10}, panel, 5);
    inner->setName("inner");
    EXPECT_EQ(gui.environment->findElementById(5, nullptr).get(), inner);
    EXPECT_EQ(gui.environment->findElementByName("inner", panel).get(), inner);
    // The search starts at the given element and goes down, so the panel above inner is not found
    // from there.
    EXPECT_EQ(gui.environment->findElementById(4, inner), nullptr);
    gui.environment->setFocus(inner);
    // Together with the focus set just before, this makes the environment refer to inner in two
    // ways that clear() has to undo.
    send(pointerEvent(CoreEvent::IET_MOUSE_MOVED, 5, 5));
    const Ptr<IGUIElement> kept = inner;
    gui.environment->clear();
    EXPECT_TRUE(gui.environment->getChildren().empty());
    EXPECT_EQ(gui.environment->getFocus(), nullptr);
    EXPECT_EQ(gui.environment->getHovered(), nullptr);
    EXPECT_EQ(kept->getParent(), nullptr) << "the panel went with the root's reference";
    // The one left is the test's own, so neither the focus, the hover nor the old parent still
    // holds the element.
    EXPECT_EQ(kept->getReferenceCount(), 1);
}

// The environment is its own root element, so a reference to the root keeps it alive. In the
// second round it is also its own hovered element, which must not keep it alive forever.
TEST(CGUIEnvironmentLifetime, TheLastDropThroughTheRootOrAHoveredRootFreesTheEnvironmentOnce) {
    tests::gui::GUITestApp app;
    const Ptr<tests::Recording2DDevice> device(new tests::Recording2DDevice);
    for (const bool hoverTheRoot : {false, true}) {
        SCOPED_TRACE(hoverTheRoot);
        Ptr<IGUIEnvironment> environment(
            new CGUIEnvironment(device->getFileSystem(), device->getVideoDriver(), nullptr));
        Ptr<IGUIElement> root = environment->getRoot();
        const Ptr<IGUIElement> child = new IGUIElement(EGUIET_BUTTON, environment.get(), root.get(), 1, {0, 0, 5, 5});
        if (hoverTheRoot) {
            // The child covers only the first 5 by 5 pixels, so at 100, 100 the pointer is over
            // the root itself.
            CoreEvent::DataType moved = pointerEvent(CoreEvent::IET_MOUSE_MOVED, 100, 100);
            environment->OnEvent(moved);
        }
        environment = nullptr;
        // The root pointer alone still holds the environment, so the child keeps its parent.
        EXPECT_EQ(child->getParent(), root.get());
        root = nullptr; // the last reference: the environment goes, and its child is let go
        EXPECT_EQ(child->getParent(), nullptr);
        // Only the test's reference is left, which shows that the tree let go of the child.
        EXPECT_EQ(child->getReferenceCount(), 1);
    }
}

TEST_F(CGUIEnvironmentTest, AnElementRemovingItselfInItsOwnHandlerIsSafe) {
    RecordingElement* doomed = gui.add({10, 10, 50, 50});
    // Runs on the first event that reaches the element, so the tree drops its reference while the
    // environment is still in the middle of handling the press. From here on the pointer doomed is
    // not used again.
    doomed->onEvent = [](RecordingElement& self) { self.remove(); };
    send(pointerEvent(CoreEvent::IET_MOUSE_BTN_DOWN, 20, 20)); // hovered, focused, then handles the press
    EXPECT_TRUE(gui.environment->getChildren().empty());
    // The next events would trip over a hovered or focused element remembered from before, if the
    // environment still reached for one that had left the tree.
    send(pointerEvent(CoreEvent::IET_MOUSE_MOVED, 200, 200));
    send(pointerEvent(CoreEvent::IET_MOUSE_BTN_DOWN, 200, 200));
    EXPECT_EQ(gui.environment->getFocus(), nullptr);
}

// Consumes nothing, so events sent through its manager stay available to the other receivers.
class DeviceTestApp : public bkf::App {
public:
    bool OnEvent(CoreEvent::DataType&) override { return false; }
};

// Uses a real device and sends input through the app's event manager, so it also covers the link
// between framework and environment that the other tests bypass.
TEST(CGUIEnvironmentOnTheDevice, FrameworkInputReachesTheTreeAndGUIEventsComeBack) {
    DeviceTestApp app;
    app.SetSurface(320, 240, 1.0f);
    app.GetCreationSettings().width = 320;
    app.GetCreationSettings().height = 240;
    app.GetCreationSettings().driverMask = 0;
    Ptr<vantor::CDevice> device = vantor::createDevice(app);
    ASSERT_NE(device, nullptr);
    // Borrowed from the device, so it must not be used once the device is dropped at the end.
    IGUIEnvironment* environment = device->getGUIEnvironment();
    ASSERT_NE(environment, nullptr);
    // Belongs to the root from construction on. Its rectangle contains the point 20, 20 used for
    // the pointer events.
    auto* element = new RecordingElement(environment, environment->getRoot().get(), {10, 10, 60, 60});
    GUIEventReceiver receiver;
    receiver.consume = false; // a consumed focus event would refuse the focus
    const int types[] = {vantor::GUIEvent::getTypeId()};
    app.GetEventManager().AddEventReceiver(&receiver, 10, types);

    bkf::EventManager& events = app.GetEventManager();
    const std::pair<uint16_t, bool> inputs[] = {
        {CoreEvent::IET_MOUSE_MOVED, false},  {CoreEvent::IET_MOUSE_BTN_DOWN, false},
        {CoreEvent::IET_MOUSE_BTN_UP, false}, {CoreEvent::IET_MOUSE_WHEEL, false},
        {CoreEvent::IET_KEY_PRESSED, true},   {CoreEvent::IET_KEY_RELEASED, true}};
    for (const auto& [type, isKey] : inputs) {
        CoreEvent::DataType event = isKey ? keyEvent(type, 10) : pointerEvent(type, 20, 20);
        // The six events build on each other: the move sets the hover, the press sets the focus,
        // and the focus is what the two key events go to.
        events.SendEvent(event);
    }
    EXPECT_EQ(
        element->frameworkEvents,
        (std::vector<uint16_t>{CoreEvent::IET_MOUSE_MOVED, CoreEvent::IET_MOUSE_BTN_DOWN, CoreEvent::IET_MOUSE_BTN_UP,
                               CoreEvent::IET_MOUSE_WHEEL, CoreEvent::IET_KEY_PRESSED, CoreEvent::IET_KEY_RELEASED}));
    // The hover and focus events the element did not consume climbed to the root and on to the application.
    ASSERT_EQ(receiver.received.size(), 2u);
    // The move causes the hover and the press the focus. The pointer stays on the same point, so
    // the other four inputs bring no further GUI event.
    EXPECT_EQ(receiver.received[0].EventType, GUI_EVENT_HOVERED);
    EXPECT_EQ(receiver.received[1].EventType, GUI_EVENT_FOCUSED);
    EXPECT_EQ(receiver.received[1].Caller, element);
    // The receiver was declared after the device and would be destroyed first, so it is taken off
    // the manager before the device goes.
    app.GetEventManager().RemoveEventReceiver(&receiver);
    device = nullptr;
}

} // namespace
