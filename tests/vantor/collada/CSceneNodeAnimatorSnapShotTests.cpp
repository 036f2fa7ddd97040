// Snapshots: a pose captured from the targets, or evaluated from a source animator, written back onto the
// targets or copied into a blender's record, in a zeroed buffer of the bound cookie's layout.
#include "vantor/collada/CSceneNodeAnimatorSnapShot.h"

#include "vantor/collada/CColladaFactory.h"
#include "vantor/collada/detail/CHeapBlendingBuffer.h"
#include "vantor/scene/CEmptySceneNode.h"

#include "tests/vantor/collada/AnimationFixture.h"
#include "tests/vantor/collada/TestAnimator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace vantor::collada;
using vantor::Ptr;
namespace core = vantor::core;
namespace scene = vantor::scene;

// A node the channels find by its UID.
class SnapShotTestNode : public scene::CEmptySceneNode {
public:
    // The id is copied, so the pointer that getUID returns stays valid as long as the node lives.
    explicit SnapShotTestNode(const char* uid) : CEmptySceneNode(0), m_uid(uid) {}
    const char* getUID() const override { return m_uid.c_str(); }

private:
    std::string m_uid;
};

// A source that first evaluates the snapshot it feeds (into a scratch record) and keeps what that gave, then
// writes the frame number as every coordinate of every channel.
class ReenteringSource : public tests::CTestAnimator {
public:
    using CTestAnimator::CTestAnimator;

    bool applyAnimationValues(float elapsedMs, const Ptr<CAnimationTreeCookie>& cookie,
                              const SBlendingBufferSlot& record) override {
        ++calls;
        // A buffer of its own keeps the nested evaluation from writing into the record that the
        // outer one is filling.
        vantor::collada::detail::CHeapBlendingBuffer scratch(cookie, 1);
        // This call comes while the snapshot is itself waiting for this source. It must answer
        // with the pose it already has; asking the source again would recurse without end.
        snapShot->applyAnimationValues(elapsedMs, cookie, SBlendingBufferSlot{&scratch, 0});
        std::memcpy(&seen, scratch.getValueAddress(0, 0), sizeof(seen));
        // Raised only after the nested read, so in frame n the source has seen n - 1 and writes n.
        ++frame;
        const core::vector3df value(frame, frame, frame);
        for (const uint16_t channel : cookie->getActiveList().getIndices()) {
            // Copies three floats into every active channel, which fits only sets whose channels
            // hold a vector, such as the single position track used here.
            std::memcpy(record.buffer->getValueAddress(channel, record.record), &value, sizeof(value));
        }
        return false;
    }
    using CTestAnimator::applyAnimationValues;

    // Not owned, and used without a check, so it must be set before the first evaluation.
    CSceneNodeAnimatorSnapShot* snapShot = nullptr;
    int calls = 0;
    float frame = 0.0f;
    core::vector3df seen;
};

class SnapShotTest : public tests::AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        root = new scene::CEmptySceneNode(0);
        // A plain pointer: the root's child list holds the node, so it is valid as long as the
        // node stays in the tree.
        hero = new SnapShotTestNode("hero");
        root->addChild(Ptr<scene::ISceneNode>(hero));
        set = SetOf({tests::PositionTrackOf("hero")}, "hero.bdae");
        // Made after the node has joined the tree, because the cookie is built from this root and
        // the set's channels look for their targets there.
        cookie = new CAnimationTreeCookie(root.get(), set);
    }
    Ptr<CAnimationSet> SetOf(const std::vector<tools::STrackDescription>& tracks, const char* file) {
        const Ptr<CAnimationSet> made(new CAnimationSet);
        made->addAnimationDatabase(LoadAnimation(tests::AnimationOf(tracks), file));
        // Compiled after the database is added, so that the set's channels include its tracks.
        made->compile();
        return made;
    }
    // Moves the node as the other animator would, at a time of its track (0 to 1000 ms: 0 to (10, 20, 30)).
    void PlayOther(float timeMs) {
        // The test must have created and attached the other animator before. The time is set on
        // its timeline directly and the animator is then run with 0, so the pose depends on timeMs
        // alone.
        other->getTimelineController()->setTime(timeMs);
        other->animateNode(root.get(), 0.0f);
    }

    Ptr<scene::ISceneNode> root;
    SnapShotTestNode* hero = nullptr;
    Ptr<CAnimationSet> set;
    Ptr<CAnimationTreeCookie> cookie;
    Ptr<tests::CTestAnimator> other;
};

TEST_F(SnapShotTest, WithoutASourceTheCapturedPoseHoldsWhileAnotherAnimatorMovesTheNode) {
    other = new tests::CTestAnimator(set);
    other->onAttach(root.get());
    PlayOther(500.0f);
    ASSERT_EQ(hero->getPosition(), core::vector3df(5, 10, 15));

    const Ptr<CSceneNodeAnimatorSnapShot> snapShot(new CSceneNodeAnimatorSnapShot(set));
    // The order matters: the buffer is laid out for the bound cookie, and the capture needs both
    // the targets and the buffer.
    snapShot->bindTargets(root.get(), cookie);
    snapShot->EnsureTrackBlendingBuffer();
    snapShot->takeSnapShot();
    for (const float time : {100.0f, 900.0f}) {
        PlayOther(time);
        // Shows that the other animator really moved the node, to (1, 2, 3) at 100 ms and (9, 18,
        // 27) at 900 ms; without this the check after it would prove nothing.
        EXPECT_NE(hero->getPosition(), core::vector3df(5, 10, 15));
        snapShot->animate(16.0f, cookie);
        EXPECT_EQ(hero->getPosition(), core::vector3df(5, 10, 15));
    }

    // The same pose goes into a blender's record, at the record's place.
    vantor::collada::detail::CHeapBlendingBuffer records(cookie, 3);
    // False means that values were written; a snapshot with nothing to give returns true, as the
    // next test shows.
    EXPECT_FALSE(snapShot->applyAnimationValues(0.0f, cookie, SBlendingBufferSlot{&records, 2}));
    core::vector3df copied;
    std::memcpy(&copied, records.getValueAddress(0, 2), sizeof(copied));
    EXPECT_EQ(copied, core::vector3df(5, 10, 15));
}

TEST_F(SnapShotTest, ANewPoseIsZeroedAndAReleasedOneWritesNothing) {
    const Ptr<CSceneNodeAnimatorSnapShot> snapShot(new CSceneNodeAnimatorSnapShot(set));
    snapShot->bindTargets(root.get(), cookie);
    snapShot->EnsureTrackBlendingBuffer();
    hero->setPosition({7, 8, 9});
    // No pose was captured, so the zeroed buffer is what gets written, and the node leaves (7, 8,
    // 9) for the origin.
    snapShot->animate(0.0f, cookie);
    EXPECT_EQ(hero->getPosition(), core::vector3df(0, 0, 0));

    snapShot->releaseSnapShot();
    // A second release finds no buffer and must do nothing.
    snapShot->releaseSnapShot();
    EXPECT_EQ(snapShot->getSnapShotBuffer(), nullptr);
    hero->setPosition({7, 8, 9});
    snapShot->animate(0.0f, cookie);
    // Without a buffer animate leaves the node where it is, rather than writing zeros as above.
    EXPECT_EQ(hero->getPosition(), core::vector3df(7, 8, 9));
    vantor::collada::detail::CHeapBlendingBuffer records(cookie, 1);
    EXPECT_TRUE(snapShot->applyAnimationValues(0.0f, cookie, SBlendingBufferSlot{&records, 0}));
}

TEST_F(SnapShotTest, ASourceThatEvaluatesTheSnapShotAgainReadsLastFramesPoseWithoutRecursion) {
    const Ptr<CSceneNodeAnimatorSnapShot> snapShot(new CSceneNodeAnimatorSnapShot(set));
    const Ptr<ReenteringSource> source(new ReenteringSource(set));
    source->snapShot = snapShot.get();
    snapShot->setSourceAnimator(source);
    snapShot->bindTargets(root.get(), cookie);
    snapShot->EnsureTrackBlendingBuffer();
    for (int frame = 1; frame <= 3; ++frame) {
        snapShot->animate(16.0f, cookie);
        // One call to the source for each animate, even though the source evaluates the snapshot
        // again in between.
        EXPECT_EQ(source->calls, frame);
        // In frame 1 the source reads zeros, since the buffer starts zeroed; in frame 3 it reads
        // (2, 2, 2), the pose of frame 2.
        EXPECT_EQ(source->seen, core::vector3df(frame - 1.0f, frame - 1.0f, frame - 1.0f));
        EXPECT_EQ(hero->getPosition(), core::vector3df(frame, frame, frame));
    }
}

TEST_F(SnapShotTest, ABindingToACookieOfAnotherLayoutMakesTheBufferAgain) {
    const Ptr<CSceneNodeAnimatorSnapShot> snapShot(new CSceneNodeAnimatorSnapShot(set));
    snapShot->bindTargets(root.get(), cookie);
    snapShot->EnsureTrackBlendingBuffer();
    hero->setPosition({1, 2, 3});
    snapShot->takeSnapShot();

    // A set of more channels: the pose is made again for its layout, and a set the snapshot does not play is
    // never read with the snapshot's channels.
    root->addChild(Ptr<scene::ISceneNode>(new SnapShotTestNode("arm")));
    const Ptr<CAnimationSet> larger =
        SetOf({tests::PositionTrackOf("hero"), tests::PositionTrackOf("arm"), tests::SingleFloatTrackOf("arm", 6)},
              "larger.bdae");
    const Ptr<CAnimationTreeCookie> largerCookie(new CAnimationTreeCookie(root.get(), larger));
    // The layouts must differ in size, or keeping the old buffer would go unnoticed.
    ASSERT_GT(largerCookie->getTotalValueSize(), cookie->getTotalValueSize());
    snapShot->bindTargets(root.get(), largerCookie);
    snapShot->EnsureTrackBlendingBuffer();
    ASSERT_NE(snapShot->getSnapShotBuffer(), nullptr);
    EXPECT_EQ(snapShot->getSnapShotBuffer()->getCookie(), largerCookie);
    snapShot->takeSnapShot();
    snapShot->animate(0.0f, largerCookie);
    vantor::collada::detail::CHeapBlendingBuffer records(largerCookie, 2);
    // True, so nothing is written: the snapshot was made for the smaller set, and this cookie
    // belongs to the larger one.
    EXPECT_TRUE(snapShot->applyAnimationValues(0.0f, largerCookie, SBlendingBufferSlot{&records, 1}));

    // Back to the first cookie: the buffer is made again, which loses the earlier pose, so it has
    // to be captured anew before the node is moved away.
    snapShot->bindTargets(root.get(), cookie);
    snapShot->EnsureTrackBlendingBuffer();
    snapShot->takeSnapShot();
    hero->setPosition({0, 0, 0});
    snapShot->animate(0.0f, cookie);
    EXPECT_EQ(hero->getPosition(), core::vector3df(1, 2, 3));
    snapShot->unbindTargets(root.get(), cookie);
    // Unbinding also drops the cookie, so a later use needs bindTargets again.
    EXPECT_EQ(snapShot->getBoundCookie(), nullptr);
}

TEST_F(SnapShotTest, TheFactoryMakesSnapShotsOfKindOne) {
    CColladaFactory factory;
    const Ptr<ISceneNodeAnimator> made = factory.createAnimator(set->getLibrary(0), set, CColladaFactory::EAK_SNAPSHOT);
    const auto* snapShot = dynamic_cast<CSceneNodeAnimatorSnapShot*>(made.get());
    ASSERT_NE(snapShot, nullptr);
    // The set given to the factory is handed on to the snapshot.
    EXPECT_EQ(snapShot->getAnimationSet(), set);
}

} // namespace
