/*
 * Checks the life of reference counted objects: the count starts at 0, each Ptr adds one, and the
 * last release calls onLastReference once and then destroys the object. The same is tried through
 * a virtual base and with two threads releasing together. The results are kept outside the
 * objects, since they have to be read after the objects are gone.
 */
#include "vantor/IReferenceCounted.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Journal {
    int lastReferenceCalls = 0;
    int destructorCalls = 0;
    bool destructorRanBeforeLastReference = false;
};

class Tracked : public vantor::IReferenceCounted {
public:
    explicit Tracked(Journal& journal) : m_journal(journal) {}
    ~Tracked() override { ++m_journal.destructorCalls; }
    void onLastReference() override {
        // Both calls are only counted, so their order has to be noted here, while it can still be
        // seen.
        if (m_journal.destructorCalls != 0) {
            m_journal.destructorRanBeforeLastReference = true;
        }
        ++m_journal.lastReferenceCalls;
    }

private:
    Journal& m_journal;
};

TEST(IReferenceCounted, CountsHoldersAndDestroysOnceAfterTheLastReferenceCall) {
    Journal journal;
    // A raw pointer holds no reference; the first Ptr takes the count from 0 to 1 and the inner
    // block's end destroys the object.
    auto* object = new Tracked(journal);
    EXPECT_EQ(object->getReferenceCount(), 0);
    {
        vantor::Ptr<Tracked> first(object);
        EXPECT_EQ(object->getReferenceCount(), 1);
        vantor::Ptr<Tracked> second = first;
        EXPECT_EQ(object->getReferenceCount(), 2);
    }
    EXPECT_EQ(journal.lastReferenceCalls, 1);
    EXPECT_EQ(journal.destructorCalls, 1);
    EXPECT_FALSE(journal.destructorRanBeforeLastReference);
}

// A diamond through a virtual base keeps one count, and a release through the base destroys the whole object.
struct Exchanging : virtual vantor::IReferenceCounted {};
struct Node : Exchanging, virtual vantor::IReferenceCounted {
    explicit Node(int& destroyed) : m_destroyed(destroyed) {}
    ~Node() override { ++m_destroyed; }
    int& m_destroyed;
};

TEST(IReferenceCounted, ReleaseThroughTheVirtualBaseDestroysTheMostDerivedObject) {
    int destroyed = 0;
    Node* node = new Node(destroyed);
    vantor::Ptr<vantor::IReferenceCounted> asBase(static_cast<vantor::IReferenceCounted*>(node));
    vantor::Ptr<Exchanging> asExchanging(node);
    EXPECT_EQ(node->getReferenceCount(), 2);
    // The releases go through two different base types, so both must reach the one shared count
    // and the last must run Node's destructor.
    asExchanging.reset();
    asBase.reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(IReferenceCounted, ThreadsDroppingTheLastReferencesTogetherDestroyOnce) {
    for (int round = 0; round < 200; ++round) {
        Journal journal;
        auto* object = new Tracked(journal);
        // Two grabs bring the count to 2, one for each thread to drop.
        object->grab();
        object->grab();
        std::atomic<bool> go{false};
        std::vector<std::thread> droppers;
        for (int t = 0; t < 2; ++t) {
            droppers.emplace_back([&] {
                // Spinning until the flag is set lets both threads drop at nearly the same moment;
                // the rounds repeat this to give a race more chances to show.
                while (!go.load()) {
                }
                object->drop();
            });
        }
        go = true;
        for (auto& thread : droppers) {
            thread.join();
        }
        // Both threads are joined first, so the plain counters can be read without a data race.
        ASSERT_EQ(journal.destructorCalls, 1);
        ASSERT_EQ(journal.lastReferenceCalls, 1);
    }
}

} // namespace
