/*
 * Presents an image or a texture as surfaces of mip levels and writes the raw bytes of those
 * levels to a file. The describe functions fill in the layout, the size methods derive each
 * level's bytes from the format and the top size, and writeLevels walks the levels within each
 * surface. It uses the texture untested when no image is set, so hasData has to return true first.
 */
#include "vantor/video/STextureFileLayout.h"

#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/loadTextureData.h"

namespace vantor::video {

namespace {

// Texture levels are read from the client copy only, never through a device mapping.
constexpr uint32_t kClientReadAccess = 4;

// The file counts in signed 32 bits, so larger sizes are refused before the cast.
bool writeAll(io::IWriteFile* file, const void* bytes, uint32_t count) {
    return count <= INT32_MAX && file->write(bytes, static_cast<int32_t>(count)) == static_cast<int32_t>(count);
}

} // namespace

STextureFileLayout STextureFileLayout::describe(CImage* image) {
    STextureFileLayout layout;
    layout.image = image;
    layout.format = image->getPixelFormat();
    layout.width = image->getDimension().Width;
    layout.height = image->getDimension().Height;
    layout.hasMipmaps = image->hasMipmaps();
    return layout;
}

STextureFileLayout STextureFileLayout::describe(ITexture* texture) {
    const STextureDesc desc = texture->getTextureDesc();
    STextureFileLayout layout;
    layout.texture = texture;
    layout.kind = desc.type == ETT_CUBE_MAP ? EK_CUBE_MAP : desc.type == ETT_3D ? EK_VOLUME : EK_2D;
    layout.format = desc.format;
    layout.width = desc.width;
    layout.height = desc.height;
    // Depth stays at least 1, since it enters the level count and the volume sizes.
    layout.depth = desc.type == ETT_3D && desc.depth > 0 ? desc.depth : 1;
    layout.hasMipmaps = desc.hasMipmaps;
    return layout;
}

uint32_t STextureFileLayout::getLevelCount() const {
    return hasMipmaps ? getFullMipChainLength(width, height, depth) : 1;
}

uint32_t STextureFileLayout::getLevelSize(uint32_t level) const {
    return getPixelFormatMipLevelSize(format, width, height, level, false);
}

uint32_t STextureFileLayout::getVolumeLevelSize(uint32_t level) const {
    return getPixelFormatMipLevelSize3D(format, width, height, depth, level, false);
}

bool STextureFileLayout::hasData() const {
    if (format >= EPF_UNKNOWN || width == 0 || height == 0) {
        return false;
    }
    // The image's list starts at level 1, hence the added 1: an 8 x 8 image with mipmaps counts 4
    // levels and needs 3 in the list.
    if (image != nullptr) {
        // Every level the header will count must be in the image's list.
        return image->getData() != nullptr && image->getLevelCount() + 1 >= getLevelCount();
    }
    if (texture == nullptr) {
        return false;
    }
    // A trial lock of the first level tells whether pixels can be read; it is released at once.
    void* pixels = texture->lock(kClientReadAccess, 0, 0);
    if (pixels != nullptr) {
        texture->unlock();
    }
    return pixels != nullptr;
}

bool STextureFileLayout::writeLevels(io::IWriteFile* file, bool withSlices) const {
    const uint32_t levels = getLevelCount();
    for (uint32_t surface = 0; surface < getSurfaceCount(); ++surface) {
        for (uint32_t level = 0; level < levels; ++level) {
            const uint32_t size = withSlices ? getVolumeLevelSize(level) : getLevelSize(level);
            if (image != nullptr) {
                // An image whose list stops early has no more levels to give.
                const void* pixels = image->getLevelData(level);
                if (pixels == nullptr || size == 0 || !writeAll(file, pixels, size)) {
                    return false;
                }
                continue;
            }
            const void* pixels = texture->lock(kClientReadAccess, surface, level);
            if (pixels == nullptr) {
                return false;
            }
            const bool written = size != 0 && writeAll(file, pixels, size);
            // Unlocked before the result is looked at, so that a failed write does not leave the
            // level locked.
            texture->unlock();
            if (!written) {
                return false;
            }
        }
    }
    return true;
}

} // namespace vantor::video
