/*
 * Tests two ways to place a node from the transforms of its ancestors: a walk from the node up to
 * a chosen end, and an update of the stored absolute transforms along the whole chain. Both run on
 * simple nodes linked by addChild, with offsets along the axes so that the results can be worked
 * out by hand.
 */
#include "Scene/NodeTransform.h"

#include "tests/support/MathExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using vantor::Ptr;
using vantor::core::quaternion;
using vantor::core::vector3df;
using vantor::scene::ISceneNode;

using vesk::test::expectNear;

namespace {

class TransformNode : public ISceneNode {
public:
    explicit TransformNode(const vector3df& position, const quaternion& rotation = quaternion())
        : ISceneNode(0, position, rotation, vector3df(1, 1, 1)) {}
    const vantor::core::aabbox3df& getBoundingBox() const override { return m_box; }
    vantor::Ptr<ISceneNode> clone() override { return nullptr; }

private:
    vantor::core::aabbox3df m_box;
};

// Sine and cosine of 45 degrees, half the angle of the turn, so (1, 0, 0) becomes (0, 1, 0).
const quaternion kQuarterTurnAboutZ(0.0f, 0.0f, std::sqrt(0.5f), std::sqrt(0.5f));

TEST(GetAbsoluteTransformChain, AppliesTheNodeFirstAndItsAncestorsAfter) {
    const Ptr<ISceneNode> root(new TransformNode(vector3df(100, 0, 0)));
    const Ptr<ISceneNode> parent(new TransformNode(vector3df(10, 0, 0), kQuarterTurnAboutZ));
    const Ptr<ISceneNode> child(new TransformNode(vector3df(1, 0, 0)));
    root->addChild(parent);
    parent->addChild(child);

    ISceneNode* node = child.get();
    // The end node's own transform is left out: (1, 0, 0) turns to (0, 1, 0) and the parent adds
    // 10, without root's 100. The pointer passed in is moved to where the walk stopped.
    expectNear(GetAbsoluteTransformChain(node, root.get()), vector3df(10, 1, 0));
    EXPECT_EQ(node, root.get());

    node = child.get();
    expectNear(GetAbsoluteTransformChain(node, nullptr), vector3df(110, 1, 0));
    EXPECT_EQ(node, nullptr);

    node = child.get();
    // With the start as the end, not even the node's own offset of 1 is applied.
    expectNear(GetAbsoluteTransformChain(node, child.get()), vector3df(0, 0, 0));
    EXPECT_EQ(node, child.get());
}

TEST(UpdateNodeAbsoluteTransform, UpdatesAChainDeeperThanThirtyFromTheTopDown) {
    std::vector<Ptr<ISceneNode>> chain;
    chain.emplace_back(new TransformNode(vector3df(0, 0, 0)));
    for (int depth = 1; depth < 45; ++depth) {
        chain.emplace_back(new TransformNode(vector3df(1, 0, 0)));
        chain[depth - 1]->addChild(chain[depth]);
    }
    chain.front()->setPosition(vector3df(0, 0, 5));
    UpdateNodeAbsoluteTransform(chain.back().get());
    expectNear(chain.back()->getAbsolutePosition(), vector3df(44, 0, 5));
    // Only the deepest node was passed in, yet its ancestors are brought up to date too: 20 steps
    // of 1 plus root's z of 5.
    expectNear(chain[20]->getAbsolutePosition(), vector3df(20, 0, 5));

    // A later move of the root reaches the deepest node again.
    chain.front()->setRotation(kQuarterTurnAboutZ);
    UpdateNodeAbsoluteTransform(chain.back().get());
    // The 44 steps along x are turned onto y, while root's own position stays outside its rotation
    // and keeps z at 5.
    expectNear(chain.back()->getAbsolutePosition(), vector3df(0, 44, 5));
    UpdateNodeAbsoluteTransform(nullptr);
}

} // namespace
