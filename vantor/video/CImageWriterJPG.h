#pragma once

#include "vantor/video/IImageWriter.h"

namespace vantor::video {

// Writes images as baseline JPEG files through libjpeg; the parameter is the quality (0 means 75).
// Block-compressed images are refused.
class CImageWriterJPG : public IImageWriter {
public:
    bool isWriteableFileExtension(const char* fileName) const override;
    bool writeImage(io::IWriteFile* file, CImage* image, uint32_t quality = 0) const override;
};

} // namespace vantor::video
