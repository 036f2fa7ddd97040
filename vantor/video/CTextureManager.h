#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/detail/SIDedCollection.h"
#include "vantor/core/dimension2d.h"
#include "vantor/core/stringc.h"
#include "vantor/core/vector2d.h"
#include "vantor/video/CImage.h"
#include "vantor/video/E_PIXEL_FORMAT.h"
#include "vantor/video/E_TEXTURE_TYPE.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/SColor.h"
#include "vantor/video/STextureDesc.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vantor::io {
class IFileSystem;
class IReadFile;
} // namespace vantor::io

namespace vantor::video {

class IImageLoader;
class IImageWriter;
class ITextureStreamingPolicy;
class ITextureStreamingPolicyHolder;
class IVideoDriver;

namespace detail::texturemanager {

// What the manager keeps of each texture beside the texture itself.
struct STextureProperties {
    core::stringc sourcePath;
    uint16_t format = EPF_UNKNOWN;
    uint8_t layout = 255; // unknown
};

} // namespace detail::texturemanager

// The one registry of a video driver's textures: finds a texture by name, or loads it from a file through the
// file system and the image loaders (a plain image file, or a ZIP archive holding a SPLIT colour and alpha pair
// or a MULTI member); creates empty textures and textures from images; hands out 16-bit ids and unique names;
// provides the 1x1 fallback textures; turns a key colour transparent; and lets a texture go when only the
// manager still holds it (ITexture::dropReference). It owns the image loaders and writers and the streaming
// policy slot (by default the 64 MiB client-data budget).
//
// Texture data is read at once, at the first bind (ETMF_DEFERRED_DATA), or in a loading task on the engine task
// queue when the streaming policy asks for it; a task never changes OpenGL state on a thread without context
// (the texture's bind defers that to the rendering thread).
//
// Threads: the collection's lock guards ids, and the manager's name lock every name lookup, so that a texture
// released on a loading thread can leave the manager while the rendering thread finds others by name.
class CTextureManager {
public:
    // Manager flags (getFlags, setFlags).
    enum E_FLAG : uint32_t {
        ETMF_KEEP_CLIENT_DATA = 0x01,    // uploads keep the client copy; no repacking message
        ETMF_UPLOAD_AT_ONCE = 0x02,      // textures made from images or loaded are bound at once
        ETMF_NAME_BY_FULL_PATH = 0x04,   // a name from a path is the file system's full path
        ETMF_NAME_BY_OPENED_FILE = 0x08, // a name from a path is the name of the file it opens (before 0x04)
        ETMF_DYNAMIC_USAGE = 0x10,
        ETMF_SYSTEM_USAGE = 0x20,     // wins over ETMF_DYNAMIC_USAGE
        ETMF_KEEP_MIPMAPS = 0x40,     // mip levels of a file or image stay
        ETMF_EXAMINE_ARCHIVES = 0x80, // ZIP files are examined for SPLIT and MULTI contents
        ETMF_DEFERRED_DATA = 0x100,   // files load their header; the data at the first bind
        ETMF_RELOAD_ON_LOCK = 0x200,  // locking a texture without a client copy reads it again from its file
    };
    static constexpr uint32_t kDefaultFlags = ETMF_UPLOAD_AT_ONCE | ETMF_KEEP_MIPMAPS;

    // Kinds of default texture.
    enum E_DEFAULT_TEXTURE : uint32_t {
        EDT_NOT_FOUND = 0,
        EDT_BIND_FAILED = 1,
        EDT_COUNT = 2,
    };
    static constexpr uint32_t kTextureTypeCount = 8;
    static constexpr uint8_t kUnknownLayout = 255;
    static constexpr std::size_t kMaxNameLength = 1015;
    // What a loading task answers when it loaded nothing.
    static constexpr uint32_t kTaskFailed = 0xFFFE;

    using Collection =
        core::detail::SIDedCollection<Ptr<ITexture>, uint16_t, detail::texturemanager::STextureProperties>;

    struct SAddResult {
        Ptr<ITexture> texture;
        bool created = false;
    };

    // The work of one loading task.
    struct SImageLoaderTask {
        Ptr<IImageLoader> loader;
        Ptr<ITexture> texture;
        STextureDesc description;
        uint8_t uploadDroppingClientData = 0; // ETMF_KEEP_CLIENT_DATA clear
        uint8_t uploadAtOnce = 0;             // ETMF_UPLOAD_AT_ONCE
    };

    explicit CTextureManager(IVideoDriver* driver);
    ~CTextureManager();
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    // The registered texture of the name (by default the name getTextureName makes of the path), else the
    // texture loaded from the file at the path; null when it cannot be opened or loaded.
    Ptr<ITexture> getTexture(const char* path, const char* name = nullptr);
    // The same for a file already open; the default name comes from the file's own name.
    Ptr<ITexture> getTextureFromFile(const Ptr<io::IReadFile>& file, const char* name = nullptr);
    // The registered texture of the name or id; null when there is none.
    Ptr<ITexture> findTexture(const char* name) const;
    Ptr<ITexture> getTextureById(uint16_t id) const { return m_textures.getValue(id); }
    // The source path recorded for the id; null when the entry or its path is empty. The characters stay
    // valid while the texture is registered.
    const char* getTextureFileName(uint16_t id) const;
    // The 1x1 texture of the kind (EDT_NOT_FOUND pink, EDT_BIND_FAILED green) and texture type, made on first
    // request; the manager keeps the reference. Null for a kind or type out of range or a type the driver
    // cannot make.
    ITexture* getDefaultTexture(uint32_t kind, uint32_t type);
    // What a sampler binds for the texture: the texture itself, or the default texture of the type when it is
    // null (EDT_NOT_FOUND) or its last device update failed (EDT_BIND_FAILED).
    ITexture* getTextureOrDefault(ITexture* texture, uint32_t type);

    SAddResult addTexture(const char* name, const STextureDesc& description, bool returnExisting);
    // A 2D texture of the size and format, its usage from the flags and a mip chain when the driver's
    // EDF_MIPMAPS feature is on.
    SAddResult addTexture(const char* name, const core::dimension2d<int>& size, E_PIXEL_FORMAT format,
                          bool returnExisting);
    SAddResult addTextureFromImage(const char* name, const Ptr<CImage>& image, bool returnExisting,
                                   uint32_t layoutOverride = ETL_LINEAR);

    // The image the first accepting loader decodes from the file; null when none can.
    Ptr<CImage> loadImage(io::IReadFile* file) const;
    Ptr<CImage> loadImageFromFile(const char* fileName);
    // The loader for the file: the first whose content test accepts it, else the first whose name test does.
    Ptr<IImageLoader> findImageLoader(io::IReadFile* file) const;

    // Every texel of the key colour (or of the colour at the pixel) becomes transparent, the others opaque.
    // A1R5G5B5 and A8R8G8B8 textures only.
    void makeColorKeyTexture(ITexture* texture, SColor color) const;
    void makeColorKeyTexture(ITexture* texture, const core::vector2d<int>& pixel) const;

    // Takes the texture out when only the manager holds it (the release path of ITexture).
    bool removeTexture(ITexture* texture);
    // Takes the id's texture out when only the manager holds it, or always with force.
    bool removeTexture(uint16_t id, bool force);
    // Every texture removeTexture takes, in name order; answers how many went.
    uint16_t removeAllTextures(bool force);
    // Every registered texture releases its device storage.
    void unbindAllTextures();

    // Loads a texture file (SPLIT and MULTI archives joined), registers it and logs the outcome. The reuse
    // textures, when given, are re-created in place.
    Ptr<ITexture> loadTexture(const Ptr<io::IReadFile>& file, const char* name, const Ptr<ITexture>& reuse = nullptr,
                              const Ptr<ITexture>& reuseAlpha = nullptr);
    // One texture file, not registered: the header, then the data at once or deferred.
    Ptr<ITexture> loadTextureFile(io::IReadFile* file, const char* name, E_PIXEL_FORMAT& format, uint32_t& layout,
                                  const Ptr<ITexture>& reuse);
    // The data step of a texture whose header is loaded.
    bool loadTextureData(ITexture* texture);
    // Called when a texture is bound: starts a load it still needs and may put its placeholder in its place
    // for this binding.
    void prepareTextureForBinding(Ptr<ITexture>& texture);
    // Reads the texture's data again from its source file.
    bool reloadTexture(ITexture* texture);
    void createLoadingTask(SImageLoaderTask& task, const Ptr<ITexture>& texture, const STextureDesc& description,
                           bool uploadDroppingClientData, bool uploadAtOnce) const;
    // The task body; kTaskFailed when nothing was loaded.
    static uint32_t runLoadingTask(SImageLoaderTask& task);

    uint32_t getFlags() const { return m_flags; }
    void setFlags(uint32_t flags) { m_flags = flags; }

    // The policy slot: the holder answers the streaming policy of each texture. Replacing it detaches the
    // registered textures from the old policies.
    void setPolicyHolder(std::unique_ptr<ITextureStreamingPolicyHolder> holder);
    ITextureStreamingPolicy* getPolicy(const ITexture* texture) const;

    IVideoDriver* getDriver() const { return m_driver; }
    io::IFileSystem* getFileSystem() const;
    const std::vector<Ptr<IImageLoader>>& getImageLoaders() const { return m_loaders; }
    const std::vector<Ptr<IImageWriter>>& getImageWriters() const { return m_writers; }
    uint16_t getTextureCount() const { return m_textures.getCount(); }
    const Collection& getCollection() const { return m_textures; }
    // Changed under the name lock; read on the thread that adds textures.
    const std::vector<ITexture*>& getListedTextures() const { return m_listedTextures; }

    // Shared by the creation and the file loading.
    uint16_t registerTexture(const Ptr<ITexture>& texture, E_PIXEL_FORMAT format, uint8_t layout,
                             const char* sourcePath, const Ptr<ITexture>& existing);
    // The texture name a path gives under the flags.
    core::stringc getTextureName(const char* path) const;
    Ptr<ITexture> createTextureFromImage(const char* name, const Ptr<CImage>& image, uint32_t layoutOverride,
                                         const Ptr<ITexture>& reuse);
    void addToListedTextures(ITexture* texture);

private:
    // A name checked against the registry: an existing texture to answer, or the name to use (a unique one
    // when the name was taken).
    struct SResolvedName {
        Ptr<ITexture> existing;
        core::stringc name;
        bool valid = false;
    };
    SResolvedName resolveTextureName(const char* name, bool returnExisting) const;
    bool isNameFree(const char* name) const;
    // A new texture, or the reuse texture re-created from the description; null on failure.
    Ptr<ITexture> createOrRecreate(const char* name, const STextureDesc& description, const Ptr<ITexture>& reuse) const;
    // The loader of the file at the position, with the header it reads; null (logged) when none reads it.
    Ptr<IImageLoader> readHeader(io::IReadFile* file, uint32_t position, STextureDesc& header) const;
    uint32_t getUsage() const;
    // The bind flags of the upload rule after a data load.
    void uploadLoadedData(ITexture* texture) const;
    // A small texture of the file's first levels, read from the texture's source file; null on failure.
    Ptr<ITexture> makePlaceholder(ITexture* texture, ITextureStreamingPolicy* policy);
    void startLoadingTask(const Ptr<ITexture>& texture);
    // Every texture made under the old policy forgets it.
    void detachPolicies();

    Collection m_textures;
    // Guards every name lookup and change of the collection's name map.
    mutable std::recursive_mutex m_namesLock;
    IVideoDriver* m_driver;
    Ptr<io::IFileSystem> m_fileSystem;
    std::vector<Ptr<IImageLoader>> m_loaders;
    std::vector<Ptr<IImageWriter>> m_writers;
    Ptr<ITexture> m_defaultTextures[EDT_COUNT][kTextureTypeCount];
    std::vector<ITexture*> m_listedTextures;
    uint32_t m_flags = kDefaultFlags;
    std::unique_ptr<ITextureStreamingPolicyHolder> m_policyHolder;
};

// An image over the pixels: with useForeignMemory it keeps the caller's buffer (freeing it at the end with
// deleteMemory; the buffer must then come from CImage::allocatePixels), else it copies them.
Ptr<CImage> createImage(E_PIXEL_FORMAT format, const core::dimension2d<uint32_t>& size, void* pixels,
                        bool useForeignMemory, bool deleteMemory);

// Releases the reference; true when at most the manager and this reference held the texture.
bool releaseTextureReference(Ptr<ITexture>& texture);
// Drops the texture's client copy, clears its pending-load bit and releases its device storage (the
// client-data budget evicts through it).
void dropTextureClientData(Ptr<ITexture>& texture);

// The engine's texture streaming level: placeholders are made or taken only at 1 or above. 0 at start.
int getTextureStreamingLevel();
void setTextureStreamingLevel(int level);

} // namespace vantor::video
