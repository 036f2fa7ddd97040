#pragma once

namespace vantor::video {
class CMaterial;
}

// Binds the running frame's screen copy (the first full-screen target of the level's post-effect chain) to the
// material's "ScreenTexture" and sets its "size" to (1, 1), so that the material reads what the frame drew
// before it. False, and nothing bound, when the material has no "ScreenTexture" or the frame has no post effects
// or copy yet; binding again later picks up a copy made since.
bool BindScreenTexture(vantor::video::CMaterial& material);
