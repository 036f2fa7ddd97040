#pragma once

#include "vantor/video/IImageDataInfo.h"
#include "vantor/video/IImageLoader.h"

#include <cstdint>

namespace vantor::video {

// Truevision TGA files: uncompressed true colour (type 2), uncompressed grey (type 3) and run-length
// true colour (type 10), 8, 16, 24 or 32 bits per pixel. Images and textures.
class CImageLoaderTGA : public IImageLoader {
public:
    // The 18-byte file header.
    struct SHeader {
        uint8_t idLength;
        uint8_t colorMapType;
        uint8_t imageType;
        uint16_t colorMapLength;
        uint8_t colorMapEntrySize;
        uint16_t width;
        uint16_t height;
        uint8_t pixelDepth;
        uint8_t descriptor;

        // Bytes of the colour map that follows the image ID.
        uint32_t getColorMapSize() const;
        // True when bit 0x20 of the descriptor is clear: rows go from the bottom up.
        bool isBottomUp() const { return (descriptor & 0x20) == 0; }
    };

    // The pixel data of one texture data step.
    class CDataInfo : public IImageDataInfo {
    public:
        CDataInfo(const SHeader* header, uint32_t dataSize) : m_header(header), m_dataSize(dataSize) {}

        uint32_t getDataSize() const override { return m_dataSize; }
        uint32_t getSourcePitch(uint32_t) const override { return 0; }
        uint32_t getSkipSize() const override { return 0; }
        bool isNativeByteOrder() const override { return true; }
        bool isBottomUp() const override { return m_header->isBottomUp(); }

    private:
        const SHeader* m_header;
        uint32_t m_dataSize;
    };

    bool isALoadableFileExtension(const char* fileName) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    Ptr<CImage> loadImage(io::IReadFile* file) const override;
    bool canLoadTexture() const override { return true; }
    bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const override;
    bool loadTextureData(io::IReadFile* file, ITexture* texture, const STextureDesc& desc) const override;
};

} // namespace vantor::video
