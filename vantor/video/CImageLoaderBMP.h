#pragma once

#include "vantor/video/IImageLoader.h"

namespace vantor::video {

// Windows bitmaps: 1-, 4- and 8-bit palette images (plain and run-length encoded), 16- and 32-bit
// pixels (plain or with bit-field masks) and 24-bit pixels. Palette images load as R5G5B5A1.
class CImageLoaderBMP : public IImageLoader {
public:
    bool isALoadableFileExtension(const char* fileName) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    Ptr<CImage> loadImage(io::IReadFile* file) const override;
};

} // namespace vantor::video
