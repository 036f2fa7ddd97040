#pragma once

#include "vantor/video/IImageLoader.h"

namespace vantor::video {

// PNG files through libpng: every colour type and bit depth, interlaced or not, decoded to 8-bit RGB, or
// RGBA when the file has alpha (an alpha channel or transparency chunk).
class CImageLoaderPNG : public IImageLoader {
public:
    bool isALoadableFileExtension(const char* fileName) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    Ptr<CImage> loadImage(io::IReadFile* file) const override;
};

} // namespace vantor::video
