#pragma once

#include <cstdint>

namespace vantor::video {

// How the raw pixel data of a texture file lies after its header: a loader describes it for one data
// step and hands it to loadTextureData, which reads the data into a texture.
class IImageDataInfo {
public:
    virtual ~IImageDataInfo() = default;

    // Bytes of pixel data the file holds after the skipped part.
    virtual uint32_t getDataSize() const = 0;
    // Bytes per row of the file's data at a level; 0 for rows packed at the format's own pitch.
    virtual uint32_t getSourcePitch(uint32_t level) const = 0;
    // Bytes to skip, from the current position, before the data of each face.
    virtual uint32_t getSkipSize() const = 0;
    // True when multi-byte elements are already in the machine's byte order; otherwise each element of
    // an uncompressed format wider than a byte is swapped as it is read.
    virtual bool isNativeByteOrder() const = 0;
    // True when rows are stored bottom-up; they are flipped while reading.
    virtual bool isBottomUp() const = 0;
};

} // namespace vantor::video
