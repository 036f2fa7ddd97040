#pragma once

// What every image loader's fuzz target does with its bytes: the content test, a decoded image read
// whole (a block too small for its size traps), and for texture loaders the texture header and the
// data read into a memory texture of that description and of the next smaller level. What was loaded is
// written back as DDS and PVR, whose writers read every level and face the description counts.
#include "tests/support/MemoryTexture.h"
#include "tools/vantor/StringWriteFile.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/video/CImageWriterDDS.h"
#include "vantor/video/CImageWriterPVR.h"
#include "vantor/video/IImageLoader.h"
#include "vantor/video/SPixelFormatDesc.h"

#include <cstddef>
#include <cstdint>

namespace fuzzimages {

// Touches every byte of every level so that the sanitizer sees a level that runs past its block.
inline void readImage(const vantor::video::CImage& image) {
    const vantor::core::dimension2d<uint32_t> size = image.getDimension();
    if (image.getData() == nullptr ||
        image.getDataSize() <
            vantor::video::getPixelFormatMipLevelSize(image.getPixelFormat(), size.Width, size.Height, 0, false)) {
        __builtin_trap();
    }
    volatile uint8_t sum = 0;
    for (uint32_t level = 0; level <= image.getLevelCount(); ++level) {
        const auto* bytes = static_cast<const uint8_t*>(image.getLevelData(level));
        if (bytes == nullptr) {
            __builtin_trap();
        }
        const uint32_t levelSize =
            vantor::video::getPixelFormatMipLevelSize(image.getPixelFormat(), size.Width, size.Height, level, false);
        for (uint32_t i = 0; i < levelSize; ++i) {
            sum = sum + bytes[i];
        }
    }
    image.getPixel(size.Width - 1, size.Height - 1);
}

// Writes the image or texture to memory as DDS and as PVR; large images are left out to keep runs quick.
inline void writeBack(vantor::video::CImage* image, vantor::video::ITexture* texture) {
    static const vantor::Ptr<vantor::video::CImageWriterDDS> dds(new vantor::video::CImageWriterDDS);
    static const vantor::Ptr<vantor::video::CImageWriterPVR> pvr(new vantor::video::CImageWriterPVR);
    for (const vantor::video::IImageWriter* writer : {static_cast<const vantor::video::IImageWriter*>(dds.get()),
                                                      static_cast<const vantor::video::IImageWriter*>(pvr.get())}) {
        vantor::Ptr<tools::StringWriteFile> file(new tools::StringWriteFile);
        if (image != nullptr && image->getDataSize() <= (16u << 20)) {
            writer->writeImage(file.get(), image);
        }
        if (texture != nullptr) {
            writer->writeTexture(file.get(), texture);
        }
    }
}

inline void readTexture(const vantor::video::IImageLoader& loader, vantor::io::IReadFile* file,
                        const vantor::video::STextureDesc& desc) {
    // Memory textures of every level of every face: keep them small.
    const uint32_t depth = desc.type == vantor::video::ETT_3D ? desc.depth : 1;
    const uint64_t bytes =
        uint64_t{vantor::video::getPixelFormatMipChainSize3D(desc.format, desc.width, desc.height, depth, 1, false)} *
        (desc.type == vantor::video::ETT_CUBE_MAP ? 6 : 1);
    if (desc.format >= vantor::video::EPF_UNKNOWN || bytes == 0 || bytes > (64u << 20)) {
        return;
    }
    vantor::Ptr<vantor::testing::MemoryTexture> texture(new vantor::testing::MemoryTexture(desc));
    if (loader.loadTextureData(file, texture.get(), desc)) {
        writeBack(nullptr, texture.get());
    }
}

inline void exercise(const vantor::video::IImageLoader& loader, const uint8_t* data, std::size_t size,
                     const char* name) {
    if (size > (1u << 20)) {
        return;
    }
    vantor::Ptr<vantor::io::IReadFile> file =
        vantor::io::createMemoryReadFile(data, static_cast<int32_t>(size), name, false);
    loader.isALoadableFileFormat(file.get());
    file->seek(0);
    if (vantor::Ptr<vantor::video::CImage> image = loader.loadImage(file.get())) {
        readImage(*image);
        writeBack(image.get(), nullptr);
    }
    vantor::video::STextureDesc desc;
    desc.format = vantor::video::EPF_A8R8G8B8;
    desc.width = desc.height = 1;
    if (!loader.canLoadTexture() || !loader.loadTextureHeader(file.get(), desc)) {
        return;
    }
    readTexture(loader, file.get(), desc);
    if (desc.hasMipmaps && desc.width > 1 && desc.height > 1) {
        desc.width /= 2;
        desc.height /= 2;
        desc.depth = desc.depth > 1 ? desc.depth / 2 : 1;
        readTexture(loader, file.get(), desc);
    }
}

} // namespace fuzzimages
