#pragma once

#include "vantor/scene/ISceneNode.h"

class CVeskSceneManager;

// The game's culling context for the engine's culling walk: every visible node offers its render items, and
// each item is tested against the scene manager's current view frusta (CVeskSceneManager::IsBoxCulled) by the
// culling type the node gives for it.
struct SCameraVESKContext {
    CVeskSceneManager* manager = nullptr;

    struct STraits {
        // No test of a node as a whole: its items are tested, and its children are walked whatever they give.
        static int testNode(SCameraVESKContext& /*context*/, vantor::scene::ISceneNode& /*node*/) { return 2; }
        // 0 (culled) or 2 (kept) for one render item, by its world box and culling type.
        static int testData(SCameraVESKContext& context, vantor::scene::ISceneNode& node, const void* item);
    };
};
