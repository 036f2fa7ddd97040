#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/dimension2d.h"
#include "vantor/core/rect.h"
#include "vantor/core/vector2d.h"
#include "vantor/video/E_PIXEL_FORMAT.h"
#include "vantor/video/SColor.h"

#include <cstdint>
#include <memory>

namespace vantor::video {

// An image held in memory: a pixel format, a size, level 0's pixels at the format's own pitch and,
// optionally, further mip levels. Pixel storage comes from allocatePixels (not cleared, since decoders
// write it whole); foreign memory the image is told to delete must come from there too.
class CImage : public virtual IReferenceCounted {
public:
    // Pixel storage of the engine heap, uncleared; null when the heap refuses or the size exceeds 32 bits.
    static uint8_t* allocatePixels(uint64_t size);
    static void freePixels(void* pixels);
    struct SPixelsDeleter {
        void operator()(uint8_t* pixels) const { freePixels(pixels); }
    };
    // Pixel storage owned until it is handed to an image.
    using PixelBuffer = std::unique_ptr<uint8_t, SPixelsDeleter>;

    // Storage for the size, contents undefined; no further levels.
    CImage(E_PIXEL_FORMAT format, const core::dimension2d<uint32_t>& size);
    // The caller's pixels (rows at the format's pitch): used in place with useForeignMemory, else
    // copied. With deleteMemory the image frees its pixels when it goes.
    CImage(E_PIXEL_FORMAT format, const core::dimension2d<uint32_t>& size, void* data, bool useForeignMemory,
           bool deleteMemory);
    // A whole mip chain in one block of dataSize bytes: level 0 then levelCount further levels, each
    // at the format's level size. Levels that do not lie inside the block are not counted.
    CImage(E_PIXEL_FORMAT format, const core::dimension2d<uint32_t>& size, void* data, uint32_t dataSize,
           uint32_t levelCount, bool useForeignMemory, bool deleteMemory);
    // A copy of the source converted to the format. A source with mip-maps gives the copy a full chain
    // of separately allocated levels, filled with 0, 15, 30, ... byte values (only level 0 is
    // converted). When the conversion fails the image is empty: EPF_UNKNOWN, 0 x 0, no pixels.
    CImage(E_PIXEL_FORMAT format, const CImage* source);
    ~CImage() override;

    E_PIXEL_FORMAT getPixelFormat() const { return m_format; }
    const core::dimension2d<uint32_t>& getDimension() const { return m_size; }
    uint32_t getPitch() const { return m_pitch; }
    uint32_t getDataSize() const { return m_dataSize; }
    void* getData() { return m_data; }
    const void* getData() const { return m_data; }
    bool hasMipmaps() const { return m_hasMipmaps; }
    // The number of levels after level 0.
    uint32_t getLevelCount() const { return m_levelCount; }
    // The pixels of a level (0 is the image itself); null past the last level.
    void* getLevelData(uint32_t level);
    const void* getLevelData(uint32_t level) const;
    core::dimension2d<uint32_t> getLevelDimension(uint32_t level) const;
    uint32_t getLevelPitch(uint32_t level) const;

    // The colour at (x, y) as red, green, blue and alpha bytes; 0 outside the image and for formats
    // without a reading rule.
    SColor getPixel(uint32_t x, uint32_t y) const;
    // Sets every 32-bit word of the data block (levels inside it included) to the colour packed for
    // the format; formats without a packing rule are left unchanged.
    void fill(SColor color);
    // Copies the source rectangle (inside this image) to the position in a level of the target,
    // clipped to the clip rectangle or to that level, converting the format.
    void copyTo(CImage* target, const core::vector2d<int32_t>& position, const core::rect<int32_t>& sourceRect,
                const core::rect<int32_t>* clipRect = nullptr, uint32_t targetLevel = 0) const;
    // Writes the image box-filtered to width x height pixels of the format at the pitch (0: the
    // format's own); bias is added to every channel sum before it is divided.
    void copyToScaling(void* target, uint32_t width, uint32_t height, E_PIXEL_FORMAT format, uint32_t pitch = 0,
                       uint32_t bias = 0) const;
    // The whole image into the target: copied when the sizes agree, else scaled into the target's
    // pixels at the given pitch.
    void copyToImage(CImage* target, uint32_t pitch = 0) const;

private:
    // Computes the pitch and data size (unless set), allocates the pixels (unless given) and, with
    // fullChain and mip-maps, a chain of separately allocated levels. False when memory is refused
    // or the size does not fit in 32 bits; the image then has no pixels.
    bool setupStorage(bool fullChain);
    void freeStorage();

    uint8_t* m_data = nullptr;
    // Levels 1, 2, ... ending with a null entry; null without further levels.
    uint8_t** m_levels = nullptr;
    core::dimension2d<uint32_t> m_size;
    uint32_t m_pitch = 0;
    uint32_t m_dataSize = 0;
    E_PIXEL_FORMAT m_format;
    uint32_t m_levelCount = 0;
    bool m_hasMipmaps = false;
    bool m_deleteData = true;
    // The levels were allocated one by one (converting copy) rather than lying inside the data.
    bool m_levelsAllocated = false;
};

} // namespace vantor::video
