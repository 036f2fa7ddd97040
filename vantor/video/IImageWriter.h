#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/io/IWriteFile.h"
#include "vantor/video/CImage.h"
#include "vantor/video/ITexture.h"

#include <cstdint>

namespace vantor::video {

// Writes images (and, for texture formats, textures) to engine write files.
class IImageWriter : public IReferenceCounted {
public:
    // True when the file name is one this writer writes.
    virtual bool isWriteableFileExtension(const char* fileName) const = 0;
    // Writes the image; the parameter's meaning is the writer's (the JPEG quality). True on success.
    virtual bool writeImage(io::IWriteFile* file, CImage* image, uint32_t parameter = 0) const = 0;
    virtual bool writeTexture(io::IWriteFile* file, ITexture* texture) const {
        (void)file;
        (void)texture;
        return false;
    }
};

} // namespace vantor::video
