#pragma once

#include "vantor/video/IImageDataInfo.h"
#include "vantor/video/IImageLoader.h"

#include <cstdint>

namespace vantor::video {

// The device's texture files: the legacy 52-byte PVR header with the tag "PVR!", then the data of each
// surface (6 for cube maps), each surface holding its mip levels from the largest. Compressed data
// (PVRTC, ETC, DXT) stays compressed. Images (first surface only) and textures.
class CImageLoaderPVR : public IImageLoader {
public:
    enum E_FLAGS : uint32_t {
        EF_PIXEL_TYPE = 0xFF,
        EF_MIPMAPS = 0x100,
        EF_TWIDDLED = 0x200,
        EF_CUBE_MAP = 0x1000,
        EF_VOLUME = 0x4000,
        EF_ALPHA = 0x8000,
    };

    // The file header, little-endian 32-bit words.
    struct SHeader {
        uint32_t headerSize;
        uint32_t height;
        uint32_t width;
        uint32_t mipMapCount;
        uint32_t flags;
        uint32_t dataSize;
        uint32_t bitsPerPixel;
        uint32_t redMask;
        uint32_t greenMask;
        uint32_t blueMask;
        uint32_t alphaMask;
        uint32_t tag;
        uint32_t surfaceCount;
    };
    static constexpr int32_t kHeaderSize = 52;

    // The pixel data of one texture data step.
    class CDataInfo : public IImageDataInfo {
    public:
        CDataInfo(uint32_t dataSize, uint32_t skip) : m_dataSize(dataSize), m_skip(skip) {}

        uint32_t getDataSize() const override { return m_dataSize; }
        uint32_t getSourcePitch(uint32_t) const override { return 0; }
        uint32_t getSkipSize() const override { return m_skip; }
        bool isNativeByteOrder() const override { return true; }
        bool isBottomUp() const override { return false; }

    private:
        uint32_t m_dataSize;
        uint32_t m_skip;
    };

    bool isALoadableFileExtension(const char* fileName) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    Ptr<CImage> loadImage(io::IReadFile* file) const override;
    bool canLoadTexture() const override { return true; }
    bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const override;
    bool loadTextureData(io::IReadFile* file, ITexture* texture, const STextureDesc& desc) const override;

    // The pixel format of a pixel type on the image path and on the texture path; EPF_UNKNOWN when the
    // path does not take the type.
    static E_PIXEL_FORMAT getImageFormat(uint32_t pixelType, bool alpha);
    static E_PIXEL_FORMAT getTextureFormat(uint32_t pixelType, bool alpha);
};

} // namespace vantor::video
