/*
 * Creates textures from files, images or descriptions and keeps them registered by name and by id.
 * A request first settles its name and looks for a registered texture; a miss goes through the
 * driver, and the result is entered in the collection with its format and layout. Pixels reach a
 * texture either as the image's own buffer or as a converted copy. The collection and the listed
 * textures are changed under one lock, while policy calls and unbinding run outside it on
 * snapshots. Streaming policies belong to a replaceable holder, so textures must be detached
 * before that holder goes.
 */
#include "vantor/video/CTextureManager.h"

#include "vantor/CDevice.h"
#include "vantor/ILogSink.h"
#include "vantor/core/detail/createUniqueName.h"
#include "vantor/core/floorLog2.h"
#include "vantor/io/IFileSystem.h"
#include "vantor/io/IReadFile.h"
#include "vantor/memory/ProcessBuffer.h"
#include "vantor/os/Printer.h"
#include "vantor/os/Timer.h"
#include "vantor/video/CImageLoaderBMP.h"
#include "vantor/video/CImageLoaderDDS.h"
#include "vantor/video/CImageLoaderJPG.h"
#include "vantor/video/CImageLoaderPNG.h"
#include "vantor/video/CImageLoaderPVR.h"
#include "vantor/video/CImageLoaderTGA.h"
#include "vantor/video/CImageWriterDDS.h"
#include "vantor/video/CImageWriterJPG.h"
#include "vantor/video/CImageWriterPNG.h"
#include "vantor/video/CImageWriterPVR.h"
#include "vantor/video/CImageWriterTGA.h"
#include "vantor/video/CTextureMemoryPolicy.h"
#include "vantor/video/E_DRIVER_FEATURE.h"
#include "vantor/video/ITextureResidency.h"
#include "vantor/video/ITextureStreamingPolicyHolder.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/convertPixels.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdio>

namespace vantor::video {

namespace {

// One level for the whole process, shared by every manager. Access is relaxed, so a reader gets a
// whole value but may not conclude anything about other memory written before the store.
std::atomic<int> g_textureStreamingLevel{0};

// Relies on the enum order: any format value placed between these two bounds is treated as PVRTC
// and gets the swizzled layout in createTextureFromImage.
bool isPVRTC(uint32_t format) {
    return format >= EPF_COMPRESSED_RGB_PVRTC_2BPP && format <= EPF_COMPRESSED_RGBA_PVRTCII_4BPP;
}

// Layout overrides come from callers, so the value is checked before it indexes the name table;
// ETL_COUNT and above give "unknown".
const char* layoutName(uint32_t layout) {
    return layout < ETL_COUNT ? getTextureLayoutNames()[layout] : "unknown";
}

// The engine's textures as the budgets see them.
class CTextureResidency : public ITextureResidency {
public:
    SFacts GetFacts(const ITexture& texture) const override {
        SFacts facts;
        facts.width = texture.getWidth();
        facts.height = texture.getHeight();
        facts.mipLevels = texture.getMipCount();
        // The driver's size is unsigned and the fact is signed. Without the clamp a size of
        // 0x90000000 would turn negative; with it the budget sees 0x7FFFFFFF.
        facts.memorySize = static_cast<int32_t>(std::min<uint32_t>(texture.getMemorySize(), INT32_MAX));
        facts.clientDataSize = texture.getClientDataSize();
        facts.clientCopy = texture.getClientData() != nullptr;
        facts.deviceCopy = texture.hasFlag(ITexture::EF_BOUND);
        facts.lastUseFrame = texture.getLastUseStamp();
        return facts;
    }
    void SetLastUseFrame(ITexture& texture, uint32_t frame) override { texture.setLastUseStamp(frame); }
    uint32_t GetCurrentFrame() const override { return os::Timer::getFrameCounter(); }
    void DropClientData(ITexture& texture) override {
        // The extra reference keeps the texture alive through the whole drop, and gives
        // dropTextureClientData the Ptr it takes by reference.
        Ptr<ITexture> held(&texture);
        dropTextureClientData(held);
    }
};

// The slot's default holder: one memory policy with its budget for every texture.
class CDefaultPolicyHolder : public ITextureStreamingPolicyHolder {
public:
    // The budget gets its view of textures through the shared residency object, so the policy
    // reads sizes and drops client data without knowing the manager's collection.
    explicit CDefaultPolicyHolder(CTextureManager* manager)
        : m_policy(std::make_unique<CTextureMemoryBudget>(CTextureMemoryPolicy::kDefaultCapacity, manager,
                                                          getTextureResidency())) {}
    // The texture is ignored: all of them share one policy. The pointer refers to a member, so it
    // is good only as long as this holder lives.
    ITextureStreamingPolicy* GetPolicy(const ITexture* /*texture*/) override { return &m_policy; }

private:
    CTextureMemoryPolicy m_policy;
};

} // namespace

// Built on the first call, which the language makes thread safe, and shared by all callers
// afterwards. It has no state of its own.
ITextureResidency& getTextureResidency() {
    static CTextureResidency residency;
    return residency;
}

int getTextureStreamingLevel() {
    return g_textureStreamingLevel.load(std::memory_order_relaxed);
}

void setTextureStreamingLevel(int level) {
    g_textureStreamingLevel.store(level, std::memory_order_relaxed);
}

// A null driver is accepted. The manager can then still look up names and load images, but the
// creation methods return nothing.
CTextureManager::CTextureManager(IVideoDriver* driver) : m_driver(driver) {
    CDevice* device = driver != nullptr ? driver->getDevice() : nullptr;
    m_fileSystem = device != nullptr ? device->getFileSystem() : nullptr;
    m_policyHolder = std::make_unique<CDefaultPolicyHolder>(this);
    // This is the probing order of findImageLoader: when two loaders accept the same file, the one
    // further left wins. Moving an entry can change which loader handles a file.
    m_loaders = {new CImageLoaderPVR, new CImageLoaderDDS, new CImageLoaderBMP,
                 new CImageLoaderJPG, new CImageLoaderTGA, new CImageLoaderPNG};
    m_writers = {new CImageWriterJPG, new CImageWriterTGA, new CImageWriterPNG, new CImageWriterDDS,
                 new CImageWriterPVR};
}

// The order matters. Default slots give up their references first, then policies let go of the
// textures while their holder still exists, then ids are cleared and entries removed. The holder
// goes only after that, since a texture with a policy pointer must never outlive the policy.
CTextureManager::~CTextureManager() {
    for (auto& kind : m_defaultTextures) {
        for (Ptr<ITexture>& texture : kind) {
            texture = nullptr;
        }
    }
    // Textures still held elsewhere outlive the manager: they forget it and its policy first.
    detachPolicies();
    {
        const std::lock_guard lock(m_namesLock);
        for (const Collection::SEntry& entry : m_textures.byId()) {
            if (entry.occupied) {
                entry.value->setId(ITexture::kNoId);
            }
        }
    }
    // Counts down with the test before the decrement, so an empty collection runs no pass and the
    // unsigned index never wraps inside the body. With size 3 the ids are 2, 1, 0. Unoccupied ids
    // are tried too; a refused removal is ignored.
    for (std::size_t id = m_textures.getSize(); id-- > 0;) {
        removeTexture(static_cast<uint16_t>(id), true);
    }
    m_policyHolder = nullptr;
    m_listedTextures.clear();
    m_writers.clear();
    m_loaders.clear();
    m_fileSystem = nullptr;
}

io::IFileSystem* CTextureManager::getFileSystem() const {
    if (m_fileSystem != nullptr) {
        return m_fileSystem.get();
    }
    // A driver made before its device's file system reaches it through the device.
    CDevice* device = m_driver != nullptr ? m_driver->getDevice() : nullptr;
    return device != nullptr ? device->getFileSystem() : nullptr;
}

// System usage wins when both usage flags are set; with neither flag the result is static.
uint32_t CTextureManager::getUsage() const {
    if ((m_flags & ETMF_SYSTEM_USAGE) != 0) {
        return ETU_SYSTEM;
    }
    return (m_flags & ETMF_DYNAMIC_USAGE) != 0 ? ETU_DYNAMIC : ETU_STATIC;
}

// A null holder is ignored and the current one stays. Textures are detached before the assignment
// because it destroys the old holder, and with it the policies they point to. Nothing here
// attaches them to the new holder.
void CTextureManager::setPolicyHolder(std::unique_ptr<ITextureStreamingPolicyHolder> holder) {
    if (holder == nullptr) {
        return;
    }
    detachPolicies();
    m_policyHolder = std::move(holder);
}

// Can be null, for instance once the destructor has let go of the holder, so callers must test the
// result.
ITextureStreamingPolicy* CTextureManager::getPolicy(const ITexture* texture) const {
    return m_policyHolder != nullptr ? m_policyHolder->GetPolicy(texture) : nullptr;
}

// Works in two passes: references are collected under the lock, then the policies are called
// without it, so no policy code runs while m_namesLock is held. The collected references keep each
// texture alive in between.
void CTextureManager::detachPolicies() {
    std::vector<Ptr<ITexture>> textures;
    {
        const std::lock_guard lock(m_namesLock);
        for (const Collection::SEntry& entry : m_textures.byId()) {
            if (entry.occupied && entry.value->getStreamingPolicy() != nullptr) {
                textures.push_back(entry.value);
            }
        }
    }
    for (const Ptr<ITexture>& texture : textures) {
        // The policy is reached through the texture, so it has to be told before the texture's
        // pointer to it is cleared.
        texture->getStreamingPolicy()->RemoveTexture(texture.get());
        texture->setStreamingPolicy(nullptr);
    }
}

// ---- The collection ------------------------------------------------------------------------------------------

uint16_t CTextureManager::registerTexture(const Ptr<ITexture>& texture, E_PIXEL_FORMAT format, uint8_t layout,
                                          const char* sourcePath, const Ptr<ITexture>& existing) {
    // Returns the id under which the texture is registered, or kNoId for a null texture or a
    // failed insert. A texture loaded again into an existing object keeps its entry and id, and
    // only the stored properties are updated.
    if (texture == nullptr) {
        return ITexture::kNoId;
    }
    uint16_t id = existing != nullptr ? existing->getId() : ITexture::kNoId;
    const std::lock_guard lock(m_namesLock);
    // The id of the existing texture counts only if the collection still holds that very texture
    // there. If it was removed meanwhile, or the id now belongs to another one, the texture is
    // inserted as new under its own name.
    if (existing == nullptr || m_textures.getValue(id) != existing) {
        id = m_textures.insert(texture->getName().c_str(), texture, false);
    }
    if (id == ITexture::kNoId) {
        return id;
    }
    const Collection::SEntry& entry = m_textures.get(id);
    if (!entry.occupied) {
        return ITexture::kNoId;
    }
    detail::texturemanager::STextureProperties& properties = entry.node->second.properties;
    properties.format = static_cast<uint16_t>(format);
    properties.layout = layout;
    // A null path leaves the stored one alone, so updating an entry without a path does not lose
    // where it was loaded from.
    if (sourcePath != nullptr) {
        properties.sourcePath = sourcePath;
    }
    texture->setId(id);
    return id;
}

// Returns false, with the texture's id untouched, when the collection refuses the removal. The id
// is reset under the same lock as the removal, so the two change together.
bool CTextureManager::removeTexture(uint16_t id, bool force) {
    Ptr<ITexture> removed;
    {
        const std::lock_guard lock(m_namesLock);
        if (!m_textures.remove(id, force, &removed)) {
            return false;
        }
        // A forced removal leaves the texture to its other holders, no longer registered.
        removed->setId(ITexture::kNoId);
    }
    // Destroyed here when nobody else holds it, outside the locks.
    return true;
}

// Removes the texture only when nothing else needs it, as the unforced removal by id decides. The
// lock is released before that call because the other overload takes m_namesLock itself.
bool CTextureManager::removeTexture(ITexture* texture) {
    if (texture == nullptr || texture->getId() == ITexture::kNoId) {
        return false;
    }
    const uint16_t id = texture->getId();
    {
        const std::lock_guard lock(m_namesLock);
        const Collection::SEntry& entry = m_textures.get(id);
        // An id alone proves nothing: the slot may be empty or hold another texture by now.
        // Without the comparison a stale id would remove someone else's entry.
        if (!entry.occupied || entry.value.get() != texture) {
            return false;
        }
        const auto listed = std::find(m_listedTextures.begin(), m_listedTextures.end(), texture);
        if (listed != m_listedTextures.end()) {
            m_listedTextures.erase(listed);
        }
    }
    // A default texture's slot holds a reference of its own, so it never gets here while in its slot.
    return removeTexture(id, false);
}

// Without force, only textures that nobody outside the collection holds are removed, and default
// textures survive because their slots hold a reference. With force they lose their registration
// too, though the slots keep the objects. Returns the number removed.
uint16_t CTextureManager::removeAllTextures(bool force) {
    // Ids are copied out first because each removal changes the map that would otherwise be
    // iterated.
    std::vector<uint16_t> ids;
    {
        const std::lock_guard lock(m_namesLock);
        for (const auto& [name, value] : m_textures.byName()) {
            ids.push_back(value.id);
        }
    }
    uint16_t removed = 0;
    for (const uint16_t id : ids) {
        const Ptr<ITexture> texture = m_textures.getValue(id);
        if (texture == nullptr) {
            continue;
        }
        // Our reference, the collection's, and whoever else holds it.
        if (!force && texture->getReferenceCount() != 2) {
            continue;
        }
        {
            const std::lock_guard lock(m_namesLock);
            const auto listed = std::find(m_listedTextures.begin(), m_listedTextures.end(), texture.get());
            if (listed != m_listedTextures.end()) {
                m_listedTextures.erase(listed);
            }
        }
        // Forced in both modes: the user check is already done above, and the local reference is
        // still alive here, so the texture has one more holder than the collection.
        if (removeTexture(id, true)) {
            ++removed;
        }
    }
    return removed;
}

// Takes references under the lock and unbinds after releasing it, so the lock is not held during
// driver work and no texture can vanish halfway through the loop.
void CTextureManager::unbindAllTextures() {
    std::vector<Ptr<ITexture>> textures;
    {
        const std::lock_guard lock(m_namesLock);
        for (const auto& [name, value] : m_textures.byName()) {
            textures.push_back(m_textures.getValue(value.id));
        }
    }
    for (const Ptr<ITexture>& texture : textures) {
        if (texture != nullptr) {
            texture->unbind(6);
        }
    }
}

// Takes m_namesLock itself, so it must not be called by code that already holds it. The result
// carries its own reference and stays valid if the entry is removed afterwards.
Ptr<ITexture> CTextureManager::findTexture(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    const std::lock_guard lock(m_namesLock);
    const Collection::SIdValue* found = m_textures.find(name);
    return found != nullptr ? m_textures.getValue(found->id) : nullptr;
}

// The pointer leads into the entry's own string, so use or copy it before the entry is removed or
// registered again with another path. Textures registered without a source path, as addTexture
// does, give null.
const char* CTextureManager::getTextureFileName(uint16_t id) const {
    const std::lock_guard lock(m_namesLock);
    const Collection::SEntry& entry = m_textures.get(id);
    if (!entry.occupied || entry.node->second.properties.sourcePath.empty()) {
        return nullptr;
    }
    return entry.node->second.properties.sourcePath.c_str();
}

// Adding the same texture twice has no effect, which lets the removal code erase a single match
// and be done.
void CTextureManager::addToListedTextures(ITexture* texture) {
    const std::lock_guard lock(m_namesLock);
    if (texture != nullptr &&
        std::find(m_listedTextures.begin(), m_listedTextures.end(), texture) == m_listedTextures.end()) {
        m_listedTextures.push_back(texture);
    }
}

// ---- Names ---------------------------------------------------------------------------------------------------

bool CTextureManager::isNameFree(const char* name) const {
    // Takes no lock: resolveTextureName calls it with m_namesLock already held, also from inside
    // the unique name search. A name whose slot is no longer occupied counts as free.
    const Collection::SIdValue* found = m_textures.find(name);
    return found == nullptr || found->id == ITexture::kNoId || !m_textures.get(found->id).occupied;
}

// Tells the caller what to do next. An invalid result means a null name; a set existing texture is
// to be returned as it is; otherwise a texture is to be created under the resolved name, which may
// differ from the one asked for.
CTextureManager::SResolvedName CTextureManager::resolveTextureName(const char* name, bool returnExisting) const {
    SResolvedName result;
    if (name == nullptr) {
        return result;
    }
    const std::lock_guard lock(m_namesLock);
    result.valid = true;
    if (isNameFree(name)) {
        result.name = name;
        return result;
    }
    result.existing = m_textures.getValue(m_textures.find(name)->id);
    if (returnExisting) {
        os::Printer::logf(ELL_INFORMATION, "adding texture %s: name exists already", name);
        return result;
    }
    // The candidate test runs while the lock is held, so it has to be the lock-free isNameFree.
    // The returned buffer is owned here and must go back through releaseProcessBuffer once the
    // name is stored.
    char* unique = core::detail::createUniqueName(name, kMaxNameLength,
                                                  [this](const char* candidate) { return isNameFree(candidate); });
    if (unique == nullptr) {
        os::Printer::logf(ELL_ERROR, "adding texture %s: Could not generate a unique name", name);
        return result;
    }
    result.name = unique;
    core::releaseProcessBuffer(unique);
    // Callers treat a non-null existing texture as their answer, so leaving it set would hand back
    // the old texture and never create the one with the unique name.
    result.existing = nullptr;
    return result;
}

// Builds the key under which getTexture searches and registers. Changing the naming flags between
// two calls can therefore give one file two names and load it twice. The opened file's name takes
// precedence over the full path, and without a file system the path is used unchanged.
core::stringc CTextureManager::getTextureName(const char* path) const {
    if (path == nullptr) {
        return {};
    }
    io::IFileSystem* fileSystem = getFileSystem();
    if ((m_flags & ETMF_NAME_BY_OPENED_FILE) != 0 && fileSystem != nullptr) {
        // Opens the file just to learn its name, so in this mode even a lookup that finds a
        // registered texture touches the file system.
        const Ptr<io::IReadFile> file = fileSystem->createAndOpenFile(path);
        return file != nullptr ? core::stringc(file->getFileName()) : core::stringc(path);
    }
    if ((m_flags & ETMF_NAME_BY_FULL_PATH) != 0 && fileSystem != nullptr) {
        return fileSystem->resolvePath(path);
    }
    return path;
}

// ---- Lookup --------------------------------------------------------------------------------------------------

Ptr<ITexture> CTextureManager::getTexture(const char* path, const char* name) {
    // Searches by name before loading. If a name is given and already registered, that texture is
    // returned whatever the path says.
    if (path == nullptr) {
        return nullptr;
    }
    const core::stringc textureName = name != nullptr ? core::stringc(name) : getTextureName(path);
    if (Ptr<ITexture> registered = findTexture(textureName.c_str())) {
        return registered;
    }
    io::IFileSystem* fileSystem = getFileSystem();
    const Ptr<io::IReadFile> file = fileSystem != nullptr ? fileSystem->createAndOpenFile(path) : nullptr;
    if (file == nullptr) {
        // A file that is there but does not open (empty, unreadable) is told apart from a missing one.
        const bool exists = fileSystem != nullptr && fileSystem->fileExists(path);
        os::Printer::logHint(exists ? "Could not open texture file (empty or unreadable)"
                                    : "Could not find texture file",
                             path, ELL_ERROR);
        return nullptr;
    }
    return loadTexture(file, textureName.c_str());
}

// Like getTexture for a file that is already open. When a registered texture is found, the file is
// left unread.
Ptr<ITexture> CTextureManager::getTextureFromFile(const Ptr<io::IReadFile>& file, const char* name) {
    if (file == nullptr) {
        return nullptr;
    }
    const core::stringc textureName = name != nullptr ? core::stringc(name) : getTextureName(file->getFileName());
    if (Ptr<ITexture> registered = findTexture(textureName.c_str())) {
        return registered;
    }
    return loadTexture(file, textureName.c_str());
}

// ---- Creation ------------------------------------------------------------------------------------------------

CTextureManager::SAddResult CTextureManager::addTexture(const char* name, const STextureDesc& description,
                                                        bool returnExisting) {
    // With returnExisting a taken name yields the registered texture and the description is
    // ignored; without it, a new texture is made under a unique name. The second value of the
    // result tells a new texture from a found one.
    SResolvedName resolved = resolveTextureName(name, returnExisting);
    if (!resolved.valid) {
        return {};
    }
    if (resolved.existing != nullptr) {
        return {resolved.existing, false};
    }
    if (m_driver == nullptr) {
        return {};
    }
    Ptr<ITexture> texture = m_driver->createTexture(resolved.name.c_str(), description);
    if (texture == nullptr) {
        return {};
    }
    registerTexture(texture, description.format, static_cast<uint8_t>(description.layout), nullptr, nullptr);
    if (description.listed) {
        addToListedTextures(texture.get());
    }
    return {texture, true};
}

CTextureManager::SAddResult CTextureManager::addTexture(const char* name, const core::dimension2d<int>& size,
                                                        E_PIXEL_FORMAT format, bool returnExisting) {
    STextureDesc description;
    description.type = ETT_2D;
    description.format = format;
    description.layout = ETL_LINEAR;
    description.usage = getUsage();
    // Negative sizes become 0 before the conversion to unsigned; a width of -5 would otherwise
    // turn into 4294967291.
    description.width = static_cast<uint32_t>(std::max(size.Width, 0));
    description.height = static_cast<uint32_t>(std::max(size.Height, 0));
    description.depth = 1;
    description.hasMipmaps = m_driver != nullptr && (m_driver->getFeatures() & EDF_MIPMAPS) != 0;
    return addTexture(name, description, returnExisting);
}

// Resolves the name before any pixel work, so finding an existing texture costs no conversion.
CTextureManager::SAddResult CTextureManager::addTextureFromImage(const char* name, const Ptr<CImage>& image,
                                                                 bool returnExisting, uint32_t layoutOverride) {
    if (image == nullptr) {
        return {};
    }
    SResolvedName resolved = resolveTextureName(name, returnExisting);
    if (!resolved.valid) {
        return {};
    }
    if (resolved.existing != nullptr) {
        return {resolved.existing, false};
    }
    Ptr<ITexture> texture = createTextureFromImage(resolved.name.c_str(), image, layoutOverride, nullptr);
    if (texture == nullptr) {
        return {};
    }
    // Records the image's format and the requested layout. The driver may have chosen another
    // pixel format and the override may have been ignored, so these properties can differ from the
    // texture's own.
    registerTexture(texture, image->getPixelFormat(), static_cast<uint8_t>(layoutOverride), nullptr, nullptr);
    return {texture, true};
}

// Describes the texture from the image, has the driver create or recreate it, gives it pixels, and
// uploads at once if the flags say so. The image's buffer is used directly when its memory already
// fits; otherwise a new buffer is filled level by level. Null means failure at any stage. The
// texture is not registered here; that is the caller's step.
Ptr<ITexture> CTextureManager::createTextureFromImage(const char* name, const Ptr<CImage>& image,
                                                      uint32_t layoutOverride, const Ptr<ITexture>& reuse) {
    if (image == nullptr || m_driver == nullptr) {
        return nullptr;
    }
    const E_PIXEL_FORMAT imageFormat = image->getPixelFormat();
    const bool imageMipmaps = image->hasMipmaps() && image->getLevelCount() > 0;
    // The image's own smaller levels are used only when the flags ask to keep them; otherwise just
    // level 0 is taken from the image.
    const bool mipmapsStay = imageMipmaps && (m_flags & ETMF_KEEP_MIPMAPS) != 0;
    STextureDesc description;
    description.type = ETT_2D;
    description.format = imageFormat;
    description.layout = ETL_LINEAR;
    description.usage = getUsage();
    description.width = image->getDimension().Width;
    description.height = image->getDimension().Height;
    description.depth = 1;
    description.hasMipmaps = (m_driver->getFeatures() & EDF_MIPMAPS) != 0 || mipmapsStay;

    // An override that cannot be honoured is logged and dropped, never a reason to fail. Uniform
    // pitch needs an image without mipmaps.
    if (layoutOverride == ETL_LINEAR_UNIFORM_PITCH) {
        if (imageMipmaps) {
            os::Printer::logf(ELL_WARNING,
                              "adding texture %s: ignoring layout override %s (not supported when creating textures "
                              "from images with mipmaps)",
                              name, layoutName(layoutOverride));
        } else {
            description.layout = ETL_LINEAR_UNIFORM_PITCH;
        }
    } else if (isPVRTC(imageFormat)) {
        description.layout = ETL_SWIZZLED;
        if (layoutOverride != ETL_SWIZZLED) {
            os::Printer::logf(ELL_WARNING,
                              "adding texture %s: ignore layout override %s (not supported when creating textures "
                              "from images in some PVRTC format)",
                              name, layoutName(layoutOverride));
        }
    } else if (layoutOverride != ETL_LINEAR) {
        os::Printer::logf(ELL_WARNING,
                          "adding texture %s: ignoring layout override %s (not supported when creating textures from "
                          "images)",
                          name, layoutName(layoutOverride));
    }

    Ptr<ITexture> texture = createOrRecreate(name, description, reuse);
    if (texture == nullptr) {
        return nullptr;
    }

    const uint32_t width = description.width;
    const uint32_t height = description.height;
    // The level count compared here leaves out level 0: a 256x128 image must report floorLog2(256)
    // = 8 levels. A partial chain counts as incomplete, and then only level 0 is taken.
    const bool completeChain = mipmapsStay && image->getLevelCount() == core::floorLog2(std::max(width, height));
    const E_PIXEL_FORMAT textureFormat = texture->getPixelFormat();
    auto* imagePixels = static_cast<uint8_t*>(image->getData());
    bool shares = false;
    uint8_t* buffer = nullptr;
    if (imagePixels != nullptr) {
        // Sharing skips a copy but needs identical memory: same format, same pitch and, for a
        // complete chain, the same total size. The two low flag bits must also equal
        // ETMF_UPLOAD_AT_ONCE exactly, so the pixels are uploaded before this method returns and
        // the image can go.
        shares = textureFormat == imageFormat && (m_flags & 0x3) == ETMF_UPLOAD_AT_ONCE &&
                 texture->getPitch(0) == image->getPitch() &&
                 !(texture->getMipCount() > 1 && completeChain && texture->getLevelsSize() != image->getDataSize());
        if (shares) {
            buffer = imagePixels;
        } else {
            // Level 0 alone unless the whole chain comes from the image.
            const uint32_t size = completeChain ? texture->getLevelsSize() : texture->getLevelSize(0);
            // The nothrow form makes a failed allocation return null like the other failures here.
            // The buffer starts zeroed, so row padding that the conversion does not write has a
            // defined value.
            buffer = new (std::nothrow) uint8_t[size]();
            if (buffer == nullptr) {
                return nullptr;
            }
        }
        // The second argument marks the buffer as the texture's own, which holds only for memory
        // allocated here; shared pixels still belong to the image. The third says that the buffer
        // holds level 0 alone.
        texture->setClientData(buffer, !shares, !completeChain);
    }

    if (buffer != nullptr && !shares) {
        if (textureFormat != imageFormat) {
            os::Printer::logf(ELL_WARNING, "adding texture %s: slow path pixel format conversion from %s to %s", name,
                              getPixelFormatName(imageFormat), getPixelFormatName(textureFormat));
        } else if ((m_flags & ETMF_KEEP_CLIENT_DATA) == 0 &&
                   (texture->getPitch(0) != image->getPitch() ||
                    (texture->getMipCount() > 1 && texture->getLevelsSize() != image->getDataSize()))) {
            os::Printer::logf(ELL_WARNING, "adding texture %s: repacking", name);
        }
        // Equal formats pass through this loop too, since the rows may have to be laid out again
        // for the texture's pitch.
        const uint32_t levels = completeChain ? texture->getMipCount() : 1;
        uint32_t levelWidth = width;
        uint32_t levelHeight = height;
        for (uint32_t level = 0; level < levels; ++level) {
            void* target = texture->lock(ITexture::kLockClientOnly, 0, level);
            const void* source = image->getLevelData(level);
            const bool converted =
                target != nullptr && source != nullptr &&
                convertPixels(imageFormat, source, 0, textureFormat, target,
                              static_cast<int32_t>(texture->getPitch(level)), levelWidth, levelHeight, false);
            // Unlocks before the result is checked, so a failed conversion does not leave the
            // texture locked.
            if (target != nullptr) {
                texture->unlock();
            }
            if (!converted) {
                return nullptr;
            }
            // Each side halves but never drops below 1: an 8x2 image goes 8x2, 4x1, 2x1, 1x1.
            levelWidth = std::max(levelWidth / 2, 1u);
            levelHeight = std::max(levelHeight / 2, 1u);
        }
    }

    if ((m_flags & ETMF_UPLOAD_AT_ONCE) != 0) {
        // Waiting is requested when the texture has no buffer of its own: it either uses the
        // image's pixels or has none. The XOR then flips the drop bit, so client data is dropped
        // after the upload unless that bit was already set on the left.
        const uint32_t keepFlag = (shares || buffer == nullptr) ? ITexture::kBindWait : 0;
        texture->bind((keepFlag | (m_flags & ETMF_KEEP_CLIENT_DATA)) ^ ITexture::kBindDropClientData);
    }
    if (shares && texture->getClientData() == imagePixels) {
        // The image's pixels go with the image: a texture that still holds them after the upload takes a copy.
        const uint32_t size = texture->getClientDataSize();
        auto* copy = new (std::nothrow) uint8_t[size];
        if (copy == nullptr) {
            // Without memory for a copy the texture gives up its client data; keeping the pointer
            // would leave it dangling once the image is destroyed.
            texture->setClientData(nullptr, true, !completeChain);
        } else {
            // The smaller of the two sizes keeps the copy inside both buffers.
            std::copy_n(imagePixels, std::min(size, image->getDataSize()), copy);
            texture->setClientData(copy, true, texture->hasFlag(ITexture::EF_ONLY_LEVEL0));
        }
    }
    texture->markComplete();
    return texture;
}

// Needs a non-null m_driver, which createTextureFromImage checks first. A failed recreation
// returns null, but the caller's own reference to the reused texture stays valid.
Ptr<ITexture> CTextureManager::createOrRecreate(const char* name, const STextureDesc& description,
                                                const Ptr<ITexture>& reuse) const {
    if (reuse == nullptr) {
        return m_driver->createTexture(name, description);
    }
    return m_driver->recreateTexture(reuse, description) ? reuse : nullptr;
}

// ---- Images --------------------------------------------------------------------------------------------------

Ptr<IImageLoader> CTextureManager::findImageLoader(io::IReadFile* file) const {
    // Content decides before the file name: a PNG file named .jpg goes to the loader that
    // recognises its data. The extension is a fallback for files that no loader recognises.
    if (file == nullptr) {
        return nullptr;
    }
    const int32_t position = file->getPos();
    for (const Ptr<IImageLoader>& loader : m_loaders) {
        const bool accepts = loader->isALoadableFileFormat(file);
        // Probing moves the read position. Restoring it after each loader gives the next one, and
        // the final load, the same starting point.
        file->seek(position);
        if (accepts) {
            return loader;
        }
    }
    for (const Ptr<IImageLoader>& loader : m_loaders) {
        if (loader->isALoadableFileExtension(file->getFileName())) {
            return loader;
        }
    }
    return nullptr;
}

// A null file is covered by findImageLoader, which then finds no loader. A loader that recognises
// the file but cannot produce an image also gives null.
Ptr<CImage> CTextureManager::loadImage(io::IReadFile* file) const {
    const Ptr<IImageLoader> loader = findImageLoader(file);
    return loader != nullptr && loader->canLoadImage() ? loader->loadImage(file) : nullptr;
}

// Only reads the image: no texture is created and nothing is registered. A file that cannot be
// opened is logged as a warning.
Ptr<CImage> CTextureManager::loadImageFromFile(const char* fileName) {
    if (fileName == nullptr) {
        return nullptr;
    }
    io::IFileSystem* fileSystem = getFileSystem();
    const Ptr<io::IReadFile> file = fileSystem != nullptr ? fileSystem->createAndOpenFile(fileName) : nullptr;
    if (file == nullptr) {
        os::Printer::logHint("Could not open file of image", fileName, ELL_WARNING);
        return nullptr;
    }
    return loadImage(file.get());
}

// ---- Colour key ----------------------------------------------------------------------------------------------

namespace {

// The texels of level 0 as words of the format's size, rows over the whole pitch; null when the format has no
// key rule or the texture cannot be locked (both logged).
template <class Word> Word* lockForColorKey(ITexture* texture) {
    // A non-null result leaves the texture locked, and the caller has to unlock it.
    void* texels = texture->lock(ITexture::kLockClientOnly, 0, 0);
    if (texels == nullptr) {
        os::Printer::log("Could not lock texture for making color key channel.", ELL_ERROR);
    }
    return static_cast<Word*>(texels);
}

bool acceptsColorKey(const ITexture* texture) {
    if (texture == nullptr) {
        return false;
    }
    const E_PIXEL_FORMAT format = texture->getPixelFormat();
    if (format != EPF_A1R5G5B5 && format != EPF_A8R8G8B8) {
        os::Printer::log("Error: Unsupported texture color format for making color key channel.", ELL_ERROR);
        return false;
    }
    return true;
}

// Every texel: 0 where (t op mask) is the key, else t with its alpha set.
template <class Word> void applyColorKey(ITexture* texture, Word* texels, Word key, bool keyOnOpaque) {
    // Counts whole rows by pitch, padding included. A 16-bit texture with a pitch of 256 bytes and
    // 4 rows gives 128 * 4 = 512 words.
    const uint32_t count = texture->getPitch(0) / sizeof(Word) * texture->getHeight();
    constexpr Word alpha = sizeof(Word) == 2 ? Word{0x8000} : Word{0xFF};
    for (uint32_t index = 0; index < count; ++index) {
        const Word texel = texels[index];
        // Both ways make the comparison ignore the texel's alpha, by forcing it on or by masking
        // it off, and the key must be built to match. The masking form fits 16-bit words only, and
        // only the 16-bit colour overload uses it.
        const Word compared = keyOnOpaque ? static_cast<Word>(texel | alpha) : static_cast<Word>(texel & 0x7FFF);
        texels[index] = compared == key ? Word{0} : static_cast<Word>(texel | alpha);
    }
}

} // namespace

void CTextureManager::makeColorKeyTexture(ITexture* texture, SColor color) const {
    if (!acceptsColorKey(texture)) {
        return;
    }
    if (texture->getPixelFormat() == EPF_A8R8G8B8) {
        if (auto* texels = lockForColorKey<uint32_t>(texture)) {
            // The shift discards the colour's top byte and makes room for alpha in the low one:
            // 0xFF102030 becomes 0x102030FF, the form that texels have once their alpha is forced
            // on.
            applyColorKey<uint32_t>(texture, texels, (color.color << 8) | 0xFFu, true);
            texture->unlock();
        }
        return;
    }
    if (auto* texels = lockForColorKey<uint16_t>(texture)) {
        // Reduces each channel to 5 bits and leaves the alpha bit clear, as the masked comparison
        // expects. Red 255, green 0, blue 255 gives 0x7C1F; a texel 0xFC1F then matches and
        // becomes 0, while 0x001F becomes 0x801F.
        const auto key = static_cast<uint16_t>(((color.getRed() >> 3) << 10) | ((color.getGreen() >> 3) << 5) |
                                               (color.getBlue() >> 3));
        applyColorKey<uint16_t>(texture, texels, key, false);
        texture->unlock();
    }
}

// Takes the key from a texel of the texture itself. A position outside the texture is ignored
// without a message, before anything is locked.
void CTextureManager::makeColorKeyTexture(ITexture* texture, const core::vector2d<int>& pixel) const {
    if (!acceptsColorKey(texture)) {
        return;
    }
    if (pixel.X < 0 || pixel.Y < 0 || static_cast<uint32_t>(pixel.X) >= texture->getWidth() ||
        static_cast<uint32_t>(pixel.Y) >= texture->getHeight()) {
        return;
    }
    const std::size_t index =
        static_cast<std::size_t>(pixel.X) + static_cast<std::size_t>(pixel.Y) * texture->getWidth();
    if (texture->getPixelFormat() == EPF_A8R8G8B8) {
        if (auto* texels = lockForColorKey<uint32_t>(texture)) {
            // The key is passed by value, so it survives when the loop clears the very texel it
            // was read from.
            applyColorKey<uint32_t>(texture, texels, texels[index] | 0xFFu, true);
            texture->unlock();
        }
        return;
    }
    if (auto* texels = lockForColorKey<uint16_t>(texture)) {
        applyColorKey<uint16_t>(texture, texels, static_cast<uint16_t>(texels[index] | 0x8000), true);
        texture->unlock();
    }
}

// ---- Default textures ----------------------------------------------------------------------------------------

ITexture* CTextureManager::getTextureOrDefault(ITexture* texture, uint32_t type) {
    if (texture == nullptr) {
        return getDefaultTexture(EDT_NOT_FOUND, type);
    }
    return texture->hasFlag(ITexture::EF_FAILED) ? getDefaultTexture(EDT_BIND_FAILED, type) : texture;
}

// Creates each default on first use and keeps it in its slot, so callers get a plain pointer that
// the slot keeps alive. A failed creation leaves the slot empty, and the next call tries again.
ITexture* CTextureManager::getDefaultTexture(uint32_t kind, uint32_t type) {
    if (kind >= EDT_COUNT || type >= kTextureTypeCount) {
        return nullptr;
    }
    Ptr<ITexture>& slot = m_defaultTextures[kind][type];
    if (slot != nullptr) {
        return slot.get();
    }
    const int level = os::Printer::getLogLevel();
    // Silences the messages of the creation below. The level is restored near the end, so an early
    // return added in between would leave logging switched off.
    os::Printer::setLogLevel(ELL_NONE);
    char name[64];
    std::snprintf(name, sizeof(name), "%s-%s",
                  kind == EDT_NOT_FOUND ? "vantor::texture-not-found" : "vantor::texture-bind-failed",
                  getTextureTypeName(type));
    // Lowercases the name and turns spaces into hyphens, stopping at the terminator, so a type
    // name with spaces still gives a single word.
    for (std::size_t index = 0; index < sizeof(name) - 1 && name[index] != '\0'; ++index) {
        name[index] =
            name[index] == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(name[index])));
    }
    STextureDesc description;
    description.type = static_cast<E_TEXTURE_TYPE>(type);
    description.format = EPF_R8G8B8A8;
    description.width = 1;
    description.height = 1;
    description.depth = 1;
    // addTexture may hand back a texture already registered under this name. Only a grown count
    // means a new one, so an existing texture keeps its texels and filters.
    const uint16_t before = m_textures.getCount();
    SAddResult added = addTexture(name, description, true);
    if (added.texture != nullptr && m_textures.getCount() != before) {
        const SColor color = kind == EDT_NOT_FOUND ? SColor(255, 0, 128, 255) : SColor(55, 215, 55, 255);
        // Every face gets its single texel, so types with several faces show the colour from all
        // sides.
        for (uint32_t face = 0; face < added.texture->getFaceCount(); ++face) {
            if (auto* texel = static_cast<uint32_t*>(added.texture->lock(ITexture::kLockClientOnly, face, 0))) {
                *texel = color.color;
                added.texture->unlock();
            }
        }
        added.texture->setMinFilter(ETFT_NEAREST);
        added.texture->setMagFilter(ETFT_NEAREST);
    }
    os::Printer::setLogLevel(level);
    slot = added.texture;
    return slot.get();
}

// ---- Free functions ------------------------------------------------------------------------------------------

Ptr<CImage> createImage(E_PIXEL_FORMAT format, const core::dimension2d<uint32_t>& size, void* pixels,
                        bool useForeignMemory, bool deleteMemory) {
    return Ptr<CImage>(new CImage(format, size, pixels, useForeignMemory, deleteMemory));
}

// The count is read while the caller's reference still exists. For a registered texture, the
// caller and the collection make 2 and the result is true; one more user makes 3 and it is false.
// A null texture also gives false.
bool releaseTextureReference(Ptr<ITexture>& texture) {
    if (texture == nullptr) {
        return false;
    }
    const int32_t count = texture->getReferenceCount();
    texture = nullptr;
    return count < 3;
}

// Frees the client pixels, cancels a pending load and unbinds the texture. The caller's reference
// is kept: unlike releaseTextureReference, the pointer is not reset.
void dropTextureClientData(Ptr<ITexture>& texture) {
    if (texture == nullptr) {
        return;
    }
    texture->setClientData(nullptr, true, false);
    texture->clearDirtyBits(ITexture::EDB_LOAD_PENDING);
    texture->unbind(ITexture::kBindStamp);
}

} // namespace vantor::video
