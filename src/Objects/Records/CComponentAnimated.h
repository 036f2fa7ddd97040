#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// A scene node a mixer filter names; its value is read and kept, the filters do not use it.
struct CContainerFilterNode {
    vantor::core::stringc name;
    float value = 0.0f;

    static constexpr auto Fields() { return RecordFields<&CContainerFilterNode::name, &CContainerFilterNode::value>(); }
};

// A list of scene nodes that a mixer node of the animator tree drives or leaves alone.
struct CContainerFilter {
    std::vector<CContainerFilterNode> nodes;

    static constexpr auto Fields() { return RecordFields<&CContainerFilter::nodes>(); }
};

// Type id 12: what an animated object plays. An empty animation file gives an object without layers; an
// empty tree file gives one layer bound to the object's node.
class CComponentAnimated : public TComponentData<CComponentAnimated, 12> {
public:
    // The scene database whose clips the object plays.
    vantor::core::stringc animationFile;
    // The clip played at start; empty: clip 0.
    vantor::core::stringc defaultClip;
    float defaultSpeed = 0.0f;
    bool defaultLoop = false;
    vantor::core::stringc treeFile;
    // Read and kept; the animation component does not use them.
    bool flagA = false;
    bool flagB = false;
    std::vector<CContainerFilter> filters;
    // The component writes and reads its state in saves.
    bool saveState = false;
    bool flagC = false;
    // The owner goes back to its object pool when a clip ends.
    bool returnToPool = false;

    static constexpr auto Fields() {
        return RecordFields<&CComponentAnimated::animationFile, &CComponentAnimated::defaultClip,
                            &CComponentAnimated::defaultSpeed, &CComponentAnimated::defaultLoop,
                            &CComponentAnimated::treeFile, &CComponentAnimated::flagA, &CComponentAnimated::flagB,
                            &CComponentAnimated::filters, &CComponentAnimated::saveState, &CComponentAnimated::flagC,
                            &CComponentAnimated::returnToPool>();
    }
};
