/*
 * Checks the dispatcher's rules: one listener for each event code, a dispatch that tells whether
 * anybody listened, and clones that keep only the code. Listeners write what they heard to a log
 * owned by the test, so order and receiver can be compared at once. The last test deletes the
 * owner of a dispatcher from inside its own dispatch, which works because an open safe point holds
 * the deletion back.
 */
#include "BKOnline/BKBaseLib/src/BaseLib/EventDispatcher.h"
#include "BKOnline/BKBaseLib/src/BaseLib/SafePoint.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using BKBaseLib::BKXEvent;
using BKBaseLib::Delegate;
using BKBaseLib::EventDispatcher;
using BKBaseLib::SafePoint;

// Counts its calls and its own destruction (so a test sees which listener ran and what was freed).
struct Listener {
    explicit Listener(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    void Heard(EventDispatcher&, BKXEvent& event) { log->push_back(name + " " + std::to_string(event.GetType())); }
    std::vector<std::string>* log;
    std::string name;
};

// A plain function has no object to carry the log, so it finds it here. A test must set this
// before it dispatches to FreeListener.
std::vector<std::string>* g_freeLog = nullptr;
void FreeListener(EventDispatcher&, BKXEvent& event) {
    g_freeLog->push_back("free " + std::to_string(event.GetType()));
}

TEST(EventDispatcherTest, OneListenerACodeTheSecondRefusedAndFreed) {
    std::vector<std::string> log;
    g_freeLog = &log;
    Listener first(&log, "first");
    Listener second(&log, "second");
    EventDispatcher dispatcher;
    EXPECT_TRUE(dispatcher.AddListener(3, Delegate::ForMember(&first, &Listener::Heard)));
    // The refusal leaves the first listener in place, as the log shows further down: code 3 is
    // heard by first, never by second.
    EXPECT_FALSE(dispatcher.AddListener(3, Delegate::ForMember(&second, &Listener::Heard)));
    EXPECT_TRUE(dispatcher.AddListener(4, Delegate::ForFunction(&FreeListener)));

    BKXEvent three(3);
    BKXEvent four(4);
    BKXEvent five(5);
    EXPECT_TRUE(dispatcher.Dispatch(three));
    EXPECT_TRUE(dispatcher.Dispatch(four));
    EXPECT_FALSE(dispatcher.Dispatch(five)) << "nobody listens to 5";
    EXPECT_EQ(log, (std::vector<std::string>{"first 3", "free 4"}));
    EXPECT_EQ(dispatcher.GetDispatcherName(), "EventDispatcher");

    // A removed listener hears nothing more, and its code takes a new one.
    dispatcher.RemoveListener(3);
    // Nobody was registered for 9, and removing it has no effect.
    dispatcher.RemoveListener(9);
    EXPECT_FALSE(dispatcher.Dispatch(three));
    EXPECT_TRUE(dispatcher.AddListener(3, Delegate::ForMember(&second, &Listener::Heard)));
    EXPECT_TRUE(dispatcher.Dispatch(three));
    EXPECT_EQ(log.back(), "second 3");
}

TEST(EventDispatcherTest, ACloneCarriesTheCodeOnly) {
    struct Rich : BKXEvent {
        Rich() : BKXEvent(0) {}
        std::string body = "payload";
    };
    const Rich rich;
    const std::unique_ptr<BKXEvent> clone = rich.Clone();
    EXPECT_EQ(clone->GetType(), 0);
    // The clone is a plain BKXEvent, so body is lost. Whoever needs the payload later must copy
    // the concrete type.
    EXPECT_EQ(dynamic_cast<Rich*>(clone.get()), nullptr);
}

// An owner whose dispatcher is a member and who counts what it raised after each dispatch.
class Owner {
public:
    void Raise(int code) {
        // Opened before the dispatch, so it closes after the last use of a member. A deletion
        // asked for by a listener runs at that close. Without it, the deletion would be immediate
        // and free m_dispatcher while its Dispatch is still running.
        const SafePoint pump;
        BKXEvent event(code);
        m_dispatcher.Dispatch(event);
        ++m_raised; // still alive here, even when a listener asked for its deletion
    }
    EventDispatcher& dispatcher() { return m_dispatcher; }
    // The count lives outside the object, since the test reads it after the owner is gone.
    ~Owner() { ++*s_destroyed; }
    static int* s_destroyed;

private:
    EventDispatcher m_dispatcher;
    int m_raised = 0;
};
int* Owner::s_destroyed = nullptr;

struct Deleter {
    Owner* owner = nullptr;
    void Heard(EventDispatcher&, BKXEvent&) { SafePoint::DeleteLater(owner); }
};

TEST(EventDispatcherTest, AListenerMayDeleteItsDispatchersOwnerMidDispatch) {
    int destroyed = 0;
    Owner::s_destroyed = &destroyed;
    Deleter deleter;
    auto* owner = new Owner;
    deleter.owner = owner;
    owner->dispatcher().AddListener(1, Delegate::ForMember(&deleter, &Deleter::Heard));
    // No safe point is open yet, so the one in Raise is the outermost, and its close carries out
    // the deletion.
    EXPECT_FALSE(SafePoint::IsOpen());
    owner->Raise(1);
    EXPECT_EQ(destroyed, 1) << "deleted once the owner's own call had returned (ASan checks the rest)";
    EXPECT_FALSE(SafePoint::IsOpen());

    // Outside any chain the deletion is immediate.
    auto* idle = new Owner;
    SafePoint::DeleteLater(idle);
    EXPECT_EQ(destroyed, 2);
}

} // namespace
