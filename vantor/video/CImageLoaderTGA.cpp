#include "vantor/video/CImageLoaderTGA.h"

#include "vantor/ILogSink.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/io/LittleEndian.h"
#include "vantor/os/Printer.h"
#include "vantor/video/convertPixels.h"
#include "vantor/video/loadTextureData.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace vantor::video {

namespace {

constexpr int32_t kTgaHeaderSize = 18;
constexpr int32_t kTgaFooterSize = 26;
constexpr char kSignature[] = "TRUEVISION-XFILE.";

// Seeks to 0, reads the header and skips the image ID. Only the types 2, 3 and 10 pass.
bool readHeader(io::IReadFile* file, CImageLoaderTGA::SHeader& header) {
    uint8_t raw[kTgaHeaderSize];
    if (file == nullptr || !file->seek(0) || file->read(raw, kTgaHeaderSize) != kTgaHeaderSize) {
        return false;
    }
    header.idLength = raw[0];
    header.colorMapType = raw[1];
    header.imageType = raw[2];
    header.colorMapLength = io::readLittleEndian16(raw + 5);
    header.colorMapEntrySize = raw[7];
    header.width = io::readLittleEndian16(raw + 12);
    header.height = io::readLittleEndian16(raw + 14);
    header.pixelDepth = raw[16];
    header.descriptor = raw[17];
    if (!file->seek(header.idLength, true)) {
        return false;
    }
    if (header.imageType != 2 && header.imageType != 3 && header.imageType != 10) {
        os::Printer::logHint("Unsupported TGA file type", file->getFileName(), ELL_ERROR);
        return false;
    }
    return true;
}

// The format of the file's pixels; EPF_UNKNOWN for a depth other than 8, 16, 24 or 32.
E_PIXEL_FORMAT fileFormatOf(const CImageLoaderTGA::SHeader& header) {
    switch (header.pixelDepth) {
    case 8:
        return EPF_L8;
    case 16:
        return EPF_A1R5G5B5;
    case 24:
        return EPF_B8G8R8;
    case 32:
        return EPF_B8G8R8A8;
    default:
        return EPF_UNKNOWN;
    }
}

// The file's format, or EPF_UNKNOWN after logging that the depth is not supported or the size is
// outside what the loader decodes.
E_PIXEL_FORMAT checkedFileFormat(io::IReadFile* file, const CImageLoaderTGA::SHeader& header) {
    const E_PIXEL_FORMAT format = fileFormatOf(header);
    if (format == EPF_UNKNOWN) {
        os::Printer::logHint("Unsupported TGA format", file->getFileName(), ELL_ERROR);
        return EPF_UNKNOWN;
    }
    if (header.width == 0 || header.height == 0 || header.width > IImageLoader::kMaxImageSide ||
        header.height > IImageLoader::kMaxImageSide) {
        return EPF_UNKNOWN;
    }
    return format;
}

uint32_t pixelBytesOf(const CImageLoaderTGA::SHeader& header) {
    return uint32_t{header.width} * header.height * (header.pixelDepth / 8);
}

uint32_t remainingBytes(io::IReadFile* file) {
    const int32_t remaining = file->getSize() - file->getPos();
    return remaining > 0 ? static_cast<uint32_t>(remaining) : 0;
}

// Decodes the run-length packets that follow the file position into width x height pixels, in engine
// memory that a memory read file can own. A packet that would run past the image is cut at its end;
// data that ends before the image is full fails. Null on failure.
CImage::PixelBuffer decodeRunLength(io::IReadFile* file, const CImageLoaderTGA::SHeader& header) {
    const uint32_t pixelSize = header.pixelDepth / 8;
    const uint64_t pixelCount = uint64_t{header.width} * header.height;
    // A packet covers at most 128 pixels: a file too short to fill the image is refused before the
    // image's memory is taken.
    const uint32_t available = remainingBytes(file);
    if (available < (pixelCount + 127) / 128 * (1 + pixelSize)) {
        return nullptr;
    }
    CImage::PixelBuffer input(CImage::allocatePixels(available));
    CImage::PixelBuffer output(CImage::allocatePixels(pixelCount * pixelSize));
    if (input == nullptr || output == nullptr ||
        file->read(input.get(), static_cast<int32_t>(available)) != static_cast<int32_t>(available)) {
        return nullptr;
    }
    const uint64_t outputSize = pixelCount * pixelSize;
    uint64_t written = 0;
    uint32_t at = 0;
    while (written < outputSize) {
        if (at >= available) {
            return nullptr;
        }
        const uint8_t packet = input.get()[at++];
        const uint64_t count = (packet & 0x7F) + 1u;
        const uint64_t bytes = std::min(count * pixelSize, outputSize - written);
        if ((packet & 0x80) != 0) {
            if (available - at < pixelSize) {
                return nullptr;
            }
            for (uint64_t i = 0; i < bytes; i += pixelSize) {
                std::memcpy(output.get() + written + i, input.get() + at, pixelSize);
            }
            at += pixelSize;
        } else {
            if (available - at < bytes) {
                return nullptr;
            }
            std::memcpy(output.get() + written, input.get() + at, bytes);
            // Pixels of the packet past the image's end are skipped.
            at += static_cast<uint32_t>(std::min<uint64_t>(count * pixelSize, available - at));
        }
        written += bytes;
    }
    return output;
}

} // namespace

uint32_t CImageLoaderTGA::SHeader::getColorMapSize() const {
    return colorMapType != 0 ? uint32_t{colorMapLength} * ((colorMapEntrySize + 7u) / 8u) : 0;
}

bool CImageLoaderTGA::isALoadableFileExtension(const char* fileName) const {
    return fileName != nullptr &&
           (std::strstr(fileName, ".tga") != nullptr || std::strstr(fileName, ".TGA") != nullptr);
}

bool CImageLoaderTGA::isALoadableFileFormat(io::IReadFile* file) const {
    uint8_t footer[kTgaFooterSize];
    return file != nullptr && file->getSize() >= kTgaFooterSize && file->seek(file->getSize() - kTgaFooterSize) &&
           file->read(footer, kTgaFooterSize) == kTgaFooterSize &&
           std::memcmp(footer + 8, kSignature, sizeof kSignature) == 0;
}

Ptr<CImage> CImageLoaderTGA::loadImage(io::IReadFile* file) const {
    SHeader header;
    if (!readHeader(file, header)) {
        return nullptr;
    }
    const E_PIXEL_FORMAT sourceFormat = checkedFileFormat(file, header);
    if (sourceFormat == EPF_UNKNOWN || !file->seek(static_cast<int32_t>(header.getColorMapSize()), true)) {
        return nullptr;
    }
    // The file's pixels and the image converted from them, of the same size.
    if (!fitsDecodedSizeLimit(file->getFileName(), header.width, header.height, 2 * uint64_t{pixelBytesOf(header)})) {
        return nullptr;
    }
    CImage::PixelBuffer pixels;
    if (header.imageType == 10) {
        pixels = decodeRunLength(file, header);
    } else {
        const uint32_t size = pixelBytesOf(header);
        if (remainingBytes(file) < size) {
            return nullptr;
        }
        pixels.reset(CImage::allocatePixels(size));
        if (pixels != nullptr && file->read(pixels.get(), static_cast<int32_t>(size)) != static_cast<int32_t>(size)) {
            pixels.reset();
        }
    }
    if (pixels == nullptr) {
        return nullptr;
    }
    const E_PIXEL_FORMAT imageFormat = sourceFormat == EPF_B8G8R8 ? EPF_R8G8B8 : sourceFormat;
    Ptr<CImage> image(new CImage(imageFormat, {header.width, header.height}));
    if (image->getData() == nullptr ||
        !convertPixels(sourceFormat, pixels.get(), 0, imageFormat, image->getData(),
                       static_cast<int32_t>(image->getPitch()), header.width, header.height, header.isBottomUp())) {
        return nullptr;
    }
    return image;
}

bool CImageLoaderTGA::loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const {
    SHeader header;
    if (!readHeader(file, header)) {
        return false;
    }
    const E_PIXEL_FORMAT format = checkedFileFormat(file, header);
    if (format == EPF_UNKNOWN ||
        !fitsDecodedSizeLimit(file->getFileName(), header.width, header.height, pixelBytesOf(header))) {
        return false;
    }
    desc.format = format;
    desc.width = header.width;
    desc.height = header.height;
    return true;
}

bool CImageLoaderTGA::loadTextureData(io::IReadFile* file, ITexture* texture, const STextureDesc& desc) const {
    SHeader header;
    if (!readHeader(file, header)) {
        return false;
    }
    if (desc.width != header.width || desc.height != header.height) {
        os::Printer::logHint("TGA Format does not support loading of low res mipmap", file->getFileName(), ELL_ERROR);
        return false;
    }
    const E_PIXEL_FORMAT format = checkedFileFormat(file, header);
    if (format == EPF_UNKNOWN || !file->seek(static_cast<int32_t>(header.getColorMapSize()), true)) {
        return false;
    }
    STextureDesc fileDesc = desc;
    fileDesc.format = format;
    fileDesc.hasMipmaps = false;
    fileDesc.depth = 1;
    // The data size is the pixels' alone: the footer and any extension area after them are no pixels.
    const CDataInfo info(&header, pixelBytesOf(header));
    if (header.imageType != 10) {
        return video::loadTextureData(file, info, fileDesc, texture);
    }
    CImage::PixelBuffer decoded = decodeRunLength(file, header);
    if (decoded == nullptr) {
        return false;
    }
    Ptr<io::IReadFile> pixels = io::createMemoryReadFile(decoded.release(), static_cast<int32_t>(pixelBytesOf(header)),
                                                         file->getFileName(), true);
    return video::loadTextureData(pixels.get(), info, fileDesc, texture);
}

} // namespace vantor::video
