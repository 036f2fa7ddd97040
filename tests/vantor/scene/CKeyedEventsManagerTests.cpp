/*
 * Checks how a table of timed keys, each with one or more named events, is turned into callbacks
 * as an animation advances. A recording callback notes names and elapsed times, and the tests
 * compare them for plain steps, for steps that wrap around a loop, and for millisecond and frame
 * keys. The two ways of stepping treat a key that lies exactly on a step's border differently, and
 * much of the file pins that down.
 */
#include "vantor/scene/CKeyedEventsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vantor::Ptr;
using vantor::scene::CKeyedEventsManager;
using vantor::scene::SKeyedEvent;
using vantor::scene::SKeyedEventTable;
using vantor::scene::SKeyEvents;

// Both lists grow together in noteEvent, so the same index describes the same event.
struct Fired {
    std::vector<std::string> names;
    std::vector<float> elapsed;
};

// The user data must be the Fired given to the manager's constructor, and it has to outlive the
// calls that fire events.
void noteEvent(const SKeyedEvent& event, void* userData) {
    auto* fired = static_cast<Fired*>(userData);
    fired->names.emplace_back(event.name);
    fired->elapsed.push_back(event.elapsedMs);
}

// Keys at 100, 200 and 300 ms: "a"; "b" and "c"; "a".
const int32_t kKeyTimes[] = {100, 200, 300};
const char* const kFirst[] = {"a"};
const char* const kSecond[] = {"b", "c"};
// Entry i belongs to key time i. The first and last keys share one name list, so "a" occurs twice.
const SKeyEvents kKeyedEvents[] = {{1, kFirst}, {2, kSecond}, {1, kFirst}};
const SKeyedEventTable kKeyedTable{SKeyedEventTable::EKT_MS_32, 3, kKeyTimes, kKeyedEvents};

std::string firedNames(const Fired& fired) {
    std::string text;
    for (const std::string& name : fired.names) {
        text += name;
    }
    return text;
}

TEST(KeyedEvents, BetweenFiresKeysAfterFromUpToTo) {
    struct Case {
        float from, to;
        const char* expected;
    };
    // The range leaves out from and includes to: 100 to 200 gives "bc" without "a", while 99 to
    // 299 also catches the key at 100.
    for (const Case& c : {Case{0, 100, "a"}, Case{100, 200, "bc"}, Case{99, 299, "abc"}, Case{0, 1000, "abca"},
                          Case{300, 1000, ""}, Case{150, 160, ""}}) {
        SCOPED_TRACE(testing::Message() << c.from << ".." << c.to);
        Fired fired;
        const Ptr<CKeyedEventsManager> manager(new CKeyedEventsManager(&kKeyedTable, noteEvent, &fired));
        manager->fireEventsBetween(c.from, c.to);
        EXPECT_EQ(firedNames(fired), c.expected);
    }
    Fired fired;
    const Ptr<CKeyedEventsManager> manager(new CKeyedEventsManager(&kKeyedTable, noteEvent, &fired));
    manager->fireEventsBetween(0, 250);
    // Elapsed is to minus the key's time: 250 - 100 is 150, and "b" and "c" share a key, so both
    // get 250 - 200.
    EXPECT_EQ(fired.elapsed, (std::vector<float>{150, 50, 50}));
    // Silent without a callback.
    const Ptr<CKeyedEventsManager> silent(new CKeyedEventsManager(&kKeyedTable));
    silent->fireEventsBetween(0, 1000);
}

// Steps of a looping clip (loop 0 to 400 ms) fire every key once per pass, in order, also when a step
// ends exactly on a key, wraps, or spans most of the loop.
TEST(KeyedEvents, LoopedStepsFireEachKeyOncePerPass) {
    Fired fired;
    const Ptr<CKeyedEventsManager> manager(new CKeyedEventsManager(&kKeyedTable, noteEvent, &fired));
    // As the next test shows, a looped step fires a key lying at its start. So the first step must
    // leave the key at 100 to the second, or "a" would appear twice. The step from 350 to 50 wraps
    // but meets no key; from 380 to 310 it wraps and meets all three. The comparison looks at the
    // joined text, not at single steps.
    const float steps[][2] = {{0, 100}, {100, 200}, {200, 350}, {350, 50}, {50, 380}, {380, 310}};
    for (const auto& step : steps) {
        manager->fireEventsLooped(step[0], step[1], 0, 400);
    }
    EXPECT_EQ(firedNames(fired), "a"
                                 "bc"
                                 "a"
                                 ""
                                 "abca"
                                 "abca");
    // A wrapped key fires with the time since it, counted through the loop's end.
    fired = {};
    // The step covers 380 to 400 and then 0 to 110, so the key at 100 is 110 - 100 = 10 ms old.
    manager->fireEventsLooped(380, 110, 0, 400);
    EXPECT_EQ(fired.elapsed, (std::vector<float>{10}));
    // No step, no events.
    fired = {};
    // Equal times mean no movement, not one whole round of the loop.
    manager->fireEventsLooped(110, 110, 0, 400);
    EXPECT_TRUE(fired.names.empty());
}

TEST(KeyedEvents, KeyExactlyAtFromFiresInLoopedButNotBetween) {
    Fired fired;
    const Ptr<CKeyedEventsManager> manager(new CKeyedEventsManager(&kKeyedTable, noteEvent, &fired));
    manager->fireEventsLooped(100, 150, 0, 400);
    EXPECT_EQ(firedNames(fired), "a");
    fired = {};
    manager->fireEventsBetween(100, 150);
    EXPECT_EQ(firedNames(fired), "");
}

TEST(KeyedEvents, EventTimesByKeyType) {
    const uint8_t frames[] = {3, 10};
    const char* const names[] = {"step"};
    const SKeyEvents events[] = {{1, names}, {1, names}};
    const SKeyedEventTable frameTable{SKeyedEventTable::EKT_FRAME_8, 2, frames, events};
    const Ptr<CKeyedEventsManager> manager(new CKeyedEventsManager(&frameTable));
    // Both keys carry "step", and the answer is the later one: frame 3 lies at 100 ms, so frame 10
    // lies at 333.3, cut to 333.
    EXPECT_EQ(manager->getEventTime("step"), 333);
    EXPECT_EQ(manager->getEventTime("Step"), -1);

    const uint16_t wideFrames[] = {3, 10};
    const SKeyedEventTable wideTable{SKeyedEventTable::EKT_FRAME_16, 2, wideFrames, events};
    EXPECT_EQ(Ptr<CKeyedEventsManager>(new CKeyedEventsManager(&wideTable))->getEventTime("step"), 333);

    const SKeyedEventTable empty{SKeyedEventTable::EKT_MS_32, 0, nullptr, nullptr};
    // With a count of zero the null arrays are not touched, and the name is simply not found.
    EXPECT_EQ(Ptr<CKeyedEventsManager>(new CKeyedEventsManager(&empty))->getEventTime("step"), -1);

    // An unknown key type fires nothing and answers 0.
    const SKeyedEventTable unknown{2, 2, frames, events};
    Fired fired;
    const Ptr<CKeyedEventsManager> odd(new CKeyedEventsManager(&unknown, noteEvent, &fired));
    odd->fireEventsBetween(0, 1000);
    odd->fireEventsLooped(0, 1000, 0, 2000);
    EXPECT_TRUE(fired.names.empty());
    EXPECT_EQ(odd->getEventTime("step"), 0);

    // Frame keys compare the time in frames: frame 3 lies at 100 ms.
    const Ptr<CKeyedEventsManager> frameManager(new CKeyedEventsManager(&frameTable, noteEvent, &fired));
    frameManager->fireEventsBetween(0, 100);
    // The end of the range is included for frames too, so frame 3 at exactly 100 ms fires, while
    // frame 10 lies outside.
    EXPECT_EQ(fired.names.size(), 1u);
}

} // namespace
