#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::video {
class CMaterial;
class IVideoDriver;
} // namespace vantor::video

// The material of the HUD's own drawn nodes (the ammunition bar, the button icons): the decals' vertex-colour
// effect with its additive technique that ignores depth. Null without a driver or the effect.
vantor::Ptr<vantor::video::CMaterial> CreateHudNodeMaterial(vantor::video::IVideoDriver* driver);
