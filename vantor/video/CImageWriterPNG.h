#pragma once

#include "vantor/video/IImageWriter.h"

namespace vantor::video {

// Writes images as PNG files through libpng: grey, grey and alpha, RGB or RGBA with 8-bit channels
// (16-bit for L16), each format's channels in PNG's order. Formats PNG cannot hold as they are
// (packed, alpha only) are converted to 8-bit RGB or RGBA first; float, compressed, depth and stencil
// formats are refused.
class CImageWriterPNG : public IImageWriter {
public:
    bool isWriteableFileExtension(const char* fileName) const override;
    bool writeImage(io::IWriteFile* file, CImage* image, uint32_t parameter = 0) const override;
};

} // namespace vantor::video
