#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::scene {
class ISceneNode;
}
namespace vantor::video {
class CMaterial;
}

// The scene-node tree of a scene file built for the engine device's driver, or null when the file does not
// build or there is no device. The unbatched flag tells that the tree will not be handed to a zone's batch (the
// game's collada factory's scene flag takes it: its meshes get the game's buffer settings); with the skinning
// flag (the factory's skin flag) the skinned meshes take hardware-skinning techniques. A root of the game's
// collada factory (CColladaRootLODSceneNode) has its LOD sets built.
vantor::Ptr<vantor::scene::ISceneNode> ConstructColladaScene(const char* fileName, bool unbatched, bool skinning);

// Sets the material's technique to the first of its current technique and the next one that draws with
// hardware matrix skinning (its passes read the skin weights and indices, and the renderer has a bone
// palette); leaves it unchanged when neither does.
void SelectSupportedTechnique(vantor::video::CMaterial& material);
