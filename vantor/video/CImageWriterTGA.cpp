/*
 * Builds an uncompressed TGA file from an image: an 18-byte header, the pixel rows and a 26-byte
 * footer. writeImage checks the image and settles on one of three output layouts before it writes
 * a byte, so a refused format or size leaves the file untouched. Rows are converted one at a time
 * through a single reused buffer, which keeps the extra memory at one output row whatever the
 * image height. A short write counts as a failure.
 */
#include "vantor/video/CImageWriterTGA.h"

#include "vantor/memory/CProcessBufferBlock.h"
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/convertPixels.h"

#include <cstring>

namespace vantor::video {

namespace {

constexpr int32_t kWrittenHeaderSize = 18;
constexpr int32_t kWrittenFooterSize = 26;

bool writeAll(io::IWriteFile* file, const void* bytes, int32_t count) {
    return file->write(bytes, count) == count;
}

} // namespace

bool CImageWriterTGA::isWriteableFileExtension(const char* fileName) const {
    return fileName != nullptr &&
           (std::strstr(fileName, ".tga") != nullptr || std::strstr(fileName, ".TGA") != nullptr);
}

bool CImageWriterTGA::writeImage(io::IWriteFile* file, CImage* image, uint32_t) const {
    if (file == nullptr || image == nullptr || image->getPixelFormat() >= EPF_UNKNOWN) {
        return false;
    }
    // Block-compressed rows cannot be converted one pixel row at a time.
    const SPixelFormatDesc& desc = PixelFormatDescs[image->getPixelFormat()];
    if ((desc.flags & EPFF_COMPRESSED) != 0) {
        return false;
    }
    E_PIXEL_FORMAT outputFormat = EPF_B8G8R8A8;
    // The low four bits of the descriptor count the alpha bits and bit 5 puts the first row at the
    // top: 0x28 means 8 alpha bits, 0x20 none and 0x21 one.
    uint8_t descriptor = 0x28;
    if (desc.bitsPerPixel == 24) {
        outputFormat = EPF_B8G8R8;
        descriptor = 0x20;
    } else if (desc.bitsPerPixel == 16) {
        outputFormat = EPF_A1R5G5B5;
        descriptor = 0x21;
    }
    const core::dimension2d<uint32_t>& size = image->getDimension();
    if (size.Width > 0xFFFF || size.Height > 0xFFFF) {
        return false;
    }
    uint8_t header[kWrittenHeaderSize] = {};
    header[2] = 2;
    // Sizes are stored low byte first: a width of 300 (0x012C) gives 0x2C, then 0x01.
    header[12] = static_cast<uint8_t>(size.Width);
    header[13] = static_cast<uint8_t>(size.Width >> 8);
    header[14] = static_cast<uint8_t>(size.Height);
    header[15] = static_cast<uint8_t>(size.Height >> 8);
    header[16] = PixelFormatDescs[outputFormat].bitsPerPixel;
    header[17] = descriptor;
    if (!writeAll(file, header, kWrittenHeaderSize) || image->getData() == nullptr) {
        return false;
    }

    const uint32_t rowSize = getPixelFormatPitch(outputFormat, size.Width);
    core::CProcessBufferBlock row(rowSize);
    bool rowsWritten = row.get() != nullptr;
    const auto* pixels = static_cast<const uint8_t*>(image->getData());
    for (uint32_t y = 0; rowsWritten && y < size.Height; ++y) {
        rowsWritten =
            convertPixels(image->getPixelFormat(), pixels + std::size_t{y} * image->getPitch(),
                          static_cast<int32_t>(image->getPitch()), outputFormat, row.get(), 0, size.Width, 1, false) &&
            writeAll(file, row.get(), static_cast<int32_t>(rowSize));
    }

    uint8_t footer[kWrittenFooterSize] = {};
    // The eight zero bytes before the signature say that there is no extension or developer area;
    // the 18 bytes copied are 17 characters and the closing zero.
    std::memcpy(footer + 8, "TRUEVISION-XFILE.", 18);
    return writeAll(file, footer, kWrittenFooterSize) && rowsWritten;
}

} // namespace vantor::video
