/*
 * Compresses an image to JPEG with libjpeg, holding one converted RGB row and one 4096-byte output
 * buffer at a time. writeImage checks the image, allocates the row and calls compress, which
 * converts and submits the rows in order. libjpeg hands its output to the destination callbacks,
 * which pass it to the write file. Errors leave the library by longjmp back into compress, so
 * objects with destructors must stay out of the frames in between.
 */
#include "vantor/video/CImageWriterJPG.h"

#include "vantor/memory/CProcessBufferBlock.h"
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/convertPixels.h"

#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

namespace vantor::video {

namespace {

constexpr std::size_t kOutputBufferSize = 4096;

// The base must stay the first member: libjpeg knows only a pointer to it, which
// exitOnJpegWriteError casts back to the whole struct.
struct SWriteErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

// A write error, or any other library error, ends the write; the message is not printed.
void exitOnJpegWriteError(j_common_ptr info) {
    // libjpeg requires that this handler never returns; the value 1 sends setjmp in compress into
    // its clean-up branch.
    std::longjmp(reinterpret_cast<SWriteErrorManager*>(info->err)->jump, 1);
}

// Hands the compressed bytes to the write file 4096 at a time.
struct SDestination {
    // First member for the same reason as in SWriteErrorManager: the callbacks cast info->dest
    // back to SDestination.
    jpeg_destination_mgr base;
    io::IWriteFile* file;
    JOCTET buffer[kOutputBufferSize];
};

// Marks the whole buffer as free. libjpeg calls it when compression starts, and emptyOutputBuffer
// reuses it after each flush.
void initDestination(j_compress_ptr info) {
    auto* destination = reinterpret_cast<SDestination*>(info->dest);
    destination->base.next_output_byte = destination->buffer;
    destination->base.free_in_buffer = kOutputBufferSize;
}

// The count is at most 4096, so the casts lose nothing. ERREXIT does not return, so a short write
// ends the compression.
void writeOut(j_compress_ptr info, std::size_t count) {
    auto* destination = reinterpret_cast<SDestination*>(info->dest);
    if (count > 0 &&
        destination->file->write(destination->buffer, static_cast<int32_t>(count)) != static_cast<int32_t>(count)) {
        ERREXIT(info, JERR_FILE_WRITE);
    }
}

boolean emptyOutputBuffer(j_compress_ptr info) {
    // libjpeg expects the full buffer to go out here, whatever free_in_buffer says.
    writeOut(info, kOutputBufferSize);
    initDestination(info);
    return TRUE;
}

// Writes the remainder at the end. For 10000 compressed bytes, two full buffers take 8192 and this
// call writes 4096 - 2288 = 1808.
void termDestination(j_compress_ptr info) {
    writeOut(info, kOutputBufferSize - info->dest->free_in_buffer);
}

// Compresses the image a row at a time through the row buffer. A library error jumps back here:
// nothing in this frame has a destructor.
bool compress(io::IWriteFile* file, const CImage& image, int quality, uint8_t* row) {
    jpeg_compress_struct info;
    SWriteErrorManager errors;
    SDestination destination;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = exitOnJpegWriteError;
    // Armed before jpeg_create_compress, since that call can already report an error.
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    destination.file = file;
    destination.base.init_destination = initDestination;
    destination.base.empty_output_buffer = emptyOutputBuffer;
    destination.base.term_destination = termDestination;
    info.dest = &destination.base;

    const core::dimension2d<uint32_t>& size = image.getDimension();
    info.image_width = size.Width;
    info.image_height = size.Height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also reset the quality
    // tables, so the quality comes after. TRUE keeps the tables within baseline range.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const auto* pixels = static_cast<const uint8_t*>(image.getData());
    // jpeg_write_scanlines advances next_scanline, which makes it the loop counter.
    while (info.next_scanline < info.image_height) {
        if (!convertPixels(image.getPixelFormat(), pixels + std::size_t{info.next_scanline} * image.getPitch(),
                           static_cast<int32_t>(image.getPitch()), EPF_R8G8B8, row, 0, size.Width, 1, false)) {
            jpeg_destroy_compress(&info);
            return false;
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

bool CImageWriterJPG::isWriteableFileExtension(const char* fileName) const {
    if (fileName == nullptr) {
        return false;
    }
    // Only the part from the last dot counts: "a.old.jpg" passes, "a.jpg.bak" does not.
    const char* extension = std::strrchr(fileName, '.');
    if (extension == nullptr) {
        return false;
    }
    for (const char* accepted : {".jpg", ".jpeg", ".JPG", ".JPEG"}) {
        if (std::strcmp(extension, accepted) == 0) {
            return true;
        }
    }
    return false;
}

// The format is compared with EPF_UNKNOWN before it indexes PixelFormatDescs; the order of these
// tests matters.
bool CImageWriterJPG::writeImage(io::IWriteFile* file, CImage* image, uint32_t quality) const {
    if (file == nullptr || image == nullptr || image->getData() == nullptr || image->getPixelFormat() >= EPF_UNKNOWN ||
        (PixelFormatDescs[image->getPixelFormat()].flags & EPFF_COMPRESSED) != 0 || image->getDimension().Width == 0) {
        return false;
    }
    // Three bytes per pixel, 1920 for a width of 640. The block lives here and not in compress, so
    // a longjmp cannot skip its destructor.
    core::CProcessBufferBlock row(std::size_t{image->getDimension().Width} * 3);
    if (row.get() == nullptr) {
        return false;
    }
    // 0 gives 75, 250 gives 100, and 1 to 100 pass unchanged.
    const int clampedQuality = quality == 0 ? 75 : quality > 100 ? 100 : static_cast<int>(quality);
    return compress(file, *image, clampedQuality, row.get());
}

} // namespace vantor::video
