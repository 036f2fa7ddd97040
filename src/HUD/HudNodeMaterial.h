#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor::video {
class CMaterial;
class IVideoDriver;
} // namespace vantor::video

// The material of the HUD's own drawn nodes (the ammunition bar, the button icons, the number batches): the
// decals' vertex-colour effect with the technique of that name (by default the additive one that ignores
// depth). Null without a driver or the effect.
vantor::Ptr<vantor::video::CMaterial> CreateHudNodeMaterial(vantor::video::IVideoDriver* driver,
                                                            const char* technique = "AdditiveNoZ");
