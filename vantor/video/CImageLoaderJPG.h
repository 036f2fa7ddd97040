#pragma once

#include "vantor/video/IImageLoader.h"

namespace vantor::video {

// JPEG files through libjpeg: baseline, progressive and greyscale, decoded to 8-bit RGB from one
// in-memory copy of the file; a file that ends early decodes as far as its data goes.
class CImageLoaderJPG : public IImageLoader {
public:
    bool isALoadableFileExtension(const char* fileName) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    Ptr<CImage> loadImage(io::IReadFile* file) const override;
};

} // namespace vantor::video
