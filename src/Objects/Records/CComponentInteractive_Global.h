#pragma once

#include "Objects/ComponentRecord.h"

#include <cstdint>
#include <vector>

// One capsule of an interactive object's use volume: a segment along its own Z axis.
struct CContainerCapsule_ {
    float length = 0.0f;
    float radius = 0.0f;
    vantor::core::vector3df position;
    // Euler angles in degrees
    vantor::core::vector3df rotation;
    // The node whose world transform carries the capsule; empty for the owner's own node
    vantor::core::stringc node;

    static constexpr auto Fields() {
        return RecordFields<&CContainerCapsule_::length, &CContainerCapsule_::radius, &CContainerCapsule_::position,
                            &CContainerCapsule_::rotation, &CContainerCapsule_::node>();
    }
};

// A 3-D button of an interactive object: its node and the node shown while it is held.
struct CContainerNodes_ {
    vantor::core::stringc node;
    vantor::core::stringc pressedNode;

    static constexpr auto Fields() { return RecordFields<&CContainerNodes_::node, &CContainerNodes_::pressedNode>(); }
};

// A 2-D button of an interactive object, drawn from the controls sprite sheet.
struct CContainerInteractiveButton {
    int32_t frame = 0;
    int32_t pressedFrame = 0;
    // Enabled when first shown
    bool enabled = false;

    static constexpr auto Fields() {
        return RecordFields<&CContainerInteractiveButton::frame, &CContainerInteractiveButton::pressedFrame,
                            &CContainerInteractiveButton::enabled>();
    }
};

// Type id 69: configures the interactive behaviour (type 68) of one object: its use volume, its 3-D use
// and button nodes, its sounds, its 2-D buttons and how it is used.
class CComponentInteractive_Global : public TComponentData<CComponentInteractive_Global, 69> {
public:
    std::vector<CContainerCapsule_> capsules;
    // The 3-D use node; the three node names are looked up only when this one is set
    vantor::core::stringc useNode;
    vantor::core::stringc usePressedNode;
    vantor::core::stringc usedNode;
    std::vector<CContainerNodes_> buttonNodes;
    vantor::core::stringc enterSound;
    vantor::core::stringc exitSound;
    vantor::core::stringc useSound;
    vantor::core::stringc releaseSound;
    // Used with the tool weapon
    bool toolUse = false;
    // Using it puts the player into the station mode
    bool stationUse = false;
    bool stationFlag = false;
    // The node whose position and Y axis the player's tool and station modes read
    vantor::core::stringc attachNode;
    // Uses and releases are sent to the peers of a multiplayer game
    bool notifyNetwork = false;
    std::vector<CContainerInteractiveButton> buttons;
    // Entering range uses the object at once
    bool useOnEnter = false;

    static constexpr auto Fields() {
        using C = CComponentInteractive_Global;
        return RecordFields<&C::capsules, &C::useNode, &C::usePressedNode, &C::usedNode, &C::buttonNodes,
                            &C::enterSound, &C::exitSound, &C::useSound, &C::releaseSound, &C::toolUse, &C::stationUse,
                            &C::stationFlag, &C::attachNode, &C::notifyNetwork, &C::buttons, &C::useOnEnter>();
    }
};
