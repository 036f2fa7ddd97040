#include "HUD/CButton.h"
#include "HUD/CTouchListenerList.h"
#include "HUD/TouchEventRing.h"
#include "TouchControlSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A zone that notes what it is handed ("name began", ...) and may act on it; the action is copied before it runs,
// so that it may destroy the zone.
class Probe : public CTouchZone {
public:
    Probe(TouchLog& log, std::string name, Rect rect, int32_t priority = 0)
        : CTouchZone(priority), m_log(log), m_name(std::move(name)) {
        SetRect(rect);
    }
    void OnTouchBegan(Point /*point*/, const void* /*touch*/) override { Note("began"); }
    void OnTouchMoved(Point /*point*/, const void* /*touch*/) override { Note("moved"); }
    void OnTouchEnded(Point /*point*/, const void* /*touch*/) override { Note("ended"); }
    void OnTouchCancelled(Point /*point*/, const void* /*touch*/) override { Note("cancelled"); }

    // Runs after the note of the kind ("began", "ended", ...).
    std::function<void(const std::string& kind)> onTouch;

private:
    void Note(const std::string& kind) {
        m_log.push_back(m_name + " " + kind);
        if (const std::function<void(const std::string&)> action = onTouch) {
            action(kind);
        }
    }

    TouchLog& m_log;
    std::string m_name;
};

constexpr CTouchZone::Rect kButtonRect{10, 10, 20, 20};
constexpr CTouchZone::Rect kFullScreen{0, 0, 479, 319};

class TouchRoutingTest : public TouchScreenTest {
public: // the tables of cases drive the fixture
    Probe* Add(std::string name, CTouchZone::Rect rect, int32_t priority = 0) {
        probes.push_back(std::make_unique<Probe>(log, std::move(name), rect, priority));
        RegisterTouchListener(&root, probes.back().get());
        return probes.back().get();
    }
    TouchLog Press(int16_t x, int16_t y) {
        log.clear();
        root.OnTouchBegan({x, y}, &finger);
        return log;
    }

    TouchLog log;
    std::vector<std::unique_ptr<Probe>> probes;
    int finger = 0;
};

TEST_F(TouchRoutingTest, APressHitsTheInclusiveRectangleCutByTheClip) {
    Probe* button = Add("button", kButtonRect);
    struct Case {
        int16_t x, y;
        bool hit;
    };
    for (const Case& c : {Case{10, 10, true}, Case{20, 20, true}, Case{21, 20, false}, Case{20, 21, false},
                          Case{9, 15, false}, Case{15, 9, false}}) {
        EXPECT_EQ(Press(c.x, c.y).size(), c.hit ? 1u : 0u) << c.x << "," << c.y;
    }
    button->SetClipRect({0, 0, 15, 15});
    EXPECT_EQ(Press(15, 15).size(), 1u);
    EXPECT_THAT(Press(16, 16), IsEmpty());
    // A clip that misses the rectangle altogether leaves the corner where the two meet.
    button->SetClipRect({30, 30, 40, 40});
    EXPECT_THAT(Press(25, 25), IsEmpty());
}

TEST_F(TouchRoutingTest, APressGoesToEveryExclusiveHitAndTheBestOtherOne) {
    struct Case {
        const char* what;
        std::function<void(TouchRoutingTest&)> build;
        int16_t x, y;
        std::vector<std::string> reached;
    };
    const std::vector<Case> cases = {
        {"equal priorities: the first registered",
         [](TouchRoutingTest& t) {
             t.Add("first", kButtonRect);
             t.Add("second", kButtonRect);
         },
         15,
         15,
         {"first began"}},
        {"a button of priority 1 over the full-screen area",
         [](TouchRoutingTest& t) {
             t.Add("screen", kFullScreen);
             t.Add("button", kButtonRect, 1);
         },
         15,
         15,
         {"button began"}},
        {"beside the button the full-screen area",
         [](TouchRoutingTest& t) {
             t.Add("screen", kFullScreen);
             t.Add("button", kButtonRect, 1);
         },
         100,
         100,
         {"screen began"}},
        {"an exclusive area under a higher button: both, the exclusive first",
         [](TouchRoutingTest& t) {
             t.Add("button", kButtonRect, 1);
             t.Add("area", kFullScreen)->SetExclusive(true);
         },
         15,
         15,
         {"area began", "button began"}},
        {"an inactive control is passed over",
         [](TouchRoutingTest& t) {
             t.Add("muted", kButtonRect, 1)->SetActive(false);
             t.Add("screen", kFullScreen);
         },
         15,
         15,
         {"screen began"}},
    };
    for (const Case& c : cases) {
        probes.clear();
        c.build(*this);
        EXPECT_EQ(Press(c.x, c.y), c.reached) << c.what;
    }
}

TEST_F(TouchRoutingTest, MovesEndsAndCancelsReachEveryControlAndEveryTouchIsPosted) {
    Add("muted", kButtonRect)->SetActive(false);
    Add("far", {200, 200, 210, 210});
    // A press outside the root zone posts nothing and reaches nobody; its move and end go everywhere.
    EXPECT_THAT(Press(600, 15), IsEmpty());
    root.OnTouchMoved({601, 16}, &finger);
    root.OnTouchEnded({602, 17}, &finger);
    root.OnTouchCancelled({5, 6}, &finger);
    EXPECT_THAT(
        log, ElementsAre("muted moved", "far moved", "muted ended", "far ended", "muted cancelled", "far cancelled"));
    EXPECT_THAT(DeliverEvents(), ElementsAre("move 601,16", "end 602,17", "cancel 5,6"));
    Press(15, 15);
    EXPECT_THAT(DeliverEvents(), ElementsAre("press 15,15"));
}

TEST_F(TouchRoutingTest, RegistrationAddressesTheTopScreenOnce) {
    Probe* button = Add("button", kButtonRect);
    RegisterTouchListener(&root, button);
    RegisterTouchListener(&root, nullptr);
    EXPECT_EQ(Top()->GetTouchListeners().GetCount(), 1u);

    // Under another screen the control is not offered touches; enabled again there it sits in both lists,
    // and destroying it empties both.
    gxGameState* below = Top();
    game->GetStateStack().PushState(new PlainState);
    EXPECT_THAT(Press(15, 15), IsEmpty());
    RegisterTouchListener(&root, button);
    probes.clear();
    EXPECT_EQ(Top()->GetTouchListeners().GetCount(), 0u);
    EXPECT_EQ(below->GetTouchListeners().GetCount(), 0u);

    // With no screen registration does nothing and a press is still posted.
    game->GetStateStack().Clear();
    DeliverEvents();
    Add("alone", kButtonRect);
    EXPECT_THAT(Press(15, 15), IsEmpty());
    EXPECT_THAT(DeliverEvents(), ElementsAre("press 15,15"));
}

TEST_F(TouchRoutingTest, AButtonUnderAnotherScreenGetsNoTouchAndIsUnpressedWhenUncovered) {
    CButton button(100, 100); // registers with the screen on top
    root.OnTouchBegan({100, 100}, &finger);
    EXPECT_TRUE(button.IsPressed());

    game->GetStateStack().PushState(new PlainState);
    EXPECT_FALSE(button.IsPressed()) << "covering the screen resets its controls";
    root.OnTouchBegan({100, 100}, &finger);
    EXPECT_FALSE(button.IsPressed()) << "the covered screen's controls are offered nothing";

    // A press the button still holds when its screen is uncovered is forgotten.
    button.OnTouchBegan({100, 100}, &finger);
    game->GetStateStack().PopState();
    EXPECT_FALSE(button.IsPressed());
    root.OnTouchBegan({100, 100}, &finger);
    EXPECT_TRUE(button.IsPressed());
}

TEST_F(TouchRoutingTest, AControlRemovedDuringAWalkGetsNothingFurther) {
    // "first" is exclusive and registered first: the press reaches it before the rest of the walk.
    struct Case {
        const char* what;
        std::function<void(TouchRoutingTest&)> onFirstBegan;
        std::vector<std::string> reached;
    };
    const std::vector<Case> cases = {
        {"it destroys the best candidate", [](TouchRoutingTest& t) { t.probes.pop_back(); }, {"first began"}},
        {"it destroys itself",
         [](TouchRoutingTest& t) { t.probes.erase(t.probes.begin()); },
         {"first began", "best began"}},
        {"it unregisters the best candidate",
         [](TouchRoutingTest& t) { UnregisterTouchListener(&t.root, t.probes.back().get()); },
         {"first began"}},
    };
    for (const Case& c : cases) {
        probes.clear();
        Probe* first = Add("first", kFullScreen);
        first->SetExclusive(true);
        first->onTouch = [this, &c](const std::string& /*kind*/) { c.onFirstBegan(*this); };
        Add("best", kButtonRect);
        EXPECT_EQ(Press(15, 15), c.reached) << c.what;
    }
    // An end handed to every control while the first destroys all of them.
    probes.clear();
    Add("a", kButtonRect)->onTouch = [this](const std::string& /*kind*/) { probes.clear(); };
    Add("b", kButtonRect);
    log.clear();
    root.OnTouchEnded({15, 15}, &finger);
    EXPECT_THAT(log, ElementsAre("a ended"));
}

TEST_F(TouchRoutingTest, NothingQueuedBeforeAStackChangeReachesTheNewTop) {
    struct Case {
        const char* what;
        std::function<void(CStateStack&)> change;
    };
    const std::vector<Case> cases = {
        {"push", [](CStateStack& stack) { stack.PushState(new PlainState); }},
        {"pop", [](CStateStack& stack) { stack.PopState(); }},
        {"replace", [](CStateStack& stack) { stack.ChangeState(new PlainState, true); }},
        {"clear", [](CStateStack& stack) { stack.Clear(); }},
    };
    for (const Case& c : cases) {
        game->GetStateStack().Clear();
        game->GetStateStack().PushState(new PlainState);
        probes.clear();
        log.clear();
        FlushTouchEvents();
        Add("under", kFullScreen);
        game->GetStateStack().PushState(new PlainState);
        Probe* top = Add("top", kButtonRect);
        top->onTouch = [this, &c](const std::string& /*kind*/) {
            c.change(game->GetStateStack());
            // Whatever screen is on top now lists a control of its own.
            Add("new", kFullScreen);
        };
        PushTouchEvent(0, 15, 15, &finger);
        PushTouchEvent(1, 16, 16, &finger);
        PushTouchEvent(2, 16, 16, &finger);
        DispatchTouchEvents(root);
        EXPECT_THAT(log, ElementsAre("top began")) << c.what;
        // The next frame's touches reach the new top.
        log.clear();
        PushTouchEvent(1, 17, 17, &finger);
        DispatchTouchEvents(root);
        EXPECT_EQ(log.empty(), game->GetStateStack().GetTop() == nullptr) << c.what;
    }
}

} // namespace
