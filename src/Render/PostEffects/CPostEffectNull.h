#pragma once

#include "Render/PostEffects/CPostEffect.h"

// Effects 0 and 1 on the technique "Null": a plain copy of the input into the next target. Effect 0 copies the
// frame for the screen copy; effect 1 brings the copy to the screen when no other effect runs.
class CPostEffectNull : public CPostEffect {};
