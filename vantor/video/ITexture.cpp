/*
 * Holds a texture's description, optional client pixels and sampling state in one record, and
 * tracks what the device still has to be given. Setters and locks change the record and raise
 * dirty bits; bind then has the device layer's bindImpl upload, and may ask the driver for a
 * warm-up draw. A table of cumulative level offsets serves the size and address calculations, so
 * type, format, layout and size must be set before it is built. Views point at their parent's
 * record and so share its changes. When one reference is left, a registered texture is handed back
 * to its manager.
 */
#include "vantor/video/ITexture.h"

#include "bkf/ThreadRegistry.h"
#include "vantor/ILogSink.h"
#include "vantor/io/CAttributes.h"
#include "vantor/io/IReadFile.h"
#include "vantor/os/Printer.h"
#include "vantor/os/Timer.h"
#include "vantor/video/CTextureManager.h"
#include "vantor/video/ITextureStreamingPolicy.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/SPixelFormatDesc.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace vantor::video {

namespace {

// Capabilities of the device that textures read (see CCommonGLDriver's capability table).
constexpr int kCapabilityMipmapGeneration = 2;
constexpr int kCapabilityCompressedMipmapGeneration = 3;
constexpr int kCapabilityAnySizeRepeat = 7;
constexpr int kCapabilityMirroredRepeat = 8;

// Adding 127 and clearing the low seven bits goes up to a multiple of 128: 84 gives 128, 128 stays
// 128 and 129 gives 256.
constexpr uint32_t roundUp128(uint32_t size) {
    return (size + 127u) & ~127u;
}

bool isPowerOfTwoValue(uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

bool isCompressed(uint32_t format) {
    return format < EPF_UNKNOWN && (PixelFormatDescs[format].flags & EPFF_COMPRESSED) != 0;
}

float clampAnisotropy(float anisotropy) {
    return anisotropy >= 1.0f ? anisotropy : 1.0f; // NaN fails the test too
}

} // namespace

ITexture::ITexture(const char* name, IVideoDriver* driver, const STextureDesc& description)
    : m_name(name != nullptr ? name : ""), m_ownedState(std::make_unique<SState>()), m_state(m_ownedState.get()) {
    // The driver must be in place before initialise, whose setWrap calls ask it for capabilities.
    m_state->driver = driver;
    initialise(description);
}

// The parent must not be null. A view of a view takes the root owner, so there is one step to the
// record at most, and the counted m_stateOwner keeps that record alive. The size is a copy that
// later changes to the parent do not reach.
ITexture::ITexture(const char* name, const Ptr<ITexture>& parent)
    : m_stateOwner(parent->isView() ? parent->m_stateOwner : parent), m_name(name != nullptr ? name : ""),
      m_state(parent->m_state), m_width(parent->m_width), m_height(parent->m_height), m_depth(parent->m_depth) {}

ITexture::~ITexture() {
    if (isView()) {
        return; // the parent keeps its state; the member release lets the parent go
    }
    // Frees an owned buffer, which the record holds as a raw pointer and would not delete by
    // itself.
    setClientData(nullptr, true, false);
    leavePolicy();
    // The alpha and placeholder textures and the source file go with the state record.
}

// Runs for a new texture and again from reinitialise. It overwrites clientData and the flags
// without freeing anything, so an owned buffer has to be released before the call.
void ITexture::initialise(const STextureDesc& description) {
    SState& state = *m_state;
    state.clientData = nullptr;
    m_width = description.width;
    m_height = description.height;
    m_depth = description.type == ETT_3D ? description.depth : 1;
    state.compareRToTexture = false;
    state.alphaChannel = 3;
    // 0x3FFA is EDB_DATA (0x0002) together with kParameterDirtyBits (0x3FF8): the device has seen
    // neither the data nor the sampling fields. The loading bits and EDB_DEVICE_MIPMAPS start
    // clear.
    state.dirty = 0x3FFA;
    state.flags = description.isRenderTarget ? EF_RENDER_TARGET : 0;
    state.lockState = 0;
    state.lockedLevel = 0;
    // A full chain halves the largest side down to 1, which takes bit_width levels: 300 x 200
    // gives 9 (300, 150, 75, 37, 18, 9, 4, 2, 1) and a maxLOD of 8. The 1u keeps a texture of size
    // zero at one level.
    const uint32_t largest = std::max({m_width, m_height, m_depth, 1u});
    state.mipCount = description.hasMipmaps ? static_cast<uint8_t>(std::bit_width(largest)) : 1;
    state.anisotropy = 1.0f;
    state.lodBias = 0.0f;
    state.minLOD = 0.0f;
    state.maxLOD = static_cast<float>(state.mipCount - 1);
    state.placeholder = nullptr;
    state.drawFrame = os::Timer::getFrameCounter();
    state.type = static_cast<uint8_t>(description.type);
    state.layout = static_cast<uint8_t>(description.layout);
    state.usage = static_cast<uint8_t>(description.usage);
    state.format = static_cast<uint8_t>(description.format);
    state.minFilter = description.hasMipmaps ? ETFT_LINEAR_MIPMAP_NEAREST : ETFT_LINEAR;
    state.magFilter = ETFT_LINEAR;
    std::fill(std::begin(state.wrap), std::end(state.wrap), ETW_CLAMP_TO_EDGE);
    state.compareMode = ECF_NEVER;
    // Clamp is stored first so that an axis whose repeat is refused has a valid mode to stay on.
    // Cube maps stay clamped.
    if (description.type != ETT_CUBE_MAP) {
        for (uint32_t axis = 0; axis < 3; ++axis) {
            setWrap(axis, ETW_REPEAT);
        }
    }
    rebuildLevelTable();
    markAllLevelsDirty();
}

// Entry n is where level n starts and the extra last entry is the total of one face, so a level's
// size is the difference of two neighbours. Levels of 64, 16 and 4 bytes give 0, 64, 80, 84.
void ITexture::rebuildLevelTable() {
    SState& state = *m_state;
    const auto format = static_cast<E_PIXEL_FORMAT>(state.format);
    const bool uniformPitch = state.layout == ETL_LINEAR_UNIFORM_PITCH;
    state.levelOffsets.assign(std::size_t{state.mipCount} + 1, 0);
    for (uint32_t level = 0; level < state.mipCount; ++level) {
        state.levelOffsets[level + 1] =
            state.levelOffsets[level] +
            getPixelFormatMipLevelSize3D(format, m_width, m_height, m_depth, level, uniformPitch);
    }
    state.levelDirty.assign(std::size_t{getFaceCount()} * state.mipCount, false);
}

uint32_t ITexture::getFaceCount() const {
    return m_state->type == ETT_CUBE_MAP ? 6 : 1;
}

bool ITexture::isPowerOfTwo() const {
    return isPowerOfTwoValue(m_width) && isPowerOfTwoValue(m_height) && isPowerOfTwoValue(m_depth);
}

bool ITexture::isLevelDirty(uint32_t face, uint32_t level) const {
    // The table keeps the levels it was built for, even after the mip count dropped to 1.
    const std::size_t levels = m_state->levelOffsets.size() - 1;
    // The level is tested as well as the index: with 9 levels, face 0 level 9 would give index 9,
    // which is the entry of face 1 level 0.
    const std::size_t index = face * levels + level;
    return level < levels && index < m_state->levelDirty.size() && m_state->levelDirty[index];
}

void ITexture::markLevelDirty(uint32_t face, uint32_t level) {
    const std::size_t levels = m_state->levelOffsets.size() - 1;
    const std::size_t index = face * levels + level;
    if (level < levels && index < m_state->levelDirty.size()) {
        m_state->levelDirty[index] = true;
        setDirtyBits(EDB_DATA);
    }
}

void ITexture::markAllLevelsDirty() {
    std::fill(m_state->levelDirty.begin(), m_state->levelDirty.end(), true);
    setDirtyBits(EDB_DATA);
}

void ITexture::clearLevelDirtyBits() {
    std::fill(m_state->levelDirty.begin(), m_state->levelDirty.end(), false);
}

STextureDesc ITexture::getTextureDesc() const {
    STextureDesc description;
    description.type = getType();
    description.format = getPixelFormat();
    description.layout = m_state->layout;
    description.usage = m_state->usage;
    description.width = m_width;
    description.height = m_height;
    description.depth = m_depth;
    description.hasMipmaps = m_state->mipCount > 1;
    description.isRenderTarget = hasFlag(EF_RENDER_TARGET);
    return description;
}

// Given the pointer the texture already has, this frees nothing and marks no level dirty, but
// still updates the ownership and level 0 flags.
void ITexture::setClientData(uint8_t* data, bool owns, bool onlyLevel0) {
    SState& state = *m_state;
    const bool changed = data != state.clientData;
    if (changed) {
        // EF_OWNS_DATA still describes the old buffer here, so this has to come before the flag is
        // set for the new one.
        if (hasFlag(EF_OWNS_DATA)) {
            delete[] state.clientData;
        }
        state.clientData = data;
    }
    const bool level0Only = onlyLevel0 && state.mipCount > 1;
    if (data != nullptr) {
        if (owns) {
            setFlags(EF_OWNS_DATA);
        } else {
            clearFlags(EF_OWNS_DATA);
        }
        if (level0Only) {
            if (!hasFlag(EF_ONLY_LEVEL0)) {
                clearLevelDirtyBits();
            }
            setFlags(EF_ONLY_LEVEL0);
        } else {
            clearFlags(EF_ONLY_LEVEL0);
        }
        if (changed) {
            if (hasFlag(EF_ONLY_LEVEL0)) {
                for (uint32_t face = 0; face < getFaceCount(); ++face) {
                    markLevelDirty(face, 0);
                }
            } else {
                markAllLevelsDirty();
            }
        }
    } else {
        setFlags(EF_OWNS_DATA);
        // The device's copy holds the data of a bound texture, so nothing is left to upload. An
        // unbound texture keeps EDB_DATA.
        if (hasFlag(EF_BOUND)) {
            clearDirtyBits(EDB_DATA);
        }
        clearDirtyBits(EDB_DEVICE_MIPMAPS);
        if (level0Only) {
            setFlags(EF_ONLY_LEVEL0);
        } else {
            clearFlags(EF_ONLY_LEVEL0);
        }
    }

    // The device has to make the missing levels from level 0, which takes the generation
    // capability and, for a compressed format, the second one too. Otherwise the texture goes on
    // with one level and the nearest min filter, while the level table keeps its length.
    if (hasDirtyBits(EDB_DATA) && hasFlag(EF_ONLY_LEVEL0)) {
        const IVideoDriver* driver = state.driver;
        const bool canGenerate =
            driver != nullptr && driver->hasCapability(kCapabilityMipmapGeneration) &&
            (driver->hasCapability(kCapabilityCompressedMipmapGeneration) || !isCompressed(state.format));
        if (!canGenerate) {
            os::Printer::logf(
                ELL_ERROR,
                "texture %s: disablin mipmaps for texture with level 0 only data because %smipmap generation is "
                "not supported",
                m_name.c_str(), isCompressed(state.format) ? "compressed pixel format " : "");
            state.mipCount = 1;
            clearFlags(EF_ONLY_LEVEL0);
            if (state.minFilter != ETFT_NEAREST) {
                state.minFilter = ETFT_NEAREST;
                setDirtyBits(EDB_MIN_FILTER);
            }
        }
    }
}

bool ITexture::allocateClientData() {
    const uint32_t size = getClientDataSize();
    if (size == 0) {
        return false;
    }
    // The trailing () zero-fills the buffer, so a lock without reloaded data shows zeros. As new
    // data, it also marks the levels it covers dirty.
    setClientData(new uint8_t[size](), true, hasFlag(EF_ONLY_LEVEL0));
    return m_state->clientData != nullptr;
}

uint32_t ITexture::getLevelSize(uint32_t level) const {
    const std::vector<uint32_t>& offsets = m_state->levelOffsets;
    return level + 1 < offsets.size() ? offsets[level + 1] - offsets[level] : 0;
}

uint32_t ITexture::getLevelsSize() const {
    // Entry mipCount is the end of the last level in use. After mipCount was cut to 1 that is the
    // size of level 0, though the table is longer.
    return hasFlag(EF_ONLY_LEVEL0) ? getLevelSize(0) : m_state->levelOffsets[m_state->mipCount];
}

uint32_t ITexture::getClientDataSize() const {
    const uint32_t levels = getLevelsSize();
    // Five faces are padded to 128 bytes and the sixth is not: 84 bytes of levels give 84 + 5 *
    // 128 = 724 for a cube map.
    return getType() == ETT_CUBE_MAP ? levels + 5 * roundUp128(levels) : levels;
}

uint32_t ITexture::getRowPitch() const {
    return getPixelFormatPitch(getPixelFormat(), m_width);
}

uint32_t ITexture::getPitch(uint32_t level) const {
    if (m_state->layout == ETL_LINEAR_UNIFORM_PITCH) {
        return getRowPitch();
    }
    // Shifting a 32-bit value by 32 or more is undefined, hence the cap at 31. Width 300 gives 37
    // at level 3 and stays at 1 from level 8 on.
    return getPixelFormatPitch(getPixelFormat(), std::max(m_width >> std::min(level, 31u), 1u));
}

uint32_t ITexture::getSlicePitch() const {
    return getRowPitch() * m_height;
}

uint32_t ITexture::getLevelSlicePitch(uint32_t level) const {
    return getPitch(level) * std::max(m_height >> std::min(level, 31u), 1u);
}

void ITexture::getTexCoordScaleOffset(core::vector3d<float>& scale, core::vector3d<float>& offset) const {
    scale = core::vector3d<float>(1.0f, 1.0f, 1.0f);
    offset = core::vector3d<float>(0.0f, 0.0f, 0.0f);
}

uint8_t* ITexture::getClientData() const {
    return m_state->clientData;
}

uint8_t* ITexture::getLevelClientData(uint32_t level) const {
    return getFaceLevelClientData(0, level);
}

uint8_t* ITexture::getFaceLevelClientData(uint32_t face, uint32_t level) const {
    uint8_t* data = m_state->clientData;
    if (data == nullptr) {
        return nullptr;
    }
    if (hasFlag(EF_ONLY_LEVEL0)) {
        return data + face * getLevelSize(0);
    }
    const std::vector<uint32_t>& offsets = m_state->levelOffsets;
    // With offsets 0, 64, 80, 84, face 2 level 1 is at 64 + 2 * 128 = 320. A level past the table
    // is held to its last entry, the end of the levels, where that face has no pixels.
    return data + offsets[std::min<std::size_t>(level, offsets.size() - 1)] +
           face * roundUp128(offsets[m_state->mipCount]);
}

uint32_t ITexture::getMemorySize() const {
    uint32_t size = getLevelSize(0) * getFaceCount();
    if (m_state->mipCount > 1) {
        // Each level of a 2D texture has about a quarter of the one before, so the chain adds
        // roughly a third. This is an estimate: 262144 bytes give 349525.
        size = size * 4 / 3;
    }
    if (m_state->placeholder != nullptr) {
        size += m_state->placeholder->getMemorySize();
    }
    return size;
}

uint32_t ITexture::getClientMemorySize() const {
    uint32_t size = m_state->clientData != nullptr ? getClientDataSize() : 0;
    const ITexture* placeholder = m_state->placeholder.get();
    if (placeholder != nullptr && placeholder->getClientData() != nullptr) {
        size += placeholder->getClientDataSize();
    }
    return size;
}

// There are two ways to memory: the device mapping of a bound texture, or the client copy. The
// first lock picks one; nested locks of the same face and level follow it, and their own access
// value is ignored.
void* ITexture::lock(uint32_t access, uint32_t face, uint32_t level) {
    SState& state = *m_state;
    if (face >= getFaceCount() || level >= state.mipCount) {
        return nullptr;
    }
    // The face takes the low three bits and the level the five above: face 2 level 4 is 2 | 32 =
    // 34.
    const auto lockedLevel = static_cast<uint8_t>(face | (level << 3));
    if (getLockCount() != 0) {
        // The count has five bits; one more lock after 31 would carry into the access bits, so it
        // is refused.
        if (state.lockedLevel != lockedLevel || getLockCount() == 0x1F) {
            return nullptr;
        }
        ++state.lockState;
        return hasFlag(EF_DEVICE_MAPPED) ? getDeviceMapping() : getFaceLevelClientData(face, level);
    }
    // A bound texture without a client copy goes to the device even for client-only access.
    // lockState is not set on this path; setLockState is there for the device layer to do it.
    if (hasFlag(EF_BOUND) && (access < kLockClientOnly || state.clientData == nullptr)) {
        return mapImpl((access & 1) | 2, face, level);
    }
    if (state.clientData == nullptr) {
        if (!allocateClientData()) {
            return nullptr;
        }
        reloadClientData();
    }
    // Set after the reload, whose reader takes locks of its own and would be refused at another
    // level if this one were already counted. The access goes in the top three bits and the count
    // starts at 1: access 5 gives 5 * 32 + 1 = 161.
    state.lockState = static_cast<uint8_t>(access * 32 + 1);
    state.lockedLevel = lockedLevel;
    if (face == 0 && level == 0) {
        setFlags(EF_LEVEL0_LOCKED);
    }
    // Marked at lock time whatever the access, so the next bind uploads even after a client-side
    // read.
    markLevelDirty(face, level);
    return getFaceLevelClientData(face, level);
}

// Nested locks just count down. The last one, or a call with no lock held, resets the whole state.
void ITexture::unlock() {
    SState& state = *m_state;
    if (getLockCount() >= 2) {
        --state.lockState;
        return;
    }
    if (hasFlag(EF_DEVICE_MAPPED)) {
        unmapImpl();
    }
    state.lockState = 0;
    state.lockedLevel = 0;
    clearFlags(EF_LEVEL0_LOCKED);
}

// Called by lock with a fresh zeroed copy; without a manager, a source file or ETMF_RELOAD_ON_LOCK
// the zeros stay.
void ITexture::reloadClientData() {
    CTextureManager* manager = m_state->driver != nullptr ? m_state->driver->getTextureManager() : nullptr;
    if (manager == nullptr || m_state->sourceFile == nullptr ||
        (manager->getFlags() & CTextureManager::ETMF_RELOAD_ON_LOCK) == 0) {
        return;
    }
    // The copy exists already, so the reader's own locks fill it; the upload it starts keeps it.
    const uint32_t flags = manager->getFlags();
    manager->setFlags(flags | CTextureManager::ETMF_KEEP_CLIENT_DATA);
    manager->reloadTexture(this);
    manager->setFlags(flags);
}

// The caller should hold a reference of its own: when self lets go and only the manager's is left,
// dropReference hands the texture back to the manager, which destroys it.
void ITexture::bind(uint32_t flags, uint32_t timeoutMs) {
    // A texture whose data waits for its first bind has it read now; the reference keeps it through the step.
    Ptr<ITexture> self;
    if (hasDirtyBits(EDB_LOAD_AT_BIND)) {
        if (CTextureManager* manager = m_state->driver != nullptr ? m_state->driver->getTextureManager() : nullptr) {
            self = this;
            manager->loadTextureData(this);
        }
    }
    // On a bound texture, dirty sampling fields alone do not lead to bindImpl from here.
    if (hasFlag(EF_BOUND) && !hasDirtyBits(EDB_DATA)) {
        return;
    }
    if (!bindImpl(flags, timeoutMs)) {
        return;
    }
    if ((flags & kBindStamp) != 0) {
        m_state->lastUseStamp = os::Timer::getFrameCounter();
        setFlags(EF_COMPLETE);
    }
    // A fresh upload is drawn once so that the device finishes it now rather than at its first real draw;
    // not while the driver itself is drawing or binding a target on this thread.
    IVideoDriver* driver = m_state->driver;
    if (driver == nullptr || !driver->hasCapability(IVideoDriver::kCapabilityTextureWarmUp) ||
        (flags & kBindNoWarmUp) != 0) {
        return;
    }
    const uint32_t busy = IVideoDriver::kFrameSubmittingDraw | IVideoDriver::kFrameBindingRenderTarget;
    // The frame flags hold back the render thread only; a bind on another thread goes on to the
    // warm-up.
    if ((driver->getFrameFlags() & busy) != 0 && bkf::IsRenderThread()) {
        return;
    }
    if (self == nullptr) {
        self = this;
    }
    driver->warmUpTexture(this, flags);
}

void ITexture::unbind(uint32_t flags, uint32_t timeoutMs) {
    if (hasFlag(EF_BOUND) && unbindImpl(flags, timeoutMs) && (flags & kBindStamp) != 0) {
        clearFlags(EF_COMPLETE);
    }
}

bool ITexture::acceptsMinFilter(uint32_t filter) const {
    return filter < ETFT_COUNT && (m_state->mipCount >= 2 || !isMipmapFilter(filter));
}

void ITexture::setMinFilter(E_TEXTURE_FILTER filter) {
    if (filter != m_state->minFilter && acceptsMinFilter(filter)) {
        m_state->minFilter = filter;
        setDirtyBits(EDB_MIN_FILTER);
    }
}

void ITexture::setMagFilter(E_TEXTURE_FILTER filter) {
    if (filter != m_state->magFilter && filter < ETFT_COUNT) {
        m_state->magFilter = filter;
        setDirtyBits(EDB_MAG_FILTER);
    }
}

void ITexture::setWrap(uint32_t axis, E_TEXTURE_WRAP wrap) {
    if (axis > 2 || wrap >= ETW_COUNT || wrap == m_state->wrap[axis]) {
        return;
    }
    // Without a driver has() is false for every capability. A 300 x 200 texture is refused repeat
    // unless the device repeats any size; mirror needs its own capability even at 256 x 256. A
    // refused mode leaves the old one in force.
    const IVideoDriver* driver = m_state->driver;
    const auto has = [driver](int bit) { return driver != nullptr && driver->hasCapability(bit); };
    const bool repeats = wrap == ETW_REPEAT || wrap == ETW_MIRROR;
    if ((repeats && !has(kCapabilityAnySizeRepeat) && !isPowerOfTwo()) ||
        (wrap == ETW_MIRROR && !has(kCapabilityMirroredRepeat))) {
        os::Printer::logError("set wrap mode %s failed", getTextureWrapNames()[wrap]);
        return;
    }
    m_state->wrap[axis] = wrap;
    setDirtyBits(static_cast<uint16_t>(EDB_WRAP_S << axis));
}

void ITexture::setAnisotropy(float anisotropy) {
    // Clamping before the comparison makes 0.5 and NaN equal to a stored 1, so they raise no dirty
    // bit.
    anisotropy = clampAnisotropy(anisotropy);
    if (anisotropy != m_state->anisotropy) {
        m_state->anisotropy = anisotropy;
        setDirtyBits(EDB_ANISOTROPY);
    }
}

void ITexture::setMaxLOD(float lod) {
    if (lod != m_state->maxLOD) {
        m_state->maxLOD = lod;
        setDirtyBits(EDB_MAX_LOD);
    }
}

// A swap, so a second call with the same variables puts the texture's own values back.
void ITexture::exchangeMipmapSampling(uint8_t& minFilter, float& maxLOD) {
    std::swap(m_state->minFilter, minFilter);
    std::swap(m_state->maxLOD, maxLOD);
}

// Filters and wraps go through the setters and can be refused: a mipmap filter is dropped when
// this texture has one level. Wrap R and the two compare fields keep this texture's values.
void ITexture::copySamplingState(const ITexture& other) {
    const SState& source = *other.m_state;
    setAnisotropy(source.anisotropy);
    const auto copyFloat = [this](float& field, float value, uint16_t bit) {
        if (field != value) {
            field = value;
            setDirtyBits(bit);
        }
    };
    copyFloat(m_state->lodBias, source.lodBias, EDB_LOD_BIAS);
    copyFloat(m_state->minLOD, source.minLOD, EDB_MIN_LOD);
    copyFloat(m_state->maxLOD, source.maxLOD, EDB_MAX_LOD);
    setMinFilter(static_cast<E_TEXTURE_FILTER>(source.minFilter));
    setMagFilter(static_cast<E_TEXTURE_FILTER>(source.magFilter));
    setWrap(0, static_cast<E_TEXTURE_WRAP>(source.wrap[0]));
    setWrap(1, static_cast<E_TEXTURE_WRAP>(source.wrap[1]));
}

bool ITexture::setLinkedTexture(const Ptr<ITexture>& texture, uint32_t mode) {
    if ((texture != nullptr && texture->getType() != getType()) || mode > 3) {
        return false;
    }
    m_state->alphaTexture = texture;
    m_state->alphaChannel = static_cast<uint8_t>(texture != nullptr ? mode : 3);
    return true;
}

// deserializeAttributes finds the sampling fields by these keys, so a key or the group name has to
// change in both.
void ITexture::serializeAttributes(io::IAttributes* out) const {
    if (out == nullptr) {
        return;
    }
    const SState& state = *m_state;
    out->addString("Name", m_name.c_str());
    out->addInt("Id", m_id);
    out->addEnum("Type", getTextureTypeName(state.type), getTextureTypeNames());
    out->addEnum("Layout", getTextureLayoutNames()[std::min<uint32_t>(state.layout, ETL_COUNT - 1)],
                 getTextureLayoutNames());
    out->addEnum("Usage", getTextureUsageNames()[std::min<uint32_t>(state.usage, ETU_COUNT - 1)],
                 getTextureUsageNames());
    out->addString("Pixel Format", getPixelFormatName(state.format));
    out->addInt("Width", static_cast<int32_t>(m_width));
    out->addInt("Height", static_cast<int32_t>(m_height));
    out->addInt("Depth", static_cast<int32_t>(m_depth));
    out->addInt("Size", static_cast<int32_t>(getClientDataSize()));
    out->addInt("Pitch", static_cast<int32_t>(getRowPitch()));
    out->addInt("Slice Pitch", static_cast<int32_t>(getSlicePitch()));
    out->addInt("Mipmap Count", state.mipCount);
    out->addBool("Has Only Client Level 0", hasFlag(EF_ONLY_LEVEL0));
    out->addBool("Is Render Target", hasFlag(EF_RENDER_TARGET));
    out->addString("Bind Status", hasFlag(EF_BOUND) ? "bound" : hasFlag(EF_FAILED) ? "failed" : "not bound");
    out->openGroup("Sampling State");
    out->addEnum("Min Filter", getTextureFilterNames()[state.minFilter], getTextureFilterNames());
    out->addEnum("Max Filter", getTextureFilterNames()[state.magFilter], getTextureFilterNames());
    out->addEnum("Wrap S", getTextureWrapNames()[state.wrap[0]], getTextureWrapNames());
    out->addEnum("Wrap T", getTextureWrapNames()[state.wrap[1]], getTextureWrapNames());
    out->addEnum("Wrap R", getTextureWrapNames()[state.wrap[2]], getTextureWrapNames());
    out->addBool("Compare R To Texture", state.compareRToTexture);
    out->addEnum("Compare Mode", getCompareFunctionNames()[state.compareMode], getCompareFunctionNames());
    out->addFloat("Anisotropy", state.anisotropy);
    out->addFloat("LOD Bias", state.lodBias);
    out->addFloat("Min LOD", state.minLOD);
    out->addFloat("Max LOD", state.maxLOD);
    out->closeGroup();
}

// Enums that come back negative are skipped. Filters and wraps pass the setters' checks, so the
// result depends on this texture's level count, size and driver.
void ITexture::deserializeAttributes(io::IAttributes* in) {
    if (in == nullptr) {
        return;
    }
    SState& state = *m_state;
    in->openGroup("Sampling State");
    const auto readEnum = [in](const char* name, const char* const* literals) {
        return in->getEnumIndex(name, literals);
    };
    const int32_t minFilter = readEnum("Min Filter", getTextureFilterNames());
    if (minFilter >= 0) {
        setMinFilter(static_cast<E_TEXTURE_FILTER>(minFilter));
    }
    const int32_t magFilter = readEnum("Max Filter", getTextureFilterNames());
    if (magFilter >= 0) {
        setMagFilter(static_cast<E_TEXTURE_FILTER>(magFilter));
    }
    const char* const wrapKeys[3] = {"Wrap S", "Wrap T", "Wrap R"};
    for (uint32_t axis = 0; axis < 3; ++axis) {
        const int32_t wrap = readEnum(wrapKeys[axis], getTextureWrapNames());
        if (wrap >= 0) {
            setWrap(axis, static_cast<E_TEXTURE_WRAP>(wrap));
        }
    }
    const bool compareR = in->getBool("Compare R To Texture");
    if (compareR != state.compareRToTexture) {
        state.compareRToTexture = compareR;
        setDirtyBits(EDB_COMPARE_R);
    }
    const int32_t compareMode = readEnum("Compare Mode", getCompareFunctionNames());
    if (compareMode >= 0 && compareMode != state.compareMode) {
        state.compareMode = static_cast<uint8_t>(compareMode);
        setDirtyBits(EDB_COMPARE_MODE);
    }
    setAnisotropy(in->getFloat("Anisotropy"));
    const auto readFloat = [this, in](float& field, const char* name, uint16_t bit) {
        const float value = in->getFloat(name);
        if (value != field) {
            field = value;
            setDirtyBits(bit);
        }
    };
    readFloat(state.lodBias, "LOD Bias", EDB_LOD_BIAS);
    readFloat(state.minLOD, "Min LOD", EDB_MIN_LOD);
    readFloat(state.maxLOD, "Max LOD", EDB_MAX_LOD);
    in->closeGroup();
}

void ITexture::setSourceFile(io::IReadFile* file, uint32_t dataPosition) {
    m_state->sourceFile = file;
    m_state->dataPosition = dataPosition;
}

void ITexture::markComplete() {
    m_state->lastUseStamp = os::Timer::getFrameCounter();
    setFlags(EF_COMPLETE);
}

void ITexture::leavePolicy() {
    if (ITextureStreamingPolicy* policy = m_state->policy) {
        policy->RemoveTexture(this);
    }
}

void ITexture::dropReference() const {
    // A result of 1 means one reference is left, perhaps the manager's. For other results no
    // member is touched, since the object may be gone by then.
    if (release() == 1) {
        releaseFromManager();
    }
}

bool ITexture::releaseFromManager() const {
    // kNoId keeps an unregistered texture with its one ordinary owner.
    if (getReferenceCount() != 1 || m_id == kNoId || m_state->driver == nullptr) {
        return false;
    }
    // The one reference left is the manager's when the manager lists this texture under its id.
    CTextureManager* manager = m_state->driver->getTextureManager();
    return manager != nullptr && manager->removeTexture(const_cast<ITexture*>(this));
}

// The order matters: the sampling state is dumped before initialise resets it, and the client copy
// is freed while the old flags still tell who owns it. The dump is read back last, under the rules
// of the new description.
void ITexture::reinitialise(const STextureDesc& description) {
    const Ptr<io::CAttributes> dump(new io::CAttributes(m_state->driver));
    serializeAttributes(dump.get());
    setClientData(nullptr, true, false);
    leavePolicy();
    const uint16_t id = m_id;
    initialise(description);
    m_id = id;
    deserializeAttributes(dump.get());
}

} // namespace vantor::video
