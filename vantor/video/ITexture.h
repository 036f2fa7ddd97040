#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/stringc.h"
#include "vantor/core/vector3d.h"
#include "vantor/video/E_COMPARE_FUNCTION.h"
#include "vantor/video/E_TEXTURE_FILTER.h"
#include "vantor/video/E_TEXTURE_WRAP.h"
#include "vantor/video/STextureDesc.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vantor::io {
class IAttributes;
class IReadFile;
} // namespace vantor::io

namespace vantor::video {

class CTextureManager;
class ITextureStreamingPolicy;
class IVideoDriver;

// The engine's counted texture: a named description (kind, pixel format, size, mip levels), an optional client
// copy of the pixel data, the sampling state, and what changed since the device last saw them. The device layer
// (bindImpl and the other pure slots) makes the device's copy; binding sends only the dirty levels and sampling
// fields.
//
// Client data: the faces one after the other (6 for a cube map), each starting at a multiple of the face's
// size rounded up to 128 bytes; in a face the levels at the level table's offsets. A copy that holds level 0
// only (the device makes the other levels) spaces its faces by the size of level 0.
//
// A view is a second texture object over another texture's state record (its parent texture, the state owner):
// it shares the parent's data, sampling state and device copy and owns none of them. Drivers bind the parent in
// a view's place.
//
// A texture is used by one thread at a time; its state is not synchronised.
class ITexture : public IReferenceCounted {
public:
    // The id of a texture the texture manager has not registered.
    static constexpr uint16_t kNoId = 0xFFFF;

    // Dirty bits: what the device's copy lacks.
    static constexpr uint16_t EDB_LOAD_PENDING = 0x0001;   // a loading task of the texture manager is pending
    static constexpr uint16_t EDB_DATA = 0x0002;           // some level's data changed
    static constexpr uint16_t EDB_DEVICE_MIPMAPS = 0x0004; // the device's mip levels are newer than the client's
    static constexpr uint16_t EDB_MIN_FILTER = 0x0008;
    static constexpr uint16_t EDB_MAG_FILTER = 0x0010;
    static constexpr uint16_t EDB_WRAP_S = 0x0020; // EDB_WRAP_S << axis
    static constexpr uint16_t EDB_ANISOTROPY = 0x0100;
    static constexpr uint16_t EDB_LOD_BIAS = 0x0200;
    static constexpr uint16_t EDB_MIN_LOD = 0x0400;
    static constexpr uint16_t EDB_MAX_LOD = 0x0800;
    static constexpr uint16_t EDB_COMPARE_R = 0x1000;
    static constexpr uint16_t EDB_COMPARE_MODE = 0x2000;
    static constexpr uint16_t EDB_LOAD_AT_BIND = 0x4000; // the texture manager loads the data at the first bind
    // Every sampling field.
    static constexpr uint16_t kParameterDirtyBits = 0x3FF8;

    // Flags.
    static constexpr uint8_t EF_OWNS_DATA = 0x01;
    static constexpr uint8_t EF_ONLY_LEVEL0 = 0x02; // the client copy holds level 0; the device makes the rest
    static constexpr uint8_t EF_RENDER_TARGET = 0x04;
    static constexpr uint8_t EF_BOUND = 0x08;  // the device's copy exists and holds the data
    static constexpr uint8_t EF_FAILED = 0x10; // the last device update failed
    static constexpr uint8_t EF_DEVICE_MAPPED = 0x20;
    static constexpr uint8_t EF_LEVEL0_LOCKED = 0x40;
    static constexpr uint8_t EF_COMPLETE = 0x80;

    // Bind flags.
    static constexpr uint32_t kBindDropClientData = 0x1; // drop the client copy after the upload
    static constexpr uint32_t kBindWait = 0x2;           // a call that must be deferred waits for it
    static constexpr uint32_t kBindStamp = 0x4;          // stamp the texture with the frame counter
    static constexpr uint32_t kBindNoWarmUp = 0x8;       // no warm-up draw after the upload

    // Lock access values: below kLockClientOnly a bound texture is locked through the device layer. Texture
    // file readers lock with kLockClientOnly (write) or kLockClientOnly | kLockWrite (read and write).
    static constexpr uint32_t kLockRead = 0;
    static constexpr uint32_t kLockWrite = 1;
    static constexpr uint32_t kLockClientOnly = 4;

    ~ITexture() override;

    // Replaces the client copy (owned copies are freed with delete[]). With data, onlyLevel0 says the copy
    // holds level 0 only; without, the copy is dropped and the level dirty bits stay.
    virtual void setClientData(uint8_t* data, bool owns, bool onlyLevel0);
    // Bytes of the client copy, all faces.
    virtual uint32_t getClientDataSize() const;
    // Bytes of the levels of one face.
    virtual uint32_t getLevelsSize() const;
    virtual uint32_t getLevelSize(uint32_t level) const;
    // Bytes of a row of level 0.
    virtual uint32_t getRowPitch() const;
    virtual uint32_t getPitch(uint32_t level) const;
    virtual uint32_t getSlicePitch() const;
    virtual uint32_t getLevelSlicePitch(uint32_t level) const;
    // The pixels of one level of one face for the access, rows at the format's pitch for that level; null when
    // the texture is locked at another level or has no data. Locks of the same level nest; each is ended by
    // unlock.
    virtual void* lock(uint32_t access, uint32_t face, uint32_t level);
    virtual void getTexCoordScaleOffset(core::vector3d<float>& scale, core::vector3d<float>& offset) const;
    virtual uint8_t* getClientData() const;
    virtual uint8_t* getLevelClientData(uint32_t level) const;
    virtual uint8_t* getFaceLevelClientData(uint32_t face, uint32_t level) const;
    // The device layer: makes the device's copy current; answers whether data was uploaded.
    virtual bool bindImpl(uint32_t flags, uint32_t timeoutMs) = 0;
    // Releases the device's copy; the texture stays valid with every level dirty.
    virtual bool unbindImpl(uint32_t flags, uint32_t timeoutMs) = 0;
    // The lock of a bound texture.
    virtual void* mapImpl(uint32_t access, uint32_t face, uint32_t level) = 0;
    virtual void unmapImpl() = 0;
    virtual void* getDeviceMapping() const = 0;
    virtual void generateMipmapsImpl() = 0;
    virtual uint32_t getClientMemorySize() const;
    virtual uint32_t getMemorySize() const;

    // What the texture is: kind, pixel format, layout, usage, size, whether it has mip levels.
    virtual STextureDesc getTextureDesc() const;
    const core::stringc& getName() const { return m_name; }
    // The texture whose state a view shares; null for a texture that owns its state.
    const Ptr<ITexture>& getParentTexture() const { return m_stateOwner; }
    bool isView() const { return m_stateOwner != nullptr; }
    uint16_t getId() const { return m_id; }
    void setId(uint16_t id) { m_id = id; }
    IVideoDriver* getDriver() const { return m_state->driver; }
    uint32_t getWidth() const { return m_width; }
    uint32_t getHeight() const { return m_height; }
    uint32_t getDepth() const { return m_depth; }
    E_TEXTURE_TYPE getType() const { return static_cast<E_TEXTURE_TYPE>(m_state->type); }
    E_PIXEL_FORMAT getPixelFormat() const { return static_cast<E_PIXEL_FORMAT>(m_state->format); }
    uint32_t getLayout() const { return m_state->layout; }
    uint32_t getUsage() const { return m_state->usage; }
    uint8_t getMipCount() const { return m_state->mipCount; }
    // 6 for a cube map, 1 otherwise.
    uint32_t getFaceCount() const;
    bool isPowerOfTwo() const;

    // Sampling state. Each setter stores a different value and sets its dirty bit.
    E_TEXTURE_FILTER getMinFilter() const { return static_cast<E_TEXTURE_FILTER>(m_state->minFilter); }
    E_TEXTURE_FILTER getMagFilter() const { return static_cast<E_TEXTURE_FILTER>(m_state->magFilter); }
    E_TEXTURE_WRAP getWrap(uint32_t axis) const { return static_cast<E_TEXTURE_WRAP>(m_state->wrap[axis]); }
    float getAnisotropy() const { return m_state->anisotropy; }
    float getLODBias() const { return m_state->lodBias; }
    float getMinLOD() const { return m_state->minLOD; }
    float getMaxLOD() const { return m_state->maxLOD; }
    bool getCompareRToTexture() const { return m_state->compareRToTexture; }
    E_COMPARE_FUNCTION getCompareMode() const { return static_cast<E_COMPARE_FUNCTION>(m_state->compareMode); }
    // A mipmap filter on a texture of one level is ignored.
    void setMinFilter(E_TEXTURE_FILTER filter);
    void setMagFilter(E_TEXTURE_FILTER filter);
    // Axis 0 S, 1 T, 2 R. Repeat and mirror need power-of-two sizes unless the device repeats any size, and
    // mirror needs the device's mirrored repeat; a refusal logs "set wrap mode %s failed".
    void setWrap(uint32_t axis, E_TEXTURE_WRAP wrap);
    // Values below 1 (and NaN) become 1.
    void setAnisotropy(float anisotropy);
    void setMaxLOD(float lod);
    // Takes over the other texture's sampling state (not wrap R), each field by its setter's rule.
    void copySamplingState(const ITexture& other);

    // Ends one lock; the last one ends a device mapping.
    virtual void unlock();
    // Uploads what is dirty (bindImpl), then stamps the texture when asked (kBindStamp). A texture uploaded
    // here is then warmed up by its driver (IVideoDriver::warmUpTexture) unless the device does not want it,
    // kBindNoWarmUp is given, or the render thread is inside a draw or a render-target bind.
    void bind(uint32_t flags = 0, uint32_t timeoutMs = 0);
    // Releases the device's copy when there is one.
    void unbind(uint32_t flags = 0, uint32_t timeoutMs = 0);

    // The linked texture of a split texture (its alpha part) and its channel mode 0 to 3; false for a texture
    // of another kind or a mode above 3.
    bool setLinkedTexture(const Ptr<ITexture>& texture, uint32_t mode);
    const Ptr<ITexture>& getLinkedTexture() const { return m_state->alphaTexture; }
    uint32_t getLinkedTextureMode() const { return m_state->alphaChannel; }

    // Dumps the texture's description and sampling state; deserializeAttributes reads the sampling state
    // back ("Sampling State" group).
    void serializeAttributes(io::IAttributes* out) const;
    void deserializeAttributes(io::IAttributes* in);
    // Gives the texture a new description: the client copy is dropped, the sampling state survives, the id stays.
    void reinitialise(const STextureDesc& description);

    uint16_t getDirtyBits() const { return m_state->dirty; }
    bool hasDirtyBits(uint16_t bits) const { return (m_state->dirty & bits) != 0; }
    uint8_t getFlags() const { return m_state->flags; }
    bool hasFlag(uint8_t flag) const { return (m_state->flags & flag) != 0; }
    bool isLevelDirty(uint32_t face, uint32_t level) const;
    uint32_t getLockCount() const { return m_state->lockState & 0x1Fu; }
    uint32_t getDrawFrame() const { return m_state->drawFrame; }
    void setDrawFrame(uint32_t frame) { m_state->drawFrame = frame; }
    uint32_t getLastUseStamp() const { return m_state->lastUseStamp; }
    void setLastUseStamp(uint32_t frame) { m_state->lastUseStamp = frame; }

    // Where the texture's data is read from (the texture manager's loading): the file and the position
    // of the data in it; null for a texture made from an image or by hand.
    io::IReadFile* getSourceFile() const { return m_state->sourceFile.get(); }
    uint32_t getDataPosition() const { return m_state->dataPosition; }
    void setSourceFile(io::IReadFile* file, uint32_t dataPosition);
    // The streaming policy the texture's data was loaded under; told when the data goes. Not owned.
    ITextureStreamingPolicy* getStreamingPolicy() const { return m_state->policy; }
    void setStreamingPolicy(ITextureStreamingPolicy* policy) { m_state->policy = policy; }
    // A small texture bound in this one's place while its data is missing.
    const Ptr<ITexture>& getPlaceholder() const { return m_state->placeholder; }
    void setPlaceholder(const Ptr<ITexture>& placeholder) { m_state->placeholder = placeholder; }
    // The data is whole: stamped with the current frame and flagged complete.
    void markComplete();

    // A counted release (intrusive_ptr_release): when only one reference is left, releaseFromManager.
    void dropReference() const;
    // When only the texture manager still holds the texture, hands it back: the manager takes it out and
    // destroys it. False (nothing changed) while others hold it too or it is in no manager.
    bool releaseFromManager() const;

protected:
    ITexture(const char* name, IVideoDriver* driver, const STextureDesc& description);
    // A view of the parent's state (of the parent's own parent when the parent is a view itself); its size is
    // the parent's at construction.
    ITexture(const char* name, const Ptr<ITexture>& parent);

    // The manager sets and clears the loading bits and drops client copies.
    friend class CTextureManager;
    friend void dropTextureClientData(Ptr<ITexture>& texture);

    // For the device layer.
    void setDirtyBits(uint16_t bits) { m_state->dirty = static_cast<uint16_t>(m_state->dirty | bits); }
    void clearDirtyBits(uint16_t bits) { m_state->dirty = static_cast<uint16_t>(m_state->dirty & ~bits); }
    void setFlags(uint8_t flags) { m_state->flags = static_cast<uint8_t>(m_state->flags | flags); }
    void clearFlags(uint8_t flags) { m_state->flags = static_cast<uint8_t>(m_state->flags & ~flags); }
    void markLevelDirty(uint32_t face, uint32_t level);
    void markAllLevelsDirty();
    void clearLevelDirtyBits();
    // Replaces the filter and maximum LOD for the device's mip chain creation without dirty bits.
    void exchangeMipmapSampling(uint8_t& minFilter, float& maxLOD);
    void setLockState(uint8_t lockState, uint8_t lockedLevel) {
        m_state->lockState = lockState;
        m_state->lockedLevel = lockedLevel;
    }
    // The client copy of getClientDataSize bytes when there is none (a lock must answer memory).
    bool allocateClientData();

private:
    struct SState {
        Ptr<io::IReadFile> sourceFile;
        uint32_t dataPosition = 0;
        uint8_t* clientData = nullptr;
        // Mip count + 1 cumulative byte offsets of the levels of one face.
        std::vector<uint32_t> levelOffsets;
        // One per face and level (face x mip count + level): that level's client data changed.
        std::vector<bool> levelDirty;
        IVideoDriver* driver = nullptr;
        Ptr<ITexture> placeholder;
        Ptr<ITexture> alphaTexture;
        ITextureStreamingPolicy* policy = nullptr;
        uint8_t type = ETT_2D;
        uint8_t layout = ETL_LINEAR;
        uint8_t format = EPF_UNKNOWN;
        uint8_t usage = ETU_STATIC;
        uint8_t minFilter = ETFT_LINEAR;
        uint8_t magFilter = ETFT_LINEAR;
        uint8_t wrap[3] = {ETW_CLAMP_TO_EDGE, ETW_CLAMP_TO_EDGE, ETW_CLAMP_TO_EDGE};
        uint8_t compareMode = ECF_NEVER;
        bool compareRToTexture = false;
        uint8_t alphaChannel = 3;
        uint16_t dirty = 0;
        uint8_t flags = 0;
        uint8_t lockState = 0;
        uint8_t lockedLevel = 0;
        uint8_t mipCount = 1;
        float anisotropy = 1.0f;
        float lodBias = 0.0f;
        float minLOD = 0.0f;
        float maxLOD = 0.0f;
        uint32_t drawFrame = 0;
        uint32_t lastUseStamp = 0;
    };

    void initialise(const STextureDesc& description);
    void rebuildLevelTable();
    // Tells the streaming policy that the texture's data goes.
    void leavePolicy();
    // A new client copy is read from the source file when the texture manager allows it.
    void reloadClientData();
    bool acceptsMinFilter(uint32_t filter) const;

    // Set for a view: the texture that owns the state record m_state points at.
    Ptr<ITexture> m_stateOwner;
    core::stringc m_name;
    // The state record: m_ownedState's for a texture that owns it, the parent's for a view.
    std::unique_ptr<SState> m_ownedState;
    SState* m_state = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_depth = 1;
    uint16_t m_id = kNoId;
};

// Counted pointers to textures release through the manager rule of ITexture::dropReference.
inline void intrusive_ptr_release(const ITexture* texture) {
    texture->dropReference();
}

} // namespace vantor::video
