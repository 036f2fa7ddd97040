#pragma once

#include "vantor/core/dimension2d.h"
#include "vantor/io/IReadFile.h"
#include "vantor/video/IImageDataInfo.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/STextureDesc.h"

#include <cstdint>

namespace vantor::video {

// Reads a texture file's pixel data into an existing texture, level by level and face by face (6 faces
// for cube maps): the file's format and size after the skipped levels, and whether it holds mip-maps,
// come from the header description; the data's layout from the data description. The file stands just
// after its header. Data of another pixel format or stored bottom-up is converted through a scratch
// level; file levels the texture lacks are skipped. Logs "loading %s: read error" for data that ends
// early or overruns the described size, "loading %s: map failed" when a level cannot be locked and
// "loading %s: out of memory"; false on any failure.
bool loadTextureData(io::IReadFile* file, const IImageDataInfo& info, const STextureDesc& header, ITexture* texture);

// The file level whose size equals the texture's: the number of halvings of the file's width and height
// (each while above 1) that reach it, 0 when they are equal at once; -1 when the texture is larger than
// the file or the halving stops (a side reaches 1) before the sizes meet.
int32_t findMipLevelForSize(uint32_t fileWidth, uint32_t fileHeight, const core::dimension2d<uint32_t>& size);

// The number of levels of a full mip chain for the size: 1 + floor(log2) of its largest side.
uint32_t getFullMipChainLength(uint32_t width, uint32_t height, uint32_t depth);

} // namespace vantor::video
