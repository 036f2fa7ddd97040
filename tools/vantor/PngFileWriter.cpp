/*
 * Turns plain sample values into a PNG file held in a string by way of libpng. The samples are
 * first packed into byte rows, and the palette and transparency are converted to libpng's types.
 * Then the header and optional chunks are set, and libpng compresses the rows and passes its
 * output to a callback that appends it to the string.
 */
#include "tools/vantor/PngFileWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstddef>

namespace tools {

namespace {

// Grey and palette images have one sample per pixel, so both fall to the default.
int channelsOf(int colorType) {
    switch (colorType) {
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// The io pointer is the string handed to png_set_write_fn, so each piece of output lands at its
// end.
void appendToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// With a null flush callback libpng would use its own, which takes the io pointer for a FILE.
void flushNothing(png_structp) {}

// The rows packed as PNG stores them: samples below 8 bits packed most significant first, 16-bit
// samples big-endian.
std::vector<std::string> packRows(const PngFileWriter& png) {
    const std::size_t channels = static_cast<std::size_t>(channelsOf(png.colorType));
    const std::size_t bits = static_cast<std::size_t>(png.bitDepth);
    // Rounded up because each row starts on a byte boundary: 5 grey pixels at 2 bits take 10 bits,
    // so 2 bytes.
    const std::size_t rowBytes = (png.width * channels * bits + 7) / 8;
    std::vector<std::string> rows;
    for (std::size_t y = 0; y < png.height; ++y) {
        std::string row(rowBytes, '\0');
        for (std::size_t i = 0; i < png.width * channels; ++i) {
            const uint16_t value = png.samples[y * png.width * channels + i];
            if (bits == 16) {
                row[i * 2] = static_cast<char>(value >> 8);
                row[i * 2 + 1] = static_cast<char>(value & 0xFF);
            } else if (bits == 8) {
                row[i] = static_cast<char>(value);
            } else {
                const std::size_t bit = i * bits;
                // The first sample of a byte takes its highest bits: at 2 bits, sample 1 begins at
                // bit 2 and is shifted by 8 - 2 - 2 = 4. The value must fit its depth, or it would
                // spill into its neighbours.
                const std::size_t shift = 8 - bits - bit % 8;
                row[bit / 8] = static_cast<char>(static_cast<uint8_t>(row[bit / 8]) | (value << shift));
            }
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

std::string PngFileWriter::write() const {
    std::string out;
    std::vector<std::string> rows = packRows(*this);
    std::vector<png_bytep> pointers;
    for (std::string& row : rows) {
        // These point into the strings' own buffers, so rows must stay unchanged until the image
        // is written.
        pointers.push_back(reinterpret_cast<png_bytep>(row.data()));
    }
    std::vector<png_color> colors;
    for (uint32_t entry : palette) {
        colors.push_back(
            {static_cast<png_byte>(entry >> 16), static_cast<png_byte>(entry >> 8), static_cast<png_byte>(entry)});
    }
    std::vector<png_byte> alphas(transparency.begin(), transparency.end());
    png_color_16 transparent{};
    if (colorType == PNG_COLOR_TYPE_GRAY && !transparency.empty()) {
        transparent.gray = transparency[0];
    } else if (colorType == PNG_COLOR_TYPE_RGB && transparency.size() == 3) {
        transparent.red = transparency[0];
        transparent.green = transparency[1];
        transparent.blue = transparency[2];
    }

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A libpng error after this point jumps back here, and the caller gets an empty string.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendToString, flushNothing);
    png_set_IHDR(png, info, width, height, bitDepth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!colors.empty()) {
        png_set_PLTE(png, info, colors.data(), static_cast<int>(colors.size()));
    }
    if (!transparency.empty()) {
        // Palette images pass a list of alphas; the others pass a single colour and a count of 1.
        png_set_tRNS(png, info, colorType == PNG_COLOR_TYPE_PALETTE ? alphas.data() : nullptr,
                     colorType == PNG_COLOR_TYPE_PALETTE ? static_cast<int>(alphas.size()) : 1,
                     colorType == PNG_COLOR_TYPE_PALETTE ? nullptr : &transparent);
    }
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace tools
