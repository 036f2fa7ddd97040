#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>
#include <vector>

namespace vantor::scene {
class ISceneNode;
}

// The record the game hangs on an engine scene node (its game-data pointer). Records are owned by the
// running level and go with it; nodes only point at them.
struct TGameData {
    // Bits of flags.
    enum EFlag : uint32_t {
        FOREGROUND = 0x1,
        SCREEN_COPY = 0x2,
        LEVEL_LIGHT = 0x4,
        LIGHT_LINK_KEY = 0x8,
        MARKED_LIGHT = 0x10,
        SCREEN_COPY_ORDER = 0x20,
        SHADOW_PLANE = 0x40,
        GROUND_LAYER = 0x80,
    };

    virtual ~TGameData() = default;
    virtual void OnAttach() {}
    virtual void OnDetach() {}

    int32_t reserved = 0;
    uint32_t flags = 0;
};

// The light-link record the game hangs on a material (its game-data pointer): the node's light-link
// flag and the level lights its "light=" lines name. The level keeps one record per distinct value.
struct TGameDataLightMat : TGameData {
    TGameDataLightMat() { reserved = 1; }
    TGameDataLightMat(const TGameDataLightMat&) = default;
    TGameDataLightMat& operator=(const TGameDataLightMat&) = default;
    bool operator==(const TGameDataLightMat& other) const { return flags == other.flags && lights == other.lights; }

    // Not counted: the level's light list holds the nodes.
    std::vector<vantor::scene::ISceneNode*> lights;
};

// The node's record, or null.
TGameData* GetNodeGameData(const vantor::scene::ISceneNode& node);
// Sets or clears the bits on the node's record. Setting creates the record (from the running level; nothing
// happens without one); clearing on a node without a record creates none.
void SetNodeGameDataFlags(vantor::scene::ISceneNode* node, uint32_t bits, bool set);
// SetNodeGameDataFlags on every mesh-like node of the subtree ("daeM", "daeg", "daem", "daes").
void SetNodeTreeGameDataFlags(vantor::scene::ISceneNode* node, uint32_t bits, bool set);
