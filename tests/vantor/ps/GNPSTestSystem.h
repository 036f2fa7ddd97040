#pragma once

// A GNPS system composed of the engine's GNPS models, with the tests' render data (which keeps the bounding box).

#include "tests/vantor/ps/ParticleTestModels.h"

#include "vantor/ps/GNPSColorModel.h"
#include "vantor/ps/GNPSGenerationModel.h"
#include "vantor/ps/GNPSLifeModel.h"
#include "vantor/ps/GNPSMotionModel.h"
#include "vantor/ps/GNPSSizeModel.h"
#include "vantor/ps/GNPSSpinModel.h"
#include "vantor/ps/PEmitterModel.h"
#include "vantor/ps/PForcesModel.h"

namespace tests::ps {

using GNPSTestSystem =
    PSManager::Mixin<GNPSParticle, GNPSGenerationModel<GNPSParticle>, GNPSSizeModel<GNPSParticle>,
                     GNPSColorModel<GNPSParticle>, PEmitterModel<GNPSParticle>, GNPSMotionModel<GNPSParticle>,
                     PForcesModel<GNPSParticle>, GNPSSpinModel<GNPSParticle>, GNPSLifeModel<GNPSParticle>,
                     TestRenderDataModel<GNPSParticle>>;

} // namespace tests::ps
