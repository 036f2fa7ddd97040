#include "Screens/CStateStack.h"
#include "Screens/gxGameState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;

using CallLog = std::vector<std::string>;

class LoggingState : public gxGameState {
public:
    LoggingState(CallLog& log, std::string name, int kind = 0, int enterResult = 0)
        : m_log(log), m_name(std::move(name)), m_kind(kind), m_enterResult(enterResult) {}
    ~LoggingState() override { m_log.push_back(m_name + ".delete"); }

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

private:
    CallLog& m_log;
    std::string m_name;
    int m_kind;
    int m_enterResult;
};

TEST(CStateStack, PushAndPopSuspendAndResumeTheCoveredState) {
    CallLog log;
    CStateStack stack;
    auto* bottom = new LoggingState(log, "a");
    stack.PushState(bottom);
    EXPECT_EQ(bottom->GetPreviousState(0), nullptr);
    auto* top = new LoggingState(log, "b");
    stack.PushState(top);
    EXPECT_EQ(top->GetPreviousState(0), bottom);
    EXPECT_EQ(top->GetPreviousState(1), nullptr);
    stack.PopState();
    EXPECT_EQ(stack.GetTop(), bottom);
    EXPECT_THAT(log, ElementsAre("a.Enter", "a.Suspend", "b.Enter", "b.Exit", "b.delete", "a.Resume"));
}

TEST(CStateStack, ChangeStateNeitherSuspendsNorLinks) {
    CallLog log;
    CStateStack stack;
    stack.PushState(new LoggingState(log, "a"));
    stack.PushState(new LoggingState(log, "b"));
    auto* replacement = new LoggingState(log, "c");
    stack.ChangeState(replacement, true);
    EXPECT_EQ(replacement->GetPreviousState(0), nullptr);
    EXPECT_EQ(stack.GetTopIndex(), 1);
    EXPECT_THAT(log, ElementsAre("a.Enter", "a.Suspend", "b.Enter", "b.Exit", "b.delete", "c.Enter"));
}

TEST(CStateStack, AFailedEnterEmptiesTheWholeStack) {
    CallLog log;
    CStateStack stack;
    stack.PushState(new LoggingState(log, "a"));
    stack.PushState(new LoggingState(log, "b", 0, -1));
    EXPECT_EQ(stack.GetTop(), nullptr);
    EXPECT_EQ(stack.GetTopIndex(), -1);
    EXPECT_THAT(log, ElementsAre("a.Enter", "a.Suspend", "b.Enter", "b.Exit", "b.delete", "a.Exit", "a.delete"));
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
    stack.PopToKind(50);
    EXPECT_EQ(stack.GetTopIndex(), 0);
    EXPECT_THAT(log, ElementsAre("room.Exit", "room.delete", "list.Exit", "list.delete"));
}

TEST(CStateStack, EveryChangeStoresTheChangeStamp) {
    CallLog log;
    CStateStack stack;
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
    RestartingState(CallLog& log, CStateStack& stack) : LoggingState(log, "play", 2), m_stack(stack), m_log(log) {}
    void Update() override {
        m_stack.RequestReplace(new LoggingState(m_log, "loading", 8), 2);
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
    stack.PopState();
    stack.GetTop()->Update();
    EXPECT_TRUE(stack.HasRequests());
    EXPECT_EQ(log.back(), "play.still running");
    stack.PushState(new LoggingState(log, "pause"));
    log.clear();
    stack.ApplyRequested();
    EXPECT_FALSE(stack.HasRequests());
    ASSERT_NE(stack.GetTop(), nullptr);
    EXPECT_TRUE(stack.GetTop()->IsType(8));
    EXPECT_EQ(stack.GetTopIndex(), 1);
    EXPECT_THAT(log, ElementsAre("pause.Exit", "pause.delete", "play.Exit", "play.delete", "loading.Enter"));

    // Without a state of that kind the new state is pushed; a push request pushes.
    log.clear();
    stack.RequestReplace(new LoggingState(log, "other", 8), 2);
    stack.RequestPush(new LoggingState(log, "respawn", 39));
    stack.ApplyRequested();
    EXPECT_EQ(stack.GetTopIndex(), 3);
    EXPECT_TRUE(stack.GetTop()->IsType(39));
}

} // namespace
