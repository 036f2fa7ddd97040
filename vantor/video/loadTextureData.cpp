/*
 * Streams a texture file's levels into a locked texture, converting pixels where the two layouts
 * differ. loadTextureData builds a CLevelReader for one run; run works out the face and level
 * counts, readLevel checks and sizes each level, and fillLevel reads it directly or through the
 * scratch buffer. The file position is shared state that moves strictly forward, so unwanted
 * levels are also stepped over, or the next face would start at the wrong byte. m_remaining falls
 * with each level across all faces and bounds what may still be read.
 */
#include "vantor/video/loadTextureData.h"

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/convertPixels.h"

#include <algorithm>
#include <memory>
#include <new>

namespace vantor::video {

namespace {

// Halves a side once per level and never goes below 1: side 5 gives 2 at level 1 and 1 at level 3.
// The level test is needed because shifting a 32-bit value by 32 or more is undefined.
uint32_t levelSide(uint32_t side, uint32_t level) {
    const uint32_t shifted = level < 32 ? side >> level : 0;
    return shifted > 0 ? shifted : 1;
}

// Makes the depth 1 for anything but a 3D texture, so callers can multiply by it without looking
// at the type.
uint32_t depthOf(const STextureDesc& desc) {
    return desc.type == ETT_3D && desc.depth > 0 ? desc.depth : 1;
}

// The bytes of one file level: its rows at the given pitch, or the format's own level size.
uint64_t fileLevelSize(const STextureDesc& header, uint32_t level, uint32_t givenPitch) {
    if (givenPitch == 0) {
        return getPixelFormatMipLevelSize3D(header.format, header.width, header.height, depthOf(header), level, false);
    }
    const uint32_t blockHeight = PixelFormatDescs[header.format].blockHeight;
    // Rounds up to whole block rows: a height of 10 with blocks 4 high takes (10 + 3) / 4 = 3
    // rows. The product below is formed in 64 bits so that the caller can compare it with its
    // limits before narrowing.
    const uint64_t rows = (levelSide(header.height, level) + blockHeight - 1) / blockHeight;
    return uint64_t{givenPitch} * rows * levelSide(depthOf(header), level);
}

// Bytes of one element of an uncompressed format's pixels; 1 for byte formats and block-compressed data.
uint32_t elementSizeOf(const SPixelFormatDesc& desc) {
    if ((desc.flags & EPFF_COMPRESSED) != 0) {
        return 1;
    }
    switch (desc.componentType) {
    case EPCT_UNSIGNED_SHORT:
    case EPCT_HALF_FLOAT:
        return 2;
    case EPCT_UNSIGNED_INT:
    case EPCT_FLOAT:
        return 4;
    default:
        return 1;
    }
}

// One run of the reader: the file, what it holds, the texture and a scratch level for conversions.
class CLevelReader {
public:
    CLevelReader(io::IReadFile* file, const IImageDataInfo& info, const STextureDesc& header, ITexture* texture)
        : m_file(file), m_info(info), m_header(header), m_texture(texture), m_target(texture->getTextureDesc()),
          m_remaining(info.getDataSize()) {
        // The format is tested here because the constructor indexes the descriptor table before
        // run gets to reject an unknown format.
        if (!info.isNativeByteOrder() && header.format < EPF_UNKNOWN) {
            m_swapElementBytes = elementSizeOf(PixelFormatDescs[header.format]);
        }
    }

    bool run() {
        // These mismatches return false without a log line. They are ruled out first because the
        // code below indexes by format and assumes equal widths and heights.
        if (m_header.format >= EPF_UNKNOWN || m_target.format >= EPF_UNKNOWN || m_header.width == 0 ||
            m_header.height == 0 || m_target.width != m_header.width || m_target.height != m_header.height) {
            return false;
        }
        const uint32_t faces = m_target.type == ETT_CUBE_MAP ? 6 : 1;
        const uint32_t textureLevels =
            m_target.hasMipmaps ? getFullMipChainLength(m_target.width, m_target.height, depthOf(m_target)) : 1;
        uint32_t fileLevels = 1;
        if (m_header.hasMipmaps) {
            // The texture's chain length serves for the file too, as their sizes match. If the
            // texture has a single level, the file's own chain is counted instead, so that its
            // extra levels are skipped before the next face.
            fileLevels = textureLevels >= 2 ? textureLevels
                                            : getFullMipChainLength(m_header.width, m_header.height, depthOf(m_header));
            if (textureLevels < 2) {
                os::Printer::logf(ELL_WARNING,
                                  "loading %s: superfluous texture data (texture file has mipmaps but texture "
                                  "requests none)",
                                  m_file->getFileName());
            }
        }
        for (uint32_t face = 0; face < faces; ++face) {
            const uint32_t skip = m_info.getSkipSize();
            // The skip applies before every face, relative to the current position; seek takes a
            // signed 32-bit distance, hence the upper limit.
            if (skip != 0 && (skip > INT32_MAX || !m_file->seek(static_cast<int32_t>(skip), true))) {
                return readError();
            }
            for (uint32_t level = 0; level < fileLevels; ++level) {
                if (!readLevel(face, level, level < textureLevels)) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    bool readError() const {
        os::Printer::logf(ELL_ERROR, "loading %s: read error", m_file->getFileName());
        return false;
    }

    // Reads the bytes and brings their elements into the machine's byte order when the file's differs.
    bool readExactly(void* buffer, uint64_t size) const {
        if (m_file->read(buffer, static_cast<int32_t>(size)) != static_cast<int32_t>(size)) {
            return false;
        }
        // Single bytes have no order to change, so only elements of 2 or 4 bytes are reversed in
        // place: 12 34 becomes 34 12.
        if (m_swapElementBytes > 1) {
            auto* bytes = static_cast<uint8_t*>(buffer);
            for (uint64_t element = 0; element + m_swapElementBytes <= size; element += m_swapElementBytes) {
                std::reverse(bytes + element, bytes + element + m_swapElementBytes);
            }
        }
        return true;
    }

    bool readLevel(uint32_t face, uint32_t level, bool wanted) {
        const uint32_t width = levelSide(m_header.width, level);
        // Depth slices are treated as further rows of one tall image: 8 x 8 x 4 gives 32 rows at
        // level 0, and 4 x 4 x 2 gives 8 at level 1.
        const uint32_t rows = levelSide(m_header.height, level) * levelSide(depthOf(m_header), level);
        const uint32_t packedPitch = getPixelFormatPitch(m_header.format, width);
        const uint32_t givenPitch = m_info.getSourcePitch(level);
        const uint64_t size = fileLevelSize(m_header, level, givenPitch);
        // Every level must lie inside the described data, and rows never overlap.
        if (size == 0 || size > m_remaining || size > INT32_MAX || (givenPitch != 0 && givenPitch < packedPitch)) {
            return readError();
        }
        // Taken off for skipped levels as well, since they use up the described data just the
        // same.
        m_remaining -= size;
        if (!wanted) {
            return m_file->seek(static_cast<int32_t>(size), true) ? true : readError();
        }
        void* pixels = m_texture->lock(4, face, level);
        if (pixels == nullptr) {
            os::Printer::logf(ELL_ERROR, "loading %s: map failed", m_file->getFileName());
            return false;
        }
        // The result is kept until after unlock, so that a failed read or conversion does not
        // leave the level locked.
        const bool done = fillLevel(pixels, level, width, rows, givenPitch != 0 ? givenPitch : packedPitch, size);
        m_texture->unlock();
        return done;
    }

    bool fillLevel(void* pixels, uint32_t level, uint32_t width, uint32_t rows, uint32_t sourcePitch, uint64_t size) {
        const uint32_t targetPitch = getPixelFormatPitch(m_target.format, levelSide(m_target.width, level));
        // The bytes can go straight into the texture only if format, row order and pitch all
        // agree; a padded file pitch alone is enough to need the scratch copy.
        const bool direct = m_header.format == m_target.format && !m_info.isBottomUp() && sourcePitch == targetPitch;
        if (direct) {
            return readExactly(pixels, size) ? true : readError();
        }
        // The scratch only ever grows. Level 0 comes first and is normally the largest, so later
        // levels and faces reuse its memory.
        if (size > m_scratchSize) {
            m_scratch.reset(new (std::nothrow) uint8_t[size]);
            m_scratchSize = m_scratch != nullptr ? size : 0;
            if (m_scratch == nullptr) {
                os::Printer::logf(ELL_ERROR, "loading %s: out of memory", m_file->getFileName());
                return false;
            }
        }
        if (!readExactly(m_scratch.get(), size)) {
            return readError();
        }
        // readExactly has already put the elements into machine order, so the conversion need not
        // know the file's byte order.
        return convertPixels(m_header.format, m_scratch.get(), static_cast<int32_t>(sourcePitch), m_target.format,
                             pixels, static_cast<int32_t>(targetPitch), width, rows, m_info.isBottomUp());
    }

    io::IReadFile* m_file;
    const IImageDataInfo& m_info;
    const STextureDesc& m_header;
    ITexture* m_texture;
    const STextureDesc m_target;
    uint64_t m_remaining;
    std::unique_ptr<uint8_t[]> m_scratch;
    uint64_t m_scratchSize = 0;
    // Bytes of the elements to swap while reading; 0 when the data is in the machine's order.
    uint32_t m_swapElementBytes = 0;
};

} // namespace

bool loadTextureData(io::IReadFile* file, const IImageDataInfo& info, const STextureDesc& header, ITexture* texture) {
    if (file == nullptr || texture == nullptr) {
        return false;
    }
    return CLevelReader(file, info, header, texture).run();
}

int32_t findMipLevelForSize(uint32_t fileWidth, uint32_t fileHeight, const core::dimension2d<uint32_t>& size) {
    if (fileWidth < size.Width || fileHeight < size.Height) {
        return -1;
    }
    if (fileWidth == size.Width && fileHeight == size.Height) {
        return 0;
    }
    int32_t level = 0;
    // For a 256 x 128 file and a 64 x 32 texture the sides go 256 x 128, 128 x 64, 64 x 32 and the
    // answer is 2. A 2 x 1 texture is not found in that file, because the loop ends once a side is
    // 1.
    for (uint32_t width = fileWidth, height = fileHeight; width > 1 && height > 1; ++level) {
        if (width == size.Width && height == size.Height) {
            return level;
        }
        width /= 2;
        height /= 2;
    }
    return -1;
}

uint32_t getFullMipChainLength(uint32_t width, uint32_t height, uint32_t depth) {
    // Only the largest side counts, as the others stay at 1 once they reach it: 256 x 64 x 1 is
    // halved 8 times and has 9 levels. Sizes of 0 give 1.
    uint32_t largest = std::max({width, height, depth});
    uint32_t length = 1;
    while (largest > 1) {
        largest >>= 1;
        ++length;
    }
    return length;
}

} // namespace vantor::video
