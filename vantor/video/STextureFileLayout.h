#pragma once

#include "vantor/io/IWriteFile.h"
#include "vantor/video/CImage.h"
#include "vantor/video/E_PIXEL_FORMAT.h"
#include "vantor/video/ITexture.h"

#include <cstdint>

namespace vantor::video {

// What the texture-file writers store: an image or a texture seen as surfaces (6 cube faces, else 1) of
// mip levels, each level at the pixel-format table's size.
struct STextureFileLayout {
    enum E_KIND : uint32_t {
        EK_2D = 1,
        EK_VOLUME = 2,
        EK_CUBE_MAP = 3,
    };

    E_KIND kind = EK_2D;
    E_PIXEL_FORMAT format = EPF_UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    // Every level down to 1 x 1 is present.
    bool hasMipmaps = false;
    // The source of the levels: exactly one of them is set.
    CImage* image = nullptr;
    ITexture* texture = nullptr;

    // An image: kind 2D, level 0 its pixels, levels 1 and up its level list.
    static STextureFileLayout describe(CImage* image);
    // A texture: its description (a single-level texture has no mipmaps) and its faces' levels.
    static STextureFileLayout describe(ITexture* texture);

    // 1 without mipmaps; else 1 + floor(log2) of the largest side.
    uint32_t getLevelCount() const;
    uint32_t getSurfaceCount() const { return kind == EK_CUBE_MAP ? 6 : 1; }
    // Bytes of one slice of the level (the block rule for compressed formats, never below the format's
    // minimum), and of all its slices.
    uint32_t getLevelSize(uint32_t level) const;
    uint32_t getVolumeLevelSize(uint32_t level) const;

    // False when the source has no pixels to write (a texture without a client copy).
    bool hasData() const;
    // Writes each surface's levels from the largest down, every slice of a volume level when withSlices is
    // set (else the first); false on a missing level or a short write.
    bool writeLevels(io::IWriteFile* file, bool withSlices) const;
};

} // namespace vantor::video
