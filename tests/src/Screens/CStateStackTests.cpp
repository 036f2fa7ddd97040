/*
 * Checks the order in which a CStateStack calls and destroys its game states. Fake states append
 * their calls to one string log per test, so a single comparison covers the order across several
 * states. Many cases push a few states, clear the log, run one operation and compare what it
 * wrote, along with the top index, where -1 stands for an empty stack. Later cases change the
 * stack from inside a state's own update, where destruction has to wait until that update returns.
 * Each test declares the log before the stack, so the log is destroyed after it.
 */
#include "HUD/CRootTouchZone.h"
#include "HUD/CTouchZone.h"
#include "HUD/TouchEventRing.h"
#include "Screens/CStateStack.h"
#include "Screens/gxGameState.h"

#include "bkf/DebugOutput.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

using CallLog = std::vector<std::string>;

// The log is held by reference and written even from the destructor, so it must outlive the state.
// Update and Paint leave no entry, which keeps frame calls out of the expected orders.
class LoggingState : public gxGameState {
public:
    // Kind 0 stands for a state that answers to no kind. The tests pass an enterResult of -1 to
    // make Enter fail.
    LoggingState(CallLog& log, std::string name, int kind = 0, int enterResult = 0)
        : m_log(log), m_name(std::move(name)), m_kind(kind), m_enterResult(enterResult) {}
    ~LoggingState() override { m_log.push_back(m_name + ".delete"); }

    // Without the check for 0, IsType(0) would be true for states made without a kind.
    bool IsType(int typeId) const override { return m_kind != 0 && typeId == m_kind; }
    int Enter() override {
        m_log.push_back(m_name + ".Enter");
        return m_enterResult;
    }
    void Exit() override { m_log.push_back(m_name + ".Exit"); }
    void Update() override {}
    void Paint() override {}
    void Suspend() override { m_log.push_back(m_name + ".Suspend"); }
    void Resume() override { m_log.push_back(m_name + ".Resume"); }
    // This replaces the base class's handling of the state's controls with a log entry. PlainState
    // further down keeps the base version, so that the real reset can be tested too.
    void ResetTouchListeners() override { m_log.push_back(m_name + ".Reset"); }

private:
    CallLog& m_log;
    std::string m_name;
    int m_kind;
    int m_enterResult;
};

// Covering "a" resets and suspends it before "b" enters. Uncovering destroys "b" completely before
// "a" is resumed and reset, and "a" is not entered a second time.
TEST(CStateStack, PushAndPopSuspendAndResumeTheCoveredState) {
    CallLog log;
    CStateStack stack;
    auto* bottom = new LoggingState(log, "a");
    stack.PushState(bottom);
    EXPECT_EQ(bottom->GetPreviousState(0), nullptr);
    auto* top = new LoggingState(log, "b");
    stack.PushState(top);
    EXPECT_EQ(top->GetPreviousState(0), bottom);
    // The argument counts steps down from the state: from "b", 0 gives "a", and 1 goes past the
    // bottom and gives null.
    EXPECT_EQ(top->GetPreviousState(1), nullptr);
    stack.PopState();
    EXPECT_EQ(stack.GetTop(), bottom);
    EXPECT_THAT(log,
                ElementsAre("a.Enter", "a.Reset", "a.Suspend", "b.Enter", "b.Exit", "b.delete", "a.Resume", "a.Reset"));
}

// The replacement takes slot 1, and "a" below it gets no call at all. The new state has no
// previous state although "a" still lies under it, unlike a pushed one.
TEST(CStateStack, ChangeStateNeitherSuspendsNorLinks) {
    CallLog log;
    CStateStack stack;
    stack.PushState(new LoggingState(log, "a"));
    stack.PushState(new LoggingState(log, "b"));
    auto* replacement = new LoggingState(log, "c");
    stack.ChangeState(replacement, true);
    EXPECT_EQ(replacement->GetPreviousState(0), nullptr);
    EXPECT_EQ(stack.GetTopIndex(), 1);
    EXPECT_THAT(log, ElementsAre("a.Enter", "a.Reset", "a.Suspend", "b.Enter", "b.Exit", "b.delete", "c.Enter"));
}

// The failing "b" still gets its Exit before it is deleted. Then "a" is exited while suspended,
// with no Resume in between, and nothing remains on the stack.
TEST(CStateStack, AFailedEnterEmptiesTheWholeStack) {
    CallLog log;
    CStateStack stack;
    stack.PushState(new LoggingState(log, "a"));
    stack.PushState(new LoggingState(log, "b", 0, -1));
    EXPECT_EQ(stack.GetTop(), nullptr);
    EXPECT_EQ(stack.GetTopIndex(), -1);
    EXPECT_THAT(log,
                ElementsAre("a.Enter", "a.Reset", "a.Suspend", "b.Enter", "b.Exit", "b.delete", "a.Exit", "a.delete"));
}

TEST(CStateStack, FindsAndPopsToAKind) {
    CallLog log;
    CStateStack stack;
    stack.PushState(new LoggingState(log, "hub", 50));
    stack.PushState(new LoggingState(log, "list"));
    stack.PushState(new LoggingState(log, "room"));
    EXPECT_EQ(stack.ContainsKind(50), 1);
    EXPECT_EQ(stack.ContainsKind(2), 0);
    log.clear();
    // Index 0 afterwards shows that the hub itself stays: popping stops at the state of the wanted
    // kind.
    stack.PopToKind(50);
    EXPECT_EQ(stack.GetTopIndex(), 0);
    EXPECT_THAT(log, ElementsAre("room.Exit", "room.delete", "list.Exit", "list.delete"));
}

TEST(CStateStack, EveryChangeStoresTheChangeStamp) {
    CallLog log;
    CStateStack stack;
    // Starting from -1, a value the push does not produce here, proves that the push wrote the
    // stamp.
    stack.SetChangeStamp(-1);
    stack.PushState(new LoggingState(log, "a"));
    EXPECT_EQ(stack.GetChangeStamp(), 1); // (frame counter 0 + 1) mod 512 without an application
}

} // namespace

namespace {

// A game-play state (kind 2) whose update asks the stack to put a new state in its place, as a level script
// restarting its level does: the state must live on until its update has returned.
class RestartingState : public LoggingState {
public:
    // The base class keeps its log reference private, so the class holds a second reference to the
    // same log for its own update.
    RestartingState(CallLog& log, CStateStack& stack) : LoggingState(log, "play", 2), m_stack(stack), m_log(log) {}
    void Update() override {
        m_stack.RequestReplace(new LoggingState(m_log, "loading", 8), 2);
        // Reading m_log here touches the state's own memory after the request. Had the request
        // destroyed the state at once, this would be a use after free.
        m_log.emplace_back("play.still running");
    }

private:
    CStateStack& m_stack;
    CallLog& m_log;
};

TEST(CStateStack, RequestedChangesWaitForTheSafePoint) {
    CallLog log;
    CStateStack stack;
    stack.PushState(new LoggingState(log, "menu"));
    stack.PushState(new RestartingState(log, stack));
    stack.PushState(new LoggingState(log, "pause"));
    // The pause screen is popped on the way down to the game-play state, which gives way to the loading state.
    log.clear();
    // The pause state has to go first, so that the play state is on top when its update files the
    // request.
    stack.PopState();
    stack.GetTop()->Update();
    EXPECT_TRUE(stack.HasRequests());
    // The last entry is the update's own line, so no Exit or delete followed it: the request is
    // only stored.
    EXPECT_EQ(log.back(), "play.still running");
    // Covering the play state again means that the wanted kind is not on top when the request is
    // applied, which forces the search downwards.
    stack.PushState(new LoggingState(log, "pause"));
    log.clear();
    stack.ApplyRequested();
    EXPECT_FALSE(stack.HasRequests());
    ASSERT_NE(stack.GetTop(), nullptr);
    EXPECT_TRUE(stack.GetTop()->IsType(8));
    // From menu, play and pause at 0 to 2, pause is popped and loading takes play's slot 1. The
    // menu stays at 0.
    EXPECT_EQ(stack.GetTopIndex(), 1);
    EXPECT_THAT(log, ElementsAre("pause.Exit", "pause.delete", "play.Exit", "play.delete", "loading.Enter"));

    // Without a state of that kind the new state is pushed; a push request pushes.
    log.clear();
    // The play state of kind 2 is gone by now, so "other" lands at index 2 above menu and loading,
    // and the respawn state follows at 3. Kind 39 on top shows that the requests ran in the order
    // they were made.
    stack.RequestReplace(new LoggingState(log, "other", 8), 2);
    stack.RequestPush(new LoggingState(log, "respawn", 39));
    stack.ApplyRequested();
    EXPECT_EQ(stack.GetTopIndex(), 3);
    EXPECT_TRUE(stack.GetTop()->IsType(39));
}

} // namespace

namespace {

// The calls each operation makes on the states, in order, from a stack built by the case's own pushes.
struct StackOrderCase {
    const char* name;
    // A plain function pointer accepts only lambdas without captures, which is why the stack and
    // the log are passed in.
    void (*run)(CStateStack& stack, CallLog& log);
    std::vector<std::string> calls; // after the set-up pushes, which are cleared from the log
    int topIndex;
};

// Each state's kind is the character code of its name's first letter, so "a" has kind 97 and a
// case can write PopToKind('a'). Clearing the log at the end drops the calls of the set-up.
void PushOnto(CStateStack& stack, CallLog& log, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        stack.PushState(new LoggingState(log, name, name[0]));
    }
    log.clear();
}

const StackOrderCase kStackOrderCases[] = {
    {"push on an empty stack",
     [](CStateStack& stack, CallLog& log) {
         auto* state = new LoggingState(log, "a");
         state->SetPreviousState(state); // the push must set the link, not keep it
         stack.PushState(state);
         EXPECT_EQ(state->GetPreviousState(0), nullptr);
     },
     {"a.Enter"},
     0},
    {"push then pop",
     [](CStateStack& stack, CallLog& log) {
         PushOnto(stack, log, {"a"});
         stack.PushState(new LoggingState(log, "b"));
         stack.PopState();
     },
     {"a.Reset", "a.Suspend", "b.Enter", "b.Exit", "b.delete", "a.Resume", "a.Reset"},
     0},
    {"change over two",
     [](CStateStack& stack, CallLog& log) {
         PushOnto(stack, log, {"a", "b"});
         auto* state = new LoggingState(log, "c");
         stack.ChangeState(state, true);
         EXPECT_EQ(state->GetPreviousState(0), nullptr);
         // Null here shows that the stack no longer holds on to the state it replaced once the
         // change is over.
         EXPECT_EQ(stack.GetReplacedState(), nullptr);
     },
     {"b.Exit", "b.delete", "c.Enter"},
     1},
    {"failed Enter over three",
     [](CStateStack& stack, CallLog& log) {
         PushOnto(stack, log, {"a", "b", "c"});
         // The new state fails after "c" has been reset and suspended. The stack is then emptied
         // from the top down, and no state is resumed on the way.
         stack.PushState(new LoggingState(log, "d", 0, -1));
     },
     {"c.Reset", "c.Suspend", "d.Enter", "d.Exit", "d.delete", "c.Exit", "c.delete", "b.Exit", "b.delete", "a.Exit",
      "a.delete"},
     -1},
    {"pop to the top's own kind",
     [](CStateStack& stack, CallLog& log) {
         PushOnto(stack, log, {"a", "b"});
         // The top already has the wanted kind, so nothing is popped or called and the index stays
         // 1.
         stack.PopToKind('b');
     },
     {},
     1},
    {"pop to a kind below neither resumes nor resets",
     [](CStateStack& stack, CallLog& log) {
         PushOnto(stack, log, {"a", "b", "c"});
         stack.PopToKind('a');
     },
     {"c.Exit", "c.delete", "b.Exit", "b.delete"},
     0},
};

TEST(CStateStack, CallsTheStatesInTheOrderOfEachOperation) {
    for (const StackOrderCase& test : kStackOrderCases) {
        SCOPED_TRACE(test.name);
        CallLog log;
        CStateStack stack;
        test.run(stack, log);
        // The comparison runs while the stack is still alive, so calls made by its destruction
        // cannot enter the log.
        EXPECT_EQ(log, test.calls);
        EXPECT_EQ(stack.GetTopIndex(), test.topIndex);
    }
}

// Records the touches the ring hands out.
class CountingRoot : public CRootTouchZone {
public:
    void OnTouchBegan(Point /*point*/, const void* /*touch*/) override { ++touches; }
    void OnTouchMoved(Point /*point*/, const void* /*touch*/) override { ++touches; }
    void OnTouchEnded(Point /*point*/, const void* /*touch*/) override { ++touches; }
    int touches = 0;
};

// Each operation runs with touches already queued. A touch that survived would be delivered to
// whichever state is on top afterwards, though it was meant for the screen before.
TEST(CStateStack, TouchesQueuedBeforeAChangeNeverReachTheStatesAfterIt) {
    using Operation = void (*)(CStateStack&, CallLog&);
    const std::pair<const char*, Operation> operations[] = {
        {"push", [](CStateStack& stack, CallLog& log) { stack.PushState(new LoggingState(log, "n")); }},
        {"pop", [](CStateStack& stack, CallLog&) { stack.PopState(); }},
        {"change", [](CStateStack& stack, CallLog& log) { stack.ChangeState(new LoggingState(log, "n"), true); }},
        {"clear", [](CStateStack& stack, CallLog&) { stack.Clear(); }},
        {"pop to kind", [](CStateStack& stack, CallLog&) { stack.PopToKind('a'); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        CallLog log;
        CStateStack stack;
        // The set-up pushes come before the touches are queued, so it is the operation under test
        // that has to drop them.
        PushOnto(stack, log, {"a", "b"});
        PushTouchEvent(0, 10, 10, &log);
        PushTouchEvent(2, 10, 10, &log);
        operation(stack, log);
        CountingRoot root;
        // Dispatching hands whatever is still queued to the counting root, so a count of 0 means
        // that both touches were gone.
        DispatchTouchEvents(root);
        EXPECT_EQ(root.touches, 0);
    }
}

// The stack's lines go to the debug output, on while a test captures it.
class CapturedOutput {
public:
    // The member initialiser runs before the body, so the output is enabled first and the capture
    // starts second. The old setting is kept for the destructor.
    CapturedOutput() : m_wasEnabled(bkf::SetDebugOutputEnabled(true)) { testing::internal::CaptureStdout(); }
    ~CapturedOutput() { bkf::SetDebugOutputEnabled(m_wasEnabled); }
    // This ends the GoogleTest capture, so call it once per object. GoogleTest allows one stdout
    // capture at a time, and one left open would make the next fail.
    std::string Take() { return testing::internal::GetCapturedStdout(); }

private:
    bool m_wasEnabled;
};

TEST(CStateStack, CallsOutsideItsContractAreLoggedAndChangeNothing) {
    CallLog log;
    CStateStack stack;
    CapturedOutput captured;
    stack.PopState();
    stack.ChangeState(new LoggingState(log, "x"), true);
    // The state handed to a change on the empty stack is the stack's: dropped, never entered.
    EXPECT_THAT(log, ElementsAre("x.delete"));
    stack.PushState(nullptr);
    PushOnto(stack, log, {"a", "b"});
    stack.ChangeState(nullptr, true);
    stack.PopToKind('z');
    const std::string output = captured.Take();
    // The numbers are the kinds given by PushOnto: 97 and 98 are 'a' and 'b', and 122 is the
    // missing 'z'.
    EXPECT_EQ(output, "[screens] pop on an empty stack ignored\n"
                      "[screens] change on an empty stack ignored\n"
                      "[screens] push of no state ignored\n"
                      "[states] top 97\n"
                      "[states] top 98\n"
                      "[screens] change to no state ignored\n"
                      "[screens] no state of kind 122 to pop to: stack left as it is\n");
    // PushOnto cleared the log, so an empty log shows that the last two calls did nothing to "a"
    // or "b".
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(stack.GetTopIndex(), 1);
}

TEST(CStateStack, AStatePushedOnAFullStackIsDeleted) {
    CallLog log;
    CStateStack stack;
    for (int index = 0; index < CStateStack::kCapacity; ++index) {
        stack.PushState(new LoggingState(log, "s"));
    }
    log.clear();
    // The capture starts after the stack has been filled, so the output holds just the line of the
    // refused push.
    CapturedOutput captured;
    stack.PushState(new LoggingState(log, "extra"));
    EXPECT_EQ(captured.Take(), "[screens] stack full (12 states): pushed state dropped\n");
    // The top state has no Reset or Suspend here: a refused push leaves it uncovered.
    EXPECT_THAT(log, ElementsAre("extra.delete"));
    EXPECT_EQ(stack.GetTopIndex(), CStateStack::kCapacity - 1);
}

// An overlay that updates the state below it (as the chat board does) and goes on using its own fields after.
class OverlayState : public LoggingState {
public:
    OverlayState(CallLog& log) : LoggingState(log, "overlay"), m_log(log) {}
    void Update() override {
        // The previous state is the link set by the push, so an overlay has to be pushed over
        // another state before it is updated.
        GetPreviousState(0)->Update();
        // The update below may have cleared the stack. Reading m_suffix afterwards works only if
        // the overlay has not been destroyed yet.
        m_log.push_back("overlay.after " + m_suffix);
    }

private:
    CallLog& m_log;
    std::string m_suffix = "update";
};

// A state whose update leaves the match: it clears the whole stack under the overlay.
class ClearingState : public LoggingState {
public:
    ClearingState(CallLog& log, CStateStack& stack) : LoggingState(log, "match"), m_stack(stack) {}
    void Update() override { m_stack.Clear(); }

private:
    CStateStack& m_stack;
};

TEST(CStateStack, StatesLeavingDuringTheUpdateAreDestroyedWhenItReturns) {
    CallLog log;
    CStateStack stack;
    stack.PushState(new ClearingState(log, stack));
    auto* overlay = new OverlayState(log);
    stack.PushState(overlay);
    log.clear();
    // UpdateTop returns the state it updated even though that state has left the stack. It is
    // already deleted here, so the pointer may be compared but not dereferenced.
    EXPECT_EQ(stack.UpdateTop(), overlay);
    EXPECT_EQ(stack.GetTop(), nullptr);
    // Clear calls both Exits at once, inside the update, but the two deletions come after the
    // overlay's last line. Both run from the top down.
    EXPECT_THAT(log,
                ElementsAre("overlay.Exit", "match.Exit", "overlay.after update", "overlay.delete", "match.delete"));
}

// A control that only records its resets.
class ResetRecordingControl : public CTouchZone {
public:
    ResetRecordingControl(CallLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void Reset() override { m_log.push_back(m_name + ".Reset"); }

private:
    CallLog& m_log;
    std::string m_name;
};

// No reset is overridden here, so covering this state runs the base class's own pass over its
// touch listeners.
class PlainState : public gxGameState {
public:
    void Update() override {}
    void Paint() override {}
};

// A screen that hands over to the next from its own update, deleting itself at once, and then returns without
// touching its fields (the address sanitizer checks that it is not destroyed under its own call).
class SelfReplacingState : public LoggingState {
public:
    SelfReplacingState(CallLog& log, CStateStack& stack) : LoggingState(log, "splash"), m_stack(stack), m_log(log) {}
    void Update() override { m_stack.ChangeState(new LoggingState(m_log, "menu", 60), true); }

private:
    CStateStack& m_stack;
    CallLog& m_log;
};

TEST(CStateStack, AStateReplacingItselfFromItsUpdateOutlivesTheCall) {
    CallLog log;
    CStateStack stack;
    stack.PushState(new SelfReplacingState(log, stack));
    log.clear();
    stack.UpdateTop();
    // In a change made outside an update the old state is deleted before the new one enters. Here
    // the deletion moves behind menu.Enter, because splash is still running its update.
    EXPECT_THAT(log, ElementsAre("splash.Exit", "menu.Enter", "splash.delete"));
    ASSERT_NE(stack.GetTop(), nullptr);
    EXPECT_TRUE(stack.GetTop()->IsType(60));
    EXPECT_EQ(stack.GetTopIndex(), 0);
    EXPECT_EQ(stack.GetReplacedState(), nullptr);
}

TEST(CStateStack, CoveringAndUncoveringAStateResetsItsControlsInListOrder) {
    CallLog log;
    ResetRecordingControl first(log, "first");
    ResetRecordingControl second(log, "second");
    CStateStack stack;
    auto* below = new PlainState;
    stack.PushState(below);
    // The controls are added after the push, so the resets logged below come from covering and
    // uncovering the state.
    below->GetTouchListeners().Add(&first);
    below->GetTouchListeners().Add(&second);

    stack.PushState(new PlainState);
    EXPECT_THAT(log, ElementsAre("first.Reset", "second.Reset"));
    stack.PopState();
    // The log is not cleared in between, so the first pair comes from the push and the second from
    // the pop.
    EXPECT_THAT(log, ElementsAre("first.Reset", "second.Reset", "first.Reset", "second.Reset"));
    stack.Clear();
}

} // namespace
