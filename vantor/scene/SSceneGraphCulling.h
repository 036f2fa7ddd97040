#pragma once

#include "vantor/core/aabbox3d.h"
#include "vantor/scene/ICullingDataConsumer.h"
#include "vantor/scene/ISceneNode.h"

#include <cstdint>

namespace vantor::scene {

// The parts of a culling walk. A context supplies the two tests through its STraits:
//   static int testNode(Context&, ISceneNode&)                 the node as a whole, by its cached world box
//   static int testData(Context&, ISceneNode&, const void*)    one culling part of a node
// each answering 0 (outside: reject), 1 (entirely inside) or 2 (crossing or not decided: accept). A game runs
// the same walk with a context of its own.
//
// The walk is pre-order and bounded by the root. A node that is not effectively visible is skipped with its
// subtree. A node found outside is skipped with its subtree; one found inside has its whole visible subtree
// registered without further tests (the flatten walk); any other hands its culling parts to the main consumer
// (test, then registration) and its children are walked.
template <class Context> struct SSceneGraphCullingTraversalTraits {
    using Traits = typename Context::STraits;

    // The main consumer: tests a part and registers it when it is still visible.
    struct SProcess final : ICullingDataConsumer {
        explicit SProcess(Context& context) : m_context(context) {}
        void consume(ISceneNode* node, const void* data) override {
            if (!node->isVisible(data) || Traits::testData(m_context, *node, data) == 0) {
                return;
            }
            if (node->isVisible(data)) {
                node->getRenderDelegate()->onRegisterSceneNodeInternal(data);
            }
        }
        Context& m_context;
    };

    // The flatten consumer: registers every visible part without testing.
    struct SFlattenProcess final : ICullingDataConsumer {
        void consume(ISceneNode* node, const void* data) override {
            if (node->isVisible(data)) {
                node->getRenderDelegate()->onRegisterSceneNodeInternal(data);
            }
        }
    };

    static bool isEffectivelyVisible(const ISceneNode& node) {
        constexpr uint32_t bits = ESNF_VISIBLE | ESNF_PARENT_VISIBLE;
        return (node.getFlags() & bits) == bits;
    }

    // Registers the visible subtree of a node found inside.
    static void flatten(ISceneNode& subtree) {
        SFlattenProcess consumer;
        subtree.walkSubtree([&consumer](ISceneNode& node) {
            if (!isEffectivelyVisible(node)) {
                return EWalk::SkipChildren;
            }
            node.getCullingData(consumer);
            return EWalk::Continue;
        });
    }

    // Culls and registers the subtree of root; answers the nodes visited (nodes inside a flattened subtree are
    // not counted).
    static uint32_t cull(ISceneNode& root, Context& context) {
        SProcess consumer(context);
        uint32_t visited = 0;
        root.walkSubtree([&](ISceneNode& node) {
            ++visited;
            if (!isEffectivelyVisible(node)) {
                return EWalk::SkipChildren;
            }
            switch (Traits::testNode(context, node)) {
            case 0:
                return EWalk::SkipChildren;
            case 1:
                flatten(node);
                return EWalk::SkipChildren;
            default:
                node.getCullingData(consumer);
                return EWalk::Continue;
            }
        });
        return visited;
    }
};

} // namespace vantor::scene
