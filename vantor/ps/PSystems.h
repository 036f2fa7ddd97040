#pragma once

#include "vantor/ps/PColorModel.h"
#include "vantor/ps/PEmitterModel.h"
#include "vantor/ps/PForcesModel.h"
#include "vantor/ps/PGenerationModel.h"
#include "vantor/ps/PLifeModel.h"
#include "vantor/ps/PMotionModel.h"
#include "vantor/ps/PRenderDataBillboardModel.h"
#include "vantor/ps/PSManager.h"
#include "vantor/ps/PSizeModel.h"
#include "vantor/ps/PSpinModel.h"
#include "vantor/ps/SParticle.h"

namespace vantor::ps {

// A P system: the nine P models over one vector of SParticle records, drawn by the render data given.
template <class RenderData>
using PSystem = PSManager::Mixin<SParticle, PGenerationModel<SParticle>, PSizeModel<SParticle>, PColorModel<SParticle>,
                                 PEmitterModel<SParticle>, PMotionModel<SParticle>, PForcesModel<SParticle>,
                                 PSpinModel<SParticle>, PLifeModel<SParticle>, RenderData>;

// The four P systems: camera-facing quads (coloured, with or without normals) or mesh particles (positions and
// texture coordinates, with or without normals, no colour).
using PBillboardSystemWithNormals = PSystem<GNPSBillboardRenderDataWithNormals<SParticle>>;
using PBillboardSystem = PSystem<GNPSBillboardRenderData<SParticle>>;
using PMeshSystemWithNormals = PSystem<PMeshRenderDataWithNormals<SParticle>>;
using PMeshSystem = PSystem<PMeshRenderData<SParticle>>;

} // namespace vantor::ps
