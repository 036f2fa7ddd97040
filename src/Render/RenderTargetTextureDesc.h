#pragma once

#include "vantor/core/dimension2d.h"
#include "vantor/video/STextureDesc.h"

#include <cstdint>

// A texture to render into: 2-D, one level, no mip levels; a size below 1 becomes 1.
inline vantor::video::STextureDesc RenderTargetTextureDesc(vantor::video::E_PIXEL_FORMAT format,
                                                           const vantor::core::dimension2d<int32_t>& size) {
    vantor::video::STextureDesc description;
    description.type = vantor::video::ETT_2D;
    description.format = format;
    description.width = static_cast<uint32_t>(size.Width > 0 ? size.Width : 1);
    description.height = static_cast<uint32_t>(size.Height > 0 ? size.Height : 1);
    description.depth = 1;
    description.isRenderTarget = true;
    return description;
}
