#include "vantor/video/CImageLoaderJPG.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"

#include <cstdio> // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

namespace vantor::video {

namespace {

// The library's standard error manager with a way back to the loader.
struct SErrorManager {
    jpeg_error_mgr base;
    jmp_buf jump;
};

void logJpegMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    os::Printer::logHint("JPEG FATAL ERROR", text, ELL_ERROR);
}

void exitOnJpegError(j_common_ptr info) {
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<SErrorManager*>(info->err)->jump, 1);
}

void initSource(j_decompress_ptr) {}

// The whole file is in the buffer from the start: asking for more means the data ended early. An
// end-of-image marker is fed, so the decoder finishes the image instead of waiting for bytes forever.
boolean fillInputBuffer(j_decompress_ptr info) {
    static const JOCTET endOfImage[2] = {0xFF, JPEG_EOI};
    info->src->next_input_byte = endOfImage;
    info->src->bytes_in_buffer = sizeof endOfImage;
    return TRUE;
}

void skipInputData(j_decompress_ptr info, long count) {
    if (count <= 0) {
        return;
    }
    const std::size_t skipped = std::min(static_cast<std::size_t>(count), info->src->bytes_in_buffer);
    info->src->next_input_byte += skipped;
    info->src->bytes_in_buffer -= skipped;
}

void termSource(j_decompress_ptr) {}

// The widest image the loader decodes: its rows (width x 3 bytes) are counted in 16 bits.
constexpr uint32_t kMaxJpegWidth = 21845;

// The bytes a decode takes: the RGB rows, and for progressive (multi-scan) files the coefficients of the
// whole image, which the library keeps until the last scan.
uint64_t decodedJpegBytes(jpeg_decompress_struct& info) {
    uint64_t bytes = uint64_t{info.image_width} * info.image_height * 3;
    if (jpeg_has_multiple_scans(&info)) {
        for (int component = 0; component < info.num_components; ++component) {
            const jpeg_component_info& plane = info.comp_info[component];
            bytes += uint64_t{plane.width_in_blocks} * plane.height_in_blocks * DCTSIZE2 * sizeof(JCOEF);
        }
    }
    return bytes;
}

// Decodes the file's bytes. A library error jumps back here: nothing in this frame has a destructor,
// and what it allocated is released by hand. Answers a new (uncounted) image or null.
CImage* decodeJpeg(const IImageLoader& loader, const char* fileName, const uint8_t* data, std::size_t size) {
    jpeg_decompress_struct info;
    SErrorManager errors;
    jpeg_source_mgr source;
    uint8_t* volatile pixels = nullptr;
    JSAMPROW* volatile rows = nullptr;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = exitOnJpegError;
    errors.base.output_message = logJpegMessage;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        delete[] rows;
        CImage::freePixels(pixels);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    // The library's own working memory stays inside the limit too: beyond it, it fails instead of growing.
    info.mem->max_memory_to_use = static_cast<long>(std::min<uint64_t>(loader.getDecodedSizeLimit(), LONG_MAX));
    source.next_input_byte = data;
    source.bytes_in_buffer = size;
    source.init_source = initSource;
    source.fill_input_buffer = fillInputBuffer;
    source.skip_input_data = skipInputData;
    source.resync_to_restart = jpeg_resync_to_restart;
    source.term_source = termSource;
    info.src = &source;

    jpeg_read_header(&info, TRUE);
    if (info.image_width > kMaxJpegWidth) {
        os::Printer::logHint("JPEG FATAL ERROR", "image too large", ELL_ERROR);
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    if (!loader.fitsDecodedSizeLimit(fileName, info.image_width, info.image_height, decodedJpegBytes(info))) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    info.out_color_space = JCS_RGB;
    info.out_color_components = 3;
    info.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&info);

    const uint32_t width = info.output_width;
    const uint32_t height = info.output_height;
    const std::size_t rowSize = std::size_t{width} * 3;
    if (info.output_components != 3 || width == 0 || height == 0) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // The rows go straight into the block the image takes as its pixels.
    pixels = CImage::allocatePixels(uint64_t{rowSize} * height);
    rows = new (std::nothrow) JSAMPROW[height];
    if (pixels == nullptr || rows == nullptr) {
        jpeg_destroy_decompress(&info);
        delete[] rows;
        CImage::freePixels(pixels);
        return nullptr;
    }
    for (uint32_t y = 0; y < height; ++y) {
        rows[y] = pixels + y * rowSize;
    }
    while (info.output_scanline < info.output_height) {
        jpeg_read_scanlines(&info, rows + info.output_scanline, info.output_height - info.output_scanline);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    delete[] rows;
    return new CImage(EPF_R8G8B8, {width, height}, pixels, true, true);
}

} // namespace

bool CImageLoaderJPG::isALoadableFileExtension(const char* fileName) const {
    return fileName != nullptr &&
           (std::strstr(fileName, ".jpg") != nullptr || std::strstr(fileName, ".JPG") != nullptr);
}

bool CImageLoaderJPG::isALoadableFileFormat(io::IReadFile* file) const {
    uint8_t start[10];
    return file != nullptr && file->read(start, sizeof start) == sizeof start && std::memcmp(start + 6, "JFIF", 4) == 0;
}

Ptr<CImage> CImageLoaderJPG::loadImage(io::IReadFile* file) const {
    if (file == nullptr || file->getSize() <= 0 || !file->seek(0)) {
        return nullptr;
    }
    const int32_t size = file->getSize();
    CImage::PixelBuffer data(CImage::allocatePixels(static_cast<uint64_t>(size)));
    if (data == nullptr || file->read(data.get(), size) != size) {
        return nullptr;
    }
    return Ptr<CImage>(decodeJpeg(*this, file->getFileName(), data.get(), static_cast<std::size_t>(size)));
}

} // namespace vantor::video
