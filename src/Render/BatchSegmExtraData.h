#pragma once

#include "vantor/scene/CBatchMesh.h"
#include "vantor/scene/CBatchSceneNode.h"
#include "vantor/scene/SBatchMeshCompiler.h"

namespace vantor::scene {
class CMeshBuffer;
class ISceneNode;
} // namespace vantor::scene

// The game's record of one batch segment: the mesh buffer that was drawn and the scene node that drew it.
// Neither is counted: a static object's node leaves the scene once its geometry lives in the batch, so these
// are only followed for nodes known to be alive (the batch's dynamic segments hold their buffer and node
// counted in the segment itself).
struct BatchSegmExtraData {
    vantor::scene::CMeshBuffer* sourceBuffer = nullptr;
    vantor::scene::ISceneNode* sourceNode = nullptr;
};

// The batch mesh, its compiler and its scene node on the game's segment record; built once, in
// BatchSegmExtraData.cpp.
using CGameBatchMesh = vantor::scene::CBatchMesh<BatchSegmExtraData>;
using CGameBatchMeshCompiler = vantor::scene::SBatchMeshCompiler<CGameBatchMesh>;
using CGameBatchSceneNode = vantor::scene::CBatchSceneNode<CGameBatchMesh>;

extern template class vantor::scene::CBatchMesh<BatchSegmExtraData>;
extern template class vantor::scene::SBatchMeshCompiler<CGameBatchMesh>;
extern template class vantor::scene::CBatchSceneNode<CGameBatchMesh>;
