#pragma once

#include "Scene/TGameData.h"

#include <cstdint>

namespace vantor::scene {
class ISceneNode;
}

// Sets or clears the bits on the node's record (TGameData). Setting creates the record (from the running
// level; nothing happens without one); clearing on a node without a record creates none.
void SetNodeGameDataFlags(vantor::scene::ISceneNode* node, uint32_t bits, bool set);
// SetNodeGameDataFlags on every mesh-like node of the subtree ("daeM", "daeg", "daem", "daes").
void SetNodeTreeGameDataFlags(vantor::scene::ISceneNode* node, uint32_t bits, bool set);
