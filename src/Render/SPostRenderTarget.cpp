#include "Render/SPostRenderTarget.h"

#include "vantor/video/CTextureManager.h"

void SPostRenderTarget::Release() {
    // The target holds its attachments: it goes first, so that the texture manager is left holding the colour
    // texture alone and lets it go.
    renderTarget = nullptr;
    depthTexture = nullptr;
    vantor::video::releaseTextureReference(colorTexture);
}
