#pragma once

#include "vantor/video/IImageWriter.h"

namespace vantor::video {

// Writes images and textures as DirectDraw Surface files with every mip level and cube face: S3TC, PVRTC,
// ETC, ATC and 3DC formats under their FourCC codes, every other format through its bit count and channel
// masks.
class CImageWriterDDS : public IImageWriter {
public:
    // Any name containing ".dds" or ".DDS".
    bool isWriteableFileExtension(const char* fileName) const override;
    bool writeImage(io::IWriteFile* file, CImage* image, uint32_t parameter = 0) const override;
    // False for a texture that keeps no client copy.
    bool writeTexture(io::IWriteFile* file, ITexture* texture) const override;
};

} // namespace vantor::video
