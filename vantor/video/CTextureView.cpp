/*
 * Forwards each device operation to the parent texture with its arguments unchanged, so a mapping
 * made through the view is the parent's own. The parent is not checked, so it must exist whenever
 * one of these is called.
 */
#include "vantor/video/CTextureView.h"

namespace vantor::video {

bool CTextureView::bindImpl(uint32_t flags, uint32_t timeoutMs) {
    return getParentTexture()->bindImpl(flags, timeoutMs);
}

bool CTextureView::unbindImpl(uint32_t flags, uint32_t timeoutMs) {
    return getParentTexture()->unbindImpl(flags, timeoutMs);
}

void* CTextureView::mapImpl(uint32_t access, uint32_t face, uint32_t level) {
    return getParentTexture()->mapImpl(access, face, level);
}

void CTextureView::unmapImpl() {
    getParentTexture()->unmapImpl();
}

void* CTextureView::getDeviceMapping() const {
    return getParentTexture()->getDeviceMapping();
}

void CTextureView::generateMipmapsImpl() {
    getParentTexture()->generateMipmapsImpl();
}

} // namespace vantor::video
