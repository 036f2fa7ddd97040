/*
 * Decodes a PNG stream through libpng into a new image with 8 bits per channel. loadImage checks
 * the signature, creates the libpng structs and hands them to decodePng, which requests the pixel
 * conversions, allocates the image and lets libpng write the rows straight into it. The structs
 * stay with loadImage, which destroys them whether or not decoding worked. A library error during
 * decoding goes through reportPngError, which logs it and jumps back into decodePng, so it ends as
 * a null image.
 */
#include "vantor/video/CImageLoaderPNG.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstring>
#include <new>

namespace vantor::video {

namespace {

constexpr int32_t kSignatureSize = 8;

// libpng does not allow its error handler to return. The jump lands at the setjmp in decodePng,
// where the row table and the image are deleted.
void reportPngError(png_structp png, png_const_charp message) {
    os::Printer::logHint("PNG FATAL ERROR", message, ELL_ERROR);
    png_longjmp(png, 1);
}

void readPngData(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<io::IReadFile*>(png_get_io_ptr(png));
    // The file counts in int32_t, so a longer request is refused before the casts. A short read is
    // an error as well, because libpng expects exactly length bytes.
    if (length > INT32_MAX || file->read(data, static_cast<int32_t>(length)) != static_cast<int32_t>(length)) {
        png_error(png, "Read Error");
    }
}

// Decodes the file after its signature. A library error jumps back here: nothing in this frame has a
// destructor, and what it allocated is released by hand. Answers a new (uncounted) image or null.
CImage* decodePng(const IImageLoader& loader, png_structp png, png_infop info, io::IReadFile* file) {
    // Both pointers are assigned after setjmp and read after a jump back; without volatile their
    // values would be indeterminate there.
    CImage* volatile image = nullptr;
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png)) != 0) {
        delete[] rows;
        delete image;
        return nullptr;
    }
    png_set_read_fn(png, file, readPngData);
    // loadImage has already consumed the signature; without this call libpng would look for it in
    // the bytes of the first chunk.
    png_set_sig_bytes(png, kSignatureSize);
    // Sizes beyond what the engine decodes are refused before the rows are allocated.
    png_set_user_limits(png, IImageLoader::kMaxImageSide, IImageLoader::kMaxImageSide);
    // Ancillary chunks the library keeps (text, profiles) stay inside the limit too.
    png_set_chunk_malloc_max(png, static_cast<png_alloc_size_t>(loader.getDecodedSizeLimit()));
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    const bool grey = colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
    // The calls below only request conversions, which libpng applies as it reads the rows. A
    // 16-bit grey file with alpha, for example, is cut to 8 bits and its grey is spread over three
    // channels, which gives EPF_R8G8B8A8.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (bitDepth < 8) {
        if (grey) {
            png_set_expand_gray_1_2_4_to_8(png);
        } else {
            png_set_packing(png);
        }
    }
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
        png_set_tRNS_to_alpha(png);
    }
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    if (grey) {
        png_set_gray_to_rgb(png);
    }
    png_set_interlace_handling(png);
    // From here on the info struct describes the converted rows, not the file's. The format
    // choice, the size limit and the row size check below all depend on that.
    png_read_update_info(png, info);
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);

    const E_PIXEL_FORMAT format = colorType == PNG_COLOR_TYPE_RGB_ALPHA ? EPF_R8G8B8A8 : EPF_R8G8B8;
    if (!loader.fitsDecodedSizeLimit(file->getFileName(), width, height,
                                     uint64_t{png_get_rowbytes(png, info)} * height)) {
        return nullptr;
    }
    image = new CImage(format, {width, height});
    // The decoded rows must be exactly the image's: anything else would write past them.
    if (image->getData() == nullptr || png_get_rowbytes(png, info) != image->getPitch()) {
        os::Printer::logHint("LOAD PNG: Internal PNG create image struct failure\n", file->getFileName(), ELL_ERROR);
        delete image;
        return nullptr;
    }
    rows = new (std::nothrow) png_bytep[height];
    if (rows == nullptr) {
        os::Printer::logHint("LOAD PNG: Internal PNG create row pointers failure\n", file->getFileName(), ELL_ERROR);
        delete image;
        return nullptr;
    }
    // The row table points into the image's own pixels, so no second copy is needed. libpng gets
    // all rows at once because the passes of an interlaced file come back to the same rows.
    auto* pixels = static_cast<png_bytep>(image->getData());
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = pixels + static_cast<std::size_t>(y) * image->getPitch();
    }
    png_read_image(png, rows);
    delete[] rows;
    return image;
}

} // namespace

bool CImageLoaderPNG::isALoadableFileExtension(const char* fileName) const {
    if (fileName == nullptr) {
        return false;
    }
    // Only the last extension counts: "a.b.png" passes and "a.png.bak" does not.
    const char* extension = std::strrchr(fileName, '.');
    return extension != nullptr && (std::strcmp(extension, ".png") == 0 || std::strcmp(extension, ".PNG") == 0);
}

bool CImageLoaderPNG::isALoadableFileFormat(io::IReadFile* file) const {
    png_byte signature[kSignatureSize];
    return file != nullptr && file->read(signature, kSignatureSize) == kSignatureSize &&
           png_sig_cmp(signature, 0, kSignatureSize) == 0;
}

// Reading starts at the file's current position without a seek, so the caller must have placed it
// on the signature.
Ptr<CImage> CImageLoaderPNG::loadImage(io::IReadFile* file) const {
    if (file == nullptr) {
        return nullptr;
    }
    png_byte signature[kSignatureSize];
    if (file->read(signature, kSignatureSize) != kSignatureSize) {
        os::Printer::logHint("LOAD PNG: can't read file\n", file->getFileName(), ELL_ERROR);
        return nullptr;
    }
    if (png_sig_cmp(signature, 0, kSignatureSize) != 0) {
        os::Printer::logHint("LOAD PNG: not really a png\n", file->getFileName(), ELL_ERROR);
        return nullptr;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, reportPngError, nullptr);
    if (png == nullptr) {
        os::Printer::logHint("LOAD PNG: Internal PNG create read struct failure\n", file->getFileName(), ELL_ERROR);
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        os::Printer::logHint("LOAD PNG: Internal PNG create info struct failure\n", file->getFileName(), ELL_ERROR);
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    Ptr<CImage> image(decodePng(*this, png, info, file));
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

} // namespace vantor::video
