#pragma once

#include "vantor/collada/CAnimationSet.h"
#include "vantor/collada/CColladaDatabase.h"
#include "vantor/collada/CSceneNodeAnimatorSet.h"
#include "vantor/scene/CEmptySceneNode.h"

#include "tests/vantor/collada/AnimationFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tests {

// A position track of `target` keyed at `times` with x = the value of each key (y and z 0).
inline tools::STrackDescription PositionXTrack(const std::string& target, std::vector<int32_t> times,
                                               const std::vector<float>& xs) {
    std::vector<float> values;
    for (const float x : xs) {
        values.insert(values.end(), {x, 0.0f, 0.0f});
    }
    return TrackOf(target, SamplerKeys(1, std::move(times), std::move(values), 3));
}

// A node position that stays at (x, y, 0) over 0 to 1000 ms.
inline tools::STrackDescription ConstantPosition(const std::string& target, float x, float y = 0.0f) {
    return TrackOf(target, SamplerKeys(1, {0, 1000}, {x, y, 0, x, y, 0}, 3));
}

// An empty node that animation channels find by its UID.
class CUidNode : public vantor::scene::CEmptySceneNode {
public:
    explicit CUidNode(const char* uid) : CEmptySceneNode(-1), m_uid(uid) {}
    const char* getUID() const override { return m_uid.c_str(); }

private:
    std::string m_uid;
};

// Animator tests: libraries written at test time, an animation set over them, and a tree of the nodes "a" and "b"
// under an empty root that the animators write.
class AnimatorTest : public AnimationTest {
protected:
    void SetUp() override {
        AnimationTest::SetUp();
        // Handles stay where they are: sets and tests refer to them.
        libraries.reserve(8);
        root = new vantor::scene::CEmptySceneNode(-1);
        for (const char* name : {"a", "b"}) {
            root->addChild(vantor::Ptr<vantor::scene::ISceneNode>(new CUidNode(name)));
        }
    }
    void TearDown() override {
        root = nullptr;
        libraries.clear();
        AnimationTest::TearDown();
    }

    // Writes and loads the library under the name, keeping a handle on it.
    const vantor::collada::CColladaDatabase& AddLibrary(const std::string& name,
                                                        const tools::SAnimationDescription& animation) {
        libraries.push_back(LoadAnimation(animation, name.c_str()));
        EXPECT_NE(libraries.back().getFile(), nullptr) << name;
        return libraries.back();
    }
    // A set compiled from every library added, in order.
    vantor::Ptr<vantor::collada::CAnimationSet> CompileSet() {
        vantor::Ptr<vantor::collada::CAnimationSet> set(new vantor::collada::CAnimationSet);
        for (const vantor::collada::CColladaDatabase& library : libraries) {
            set->addAnimationDatabase(library);
        }
        set->compile();
        return set;
    }
    vantor::Ptr<vantor::collada::CSceneNodeAnimatorSet>
    SetAnimator(const vantor::Ptr<vantor::collada::CAnimationSet>& set, int32_t library) {
        vantor::Ptr<vantor::collada::CSceneNodeAnimatorSet> animator(new vantor::collada::CSceneNodeAnimatorSet(set));
        animator->setAnimation(library);
        return animator;
    }
    vantor::core::vector3df Position(const char* name) const { return root->getSceneNodeFromUID(name)->getPosition(); }
    void Place(const char* name, const vantor::core::vector3df& position) const {
        root->getSceneNodeFromUID(name)->setPosition(position);
    }
    // The channel of a node's position.
    uint32_t ChannelOf(const vantor::collada::CAnimationSet& set, const char* target) const {
        for (uint32_t c = 0; c < set.getChannelCount(); ++c) {
            if (std::string(set.getChannel(c).targetName) == target) {
                return c;
            }
        }
        ADD_FAILURE() << "no channel of " << target;
        return 0;
    }

    std::vector<vantor::collada::CColladaDatabase> libraries;
    vantor::Ptr<vantor::scene::ISceneNode> root;
};

} // namespace tests
