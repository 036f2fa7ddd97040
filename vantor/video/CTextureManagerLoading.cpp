// The file side of CTextureManager: SPLIT and MULTI archives, the header and data steps, placeholders and
// loading tasks.
#include "vantor/video/CTextureManager.h"

#include "bkf/ThreadRegistry.h"
#include "vantor/ILogSink.h"
#include "vantor/core/floorLog2.h"
#include "vantor/io/CZipReader.h"
#include "vantor/io/IReadFile.h"
#include "vantor/io/LittleEndian.h"
#include "vantor/os/Printer.h"
#include "vantor/task/CTask.h"
#include "vantor/task/CTaskQueue.h"
#include "vantor/task/SFunction.h"
#include "vantor/video/E_DRIVER_FEATURE.h"
#include "vantor/video/IImageLoader.h"
#include "vantor/video/ITextureStreamingPolicy.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SPixelFormatDesc.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace vantor::video {

namespace {

// Capabilities of the driver that choose an immediate upload of loaded data (no OpenGL ES driver sets them).
constexpr int kCapabilityImmediateUpload = 20;
// Consulted for compressed textures alone, and it has no effect unless kCapabilityImmediateUpload
// is present too.
constexpr int kCapabilityUniformPitchUpload = 21;

// A format at or above EPF_UNKNOWN has no row in PixelFormatDescs, so the range test must come
// before the lookup; such a format counts as uncompressed.
bool isCompressed(uint32_t format) {
    return format < EPF_UNKNOWN && (PixelFormatDescs[format].flags & EPFF_COMPRESSED) != 0;
}

// The header a loader fills starts from these values.
STextureDesc defaultHeader() {
    STextureDesc description;
    description.type = ETT_2D;
    description.format = EPF_A8R8G8B8;
    description.width = 1;
    description.height = 1;
    description.depth = 1;
    return description;
}

// The size shifted right by the levels, each side at least 1 and then raised while below the format's block.
void shrinkToLevel(STextureDesc& description, int32_t shift) {
    // A format without a table row is treated as having 1x1 blocks, which puts no lower limit on
    // the shrinking beyond one texel.
    const uint32_t blockWidth = description.format < EPF_UNKNOWN ? PixelFormatDescs[description.format].blockWidth : 1;
    const uint32_t blockHeight =
        description.format < EPF_UNKNOWN ? PixelFormatDescs[description.format].blockHeight : 1;
    const uint32_t width = description.width;
    const uint32_t height = description.height;
    // Backs off from the wanted shift until both sides cover a whole block. For 256x64 with 4x4
    // blocks and shift 5, the result would be 8x2, which is too low, so shift 4 is taken and gives
    // 16x4.
    for (; shift > 0; --shift) {
        const uint32_t shiftedWidth = std::max(width >> shift, 1u);
        const uint32_t shiftedHeight = std::max(height >> shift, 1u);
        if (shiftedWidth >= blockWidth && shiftedHeight >= blockHeight) {
            break;
        }
    }
    // A shift that was zero or negative on entry, or that the loop counted down to zero, leaves
    // the size as it was.
    if (shift > 0) {
        description.width = std::max(width >> shift, 1u);
        description.height = std::max(height >> shift, 1u);
    }
}

bool startsWith(const core::stringc& text, std::string_view prefix) {
    // substr clips to the length of the text, so a name shorter than the prefix compares unequal
    // instead of reading past its end.
    return std::string_view(text.c_str(), text.size()).substr(0, prefix.size()) == prefix;
}

} // namespace

// ---- Files ---------------------------------------------------------------------------------------------------

Ptr<ITexture> CTextureManager::loadTexture(const Ptr<io::IReadFile>& file, const char* name, const Ptr<ITexture>& reuse,
                                           const Ptr<ITexture>& reuseAlpha) {
    if (file == nullptr || name == nullptr) {
        return nullptr;
    }
    // The file whose contents are decoded. It starts as the given file and is replaced by an
    // archive member for SPLIT and MULTI, while registration keeps using the given file's name.
    Ptr<io::IReadFile> chosen = file;
    Ptr<io::IReadFile> alphaFile;
    Ptr<io::CZipReader> archive;
    core::stringc rgbName;
    core::stringc alphaName;
    uint32_t alphaChannel = 0;
    bool split = false;
    if ((m_flags & ETMF_EXAMINE_ARCHIVES) != 0 && io::isZipFile(file.get())) {
        archive = new io::CZipReader(file.get(), true, true, 0);
        const int32_t splitIndex = archive->findFile("SPLIT");
        if (splitIndex >= 0) {
            const Ptr<io::IReadFile> entry = archive->openFileByIndex(splitIndex);
            uint8_t bytes[4] = {};
            // The SPLIT entry has to be exactly four bytes: one little-endian number that tells
            // which channel of the alpha texture carries the alpha. Bytes 03 00 00 00 give channel
            // 3, and 4 or more is refused below.
            if (entry == nullptr || entry->getSize() != 4 || entry->read(bytes, 4) != 4) {
                os::Printer::logf(ELL_ERROR, "loading %s: corrupt SPLIT file", name);
                return nullptr;
            }
            const uint32_t channel = io::readLittleEndian32(bytes);
            if (channel >= 4) {
                os::Printer::logf(ELL_ERROR, "loading %s: invalid alpha channel: %d", name, static_cast<int>(channel));
                return nullptr;
            }
            int32_t rgbIndex = -1;
            int32_t alphaIndex = -1;
            // The first entry with each prefix wins. A second "rgb..." entry falls through to the
            // alpha test and fails it, so it is ignored.
            for (int32_t index = 0; index < archive->getFileCount(); ++index) {
                const core::stringc& entryName = archive->getEntry(index)->simpleFileName;
                if (rgbIndex < 0 && startsWith(entryName, "rgb")) {
                    rgbIndex = index;
                } else if (alphaIndex < 0 && startsWith(entryName, "alpha")) {
                    alphaIndex = index;
                }
            }
            if (rgbIndex < 0 || alphaIndex < 0) {
                // The text completes "(no %s)", so with both entries absent the message reads "no
                // rgb and no alpha".
                const char* missing = rgbIndex >= 0 ? "alpha" : alphaIndex >= 0 ? "rgb" : "rgb and no alpha";
                os::Printer::logf(ELL_ERROR, "loading %s: incomplete split texture (no %s)", name, missing);
                return nullptr;
            }
            // A colour member that cannot be opened ends the load just below, whereas a null
            // alphaFile is tolerated until the colour texture has been registered.
            chosen = archive->openFileByIndex(rgbIndex);
            alphaFile = archive->openFileByIndex(alphaIndex);
            rgbName = archive->getEntry(rgbIndex)->simpleFileName;
            alphaName = archive->getEntry(alphaIndex)->simpleFileName;
            alphaChannel = channel;
            split = true;
            if (chosen == nullptr) {
                os::Printer::logf(ELL_ERROR, "Could not load texture: %s/%s", file->getFileName(), rgbName.c_str());
                return nullptr;
            }
        } else if (archive->findFile("MULTI") >= 0) {
            // In a MULTI archive the wanted member is the one that carries the archive file's own
            // name, so the same archive opened under another name yields another texture.
            chosen = archive->openFile(file->getFileName());
            if (chosen == nullptr) {
                return nullptr;
            }
        }
    }

    // Outside the split case both the separator and rgbName are empty, and the log lines shorten
    // to the plain file name.
    const char* separator = split ? "/" : "";
    E_PIXEL_FORMAT format = EPF_UNKNOWN;
    uint32_t layout = ETL_LINEAR;
    Ptr<ITexture> texture = loadTextureFile(chosen.get(), name, format, layout, reuse);
    if (texture == nullptr) {
        os::Printer::logf(ELL_ERROR, "Could not load texture: %s%s%s", file->getFileName(), separator, rgbName.c_str());
        return nullptr;
    }
    os::Printer::logf(ELL_INFORMATION, "Loaded texture: %s%s%s", file->getFileName(), separator, rgbName.c_str());
    // loadTextureFile leaves registration to its caller. The recorded source path is that of the
    // outer file, even when the pixels came from an archive member.
    registerTexture(texture, format, static_cast<uint8_t>(layout), file->getFileName(), reuse);

    if (split) {
        // The alpha half is a texture of its own with a derived name: "wall" gives "wall-alpha".
        const core::stringc alphaTextureName = core::stringc(name) + "-alpha";
        if (reuseAlpha == nullptr && findTexture(alphaTextureName.c_str()) != nullptr) {
            return texture;
        }
        // This call overwrites format and layout with the alpha file's values, so the colour
        // texture has to be registered before it.
        Ptr<ITexture> alpha = alphaFile != nullptr ? loadTextureFile(alphaFile.get(), alphaTextureName.c_str(), format,
                                                                     layout, reuseAlpha)
                                                   : nullptr;
        // Losing the alpha half is not fatal: the error is logged and the colour texture is
        // returned without a link.
        if (alpha == nullptr) {
            os::Printer::logf(ELL_ERROR, "Could not load texture: %s/%s", file->getFileName(), alphaName.c_str());
            return texture;
        }
        os::Printer::logf(ELL_INFORMATION, "Loaded texture: %s/%s", file->getFileName(), alphaName.c_str());
        registerTexture(alpha, format, static_cast<uint8_t>(layout), file->getFileName(), reuseAlpha);
        // The link is made last, once both halves are loaded and registered, and carries the
        // channel number read from SPLIT.
        texture->setLinkedTexture(alpha, alphaChannel);
    }
    return texture;
}

Ptr<ITexture> CTextureManager::loadTextureFile(io::IReadFile* file, const char* name, E_PIXEL_FORMAT& format,
                                               uint32_t& layout, const Ptr<ITexture>& reuse) {
    if (file == nullptr || m_driver == nullptr) {
        return nullptr;
    }
    // Taken before a loader is looked for, since that may read from the file. It is stored with
    // the texture so that later steps can find the header again; a negative position becomes 0.
    const uint32_t position = static_cast<uint32_t>(std::max(file->getPos(), 0));
    const Ptr<IImageLoader> loader = findImageLoader(file);
    if (loader == nullptr) {
        os::Printer::logf(ELL_ERROR, "loading %s: no available loader", file->getFileName());
        return nullptr;
    }

    // Loaders that can decode images but not fill textures go through a CImage. This route ends
    // with the data in place, so it records no source file and ignores ETMF_DEFERRED_DATA.
    if (!loader->canLoadTexture() && loader->canLoadImage()) {
        const Ptr<CImage> image = loader->loadImage(file);
        Ptr<ITexture> texture = createTextureFromImage(name, image, ETL_LINEAR, reuse);
        if (texture == nullptr) {
            return nullptr;
        }
        texture->markComplete();
        format = image->getPixelFormat();
        // The range test takes in every format numbered between the two PVRTC names, so it depends
        // on the order of E_PIXEL_FORMAT.
        layout = format >= EPF_COMPRESSED_RGB_PVRTC_2BPP && format <= EPF_COMPRESSED_RGBA_PVRTCII_4BPP ? ETL_SWIZZLED
                                                                                                       : ETL_LINEAR;
        return texture;
    }

    STextureDesc description = defaultHeader();
    if (!loader->loadTextureHeader(file, description)) {
        os::Printer::logf(ELL_ERROR, "loading %s: corrupt header", file->getFileName());
        return nullptr;
    }
    // The file's own levels are used if it has them and the flag allows it. Otherwise the texture
    // still gets a mip chain when the driver has EDF_MIPMAPS, and the last argument of
    // setClientData below tells the two cases apart.
    const bool mipmapsStay = description.hasMipmaps && (m_flags & ETMF_KEEP_MIPMAPS) != 0;
    description.hasMipmaps = mipmapsStay || (m_driver->getFeatures() & EDF_MIPMAPS) != 0;
    Ptr<ITexture> texture = createOrRecreate(name, description, reuse);
    if (texture == nullptr) {
        return nullptr;
    }
    // Must come before the data step, because loadTextureData fetches both the file and the header
    // position from the texture.
    texture->setSourceFile(file, position);
    texture->setClientData(nullptr, true, !mipmapsStay);
    // Deferring only marks the texture, so a file with a good header but damaged data passes here
    // and fails later; without the flag the same file makes this method return null.
    if ((m_flags & ETMF_DEFERRED_DATA) != 0) {
        texture->setDirtyBits(ITexture::EDB_LOAD_AT_BIND);
    } else if (!loadTextureData(texture.get())) {
        return nullptr;
    }
    format = description.format;
    layout = description.layout;
    return texture;
}

// ---- The data step -------------------------------------------------------------------------------------------

Ptr<IImageLoader> CTextureManager::readHeader(io::IReadFile* file, uint32_t position, STextureDesc& header) const {
    // The file may have been read since the position was stored, so it is moved back before a
    // loader is picked and the header is parsed.
    file->seek(static_cast<int32_t>(position));
    Ptr<IImageLoader> loader = findImageLoader(file);
    if (loader == nullptr) {
        os::Printer::logf(ELL_ERROR, "loading %s: no available loader", file->getFileName());
        return nullptr;
    }
    // Values from an earlier use of the structure are wiped, so fields the loader does not fill
    // have known defaults.
    header = defaultHeader();
    if (!loader->loadTextureHeader(file, header)) {
        os::Printer::logf(ELL_ERROR, "loading %s: corrupt header", file->getFileName());
        return nullptr;
    }
    // The file is left where header parsing ended, and callers pass it straight on to
    // loadTextureData of the same loader. Moving it in between would change what the loader reads.
    return loader;
}

// True means the step succeeded, not that the full data is in memory: with a placeholder set, the
// texture is still incomplete on return.
bool CTextureManager::loadTextureData(ITexture* texture) {
    io::IReadFile* file = texture != nullptr ? texture->getSourceFile() : nullptr;
    if (file == nullptr || m_driver == nullptr) {
        return false;
    }
    // The file stays open through the step, whatever the texture does with its reference.
    const Ptr<io::IReadFile> held(file);
    STextureDesc description;
    const Ptr<IImageLoader> loader = readHeader(file, texture->getDataPosition(), description);
    if (loader == nullptr) {
        return false;
    }
    description.usage = getUsage();

    // Raw layouts take a short path: no level skipping, no placeholder, no streaming policy and no
    // upload from here. The source file also stays attached.
    if (description.layout == ETL_RAW) {
        if (!loader->loadTextureData(file, texture, texture->getTextureDesc())) {
            os::Printer::logf(ELL_ERROR, "loading %s: failed to load data", file->getFileName());
            return false;
        }
        texture->setPlaceholder(nullptr);
        texture->markComplete();
        return true;
    }

    const bool fileMipmaps = description.hasMipmaps;
    const bool mipmapsStay = fileMipmaps && (m_flags & ETMF_KEEP_MIPMAPS) != 0;
    description.hasMipmaps = mipmapsStay || (m_driver->getFeatures() & EDF_MIPMAPS) != 0;
    ITextureStreamingPolicy* policy = getPolicy(texture);
    // Stored on the texture because runLoadingTask and prepareTextureForBinding ask the texture
    // for its policy, not the manager.
    texture->setStreamingPolicy(policy);

    if (fileMipmaps && policy != nullptr) {
        const int32_t dropped = policy->GetMipLevelsToSkip(texture);
        if (dropped > 0) {
            // At least one level is kept. A 1024x512 texture has 11 levels; dropping 2 keeps 9,
            // the shift becomes 10 - 9 + 1 = 2, and the new size is 256x128, whose full chain is 9
            // levels.
            const int32_t kept = std::max(1, static_cast<int32_t>(texture->getMipCount()) - dropped);
            STextureDesc smaller = texture->getTextureDesc();
            const int32_t shift = static_cast<int32_t>(core::floorLog2(std::max(smaller.width, smaller.height))) - kept + 1;
            shrinkToLevel(smaller, shift);
            // shrinkToLevel may leave the size alone, for instance when the block size stops it,
            // and then the texture need not be re-created.
            if (smaller.width != texture->getWidth() || smaller.height != texture->getHeight()) {
                m_driver->recreateTexture(Ptr<ITexture>(texture), smaller);
            }
        }
    }
    texture->setClientData(nullptr, true, !mipmapsStay);
    // The deferred load is being served now, so the mark set by loadTextureFile is removed.
    texture->clearDirtyBits(ITexture::EDB_LOAD_AT_BIND);

    const bool compressed = isCompressed(texture->getPixelFormat());
    // The mask 0x3 covers ETMF_KEEP_CLIENT_DATA and ETMF_UPLOAD_AT_ONCE, so the comparison holds
    // when uploading at once is on and keeping the client copy is off. The default flags 0x42 pass
    // it. Compressed textures ignore these flags and go by their dirty bits or their layout.
    const bool immediate =
        m_driver->hasCapability(kCapabilityImmediateUpload) &&
        ((((m_flags & 0x3) == ETMF_UPLOAD_AT_ONCE) && !compressed) ||
         (compressed && ((texture->getDirtyBits() & 0x2) != 0 ||
                         (m_driver->hasCapability(kCapabilityUniformPitchUpload) && texture->getLayout() == 1))));
    if (immediate) {
        texture->bind(10);
    }

    // A placeholder supplied by the policy comes first. One is built from the file as a second
    // choice, which needs the file's own mip levels and power-of-two sides.
    if (policy != nullptr && getTextureStreamingLevel() >= 1 && policy->AllowsPolicyPlaceholder(texture)) {
        Ptr<ITexture> own;
        policy->GetPlaceholder(texture, own);
        if (own != nullptr) {
            texture->setPlaceholder(own);
        } else if (mipmapsStay && texture->isPowerOfTwo()) {
            Ptr<ITexture> made = makePlaceholder(texture, policy);
            if (made == nullptr) {
                return false;
            }
            texture->setPlaceholder(made);
        }
    }
    // A second way to a placeholder, for policies that use one for this texture; it does not
    // depend on the streaming level and is skipped if the block above already set one.
    if (policy != nullptr && mipmapsStay && texture->getPlaceholder() == nullptr && policy->UsesPlaceholder(texture)) {
        Ptr<ITexture> made = makePlaceholder(texture, policy);
        if (made == nullptr) {
            return false;
        }
        texture->setPlaceholder(made);
    }

    // The full data is not read here when a placeholder stands in. A task is started now if the
    // policy wants one; otherwise prepareTextureForBinding starts the load at a later bind, once
    // the policy no longer uses the placeholder.
    if (texture->getPlaceholder() != nullptr) {
        if (!policy->UsesPlaceholder(texture) && policy->LoadsInTask(texture)) {
            startLoadingTask(Ptr<ITexture>(texture));
        }
        return true;
    }

    texture->setPlaceholder(nullptr);
    // Reading continues from where readHeader stopped. makePlaceholder moves the file, but the
    // paths that call it have returned by now.
    if (!loader->loadTextureData(file, texture, texture->getTextureDesc())) {
        os::Printer::logf(ELL_ERROR, "loading %s: failed to load data", file->getFileName());
        return false;
    }
    texture->markComplete();
    // The data is in: the file is not read again.
    texture->setSourceFile(nullptr, 0);
    uploadLoadedData(texture);
    return true;
}

void CTextureManager::uploadLoadedData(ITexture* texture) const {
    // The values are XORed with 0x3 below, so a bit set here is a bit cleared in the bind flags: a
    // texture that owns its data binds with 1 instead of 3.
    const uint32_t ownsData = texture->hasFlag(ITexture::EF_OWNS_DATA) ? 2 : 0;
    if (texture->hasFlag(ITexture::EF_BOUND)) {
        // A texture already on the device is uploaded again only if there is a client copy to send
        // and the manager does not keep client copies.
        if (texture->getClientData() != nullptr && (m_flags & ETMF_KEEP_CLIENT_DATA) == 0) {
            texture->bind(ownsData ^ 0x3);
        }
    } else if ((m_flags & ETMF_UPLOAD_AT_ONCE) != 0) {
        // ETMF_KEEP_CLIENT_DATA has the value 1 and so clears bit 0x1. Without ownership the flags
        // are 3 normally and 2 when client data is kept; with ownership they are 1 and 0.
        texture->bind(((m_flags & ETMF_KEEP_CLIENT_DATA) | ownsData) ^ 0x3);
    }
}

Ptr<ITexture> CTextureManager::makePlaceholder(ITexture* texture, ITextureStreamingPolicy* policy) {
    io::IReadFile* file = texture->getSourceFile();
    if (file == nullptr) {
        return nullptr;
    }
    STextureDesc header;
    // The header is parsed again to bring the file to the start of the data; the size and format
    // below come from the texture itself.
    const Ptr<IImageLoader> loader = readHeader(file, texture->getDataPosition(), header);
    if (loader == nullptr) {
        return nullptr;
    }
    STextureDesc description = texture->getTextureDesc();
    const int32_t levels = std::max(1, policy->GetMaxMipLevels(texture));
    // Picks the size whose full chain has the wanted number of levels: for 1024x1024 and 5 levels
    // the shift is 10 + 1 - 5 = 6, giving 16x16. A texture with no more levels than that gets a
    // shift of 0 or less and keeps its size.
    const int32_t shift = static_cast<int32_t>(core::floorLog2(std::max(description.width, description.height))) + 1 - levels;
    shrinkToLevel(description, shift);
    description.hasMipmaps = levels > 1;
    const core::stringc name = getTextureName(file->getFileName());
    Ptr<ITexture> placeholder = m_driver->createTexture(name.c_str(), description);
    if (placeholder == nullptr) {
        return nullptr;
    }
    placeholder->setClientData(nullptr, true, false);
    // The loader is given the placeholder's reduced description, not the one from the file header.
    if (!loader->loadTextureData(file, placeholder.get(), placeholder->getTextureDesc())) {
        os::Printer::logf(ELL_ERROR, "loading %s: failed to load data", file->getFileName());
        return nullptr;
    }
    uploadLoadedData(placeholder.get());
    return placeholder;
}

// ---- Tasks ---------------------------------------------------------------------------------------------------

void CTextureManager::createLoadingTask(SImageLoaderTask& task, const Ptr<ITexture>& texture,
                                        const STextureDesc& description, bool uploadDroppingClientData,
                                        bool uploadAtOnce) const {
    task.texture = texture;
    task.description = description;
    task.uploadDroppingClientData = uploadDroppingClientData ? 1 : 0;
    task.uploadAtOnce = uploadAtOnce ? 1 : 0;
    // Without a source file or an accepting loader, the task is left with no loader;
    // startLoadingTask checks for that before it queues anything.
    io::IReadFile* file = texture != nullptr ? texture->getSourceFile() : nullptr;
    if (file != nullptr) {
        file->seek(0);
        task.loader = findImageLoader(file);
    }
}

void CTextureManager::startLoadingTask(const Ptr<ITexture>& texture) {
    io::IReadFile* file = texture->getSourceFile();
    if (file == nullptr) {
        return; // nothing to read the data from (a texture made from an image, or loaded in full before)
    }
    STextureDesc description = texture->getTextureDesc();
    {
        // The lock covers just the registry lookup and is released before any file work, so
        // lookups by name do not wait for the load.
        const std::lock_guard lock(m_namesLock);
        const Collection::SEntry& entry = m_textures.get(texture->getId());
        // The slot of this id may be empty or belong to another texture, for instance when this
        // one is not registered. In that case the texture's own format and layout stand.
        if (entry.occupied && entry.value == texture) {
            description.format = static_cast<E_PIXEL_FORMAT>(entry.node->second.properties.format);
            description.layout = entry.node->second.properties.layout;
        }
    }
    // The task holds counted references to the texture and the loader, which keeps both alive
    // until the work is done, even if everyone else lets go.
    SImageLoaderTask work;
    // The flags are copied into the task now, so a later setFlags does not affect a load already
    // queued.
    createLoadingTask(work, texture, description, (m_flags & ETMF_KEEP_CLIENT_DATA) == 0,
                      (m_flags & ETMF_UPLOAD_AT_ONCE) != 0);
    if (work.loader == nullptr) {
        os::Printer::logf(ELL_ERROR, "loading %s: no available loader", file->getFileName());
        return;
    }
    os::Printer::logf(ELL_TRACE, "- TASK: creating loading task for texture: %s", file->getFileName());
    // Set before the work is handed over, so that a bind in the meantime does not start a second
    // load. The failure paths of runLoadingTask clear it, which lets a later bind try again.
    texture->setDirtyBits(ITexture::EDB_LOAD_PENDING);
    // A caller off the rendering thread can do the slow reading itself, so no task object is made.
    if (!bkf::IsRenderThread()) {
        runLoadingTask(work);
        return;
    }
    // Off the drawing: the queue's worker reads the file. A queue that does not run has the task run here.
    auto* task =
        new task::CTask(task::makeFunction([work = std::move(work)]() mutable { runLoadingTask(work); }), true);
    task::CTaskQueue& queue = task::getTaskQueue();
    if (queue.isRunning()) {
        // Once pushed, the task may already be running on the worker and is not touched again
        // here; a task executed in place is deleted here.
        task->push(queue);
    } else {
        task->execute();
        delete task;
    }
}

uint32_t CTextureManager::runLoadingTask(SImageLoaderTask& task) {
    ITexture* texture = task.texture.get();
    io::IReadFile* file = texture != nullptr ? texture->getSourceFile() : nullptr;
    if (file == nullptr || task.loader == nullptr) {
        if (texture != nullptr) {
            texture->clearDirtyBits(ITexture::EDB_LOAD_PENDING);
        }
        return kTaskFailed;
    }
    const Ptr<io::IReadFile> held(file);
    ITextureStreamingPolicy* policy = texture->getStreamingPolicy();
    // The policy counts in signed 32-bit bytes, so larger sizes are capped: 3000000000 becomes
    // 2147483647.
    const auto bytes = static_cast<int32_t>(std::min<uint32_t>(texture->getClientDataSize(), INT32_MAX));
    // Room is made before the texture is entered with the policy, and a failed MakeRoom skips
    // AddTexture. Without a policy there is no budget and the load goes ahead.
    if (policy != nullptr && (!policy->MakeRoom(bytes) || !policy->AddTexture(texture))) {
        os::Printer::logf(ELL_TRACE, "- TASK: not enough memory to load texture: %s", file->getFileName());
        texture->clearDirtyBits(ITexture::EDB_LOAD_PENDING);
        return kTaskFailed;
    }
    file->seek(0);
    STextureDesc header = defaultHeader();
    // Parsing the header checks it and moves the file on to the data; the values read are not
    // used, because the loader works from task.description.
    if (!task.loader->loadTextureHeader(file, header)) {
        os::Printer::logf(ELL_ERROR, "loading %s: corrupt header", file->getFileName());
        texture->clearDirtyBits(ITexture::EDB_LOAD_PENDING);
        return kTaskFailed;
    }
    os::Printer::logf(ELL_TRACE, "- TASK: loading texture: %s", file->getFileName());
    if (!task.loader->loadTextureData(file, texture, task.description)) {
        os::Printer::logf(ELL_ERROR, "loading %s: failed to load data", file->getFileName());
        texture->clearDirtyBits(ITexture::EDB_LOAD_PENDING);
        return kTaskFailed;
    }
    texture->markComplete();
    const uint32_t dropFlag = task.uploadDroppingClientData != 0 ? ITexture::kBindDropClientData : 0;
    // A texture already on the device is bound again only when a client copy is present and marked
    // as changed. An unbound one is uploaded if the task asks for it, and that bind adds
    // kBindWait.
    if (texture->hasFlag(ITexture::EF_BOUND)) {
        if (texture->getClientData() != nullptr && (texture->getDirtyBits() & ITexture::EDB_DATA) != 0) {
            texture->bind(ITexture::kBindStamp | dropFlag);
        }
    } else if (task.uploadAtOnce != 0) {
        texture->bind(ITexture::kBindStamp | ITexture::kBindWait | dropFlag);
    }
    return 0;
}

void CTextureManager::prepareTextureForBinding(Ptr<ITexture>& texture) {
    // Complete textures leave at once, which keeps the usual bind cheap.
    if (texture == nullptr || texture->hasFlag(ITexture::EF_COMPLETE)) {
        return;
    }
    ITextureStreamingPolicy* policy = texture->getStreamingPolicy();
    if (policy == nullptr) {
        return;
    }
    // While the policy still prefers the placeholder no load is started, and the pending bit stops
    // repeated binds from queueing the same work.
    if (!policy->UsesPlaceholder(texture.get()) && !texture->hasDirtyBits(ITexture::EDB_LOAD_PENDING)) {
        startLoadingTask(texture);
    }
    Ptr<ITexture> placeholder = texture->getPlaceholder();
    if (placeholder == nullptr) {
        return;
    }
    // The placeholder may have lost its device storage since it was made, so a new one is read
    // from the file. If that fails, the texture itself is bound.
    if (!placeholder->hasFlag(ITexture::EF_BOUND)) {
        if (Ptr<ITexture> made = makePlaceholder(texture.get(), policy)) {
            texture->setPlaceholder(made);
            placeholder = made;
        } else {
            return;
        }
    }
    // The caller set filtering and wrapping on the real texture, so that state has to be copied
    // before the pointer is switched.
    placeholder->copySamplingState(*texture);
    // Replaces the caller's pointer for this binding; the registry still holds the real texture.
    texture = placeholder;
}

bool CTextureManager::reloadTexture(ITexture* texture) {
    io::IReadFile* file = texture != nullptr ? texture->getSourceFile() : nullptr;
    if (file == nullptr) {
        return false;
    }
    const Ptr<io::IReadFile> held(file);
    STextureDesc header;
    const Ptr<IImageLoader> loader = readHeader(file, texture->getDataPosition(), header);
    if (loader == nullptr) {
        return false;
    }
    // Reads into the texture as it is now, with its current description, so a size reduced by the
    // streaming policy is kept. Uploading is left to the caller.
    if (!loader->loadTextureData(file, texture, texture->getTextureDesc())) {
        os::Printer::logf(ELL_ERROR, "loading %s: failed to load data", file->getFileName());
        return false;
    }
    return true;
}

} // namespace vantor::video
