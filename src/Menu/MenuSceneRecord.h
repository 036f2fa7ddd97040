#pragma once

#include "Objects/Records/CComponentBase.h"
#include "Objects/Records/CComponentMesh.h"

#include "vantor/IReferenceCounted.h"

namespace vantor::scene {
class ISceneNode;
}

// The scene file of a 3-D menu record (background, object, screen placement) built as a node tree, with the
// record's id, position, rotation (degrees) and scale. The node is not attached to the scene. A file that
// does not build is logged and gives an empty node with the same transform, so the record still places.
vantor::Ptr<vantor::scene::ISceneNode> BuildMenuSceneNode(const CComponentBase& base, const CComponentMesh& mesh,
                                                         const char* objectName);
