#pragma once

#include "vantor/video/IImageWriter.h"

namespace vantor::video {

// Writes images as uncompressed top-down TGA files with the version-2 footer: 24-bit images as 24-bit
// files, 16-bit ones as A1R5G5B5 and every other as 32-bit B8G8R8A8.
class CImageWriterTGA : public IImageWriter {
public:
    bool isWriteableFileExtension(const char* fileName) const override;
    bool writeImage(io::IWriteFile* file, CImage* image, uint32_t parameter = 0) const override;
};

} // namespace vantor::video
