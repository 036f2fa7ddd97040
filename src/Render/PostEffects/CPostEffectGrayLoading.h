#pragma once

#include "Render/PostEffects/CPostEffectGray.h"

// Effect 19 (technique "Gray"): the grey the loading screen shows over the last frame of a level.
class CPostEffectGrayLoading : public CPostEffectGray {};
