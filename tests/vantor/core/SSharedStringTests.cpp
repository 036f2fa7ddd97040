/*
 * Exercises a pool of reference-counted texts in which equal texts share one entry. The fixture
 * starts the engine before each of its tests and stops it afterwards, because interning works only
 * in between. Some tests pair raw intern and release calls by hand, while others let the string
 * class take and drop references by scope. Equality goes by entry and not by text, which shows
 * when the engine is restarted and the same text gets a second entry.
 */
#include "vantor/core/SSharedString.h"
#include "vantor/core/startup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using vantor::core::SharedStringEntry;
using vantor::core::SSharedString;

// The pool exists while the engine runs.
class SharedStrings : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes the framework skip the test body, so no test interns without
    // a running engine.
    void SetUp() override { ASSERT_TRUE(vantor::core::startup()); }
    void TearDown() override { EXPECT_TRUE(vantor::core::shutdown()); }
};

TEST_F(SharedStrings, EqualTextsShareOneEntryUntilTheLastReleaseRemovesIt) {
    SharedStringEntry* first = SSharedString::intern("abc", true);
    // A call that finds an existing entry takes a reference too, so the count is 2 and both
    // pointers need their own release.
    SharedStringEntry* second = SSharedString::intern("abc", true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->count.load(), 2);
    EXPECT_STREQ(first->text(), "abc");
    EXPECT_EQ(SSharedString::getPoolSize(), 1u);
    SSharedString::release(first);
    // This lookup also takes a reference: the count goes from 2 to 1 by the release above, back to
    // 2 here, and to 0 by the two releases below.
    EXPECT_EQ(SSharedString::intern("abc", false), first) << "still pooled while one holder remains";
    SSharedString::release(first);
    SSharedString::release(second);
    EXPECT_EQ(SSharedString::getPoolSize(), 0u);
    EXPECT_EQ(SSharedString::intern("abc", false), nullptr);
}

TEST_F(SharedStrings, LookingUpWithoutCreateNeverAddsToThePool) {
    EXPECT_EQ(SSharedString::intern("never defined", false), nullptr);
    EXPECT_EQ(SSharedString::getPoolSize(), 0u);
    SSharedString defined("defined");
    SSharedString found("defined", false);
    // A failed lookup gives a null string without an entry, which is why the pool still counts
    // only the one shared by defined and found.
    SSharedString missing("other", false);
    EXPECT_EQ(found, defined);
    EXPECT_TRUE(missing.isNull());
    EXPECT_EQ(missing.c_str(), nullptr);
    EXPECT_EQ(SSharedString::getPoolSize(), 1u);
}

TEST_F(SharedStrings, TheEmptyTextHasItsOwnEntryOutsideThePool) {
    SharedStringEntry* created = SSharedString::intern("", true);
    SharedStringEntry* found = SSharedString::intern("", false);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created, found);
    EXPECT_STREQ(created->text(), "");
    EXPECT_EQ(SSharedString::getPoolSize(), 0u);
    SSharedString::release(created);
    SSharedString::release(found);
    EXPECT_GE(created->count.load(), 1) << "the empty entry never reaches zero";
    // A null pointer is not the empty text: it yields no entry even when creating is allowed.
    EXPECT_EQ(SSharedString::intern(nullptr, true), nullptr);
}

TEST_F(SharedStrings, ValuesCountTheirCopies) {
    SSharedString name("diffuseMap");
    {
        SSharedString copy = name;
        SSharedString moved = std::move(copy);
        // The two holders are name and moved. The move passes the reference of copy on without
        // raising the count and leaves copy null, so only one reference is dropped at the end of
        // the scope.
        EXPECT_EQ(name.getEntry()->count.load(), 2);
        EXPECT_TRUE(copy.isNull());
        EXPECT_EQ(moved, name);
    }
    EXPECT_EQ(name.getEntry()->count.load(), 1);
    name = SSharedString("specularMap");
    EXPECT_STREQ(name.c_str(), "specularMap");
    EXPECT_EQ(SSharedString("diffuseMap", false).c_str(), nullptr) << "the replaced text was released";
}

TEST(SharedStringHash, TakesEachByteAsASignedValue) {
    struct Case {
        const char* text;
        uint32_t expected;
    };
    // One round of the hash, spelled out so that the expected values do not come from the tested
    // function. The byte is sign-extended and then added with unsigned wraparound: from 0, 'a'
    // gives 97 + 0x9e3779b9 = 0x9e377a1a, while the byte 0x80 counts as -128 and gives 0x9e377939.
    // Taken as unsigned it would give 0x9e377a39.
    const auto step = [](uint32_t h, int32_t c) {
        return h ^ (static_cast<uint32_t>(c) + (h >> 2) + (h << 6) + 0x9e3779b9u);
    };
    // The last text is written as two literals because a hex escape takes in every hex digit that
    // follows, and 'a' is one.
    const Case cases[] = {
        {"", 0u},
        {"a", step(0, 'a')},
        {"ab", step(step(0, 'a'), 'b')},
        {"\x80", step(0, -128)},
        {"\xff"
         "a",
         step(step(0, -1), 'a')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SSharedString::hash(c.text), c.expected) << c.text;
    }
}

TEST_F(SharedStrings, ThePoolGrowsItsBucketsAndStillFindsEveryEntry) {
    const size_t initialBuckets = SSharedString::getPoolBucketCount();
    EXPECT_GE(initialBuckets, 11u);
    EXPECT_LT(initialBuckets, 64u);
    // Holding all the strings keeps their entries pooled; temporaries would be released at once
    // and the pool would never grow.
    std::vector<SSharedString> names;
    for (int i = 0; i < 500; ++i) {
        names.emplace_back(("name" + std::to_string(i)).c_str());
    }
    const size_t buckets = SSharedString::getPoolBucketCount();
    EXPECT_GE(buckets, 500u) << "the load factor stays at most 1";
    for (int i = 0; i < 500; ++i) {
        // Looking up without creating matters here: an entry lost while growing would come back as
        // a null string instead of being made anew.
        EXPECT_EQ(SSharedString(("name" + std::to_string(i)).c_str(), false), names[i]) << i;
    }
}

TEST_F(SharedStrings, SortedContainersUseByteOrder) {
    std::map<SSharedString, int> sorted;
    sorted[SSharedString("a")] = 1;
    sorted[SSharedString("B")] = 2;
    sorted[SSharedString("")] = 3;
    std::vector<std::string> order;
    for (const auto& [name, value] : sorted) {
        order.emplace_back(name.c_str());
    }
    // The empty text comes first, then 'B' (66) before 'a' (97), whatever the order in which the
    // entries were made.
    EXPECT_EQ(order, (std::vector<std::string>{"", "B", "a"}));
}

TEST_F(SharedStrings, ThreadsInterningAndReleasingTheSameNamesNeverGetADyingEntry) {
    const char* const texts[] = {"position", "normal", "texcoord0", "color"};
    std::atomic<int> wrongTexts{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                // All threads cycle through the same four texts and drop them at the end of each
                // pass, so counts keep falling to zero in one thread while another asks for the
                // same text.
                const char* text = texts[i % 4];
                SSharedString name(text);
                SSharedString copy = name;
                if (std::string(copy.c_str()) != text || name.getEntry()->count.load() < 1) {
                    ++wrongTexts;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrongTexts.load(), 0);
    // Every string has ended with its thread's loop, so a reference counted once too often would
    // leave an entry behind.
    EXPECT_EQ(SSharedString::getPoolSize(), 0u);
}

// Not built on the fixture, because the test stops and restarts the engine itself while a string
// is still held.
TEST(SharedStringPool, NamesOutliveAStopAndTheEngineCanStartAgain) {
    ASSERT_TRUE(vantor::core::startup());
    SSharedString survivor("survivor");
    ASSERT_TRUE(vantor::core::shutdown());
    EXPECT_EQ(SSharedString::intern("anything", true), nullptr) << "no pool while the engine is stopped";
    EXPECT_STREQ(survivor.c_str(), "survivor");

    ASSERT_TRUE(vantor::core::startup());
    SSharedString fresh("survivor");
    EXPECT_NE(fresh, survivor) << "a new pool knows nothing of entries made before";
    survivor = SSharedString();
    EXPECT_EQ(SSharedString("survivor", false), fresh) << "freeing the old entry leaves the new one pooled";
    // The temporary of the line above is already gone, so fresh is the last holder and clearing it
    // empties the pool.
    fresh = SSharedString();
    EXPECT_EQ(SSharedString::getPoolSize(), 0u);
    ASSERT_TRUE(vantor::core::shutdown());
}

} // namespace
