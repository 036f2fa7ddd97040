/*
 * Instantiates the batch templates once, matching the header's extern declarations.
 */
#include "Render/BatchSegmExtraData.h"

template class vantor::scene::CBatchMesh<BatchSegmExtraData>;
template class vantor::scene::SBatchMeshCompiler<CGameBatchMesh>;
template class vantor::scene::CBatchSceneNode<CGameBatchMesh>;
