/*
 * Writes an image through libpng, either straight from its own pixels or from a converted 8-bit
 * copy. writeImage refuses unsuitable formats, picks the layout, builds a table of row pointers
 * and leaves the libpng calls that write to writeRows. Errors raised there go through
 * reportPngWriteError, which logs them and jumps back into writeRows. The buffers and libpng
 * structs belong to writeImage, which releases them on success and failure alike.
 */
#include "vantor/video/CImageWriterPNG.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/convertPixels.h"

#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

namespace vantor::video {

namespace {

// How a format's pixels go to libpng: the PNG colour type and depth, and the transforms that put its
// channels in PNG's order (red, green, blue, alpha; grey, alpha; 16-bit values big-endian).
struct SPngLayout {
    int colorType;
    int bitDepth;
    // PNG_TRANSFORM_ flags for png_write_png, applied as the rows are written.
    int transforms;
};

// The layout of a format PNG holds as it is; false for formats that are converted first.
bool directLayout(E_PIXEL_FORMAT format, SPngLayout& layout) {
    // Channel names run in memory order: A8R8G8B8 only needs its alpha moved to the end, B8G8R8A8
    // only red and blue exchanged, and A8B8G8R8 both.
    switch (format) {
    case EPF_L8:
        layout = {PNG_COLOR_TYPE_GRAY, 8, PNG_TRANSFORM_IDENTITY};
        return true;
    case EPF_L16:
        layout = {PNG_COLOR_TYPE_GRAY, 16, PNG_TRANSFORM_SWAP_ENDIAN};
        return true;
    case EPF_L8A8:
        layout = {PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_TRANSFORM_IDENTITY};
        return true;
    case EPF_A8L8:
        layout = {PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_TRANSFORM_SWAP_ALPHA};
        return true;
    case EPF_R8G8B8:
        layout = {PNG_COLOR_TYPE_RGB, 8, PNG_TRANSFORM_IDENTITY};
        return true;
    case EPF_B8G8R8:
        layout = {PNG_COLOR_TYPE_RGB, 8, PNG_TRANSFORM_BGR};
        return true;
    case EPF_R8G8B8A8:
        layout = {PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_TRANSFORM_IDENTITY};
        return true;
    case EPF_B8G8R8A8:
        layout = {PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_TRANSFORM_BGR};
        return true;
    case EPF_A8R8G8B8:
        layout = {PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_TRANSFORM_SWAP_ALPHA};
        return true;
    case EPF_A8B8G8R8:
        layout = {PNG_COLOR_TYPE_RGB_ALPHA, 8, PNG_TRANSFORM_SWAP_ALPHA | PNG_TRANSFORM_BGR};
        return true;
    default:
        return false;
    }
}

// libpng requires that an error handler does not return; the jump lands at the setjmp in
// writeRows.
void reportPngWriteError(png_structp png, png_const_charp message) {
    os::Printer::logHint("PNG FATAL ERROR", message, ELL_ERROR);
    png_longjmp(png, 1);
}

// The file is the pointer given to png_set_write_fn. Lengths above INT32_MAX are refused, as the
// cast for write would change them; png_error does not return.
void writePngData(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<io::IWriteFile*>(png_get_io_ptr(png));
    if (length > INT32_MAX || file->write(data, static_cast<int32_t>(length)) != static_cast<int32_t>(length)) {
        png_error(png, "Write Error");
    }
}

// Writes the rows. A library error jumps back here: nothing in this frame has a destructor.
bool writeRows(png_structp png, png_infop info, io::IWriteFile* file, const core::dimension2d<uint32_t>& size,
               const SPngLayout& layout, png_bytepp rows) {
    // Must precede the other libpng calls here, which may jump to it. The structs are not freed on
    // failure, because the caller destroys them either way.
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_write_fn(png, file, writePngData, nullptr);
    // libpng treats a zero width or height as an error, so an empty image ends in false.
    png_set_IHDR(png, info, size.Width, size.Height, layout.bitDepth, layout.colorType, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    // Writes header, rows and end chunk in one call, so the IHDR values and row pointers have to
    // be set before it.
    png_write_png(png, info, layout.transforms, nullptr);
    return true;
}

} // namespace

bool CImageWriterPNG::isWriteableFileExtension(const char* fileName) const {
    return fileName != nullptr &&
           (std::strstr(fileName, ".png") != nullptr || std::strstr(fileName, ".PNG") != nullptr);
}

bool CImageWriterPNG::writeImage(io::IWriteFile* file, CImage* image, uint32_t) const {
    // The EPF_UNKNOWN test protects the table lookup below.
    if (file == nullptr || image == nullptr || image->getData() == nullptr || image->getPixelFormat() >= EPF_UNKNOWN) {
        return false;
    }
    const E_PIXEL_FORMAT format = image->getPixelFormat();
    const uint32_t flags = PixelFormatDescs[format].flags;
    if ((flags & (EPFF_FLOAT | EPFF_COMPRESSED | EPFF_DEPTH | EPFF_STENCIL)) != 0) {
        os::Printer::log("PGNWriter: can only handle fixed bit width RGB/L+A formats", ELL_ERROR);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, reportPngWriteError, nullptr);
    if (png == nullptr) {
        os::Printer::logHint("PNGWriter: Internal PNG create write struct failure\n", file->getFileName(), ELL_ERROR);
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        os::Printer::logHint("PNGWriter: Internal PNG create info struct failure\n", file->getFileName(), ELL_ERROR);
        // No info struct exists yet, hence the null second argument.
        png_destroy_write_struct(&png, nullptr);
        return false;
    }

    // Formats PNG cannot hold as they are become 8-bit RGB, or RGBA when they have alpha.
    const core::dimension2d<uint32_t>& size = image->getDimension();
    const auto* pixels = static_cast<const uint8_t*>(image->getData());
    uint32_t pitch = image->getPitch();
    SPngLayout layout;
    // Owns the converted pixels. The row pointers may refer to it, so it has to outlive writeRows.
    CImage::PixelBuffer converted;
    // From here failures clear this flag instead of returning, so that control reaches the single
    // png_destroy_write_struct below.
    bool ready = true;
    if (!directLayout(format, layout)) {
        const E_PIXEL_FORMAT target = (flags & EPFF_ALPHA) != 0 ? EPF_R8G8B8A8 : EPF_R8G8B8;
        // Cannot fail, as both targets are in the switch. R5G6B5, for example, has no alpha and is
        // written with the R8G8B8 layout.
        directLayout(target, layout);
        pitch = getPixelFormatPitch(target, size.Width);
        // The product is taken in 64 bits, so a large image cannot wrap to a small allocation.
        converted.reset(CImage::allocatePixels(uint64_t{pitch} * size.Height));
        if (converted == nullptr) {
            os::Printer::logHint("PNGWriter: Internal PNG create image failure\n", file->getFileName(), ELL_ERROR);
            ready = false;
        } else {
            // The source is stepped by the image's own pitch, the copy by the new one.
            ready = convertPixels(format, pixels, static_cast<int32_t>(image->getPitch()), target, converted.get(),
                                  static_cast<int32_t>(pitch), size.Width, size.Height, false);
            pixels = converted.get();
        }
    }
    std::unique_ptr<png_bytep[]> rows;
    if (ready) {
        rows.reset(new (std::nothrow) png_bytep[size.Height]);
        if (rows == nullptr) {
            os::Printer::logHint("PNGWriter: Internal PNG create row pointers failure\n", file->getFileName(),
                                 ELL_ERROR);
            ready = false;
        } else {
            for (uint32_t y = 0; y < size.Height; ++y) {
                // Stepping by pitch skips padding at the row ends. The cast only satisfies
                // libpng's type: it transforms a copy of each row, not the image.
                rows[y] = const_cast<png_bytep>(pixels + std::size_t{y} * pitch);
            }
        }
    }
    // A cleared flag skips writeRows, so the row table is never null there.
    const bool written = ready && writeRows(png, info, file, size, layout, rows.get());
    png_destroy_write_struct(&png, &info);
    return written;
}

} // namespace vantor::video
