#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/video/IRenderTarget.h"
#include "vantor/video/ITexture.h"

// One off-screen target of the post-processing chain: the render target, its colour texture and the depth
// texture attached to it (the manager's shared depth texture for the two full-size targets, none for the others).
struct SPostRenderTarget {
    vantor::Ptr<vantor::video::IRenderTarget> renderTarget;
    vantor::Ptr<vantor::video::ITexture> colorTexture;
    vantor::Ptr<vantor::video::ITexture> depthTexture;

    // Takes the colour texture out of the texture manager when nothing else holds it, and drops all three.
    void Release();
};
