/*
 * Checks the order in which a synchronized blender lets go of its filter, animators and animation
 * set, and how CAnimationBlender counts its weights. Logged subclasses write their names into a
 * shared log when destroyed, so a teardown can be compared as a list of names. The blender has to
 * be the last holder of a part for that part to appear in the log.
 */
#include "vantor/collada/CSceneNodeAnimatorSynchronizedBlender.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using vantor::Ptr;
using namespace vantor::collada;

namespace {

using TeardownLog = std::vector<std::string>;

// Notes its own destruction.
template <class Base> class LoggedObject : public Base {
public:
    template <class... Args>
    LoggedObject(const char* name, TeardownLog& log, Args&&... args)
        : Base(std::forward<Args>(args)...), m_name(name), m_log(log) {}
    // A derived destructor's body runs before its base's, so an object's name is logged before
    // anything the base then releases. That is why the blender comes first in the expected order.
    ~LoggedObject() override { m_log.push_back(m_name); }

private:
    std::string m_name;
    TeardownLog& m_log;
};

class LoggedAnimator : public LoggedObject<ISceneNodeAnimator> {
public:
    using LoggedObject::LoggedObject;
    const Ptr<CAnimationSet>& getAnimationSet() const override { return m_noSet; }
    void animate(float, const Ptr<CAnimationTreeCookie>&) override {}
    bool applyAnimationValues(float, const Ptr<CAnimationTreeCookie>&, const SBlendingBufferSlot&) override {
        return true;
    }
    void applyAnimationValues(float, const Ptr<CAnimationTreeCookie>&) override {}
    void computeTargetValue(uint32_t, float, void*) override {}

private:
    // Always empty; it exists because getAnimationSet answers a reference, which needs an object
    // that outlives the call.
    Ptr<CAnimationSet> m_noSet;
};

struct BlenderParts {
    // Declared first because the logged objects refer to it: members are destroyed in reverse
    // order, so the log is still there when the remaining parts write to it.
    TeardownLog log;
    Ptr<CAnimationSet> animationSet{new LoggedObject<CAnimationSet>("animation set", log)};
    Ptr<detail::CAnimationFilter> filter{new LoggedObject<detail::CAnimationFilter>(
        "filter", log, static_cast<const CAnimationTreeCookie*>(nullptr), detail::CAnimationFilter::EIS_NONE)};
    Ptr<ISceneNodeAnimator> first{new LoggedAnimator("first", log)};
    Ptr<ISceneNodeAnimator> second{new LoggedAnimator("second", log)};
    Ptr<ISceneNodeAnimator> kept{new LoggedAnimator("kept", log)};

    // A blender over all of them (with a null entry); the parts keep only the animator named "kept".
    Ptr<CSceneNodeAnimatorSynchronizedBlender> makeBlender() {
        Ptr<CSceneNodeAnimatorSynchronizedBlender> blender(
            new LoggedObject<CSceneNodeAnimatorSynchronizedBlender>("blender", log, animationSet));
        blender->addAnimatorSet(first);
        blender->addAnimatorSet(nullptr);
        blender->addAnimatorSet(second);
        blender->addAnimatorSet(kept);
        blender->setWorkFilter(filter);
        // From here the blender holds the last reference to these parts, so their destruction is
        // its doing. The kept animator is left out on purpose and ends with two holders.
        animationSet.reset();
        filter.reset();
        first.reset();
        second.reset();
        return blender;
    }
};

// Animators go in the order they were added, between the filter and the animation set. The kept
// one is missing because the parts still hold it.
const TeardownLog kTeardownOrder = {"blender", "filter", "first", "second", "animation set"};

TEST(CSceneNodeAnimatorSynchronizedBlender, LastReferenceReleasesWhatItHoldsInOrder) {
    BlenderParts parts;
    Ptr<CSceneNodeAnimatorSynchronizedBlender> blender = parts.makeBlender();
    // Three animators and one null entry give four weights, so a null entry takes a slot too.
    EXPECT_EQ(blender->getBlender().getWeightCount(), 4u);
    EXPECT_EQ(parts.kept->getReferenceCount(), 2);
    // Through the counted base, as the last holder drops it.
    Ptr<vantor::IReferenceCounted> counted(blender.get());
    // The counted base pointer still holds the blender here, so nothing is destroyed until the
    // next line.
    blender.reset();
    counted.reset();
    EXPECT_EQ(parts.log, kTeardownOrder);
    EXPECT_EQ(parts.kept->getReferenceCount(), 1); // still held here, one reference fewer
}

TEST(CSceneNodeAnimatorSynchronizedBlender, DeletingThroughTheAnimatorBaseReleasesTheSame) {
    BlenderParts parts;
    // Detaching gives up the Ptr without dropping its reference, so the delete below is the only
    // thing that destroys the blender.
    vantor::scene::ISceneNodeAnimator* animator = parts.makeBlender().detach();
    delete animator;
    EXPECT_EQ(parts.log, kTeardownOrder);
}

TEST(CSceneNodeAnimatorSynchronizedBlender, EmptyBlenderHoldsOnlyItsAnimationSet) {
    TeardownLog log;
    Ptr<CSceneNodeAnimatorSynchronizedBlender> blender(
        new CSceneNodeAnimatorSynchronizedBlender(Ptr<CAnimationSet>(new LoggedObject<CAnimationSet>("set", log))));
    blender.reset();
    EXPECT_EQ(log, (TeardownLog{"set"}));
}

TEST(CAnimationBlender, NonZeroCountFollowsTheWeights) {
    CAnimationBlender blender;
    // Children and plain weights share one run of indices, so the weight added next gets index 1.
    EXPECT_EQ(blender.addChild(nullptr), 0u);
    EXPECT_EQ(blender.addWeight(), 1u);
    blender.addWeight();
    blender.setWeight(1, 0.3f);
    blender.setWeight(2, 0.6f);
    EXPECT_EQ(blender.getNonZeroCount(), 2);
    // Going from 0.6 to 0.5 stays above zero and must not be counted again, while setting 0.3 to
    // zero below takes the count from 2 to 1.
    blender.setWeight(2, 0.5f);
    EXPECT_EQ(blender.getNonZeroCount(), 2);
    blender.setWeight(1, 0.0f);
    EXPECT_EQ(blender.getNonZeroCount(), 1);
    EXPECT_EQ(blender.getWeight(2), 0.5f);
}

} // namespace
