#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::scene {
class ISceneNode;
}
namespace vantor::video {
class CMaterial;
}

// The scene-node tree of a scene file built for the engine device's driver through the engine's default collada
// factory (the game's, installed at start-up), or null when the file does not load or build or there is no
// device; the caller holds the one reference besides the tree's own. The scene flag becomes the game factory's
// (its meshes get the game's buffer settings, which put them on the device) unless the level holds it while it
// builds its scene: under the flag in force the file is cached as variant 0 and its copies of the geometry are
// released once the tree is built; without it, as variant 1 keeping them. The mesh flag becomes the factory's
// skin flag: skinned meshes take hardware-skinning techniques. A root of the game's factory
// (CColladaRootLODSceneNode) has its LOD sets built.
vantor::Ptr<vantor::scene::ISceneNode> ConstructColladaScene(const char* fileName, bool sceneFlag, bool meshFlag);

// Sets the material's technique to the first of its current technique and the next one that draws with
// hardware matrix skinning (its passes read the skin weights and indices, and the renderer has a bone
// palette); leaves it unchanged when neither does.
void SelectSupportedTechnique(vantor::video::CMaterial& material);
