#pragma once

#include "vantor/video/IImageWriter.h"

namespace vantor::video {

// Writes images and textures as version-2 PVR files with every mip level and cube face. Formats without a
// PVR pixel type (A8L8, B8G8R8, A8R8G8B8, A8B8G8R8, PVRTC II, ATC, 3DC, RGB16F and every format after
// RGBA32F) are refused with a logged error and nothing written.
class CImageWriterPVR : public IImageWriter {
public:
    // Any name containing ".pvr" or ".PVR".
    bool isWriteableFileExtension(const char* fileName) const override;
    bool writeImage(io::IWriteFile* file, CImage* image, uint32_t parameter = 0) const override;
    // False for a texture that keeps no client copy.
    bool writeTexture(io::IWriteFile* file, ITexture* texture) const override;

    // The PVR pixel type code of the format; 0 when PVR files cannot hold it.
    static uint32_t getPixelTypeCode(E_PIXEL_FORMAT format);
};

} // namespace vantor::video
