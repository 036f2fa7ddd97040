#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>
#include <map>
#include <string>

namespace vantor::scene {
class ISceneNode;
}
namespace vantor::video {
class CMaterial;
}

// Materials of a scene tree by name. Names are the materials' pooled names: one name is one key, and the
// map's order is the names' text order, so walks over it repeat from run to run.
using NodeMaterialMap = std::map<std::string, vantor::Ptr<vantor::video::CMaterial>>;

// Walks the node's subtree depth first; every material of every static mesh node ("daem") goes into the map
// under its name, a later material of a name replacing the earlier one. Returns the number of nodes visited
// (0 for a null node).
uint32_t CollectNodeMaterials(NodeMaterialMap& materials, vantor::scene::ISceneNode* node);
