#pragma once

#include "vantor/ps/GNPSColorModel.h"
#include "vantor/ps/GNPSGenerationModel.h"
#include "vantor/ps/GNPSLifeModel.h"
#include "vantor/ps/GNPSMotionModel.h"
#include "vantor/ps/GNPSParticle.h"
#include "vantor/ps/GNPSSizeModel.h"
#include "vantor/ps/GNPSSpinModel.h"
#include "vantor/ps/PEmitterModel.h"
#include "vantor/ps/PForcesModel.h"
#include "vantor/ps/PRenderDataBillboardModel.h"
#include "vantor/ps/PSManager.h"

namespace vantor::ps {

// A GNPS system: the nine GNPS models over one particle vector, drawn by the render data given.
template <class RenderData>
using GNPSSystem =
    PSManager::Mixin<GNPSParticle, GNPSGenerationModel<GNPSParticle>, GNPSSizeModel<GNPSParticle>,
                     GNPSColorModel<GNPSParticle>, PEmitterModel<GNPSParticle>, GNPSMotionModel<GNPSParticle>,
                     PForcesModel<GNPSParticle>, GNPSSpinModel<GNPSParticle>, GNPSLifeModel<GNPSParticle>, RenderData>;

// The four GNPS systems: camera-facing quads or mesh particles, with or without baked normals.
using GNPSBillboardSystemWithNormals = GNPSSystem<GNPSBillboardRenderDataWithNormals<GNPSParticle>>;
using GNPSBillboardSystem = GNPSSystem<GNPSBillboardRenderData<GNPSParticle>>;
using GNPSMeshSystemWithNormals = GNPSSystem<GNPSMeshRenderDataWithNormals<GNPSParticle>>;
using GNPSMeshSystem = GNPSSystem<GNPSMeshRenderData<GNPSParticle>>;

} // namespace vantor::ps
