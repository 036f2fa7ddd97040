#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/io/IReadFile.h"
#include "vantor/video/CImage.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/STextureDesc.h"

#include <atomic>
#include <cstdint>

namespace vantor::video {

// Decodes image files into images and, where the format allows, reads them straight into textures:
// loadTextureHeader describes the texture to create, loadTextureData then fills the created texture
// from the file. Loaders hold no state, so one loader serves every thread at once.
class IImageLoader : public IReferenceCounted {
public:
    // The largest side of an image a loader decodes; larger files are refused before anything is
    // allocated for them.
    static constexpr uint32_t kMaxImageSide = 16384;
    // The most bytes an image a loader decodes may take by default (its pixels, with what the decoder needs
    // besides): a 4096 x 4096 RGBA image.
    static constexpr uint64_t kDefaultDecodedSizeLimit = uint64_t{64} << 20;

    // A file whose decoded image (or described texture) would take more bytes than this is refused before
    // anything is decoded or allocated for it: a few bytes of header must not cost the memory of any size
    // they name.
    void setDecodedSizeLimit(uint64_t bytes) { m_decodedSizeLimit.store(bytes, std::memory_order_relaxed); }
    uint64_t getDecodedSizeLimit() const { return m_decodedSizeLimit.load(std::memory_order_relaxed); }
    // True when bytes fit the decoded-size limit; otherwise logs that the width x height image of the file is
    // refused and answers false.
    bool fitsDecodedSizeLimit(const char* fileName, uint32_t width, uint32_t height, uint64_t bytes) const;

    // True when the file name looks like this loader's format.
    virtual bool isALoadableFileExtension(const char* fileName) const = 0;
    // True when the file's content is this loader's format. The caller restores the file position.
    virtual bool isALoadableFileFormat(io::IReadFile* file) const = 0;
    // The decoded image, or null when the file cannot be read.
    virtual Ptr<CImage> loadImage(io::IReadFile* file) const = 0;
    virtual bool canLoadTexture() const { return false; }
    virtual bool canLoadImage() const { return true; }
    // Fills the description of the texture the file makes (it arrives with the caller's defaults).
    virtual bool loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const {
        (void)file;
        (void)desc;
        return false;
    }
    // Reads the file's pixels into a texture created from a description that loadTextureHeader
    // filled (possibly smaller than the file, when the top mip levels are left out).
    virtual bool loadTextureData(io::IReadFile* file, ITexture* texture, const STextureDesc& desc) const {
        (void)file;
        (void)texture;
        (void)desc;
        return false;
    }

private:
    std::atomic<uint64_t> m_decodedSizeLimit{kDefaultDecodedSizeLimit};
};

} // namespace vantor::video
