#pragma once

#include "vantor/video/IImageDataInfo.h"
#include "vantor/video/IImageLoader.h"

#include <cstdint>

namespace vantor::video {

// DirectDraw Surface files: the magic "DDS ", a 124-byte header, then the data of each face (6 for cube
// maps), each face holding its mip levels from the largest. Images are decoded from DXT files only;
// textures take the compressed formats named by FourCC codes and every uncompressed format whose
// channel masks match one of the engine's.
class CImageLoaderDDS : public IImageLoader {
public:
    enum E_FLAGS : uint32_t {
        EF_CAPS = 0x1,
        EF_PITCH = 0x8,
        EF_PIXEL_FORMAT = 0x1000,
        EF_LINEAR_SIZE = 0x80000,
        EF_DEPTH = 0x800000,
    };
    enum E_PIXEL_FORMAT_FLAGS : uint32_t {
        EPF_FLAG_ALPHA_PIXELS = 0x1,
        EPF_FLAG_ALPHA = 0x2,
        EPF_FLAG_FOURCC = 0x4,
        EPF_FLAG_RGB = 0x40,
        EPF_FLAG_LUMINANCE = 0x20000,
    };
    enum E_CAPS2 : uint32_t {
        EC2_CUBE_MAP = 0x200,
        EC2_CUBE_MAP_FACES = 0xFC00,
        EC2_VOLUME = 0x200000,
    };

    // The header after the magic, little-endian 32-bit words.
    struct SHeader {
        uint32_t headerSize;
        uint32_t flags;
        uint32_t height;
        uint32_t width;
        uint32_t pitchOrLinearSize;
        uint32_t depth;
        uint32_t mipMapCount;
        uint32_t pixelFormatSize;
        uint32_t pixelFormatFlags;
        uint8_t fourCC[4];
        uint32_t bitCount;
        uint32_t redMask;
        uint32_t greenMask;
        uint32_t blueMask;
        uint32_t alphaMask;
        uint32_t caps;
        uint32_t caps2;
    };
    // Magic and header: the pixel data starts here.
    static constexpr int32_t kDataOffset = 128;

    // The header from its 124 bytes (the file's bytes 4 to 127).
    static void decodeHeader(const uint8_t* bytes, SHeader& header);
    // The pixel format the texture path takes from the header: its FourCC code, or its channel masks;
    // EPF_UNKNOWN when neither names one. Writers check with it that what they store reads back.
    static E_PIXEL_FORMAT getTextureFormat(const SHeader& header);

    // The pixel data of one texture data step.
    class CDataInfo : public IImageDataInfo {
    public:
        CDataInfo(const SHeader* header, uint32_t dataSize, uint32_t skip)
            : m_header(header), m_dataSize(dataSize), m_skip(skip) {}

        uint32_t getDataSize() const override { return m_dataSize; }
        // The header's pitch describes the file's first level, and only when that level is read.
        uint32_t getSourcePitch(uint32_t level) const override {
            return level == 0 && m_skip == 0 && (m_header->flags & EF_PITCH) != 0 ? m_header->pitchOrLinearSize : 0;
        }
        uint32_t getSkipSize() const override { return m_skip; }
        bool isNativeByteOrder() const override { return true; }
        bool isBottomUp() const override { return false; }

    private:
        const SHeader* m_header;
        uint32_t m_dataSize;
        uint32_t m_skip;
    };

    bool isALoadableFileExtension(const char* fileName) const override;
    bool isALoadableFileFormat(io::IReadFile* file) const override;
    Ptr<CImage> loadImage(io::IReadFile* file) const override;
    bool canLoadTexture() const override { return true; }
    bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const override;
    bool loadTextureData(io::IReadFile* file, ITexture* texture, const STextureDesc& desc) const override;
};

} // namespace vantor::video
