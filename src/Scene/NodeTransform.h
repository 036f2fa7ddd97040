#pragma once

#include "vantor/core/vector3d.h"
#include "vantor/scene/ISceneNode.h"

// The transform of a node relative to an ancestor: the relative transforms of the node and its
// ancestors up to, but not including, stopNode, composed so that the node's own applies first.
// Answers the composed translation; node is left at stopNode (or null when the chain ended first).
vantor::core::vector3df GetAbsoluteTransformChain(vantor::scene::ISceneNode*& node,
                                                  const vantor::scene::ISceneNode* stopNode);

// Brings the absolute transforms of the node and its ancestors up to date, from the topmost down.
void UpdateNodeAbsoluteTransform(vantor::scene::ISceneNode* node);
