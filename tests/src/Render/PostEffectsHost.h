#pragma once

#include "Render/ISceneFrameHost.h"

class CPostEffectManager;

namespace vesk::test {

// The running level's side of the frame, for as long as it lives: its post-effect manager.
class PostEffectsHost : public ISceneFrameHost {
public:
    PostEffectsHost() { SetSceneFrameHost(this); }
    ~PostEffectsHost() override { SetSceneFrameHost(nullptr); }
    PostEffectsHost(const PostEffectsHost&) = delete;
    PostEffectsHost& operator=(const PostEffectsHost&) = delete;
    CPostEffectManager* GetPostEffectManager() override { return postEffects; }

    CPostEffectManager* postEffects = nullptr;
};

} // namespace vesk::test
