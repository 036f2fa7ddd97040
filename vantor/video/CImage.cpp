/*
 * Holds a block of pixels with an optional mip chain, and reads, fills, converts, copies and
 * box-scales it. The constructors record format and size and then go through setupStorage, which
 * settles pitch and byte size and allocates a block unless one was supplied; freeStorage undoes
 * this after a failure and in the destructor. An image whose block could not be set up has size
 * 0x0 and null data, which the pixel operations test for. Level 0 is m_data and level n is
 * m_levels[n - 1], lying either inside the same block or in a block of its own.
 */
#include "vantor/video/CImage.h"

#include "vantor/memory/VantorAlloc.h"

#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/convertPixels.h"
#include "vantor/video/copyPixelRect.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace vantor::video {

namespace {

// Side of a mip level, never below 1: a side of 5 gives 5, 2, 1, 1 for levels 0 to 3. Shifting a
// 32-bit value by 32 or more is undefined in C++, so such levels skip the shift.
uint32_t levelSide(uint32_t side, uint32_t level) {
    const uint32_t shifted = level < 32 ? side >> level : 0;
    return shifted > 0 ? shifted : 1;
}

// A 5- or 6-bit channel widened to 8 bits by repeating its top bits.
uint32_t widen5(uint32_t channel) {
    // Repeating the top bits maps the full range onto the full range: 31 gives 248 | 7 = 255,
    // where a plain shift would stop at 248, and 0 stays 0.
    return (channel << 3) | (channel >> 2);
}
uint32_t widen6(uint32_t channel) {
    // Same idea with two spare bits: 63 gives 252 | 3 = 255, and 32 gives 128 | 2 = 130.
    return (channel << 2) | (channel >> 4);
}

// Formats whose pixels are four 8-bit channels in one 32-bit pixel: the box filter works on them directly.
bool isByteQuad(E_PIXEL_FORMAT format) {
    const SPixelFormatDesc& desc = getPixelFormatDesc(format);
    // The size alone is not enough: a 32-bit pixel may also be packed or hold a float, and
    // averaging its bytes one by one would give nonsense.
    return desc.bitsPerPixel == 32 && desc.componentType == EPCT_UNSIGNED_BYTE &&
           (desc.flags & (EPFF_PACKED | EPFF_COMPRESSED | EPFF_FLOAT)) == 0;
}

// The box filter of copyToScaling over two 32-bit four-channel buffers; map[destination byte] is the
// source byte of the same channel.
void boxFilter(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint32_t sourcePitch,
               uint8_t* destination, uint32_t width, uint32_t height, uint32_t pitch, const uint8_t* map,
               uint32_t bias) {
    // Source pixels covered by one destination pixel along each axis. Going from 3 columns to 2
    // gives 1.5, so destination column 0 takes all of source column 0 and half of column 1; values
    // 10 and 40 average to (10 + 40 * 0.5) / 1.5 = 20.
    const float scaleX = static_cast<float>(sourceWidth) / static_cast<float>(width);
    const float scaleY = static_cast<float>(sourceHeight) / static_cast<float>(height);
    float y0 = 0.0f;
    for (uint32_t j = 0; j < height; ++j) {
        // The edge is computed from the index rather than by adding scaleY each time, so rounding
        // errors do not pile up down the image.
        const float y1 = static_cast<float>(j + 1) * scaleY;
        // The small nudge keeps an edge that rounding left just under a whole number, such as
        // 2.99999, from starting at row 2 and picking up a sliver of it.
        const auto firstRow = static_cast<uint32_t>(std::floor(y0 + 0.0001f));
        uint8_t* out = destination + static_cast<std::size_t>(j) * pitch;
        float x0 = 0.0f;
        for (uint32_t i = 0; i < width; ++i, out += 4) {
            const float x1 = static_cast<float>(i + 1) * scaleX;
            const auto firstColumn = static_cast<uint32_t>(std::floor(x0 + 0.0001f));
            float sums[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            float weights = 0.0f;
            for (uint32_t row = firstRow; row < sourceHeight && static_cast<float>(row) < y1; ++row) {
                const float top = std::max(static_cast<float>(row), y0);
                const float bottom = std::min(static_cast<float>(row + 1), y1);
                const float rowWeight = bottom - top;
                if (rowWeight <= 0.0f) {
                    continue;
                }
                const uint8_t* texel = source + static_cast<std::size_t>(row) * sourcePitch;
                for (uint32_t column = firstColumn; column < sourceWidth && static_cast<float>(column) < x1; ++column) {
                    const float left = std::max(static_cast<float>(column), x0);
                    const float right = std::min(static_cast<float>(column + 1), x1);
                    const uint8_t* pixel = texel + static_cast<std::size_t>(column) * 4;
                    // A source pixel that is wholly covered has weight 1, so the multiplications
                    // can be skipped. This is the usual case when shrinking by a whole factor.
                    if (rowWeight == 1.0f && left == static_cast<float>(column) &&
                        right == static_cast<float>(column + 1)) {
                        sums[0] += pixel[0];
                        sums[1] += pixel[1];
                        sums[2] += pixel[2];
                        sums[3] += pixel[3];
                        weights += 1.0f;
                        continue;
                    }
                    const float weight = (right - left) * rowWeight;
                    if (weight <= 0.0f) {
                        continue;
                    }
                    sums[0] += pixel[0] * weight;
                    sums[1] += pixel[1] * weight;
                    sums[2] += pixel[2] * weight;
                    sums[3] += pixel[3] * weight;
                    weights += weight;
                }
            }
            for (int byte = 0; byte < 4; ++byte) {
                // Dividing by the gathered weight normalises partly covered pixels, also when
                // enlarging, where the weight is below 1. The bias joins the sum before the
                // division, so over a 2x2 box a bias of 4 raises the result by 1. It applies to
                // all four channels, alpha included.
                const float value = weights > 0.0f ? (sums[map[byte]] + static_cast<float>(bias)) / weights : 0.0f;
                // The bias can push the value past 255, hence the clamp; the cast then drops the
                // fraction.
                out[byte] = static_cast<uint8_t>(std::min(value, 255.0f));
            }
            x0 = x1;
        }
        y0 = y1;
    }
}

} // namespace

// Takes a 64-bit size so that callers can pass an unwrapped product and have it refused here. The
// limit matches m_dataSize, which holds 32 bits. Blocks from here go back through freePixels.
uint8_t* CImage::allocatePixels(uint64_t size) {
    if (size == 0 || size > UINT32_MAX) {
        return nullptr;
    }
    return static_cast<uint8_t*>(memory::tryCustomAlloc(size));
}

// Also receives foreign blocks handed over with deleteMemory, so those must come from an allocator
// that VantorFree can release.
void CImage::freePixels(void* pixels) {
    VantorFree(pixels);
}

CImage::CImage(E_PIXEL_FORMAT format, const core::dimension2d<uint32_t>& size) : m_size(size), m_format(format) {
    setupStorage(false);
}

CImage::CImage(E_PIXEL_FORMAT format, const core::dimension2d<uint32_t>& size, void* data, bool useForeignMemory,
               bool deleteMemory)
    : m_size(size), m_format(format) {
    // The pointer is set before setupStorage, which then adopts it instead of allocating. If data
    // is null, setupStorage allocates a block that the image owns, whatever deleteMemory says.
    // With deleteMemory set, a failed setup releases the foreign block at once.
    if (useForeignMemory) {
        m_data = static_cast<uint8_t*>(data);
        m_deleteData = deleteMemory;
        setupStorage(false);
        return;
    }
    // A copy the image makes is its own, whatever the caller asks for its buffer.
    if (setupStorage(false) && data != nullptr) {
        // Reads pitch times height bytes, so the caller's buffer must have rows laid out with the
        // format's own pitch.
        std::memcpy(m_data, data, m_dataSize);
    }
}

// Takes a block that may hold a mip chain after level 0. dataSize covers the whole block, while
// levelCount leaves level 0 out. A dataSize of 0 is replaced by the size of level 0, which leaves
// no room for further levels.
CImage::CImage(E_PIXEL_FORMAT format, const core::dimension2d<uint32_t>& size, void* data, uint32_t dataSize,
               uint32_t levelCount, bool useForeignMemory, bool deleteMemory)
    : m_size(size), m_dataSize(dataSize), m_format(format) {
    if (useForeignMemory) {
        m_data = static_cast<uint8_t*>(data);
        m_deleteData = deleteMemory;
    }
    if (!setupStorage(false)) {
        return;
    }
    if (!useForeignMemory && data != nullptr) {
        std::memcpy(m_data, data, m_dataSize);
    }
    // Levels 1 and up follow level 0 in the block; only whole levels inside it count.
    uint64_t offset = getPixelFormatMipLevelSize(m_format, m_size.Width, m_size.Height, 0, false);
    assert(offset <= m_dataSize && "the block must hold level 0");
    uint32_t inside = 0;
    // With 4-byte pixels, a 4x4 image needs 64, 16 and 4 bytes. If dataSize is 80 and levelCount
    // is 2, level 1 ends exactly at 80 and counts, while level 2 would end at 84 and is dropped.
    for (uint32_t level = 1; level <= levelCount; ++level) {
        const uint32_t size = getPixelFormatMipLevelSize(m_format, m_size.Width, m_size.Height, level, false);
        if (size == 0 || offset + size > m_dataSize) {
            break;
        }
        offset += size;
        ++inside;
    }
    if (inside == 0) {
        return;
    }
    // One slot more than the levels, for the closing null. If this allocation fails, the image
    // stays usable with level 0 alone.
    m_levels = new (std::nothrow) uint8_t*[inside + 1];
    if (m_levels == nullptr) {
        return;
    }
    offset = getPixelFormatMipLevelSize(m_format, m_size.Width, m_size.Height, 0, false);
    for (uint32_t level = 1; level <= inside; ++level) {
        // These pointers lead into m_data, so m_levelsAllocated is not set here; otherwise
        // freeStorage would free addresses in the middle of a block.
        m_levels[level - 1] = m_data + offset;
        offset += getPixelFormatMipLevelSize(m_format, m_size.Width, m_size.Height, level, false);
    }
    m_levels[inside] = nullptr;
    m_levelCount = inside;
    m_hasMipmaps = true;
}

// Makes a copy in another format. Only level 0 is converted; if the source has mipmaps, a full
// chain is allocated but its pixels are not taken from the source. The source must not be null.
CImage::CImage(E_PIXEL_FORMAT format, const CImage* source)
    : m_size(source->m_size), m_format(format), m_hasMipmaps(source->m_hasMipmaps) {
    if (setupStorage(true) && source->m_data != nullptr &&
        convertPixels(source->m_format, source->m_data, static_cast<int32_t>(source->m_pitch), m_format, m_data,
                      static_cast<int32_t>(m_pitch), m_size.Width, m_size.Height, false)) {
        return;
    }
    // Reached when the block, a mip level or the conversion failed. Everything is dropped, so a
    // half-built image is never seen: the result has an unknown format, no size and no data.
    freeStorage();
    m_format = EPF_UNKNOWN;
    m_size = {0, 0};
    m_pitch = 0;
    m_dataSize = 0;
    m_deleteData = false;
    m_hasMipmaps = false;
}

CImage::~CImage() {
    freeStorage();
}

// Expects m_format and m_size to be set, and keeps a non-null m_data or non-zero m_dataSize it
// finds. With fullChain it also allocates the mip levels if m_hasMipmaps is set. When it returns
// false because of a level, level 0 is still held and the caller has to call freeStorage.
bool CImage::setupStorage(bool fullChain) {
    m_pitch = getPixelFormatPitch(m_format, m_size.Width);
    // Multiplied in 64 bits: a pitch of 262144 and 65536 rows make 2^34 bytes, which would wrap to
    // 0 in 32 bits.
    const uint64_t natural = uint64_t{m_pitch} * m_size.Height;
    if (m_dataSize == 0 && natural <= UINT32_MAX) {
        m_dataSize = static_cast<uint32_t>(natural);
    }
    if (m_data == nullptr) {
        m_data = allocatePixels(m_dataSize);
        m_deleteData = true;
    }
    // The size is tested again because a dataSize given by the caller skips the check above.
    if (m_data == nullptr || m_dataSize == 0 || natural > UINT32_MAX) {
        freeStorage();
        m_size = {0, 0};
        m_pitch = 0;
        m_dataSize = 0;
        return false;
    }
    if (!fullChain || !m_hasMipmaps || m_levels != nullptr) {
        return true;
    }
    uint32_t count = 0;
    // Counts the halvings until both sides are 1: 8x2 goes to 4x1, 2x1 and 1x1, which makes 3. A
    // 1x1 image has none and gets no table.
    for (uint32_t width = m_size.Width, height = m_size.Height; width > 1 || height > 1; ++count) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
    if (count == 0) {
        return true;
    }
    // The trailing parentheses zero the table. If a later level cannot be allocated, freeStorage
    // still finds a null after the last good one and stops there.
    m_levels = new (std::nothrow) uint8_t*[count + 1]();
    if (m_levels == nullptr) {
        return false;
    }
    m_levelsAllocated = true;
    const uint32_t bytesPerPixel = getPixelFormatDesc(m_format).bytesPerBlock;
    for (uint32_t level = 1; level <= count; ++level) {
        const uint64_t size =
            uint64_t{levelSide(m_size.Width, level)} * levelSide(m_size.Height, level) * bytesPerPixel;
        uint8_t* pixels = allocatePixels(size);
        if (pixels == nullptr) {
            return false;
        }
        // Each level starts as one flat byte value: 0 for level 1, 15 for level 2, 30 for level 3.
        std::memset(pixels, static_cast<int>((level - 1) * 15), size);
        m_levels[level - 1] = pixels;
        // Raised only once the level is stored, so the count never covers a null entry.
        m_levelCount = level;
    }
    return true;
}

void CImage::freeStorage() {
    if (m_deleteData) {
        freePixels(m_data);
    }
    m_data = nullptr;
    // Level blocks are freed one by one only when setupStorage allocated them; the walk ends at
    // the null entry, not at m_levelCount.
    if (m_levels != nullptr && m_levelsAllocated) {
        for (uint8_t** level = m_levels; *level != nullptr; ++level) {
            freePixels(*level);
        }
    }
    // The table is the image's own even when the pixels are not.
    delete[] m_levels;
    m_levels = nullptr;
    m_levelsAllocated = false;
    m_levelCount = 0;
}

void* CImage::getLevelData(uint32_t level) {
    // Shares the const lookup. Casting the const away is sound because this overload is called on
    // a non-const image.
    return const_cast<void*>(static_cast<const CImage*>(this)->getLevelData(level));
}

const void* CImage::getLevelData(uint32_t level) const {
    if (level == 0) {
        return m_data;
    }
    // A level beyond the count gives null, which copyTo relies on as its last check.
    return level <= m_levelCount && m_levels != nullptr ? m_levels[level - 1] : nullptr;
}

// Purely arithmetic: it answers for levels the image does not have, too.
core::dimension2d<uint32_t> CImage::getLevelDimension(uint32_t level) const {
    return {levelSide(m_size.Width, level), levelSide(m_size.Height, level)};
}

uint32_t CImage::getLevelPitch(uint32_t level) const {
    return level == 0 ? m_pitch : getPixelFormatPitch(m_format, levelSide(m_size.Width, level));
}

// Reads level 0 only. A position outside the image, an image without data and a format with no
// case below all give SColor(0), so that result does not tell them apart from a real zero pixel.
SColor CImage::getPixel(uint32_t x, uint32_t y) const {
    if (x >= m_size.Width || y >= m_size.Height || m_data == nullptr) {
        return SColor(0);
    }
    const uint8_t* pixel =
        m_data + static_cast<std::size_t>(y) * m_pitch + static_cast<std::size_t>(x) * getPixelFormatDesc(m_format).bytesPerBlock;
    switch (m_format) {
    case EPF_A8:
        return SColor(0, 0, 0, pixel[0]);
    case EPF_R5G6B5: {
        // The 16-bit pixel is stored low byte first. Bytes 0x00 0xF8 form 0xF800, whose top five
        // bits are 31, so red reads as 255.
        const uint32_t value = pixel[0] | (pixel[1] << 8);
        return SColor(widen5(value >> 11), widen6((value >> 5) & 0x3F), widen5(value & 0x1F), 255);
    }
    case EPF_A1R5G5B5: {
        const uint32_t value = pixel[0] | (pixel[1] << 8);
        // Alpha has a single bit, so it reads as either fully opaque or fully transparent.
        return SColor(widen5((value >> 10) & 0x1F), widen5((value >> 5) & 0x1F), widen5(value & 0x1F),
                      (value & 0x8000) != 0 ? 255 : 0);
    }
    case EPF_R8G8B8:
        return SColor(pixel[0], pixel[1], pixel[2], 255);
    case EPF_A8R8G8B8:
        return SColor(pixel[1], pixel[2], pixel[3], pixel[0]);
    case EPF_B8G8R8A8:
        return SColor(pixel[2], pixel[1], pixel[0], pixel[3]);
    case EPF_R8G8B8A8:
        return SColor(pixel[0], pixel[1], pixel[2], pixel[3]);
    default:
        return SColor(0);
    }
}

// Builds one 32-bit pattern and repeats it over the block. Formats without a case, such as the
// 3-byte R8G8B8, are left unchanged.
void CImage::fill(SColor color) {
    const uint32_t r = color.getRed();
    const uint32_t g = color.getGreen();
    const uint32_t b = color.getBlue();
    const uint32_t a = color.getAlpha();
    uint32_t word = 0;
    switch (m_format) {
    case EPF_R5G6B5:
        word = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
        // Two equal pixels share the word, so 4-byte writes suit 16-bit formats: pure red is
        // 0xF800 and becomes 0xF800F800. Channels lose their low bits instead of being rounded.
        word |= word << 16;
        break;
    case EPF_A1R5G5B5:
        // Only the top bit of alpha survives, so 128 and above become opaque.
        word = ((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        word |= word << 16;
        break;
    case EPF_A8R8G8B8:
        // Alpha sits in the lowest byte because it comes first in memory, matching the byte order
        // getPixel reads on a little-endian machine.
        word = a | (r << 8) | (g << 16) | (b << 24);
        break;
    case EPF_B8G8R8A8:
        word = b | (g << 8) | (r << 16) | (a << 24);
        break;
    case EPF_R8G8B8A8:
        word = color.color;
        break;
    default:
        return;
    }
    if (m_data == nullptr) {
        return;
    }
    // Runs over m_dataSize, so mip levels stored in the same block are filled as well, while
    // levels in blocks of their own are not.
    for (uint32_t i = 0; i < m_dataSize / 4; ++i) {
        std::memcpy(m_data + static_cast<std::size_t>(i) * 4, &word, 4);
    }
}

// Copies from level 0 of this image into any level of the target, converting between the two
// formats. The source rectangle is checked only by an assertion, so callers must keep it inside
// the image.
void CImage::copyTo(CImage* target, const core::vector2d<int32_t>& position, const core::rect<int32_t>& sourceRect,
                    const core::rect<int32_t>* clipRect, uint32_t targetLevel) const {
    if (target == nullptr || targetLevel > target->m_levelCount || m_data == nullptr) {
        return;
    }
    assert(sourceRect.UpperLeftCorner.X >= 0 && sourceRect.UpperLeftCorner.Y >= 0 &&
           sourceRect.LowerRightCorner.X <= static_cast<int32_t>(m_size.Width) &&
           sourceRect.LowerRightCorner.Y <= static_cast<int32_t>(m_size.Height) &&
           "the source rectangle must lie inside the image");
    void* pixels = target->getLevelData(targetLevel);
    if (pixels == nullptr) {
        return;
    }
    const core::dimension2d<uint32_t> levelSize = target->getLevelDimension(targetLevel);
    const core::rect<int32_t> wholeLevel(0, 0, static_cast<int32_t>(levelSize.Width),
                                         static_cast<int32_t>(levelSize.Height));
    // Without a clip rectangle, the bounds of the target level serve as one. A rectangle given by
    // the caller is passed on as it is, not cut to the level.
    copyPixelRect(m_data, m_format, static_cast<int32_t>(m_pitch), m_size, pixels, target->m_format,
                  static_cast<int32_t>(target->getLevelPitch(targetLevel)), levelSize, position, sourceRect,
                  clipRect != nullptr ? clipRect : &wholeLevel);
}

void CImage::copyToScaling(void* target, uint32_t width, uint32_t height, E_PIXEL_FORMAT format, uint32_t pitch,
                           uint32_t bias) const {
    if (target == nullptr || width == 0 || height == 0 || m_data == nullptr) {
        return;
    }
    // A pitch of 0 means rows laid out with the format's own pitch.
    if (pitch == 0) {
        pitch = getPixelFormatPitch(format, width);
    }
    // With equal sizes and no bias the filter would change nothing, so a plain conversion does. A
    // bias forces the filter even at equal size, where it is simply added: 100 with bias 8 gives
    // 108.
    if (width == m_size.Width && height == m_size.Height && bias == 0) {
        convertPixels(m_format, m_data, static_cast<int32_t>(m_pitch), format, target, static_cast<int32_t>(pitch),
                      width, height, false);
        return;
    }

    const uint8_t* source = m_data;
    E_PIXEL_FORMAT sourceFormat = m_format;
    uint32_t sourcePitch = m_pitch;
    PixelBuffer sourceCopy;
    // The filter needs four separate bytes per pixel, so other formats are first expanded into a
    // temporary R8G8B8A8 copy, which sourceCopy frees on every way out.
    if (!isByteQuad(m_format)) {
        sourceFormat = EPF_R8G8B8A8;
        sourcePitch = m_size.Width * 4;
        sourceCopy.reset(allocatePixels(uint64_t{sourcePitch} * m_size.Height));
        if (sourceCopy == nullptr ||
            !convertPixels(m_format, m_data, static_cast<int32_t>(m_pitch), sourceFormat, sourceCopy.get(),
                           static_cast<int32_t>(sourcePitch), m_size.Width, m_size.Height, false)) {
            return;
        }
        source = sourceCopy.get();
    }

    auto* destination = static_cast<uint8_t*>(target);
    E_PIXEL_FORMAT destinationFormat = format;
    uint32_t destinationPitch = pitch;
    PixelBuffer destinationCopy;
    // Likewise, a target in another format is filtered into a temporary buffer first. Until the
    // final conversion the target is untouched, so a failed allocation leaves it as it was.
    if (!isByteQuad(format)) {
        destinationFormat = EPF_R8G8B8A8;
        destinationPitch = width * 4;
        destinationCopy.reset(allocatePixels(uint64_t{destinationPitch} * height));
        if (destinationCopy == nullptr) {
            return;
        }
        destination = destinationCopy.get();
    }

    // Starts as the identity, meaning no channel moves. From B8G8R8A8 to R8G8B8A8 the filter needs
    // 2, 1, 0, 3, because red is byte 2 of the source and byte 0 of the destination.
    uint8_t map[4] = {0, 1, 2, 3};
    getPixelFormatByteSwizzle(sourceFormat, destinationFormat, map);
    boxFilter(source, m_size.Width, m_size.Height, sourcePitch, destination, width, height, destinationPitch, map,
              bias);

    if (destinationCopy != nullptr) {
        convertPixels(destinationFormat, destinationCopy.get(), static_cast<int32_t>(destinationPitch), format, target,
                      static_cast<int32_t>(pitch), width, height, false);
    }
}

// Fills level 0 of the target from level 0 of this image, scaling if the sizes differ. The pitch
// counts only when scaling; at equal size copyTo uses the target's own.
void CImage::copyToImage(CImage* target, uint32_t pitch) const {
    if (target == nullptr) {
        return;
    }
    if (target->m_size == m_size) {
        copyTo(target, {0, 0},
               core::rect<int32_t>(0, 0, static_cast<int32_t>(m_size.Width), static_cast<int32_t>(m_size.Height)));
        return;
    }
    // A target without pixels needs no check here, since copyToScaling returns at once on null
    // data or a zero size.
    copyToScaling(target->m_data, target->m_size.Width, target->m_size.Height, target->m_format, pitch, 0);
}

} // namespace vantor::video
