/*
 * Stores a material's parameter values as raw bytes laid out by its renderer, in one memory block
 * with the object and one hash per technique. Typed setters and getters go through find, which
 * checks index, element and type, and then reach the bytes through elementOf; a setter that alters
 * a value calls markChanged, so that updateTechniqueHash later recomputes the hash. Some values
 * are counted pointers, so whole-block copies are paired with retaining and releasing them.
 * Materials come either from the heap or, as temporaries, from the process buffer, and each kind
 * has its own way to be destroyed.
 */
#include "vantor/video/CMaterial.h"

#include "vantor/core/SMatrixBlockPool.h"
#include "vantor/memory/ProcessBuffer.h"
#include "vantor/video/CLight.h"
#include "vantor/video/IShader.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/IVideoDriver.h"
#include "vantor/video/detail/materialParameterValues.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>

namespace vantor::video {

namespace {

// The type must be below 32 for the shift to be defined; find checks it against ESPVT_COUNT first.
constexpr uint32_t valueTypeBit(uint32_t type) {
    return 1u << type;
}
// Lets find accept a sampler of whatever dimension; setParameterTexture then compares the exact
// type.
constexpr uint32_t kSamplerTypes = valueTypeBit(ESPVT_SAMPLER1D) | valueTypeBit(ESPVT_SAMPLER2D) | valueTypeBit(ESPVT_SAMPLER3D) |
                                   valueTypeBit(ESPVT_SAMPLERCUBE) | valueTypeBit(ESPVT_SAMPLERRECT);
constexpr uint32_t kColorTypes = valueTypeBit(ESPVT_FLOAT4) | valueTypeBit(ESPVT_COLOR) | valueTypeBit(ESPVT_COLORF);

// Rounds up to the next multiple: 70 with alignment 16 gives 85 / 16 * 16 = 80, while 80 stays 80.
constexpr std::size_t alignUp(std::size_t size, std::size_t alignment) {
    return (size + alignment - 1) / alignment * alignment;
}

// Materials are made on several threads (loader threads build scenes): the counter is atomic.
std::atomic<uint64_t> g_materialCreationSerial{0};

// A view draws with its parent's device copy: materials on either batch alike.
ITexture* effectiveTexture(ITexture* texture) {
    return texture != nullptr && texture->isView() ? texture->getParentTexture().get() : texture;
}

// A texture's part of the technique hash: the FNV-1a hash of its name, the same in every run, where its
// address would give the materials another draw order in each run. Zero for no texture.
uint32_t textureKey(const ITexture* texture) {
    if (texture == nullptr) {
        return 0;
    }
    uint32_t key = 2166136261u;
    for (const char* c = texture->getName().c_str(); *c != '\0'; ++c) {
        // The cast keeps bytes of 0x80 and above from being sign-extended where char is signed,
        // which would make the hash depend on the platform.
        key = (key ^ static_cast<uint8_t>(*c)) * 16777619u;
    }
    return key;
}

} // namespace

// The block holds the padded object, the padded value bytes and one 32-bit hash per technique.
// With an object of 104 bytes, an alignment of 16, 10 value bytes and 3 techniques that is 112 +
// 12 + 12 = 136. construct cuts the block up with the same sums, so the two must change together.
std::size_t CMaterial::getBlockSize(const CMaterialRenderer& renderer) {
    return alignUp(sizeof(CMaterial), alignof(std::max_align_t)) + alignUp(renderer.getValueBlockSize(), 4) +
           sizeof(uint32_t) * renderer.getTechniqueCount();
}

// fetch_add answers the count before the addition, so the first material gets serial 1. Relaxed
// order is enough because the serial only has to be unique and orders no other memory.
CMaterial::CMaterial(const Ptr<CMaterialRenderer>& renderer, core::SSharedString name, uint8_t* values,
                     uint32_t* hashes)
    : m_renderer(renderer), m_techniqueHashes(hashes), m_name(std::move(name)), m_values(values),
      m_creationSerial(g_materialCreationSerial.fetch_add(1, std::memory_order_relaxed) + 1) {}

// Makes the object and its two tables in one block but leaves the values zero. The caller has to
// follow with copyValuesFrom, as allocate and both clone methods do.
CMaterial* CMaterial::construct(const Ptr<CMaterialRenderer>& renderer, core::SSharedString name, bool temporary) {
    const std::size_t size = getBlockSize(*renderer);
    void* block = nullptr;
    if (temporary) {
        // The fallback setting is shared with other users of the process buffer, so it is switched
        // on for this one allocation and then put back as it was.
        const bool fallback = core::getProcessBufferFallback();
        core::setProcessBufferFallback(true);
        block = core::allocProcessBuffer(size);
        core::setProcessBufferFallback(fallback);
    } else {
        block = ::operator new(size);
    }
    // Clears the hashes and values before the object is built in the front of the block;
    // afterwards this would wipe the constructed members.
    std::memset(block, 0, size);
    auto* bytes = static_cast<uint8_t*>(block);
    uint8_t* values = bytes + alignUp(sizeof(CMaterial), alignof(std::max_align_t));
    // The value size is rounded up to 4 so that the hashes start on a 32-bit boundary.
    auto* hashes = reinterpret_cast<uint32_t*>(values + alignUp(renderer->getValueBlockSize(), 4));
    auto* material = new (block) CMaterial(renderer, std::move(name), values, hashes);
    material->m_temporary = temporary;
    return material;
}

// The block is larger than sizeof(CMaterial), so it goes back to the global heap without a size;
// this pairs with the operator new in construct.
void CMaterial::operator delete(void* block) {
    ::operator delete(block);
}

Ptr<CMaterial> CMaterial::allocate(const Ptr<CMaterialRenderer>& renderer, const char* name) {
    if (!renderer) {
        return nullptr;
    }
    Ptr<CMaterial> material(construct(renderer, core::SSharedString(name), false));
    material->copyValuesFrom(renderer->getDefaultValues());
    return material;
}

// Makes a heap copy on the same renderer; a null name takes over the source's. The hashes travel
// together with the changed and stale masks, so hashes that were current in the source need no new
// computation in the copy.
Ptr<CMaterial> CMaterial::clone(const CMaterial& source, const char* name) {
    Ptr<CMaterial> material(
        construct(source.m_renderer, name != nullptr ? core::SSharedString(name) : source.m_name, false));
    material->m_technique = source.m_technique;
    material->m_techniqueMapSlot = source.m_techniqueMapSlot;
    material->m_parametersChanged = source.m_parametersChanged;
    material->m_hashStale = source.m_hashStale;
    std::copy(source.m_techniqueHashes, source.m_techniqueHashes + source.m_renderer->getTechniqueCount(),
              material->m_techniqueHashes);
    material->m_gameData = source.m_gameData;
    material->copyValuesFrom(source.m_values);
    return material;
}

// Like clone, but in the process buffer, and it takes m_attached where clone takes m_gameData. The
// result is a bare pointer that has to end in destroyTemporary, since an ordinary delete would
// pass process-buffer memory to the heap.
CMaterial* CMaterial::cloneTemporary(const CMaterial& source, const char* name) {
    CMaterial* material =
        construct(source.m_renderer, name != nullptr ? core::SSharedString(name) : source.m_name, true);
    material->m_technique = source.m_technique;
    material->m_techniqueMapSlot = source.m_techniqueMapSlot;
    material->m_parametersChanged = source.m_parametersChanged;
    material->m_hashStale = source.m_hashStale;
    std::copy(source.m_techniqueHashes, source.m_techniqueHashes + source.m_renderer->getTechniqueCount(),
              material->m_techniqueHashes);
    material->m_attached = source.m_attached;
    material->copyValuesFrom(source.m_values);
    return material;
}

void CMaterial::destroyTemporary(CMaterial* material) {
    if (material == nullptr) {
        return;
    }
    // The destructor is called by hand because the memory is not the heap's; it must run before
    // the block is released, as it still reads the values in it.
    material->~CMaterial();
    core::releaseProcessBuffer(material);
}

CMaterial::~CMaterial() {
    // The values go first, while m_renderer is still there to say which bytes are references.
    releaseValues();
    if (IVideoDriver* driver = m_renderer->getDriver()) {
        driver->onMaterialDeleted(this);
    }
}

// Copies the bytes as they are, then takes this material's own hold on whatever they refer to. The
// old bytes are overwritten without being released, so a material that already has values needs
// releaseValues first.
void CMaterial::copyValuesFrom(const uint8_t* values) {
    std::memcpy(m_values, values, m_renderer->getValueBlockSize());
    for (uint16_t i = 0; i < m_renderer->getParameterCount(); ++i) {
        detail::retainParameterValues(m_renderer->getParameter(i), m_values);
    }
}

// Gives up what the values refer to, parameter by parameter. The bytes must not be used as values
// afterwards: reset refills them at once, and the destructor ends the object.
void CMaterial::releaseValues() {
    for (uint16_t i = 0; i < m_renderer->getParameterCount(); ++i) {
        detail::releaseParameterValues(m_renderer->getParameter(i), m_values);
    }
}

// Goes back to technique 0 and the renderer's default values.
void CMaterial::reset() {
    m_technique = 0;
    m_techniqueMapSlot = 0;
    markChanged();
    // The release has to come before the copy, which would otherwise overwrite the old pointers
    // and leak what they hold.
    releaseValues();
    copyValuesFrom(m_renderer->getDefaultValues());
}

uint32_t CMaterial::getTechniqueFlags() const {
    return m_renderer->getTechniqueFlags(getTechnique());
}

void CMaterial::releaseFromOwner() {
    // The owner field is cleared before the call, so if the owner's release leads back into this
    // material, it finds no owner and the hand-back happens once.
    if (IMaterialOwner* owner = std::exchange(m_owner, nullptr)) {
        owner->releaseMaterial(this);
    }
}

// Drops the caller's reference and breaks the tie with the owner when nobody else is left. With a
// count of 2, the caller's reference and one more remain, which is taken to be the owner's: the
// owner lets go (2 to 1), then drop takes the last one (1 to 0). With a count of 3 the owner is
// left alone and only the caller's reference goes.
void CMaterial::release() const {
    if (m_owner != nullptr && getReferenceCount() == 2) {
        const_cast<CMaterial*>(this)->releaseFromOwner();
    }
    drop();
}

// The common gate of the accessors: null for an unknown index, an element past the array (element
// 4 of an array of 4) or a type outside the accepted mask. The range check on the value type
// stands before valueTypeBit so that the shift stays defined.
const SShaderParameterDef* CMaterial::find(uint16_t index, uint32_t element, uint32_t acceptedTypes) const {
    if (index >= m_renderer->getParameterCount()) {
        return nullptr;
    }
    const SShaderParameterDef& parameter = m_renderer->getParameter(index);
    if (element >= parameter.arraySize || parameter.valueType >= ESPVT_COUNT ||
        (acceptedTypes & valueTypeBit(parameter.valueType)) == 0) {
        return nullptr;
    }
    return &parameter;
}

// Checks nothing itself; callers pass an element that find has accepted or that a loop keeps below
// arraySize.
uint8_t* CMaterial::elementOf(const SShaderParameterDef& parameter, uint32_t element) const {
    return detail::getElement(m_values, parameter, element);
}

// Serves the plain value types; textures, lights and matrices have setters of their own, because
// their elements cannot simply be overwritten. The type must match exactly, and false means that
// no such parameter, element or type exists, not that the value was the same.
bool CMaterial::setBytes(uint16_t index, uint32_t element, E_SHADER_PARAMETER_VALUE_TYPE type, const void* value) {
    const SShaderParameterDef* parameter = find(index, element, valueTypeBit(type));
    if (parameter == nullptr) {
        return false;
    }
    uint8_t* bytes = elementOf(*parameter, element);
    const uint32_t size = getShaderParameterValueTypeSize(type);
    // Setting an equal value leaves the hashes current. The comparison is by bits, so 0.0f and
    // -0.0f count as different.
    if (std::memcmp(bytes, value, size) != 0) {
        std::memcpy(bytes, value, size);
        markChanged();
    }
    return true;
}

// On failure the caller's value is left untouched.
bool CMaterial::getBytes(uint16_t index, uint32_t element, E_SHADER_PARAMETER_VALUE_TYPE type, void* value) const {
    const SShaderParameterDef* parameter = find(index, element, valueTypeBit(type));
    if (parameter == nullptr) {
        return false;
    }
    std::memcpy(value, elementOf(*parameter, element), getShaderParameterValueTypeSize(type));
    return true;
}

// No conversion takes place in this family: an int offered to an ESPVT_FLOAT parameter is refused.
bool CMaterial::setParameterInt(uint16_t index, uint32_t element, int32_t value) {
    return setBytes(index, element, ESPVT_INT, &value);
}
bool CMaterial::getParameterInt(uint16_t index, uint32_t element, int32_t& value) const {
    return getBytes(index, element, ESPVT_INT, &value);
}
bool CMaterial::setParameterInt2(uint16_t index, uint32_t element, const int32_t (&value)[2]) {
    return setBytes(index, element, ESPVT_INT2, value);
}
bool CMaterial::getParameterInt2(uint16_t index, uint32_t element, int32_t (&value)[2]) const {
    return getBytes(index, element, ESPVT_INT2, value);
}
bool CMaterial::setParameterInt3(uint16_t index, uint32_t element, const int32_t (&value)[3]) {
    return setBytes(index, element, ESPVT_INT3, value);
}
bool CMaterial::getParameterInt3(uint16_t index, uint32_t element, int32_t (&value)[3]) const {
    return getBytes(index, element, ESPVT_INT3, value);
}
bool CMaterial::setParameterInt4(uint16_t index, uint32_t element, const int32_t (&value)[4]) {
    return setBytes(index, element, ESPVT_INT4, value);
}
bool CMaterial::getParameterInt4(uint16_t index, uint32_t element, int32_t (&value)[4]) const {
    return getBytes(index, element, ESPVT_INT4, value);
}
bool CMaterial::setParameterFloat(uint16_t index, uint32_t element, float value) {
    return setBytes(index, element, ESPVT_FLOAT, &value);
}
bool CMaterial::getParameterFloat(uint16_t index, uint32_t element, float& value) const {
    return getBytes(index, element, ESPVT_FLOAT, &value);
}
bool CMaterial::setParameterVector2(uint16_t index, uint32_t element, const core::vector2d<float>& value) {
    // The array puts the components side by side as the value block stores them, without relying
    // on the layout of the vector class.
    const float packed[2] = {value.X, value.Y};
    return setBytes(index, element, ESPVT_FLOAT2, packed);
}
bool CMaterial::getParameterVector2(uint16_t index, uint32_t element, core::vector2d<float>& value) const {
    // Reading into a local array first means that value changes only when the parameter was found.
    float packed[2];
    if (!getBytes(index, element, ESPVT_FLOAT2, packed)) {
        return false;
    }
    value = core::vector2d<float>(packed[0], packed[1]);
    return true;
}
bool CMaterial::setParameterVector3(uint16_t index, uint32_t element, const core::vector3d<float>& value) {
    const float packed[3] = {value.X, value.Y, value.Z};
    return setBytes(index, element, ESPVT_FLOAT3, packed);
}
bool CMaterial::getParameterVector3(uint16_t index, uint32_t element, core::vector3d<float>& value) const {
    float packed[3];
    if (!getBytes(index, element, ESPVT_FLOAT3, packed)) {
        return false;
    }
    value = core::vector3d<float>(packed[0], packed[1], packed[2]);
    return true;
}
bool CMaterial::setParameterVector4(uint16_t index, uint32_t element, const float (&value)[4]) {
    return setBytes(index, element, ESPVT_FLOAT4, value);
}
bool CMaterial::getParameterVector4(uint16_t index, uint32_t element, float (&value)[4]) const {
    return getBytes(index, element, ESPVT_FLOAT4, value);
}
// Takes only ESPVT_COLOR parameters; setParameterCvtColor also reaches the float colour types.
bool CMaterial::setParameterColor(uint16_t index, uint32_t element, SColor value) {
    return setBytes(index, element, ESPVT_COLOR, &value.color);
}
bool CMaterial::getParameterColor(uint16_t index, uint32_t element, SColor& value) const {
    return getBytes(index, element, ESPVT_COLOR, &value.color);
}

bool CMaterial::setParameterColorf(uint16_t index, uint32_t element, const SColorf& value) {
    const SShaderParameterDef* parameter = find(index, element, valueTypeBit(ESPVT_COLORF));
    if (parameter == nullptr) {
        return false;
    }
    const float packed[4] = {value.r, value.g, value.b, value.a};
    // The helper's answer decides whether the hashes become stale; the method reports success in
    // either case.
    if (detail::setColorfElement(ESPVT_COLORF, elementOf(*parameter, element), packed)) {
        markChanged();
    }
    return true;
}

bool CMaterial::getParameterColorf(uint16_t index, uint32_t element, SColorf& value) const {
    float packed[4];
    if (!getBytes(index, element, ESPVT_COLORF, packed)) {
        return false;
    }
    value = SColorf(packed[0], packed[1], packed[2], packed[3]);
    return true;
}

bool CMaterial::setParameterMatrix(uint16_t index, uint32_t element, const core::matrix4& value) {
    const SShaderParameterDef* parameter = find(index, element, valueTypeBit(ESPVT_FLOAT4X4));
    if (parameter == nullptr) {
        return false;
    }
    // There is no comparison here: setting the same matrix again still marks the material as
    // changed.
    detail::setMatrixElement(elementOf(*parameter, element), value.M);
    markChanged();
    return true;
}

bool CMaterial::getParameterMatrix(uint16_t index, uint32_t element, core::matrix4& value) const {
    const SShaderParameterDef* parameter = find(index, element, valueTypeBit(ESPVT_FLOAT4X4));
    if (parameter == nullptr) {
        return false;
    }
    // Matrix elements are read through the helper and not with getBytes, just as copyParameter and
    // the hash do.
    detail::getMatrixElement(elementOf(*parameter, element), value.M);
    return true;
}

// Binds a texture whose sampler type equals the parameter's: a cube texture is refused by an
// ESPVT_SAMPLER2D parameter. Null has no type to compare and is accepted by each of the sampler
// types.
bool CMaterial::setParameterTexture(uint16_t index, uint32_t element, ITexture* texture) {
    const SShaderParameterDef* parameter = find(index, element, kSamplerTypes);
    if (parameter == nullptr || (texture != nullptr && detail::getSamplerTypeOf(*texture) != parameter->valueType)) {
        return false;
    }
    if (detail::setTextureElement(elementOf(*parameter, element), texture)) {
        markChanged();
    }
    return true;
}

bool CMaterial::getParameterTexture(uint16_t index, uint32_t element, Ptr<ITexture>& texture) const {
    const SShaderParameterDef* parameter = find(index, element, kSamplerTypes);
    if (parameter == nullptr) {
        return false;
    }
    // The caller's Ptr takes its own reference, so the texture stays valid even if the parameter
    // is set anew.
    texture = detail::readPointer<ITexture>(elementOf(*parameter, element));
    return true;
}

bool CMaterial::setParameterLight(uint16_t index, uint32_t element, CLight* light) {
    const SShaderParameterDef* parameter = find(index, element, valueTypeBit(ESPVT_LIGHT));
    if (parameter == nullptr) {
        return false;
    }
    // What is tracked is the light bound here. Later changes to that light's colours or cone raise
    // flags in the light only and do not mark this material.
    if (detail::setLightElement(elementOf(*parameter, element), light)) {
        markChanged();
    }
    return true;
}

bool CMaterial::getParameterLight(uint16_t index, uint32_t element, Ptr<CLight>& light) const {
    const SShaderParameterDef* parameter = find(index, element, valueTypeBit(ESPVT_LIGHT));
    if (parameter == nullptr) {
        return false;
    }
    light = detail::readPointer<CLight>(elementOf(*parameter, element));
    return true;
}

// The float and vector forms forward to the exact-type accessors; among the single-element Cvt
// setters only the colour ones convert.
bool CMaterial::setParameterCvtFloat(uint16_t index, uint32_t element, float value) {
    return setParameterFloat(index, element, value);
}
bool CMaterial::getParameterCvtFloat(uint16_t index, uint32_t element, float& value) const {
    return getParameterFloat(index, element, value);
}
bool CMaterial::setParameterCvtVector2(uint16_t index, uint32_t element, const core::vector2d<float>& value) {
    return setParameterVector2(index, element, value);
}
bool CMaterial::setParameterCvtVector3(uint16_t index, uint32_t element, const core::vector3d<float>& value) {
    return setParameterVector3(index, element, value);
}
bool CMaterial::getParameterCvtVector3(uint16_t index, uint32_t element, core::vector3d<float>& value) const {
    return getParameterVector3(index, element, value);
}

// Accepts a packed colour for ESPVT_COLOR, ESPVT_COLORF and ESPVT_FLOAT4 parameters; the helper is
// given the stored type so that it can write the matching form.
bool CMaterial::setParameterCvtColor(uint16_t index, uint32_t element, SColor value) {
    const SShaderParameterDef* parameter = find(index, element, kColorTypes);
    if (parameter == nullptr) {
        return false;
    }
    if (detail::setColorElement(parameter->valueType, elementOf(*parameter, element), value)) {
        markChanged();
    }
    return true;
}

// The float counterpart of setParameterCvtColor, with the same three stored types.
bool CMaterial::setParameterCvtColorf(uint16_t index, uint32_t element, const SColorf& value) {
    const SShaderParameterDef* parameter = find(index, element, kColorTypes);
    if (parameter == nullptr) {
        return false;
    }
    const float packed[4] = {value.r, value.g, value.b, value.a};
    if (detail::setColorfElement(parameter->valueType, elementOf(*parameter, element), packed)) {
        markChanged();
    }
    return true;
}

bool CMaterial::getParameterCvtColor(uint16_t index, uint32_t element, SColor& value) const {
    const SShaderParameterDef* parameter = find(index, element, kColorTypes);
    if (parameter == nullptr) {
        return false;
    }
    const uint8_t* bytes = elementOf(*parameter, element);
    // A packed colour is copied as it is; the other two accepted types are four floats and go
    // through toColor.
    if (parameter->valueType == ESPVT_COLOR) {
        std::memcpy(&value.color, bytes, sizeof value.color);
    } else {
        float packed[4];
        std::memcpy(packed, bytes, sizeof packed);
        value = detail::toColor(packed);
    }
    return true;
}

bool CMaterial::setParameterCvtTexture(uint16_t index, uint32_t element, ITexture* texture) {
    return setParameterTexture(index, element, texture);
}
bool CMaterial::getParameterCvtTexture(uint16_t index, uint32_t element, Ptr<ITexture>& texture) const {
    return getParameterTexture(index, element, texture);
}

bool CMaterial::setParameterArrayCvt(uint16_t index, E_SHADER_PARAMETER_VALUE_TYPE sourceType, const void* source,
                                     uint32_t stride) {
    // The full mask lets every valid value type pass, which leaves it to setParameterArray to
    // refuse a source type it cannot convert. Element 0 also makes find refuse an array of size 0.
    const SShaderParameterDef* parameter = find(index, 0, ~0u);
    if (parameter == nullptr || !detail::setParameterArray(*parameter, m_values, sourceType, source, stride)) {
        return false;
    }
    markChanged();
    return true;
}

bool CMaterial::setParameterRaw(uint16_t index, E_SHADER_PARAMETER_VALUE_TYPE type, const void* source,
                                uint32_t stride) {
    // Here the parameter must have exactly the given type. An out-of-range type becomes an empty
    // mask, which find refuses, instead of an undefined shift.
    const SShaderParameterDef* parameter = find(index, 0, type < ESPVT_COUNT ? valueTypeBit(type) : 0);
    if (parameter == nullptr || !detail::setParameterArray(*parameter, m_values, type, source, stride)) {
        return false;
    }
    markChanged();
    return true;
}

// Condenses what pass 0 of the technique binds into 32 bits: textures in the upper half, other
// values in the lower. Only parameters of the material itself count, in binding-table order, so
// the same values bound in another order generally give another hash. A missing pass or table
// gives 0.
uint32_t CMaterial::computeTechniqueHash(uint8_t technique, uint64_t skipMask) const {
    const SRenderPass* pass = m_renderer->getPass(technique, 0);
    if (pass == nullptr || pass->bindingTable == nullptr) {
        return 0;
    }
    uint16_t textures = 0;
    uint16_t values = 0;
    const uint16_t count = pass->getBindableCount();
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t entry = pass->bindingTable[i];
        // Empty positions, global parameters and ids outside this renderer's table say nothing
        // about this material.
        if (entry == SRenderPass::kUnbound || (entry & SRenderPass::kGlobalFlag) != 0 ||
            entry >= m_renderer->getParameterCount()) {
            continue;
        }
        const SShaderParameterDef& parameter = m_renderer->getParameter(entry);
        if (CMaterialRenderer::isTextureSemantic(parameter.semantic)) {
            for (uint32_t element = 0; element < parameter.arraySize; ++element) {
                const ITexture* texture =
                    effectiveTexture(detail::readPointer<ITexture>(elementOf(parameter, element)));
                const uint32_t key = textureKey(texture);
                uint8_t b[4];
                std::memcpy(b, &key, sizeof b);
                // The factors are 13 to the powers 4, 3, 2 and 1, so this equals feeding the four
                // bytes one by one into h * 13 + b. Even with 65535 in textures the sum stays near
                // 1.87 billion and fits a signed int; the cast then keeps the low 16 bits.
                textures = static_cast<uint16_t>(textures * 28561 + b[0] * 2197 + b[1] * 169 + b[2] * 13 + b[3]);
            }
            continue;
        }
        // Each bit of the mask leaves out one semantic, so bit 5 skips semantic 5. Semantics from
        // 64 up have no bit and are always hashed, and the bound keeps the shift defined. Textures
        // were dealt with above and do not heed the mask.
        if (parameter.semantic < 64 && ((skipMask >> parameter.semantic) & 1) != 0) {
            continue;
        }
        for (uint32_t element = 0; element < parameter.arraySize; ++element) {
            const uint8_t* bytes = elementOf(parameter, element);
            float matrix[16];
            std::size_t size = getShaderParameterValueTypeSize(parameter.valueType);
            // The matrix is unpacked to its 16 floats so that the hash follows its contents and
            // not the way the element is stored.
            if (parameter.valueType == ESPVT_FLOAT4X4) {
                detail::getMatrixElement(bytes, matrix);
                bytes = reinterpret_cast<const uint8_t*>(matrix);
                size = sizeof matrix;
            }
            for (std::size_t b = 0; b < size; ++b) {
                // Starting from 0, the bytes 1 and 2 give 1 and then 2 + 1 * 13 = 15, wrapped to
                // 16 bits.
                values = static_cast<uint16_t>(bytes[b] + values * 13);
            }
        }
    }
    // Textures of 0x1234 and values of 0x00FF give 0x123400FF, so ordering by hash puts equal
    // texture parts next to each other.
    return static_cast<uint32_t>(textures) << 16 | values;
}

// Brings the stored hash of one technique up to date and clears its stale bit. If no parameter has
// changed for the technique, the stored hash stands; a technique number out of range does nothing.
void CMaterial::updateTechniqueHash(uint8_t technique, uint64_t skipMask) {
    if (technique >= m_renderer->getTechniqueCount()) {
        return;
    }
    const uint8_t effective = getTechnique();
    if (effective < m_renderer->getTechniqueCount() && m_renderer->getTechnique(effective).passCount > 1) {
        // computeTechniqueHash looks at pass 0 alone; multi-pass materials get this fixed value in
        // its place.
        m_techniqueHashes[technique] = 0xFFFFFFFF;
    } else if (isParametersChanged(technique)) {
        m_techniqueHashes[technique] = computeTechniqueHash(technique, skipMask);
    }
    // Technique 3 clears 0x8. The 64-bit one matters, because shifting a plain int would fail from
    // technique 31 up.
    m_hashStale &= ~(uint64_t{1} << technique);
}

// Compares two materials by binding position, not by parameter id, so they may have different
// renderers. Positions that are unbound or global on either side are passed over, and the shorter
// table and the shorter array set how far the comparison goes: arrays of 4 and 2 elements are
// equal if their first two are.
bool CMaterial::areParametersEqual(uint8_t technique, uint8_t passCount, const CMaterial& other, uint8_t otherTechnique,
                                   uint64_t skipMask) const {
    for (uint8_t p = 0; p < passCount; ++p) {
        const SRenderPass* mine = m_renderer->getPass(technique, p);
        const SRenderPass* theirs = other.m_renderer->getPass(otherTechnique, p);
        if (mine == nullptr || theirs == nullptr) {
            // A pass missing on both sides ends the comparison as equal; missing on one side only,
            // it makes the materials different.
            return mine == theirs;
        }
        const uint16_t count = std::min(mine->getBindableCount(), theirs->getBindableCount());
        for (uint16_t i = 0; i < count; ++i) {
            const uint16_t a = mine->bindingTable[i];
            const uint16_t b = theirs->bindingTable[i];
            if (a == SRenderPass::kUnbound || b == SRenderPass::kUnbound || (a & SRenderPass::kGlobalFlag) != 0 ||
                (b & SRenderPass::kGlobalFlag) != 0) {
                continue;
            }
            const SShaderParameterDef& x = m_renderer->getParameter(a);
            const SShaderParameterDef& y = other.m_renderer->getParameter(b);
            // The mask is tested against this material's semantic; the other side's is not
            // consulted.
            if (x.semantic < 64 && ((skipMask >> x.semantic) & 1) != 0) {
                continue;
            }
            if (x.valueType != y.valueType) {
                return false;
            }
            const uint32_t elements = std::min(x.arraySize, y.arraySize);
            for (uint32_t element = 0; element < elements; ++element) {
                // The helper is given the value type because stored pointers and matrices need
                // more than a byte comparison.
                if (!detail::areElementsEqual(x.valueType, elementOf(x, element), other.elementOf(y, element))) {
                    return false;
                }
            }
        }
    }
    return true;
}

// Copies one parameter between materials that may have different renderers. False means that one
// of the ids does not exist; parameters of different types answer true but leave the target as it
// was.
bool CMaterial::copyParameter(CMaterial& target, uint16_t targetId, const CMaterial& source, uint16_t sourceId) {
    if (targetId >= target.m_renderer->getParameterCount() || sourceId >= source.m_renderer->getParameterCount()) {
        return false;
    }
    const SShaderParameterDef& to = target.m_renderer->getParameter(targetId);
    const SShaderParameterDef& from = source.m_renderer->getParameter(sourceId);
    if (to.valueType != from.valueType || from.valueType >= ESPVT_COUNT) {
        return true;
    }
    // With 4 target elements and 2 source elements the first two are copied and the last two keep
    // their values.
    const uint32_t count = std::min(to.arraySize, from.arraySize);
    for (uint32_t element = 0; element < count; ++element) {
        uint8_t* out = target.elementOf(to, element);
        const uint8_t* in = source.elementOf(from, element);
        // Matrices, lights and textures go through their setters, which look after what the
        // target's element held before. A memcpy would duplicate a counted pointer without
        // counting it.
        if (from.valueType == ESPVT_FLOAT4X4) {
            float matrix[16];
            detail::getMatrixElement(in, matrix);
            detail::setMatrixElement(out, matrix);
        } else if (from.valueType == ESPVT_LIGHT) {
            detail::setLightElement(out, detail::readPointer<CLight>(in));
        } else if (detail::isSamplerType(from.valueType)) {
            detail::setTextureElement(out, detail::readPointer<ITexture>(in));
        } else {
            std::memcpy(out, in, getShaderParameterValueTypeSize(from.valueType));
        }
    }
    // The target is marked without comparing, so copying equal values also makes its hashes stale.
    target.markChanged();
    return true;
}

// Pairs the parameters bound at the same position in pass 0 of each material's own current
// technique, whatever their ids or names. It does nothing if either pass or binding table is
// missing.
void CMaterial::copyPassParameters(CMaterial& target, const CMaterial& source) {
    const SRenderPass* to = target.m_renderer->getPass(target.m_technique, 0);
    const SRenderPass* from = source.m_renderer->getPass(source.m_technique, 0);
    if (to == nullptr || from == nullptr || to->bindingTable == nullptr || from->bindingTable == nullptr) {
        return;
    }
    // Counts come from the target's shader: vertex stage first, then fragment stage, as the tables keep them.
    const uint32_t count = std::min<uint32_t>(to->getBindableCount(), from->getBindableCount());
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t targetId = to->bindingTable[i];
        const uint16_t sourceId = from->bindingTable[i];
        // Table entries that are not parameter ids of their material are passed over, so the
        // remaining positions are still copied.
        if (targetId < target.m_renderer->getParameterCount() && sourceId < source.m_renderer->getParameterCount()) {
            copyParameter(target, targetId, source, sourceId);
        }
    }
}

// Stricter than areParametersEqual: arrays of 3 and 4 elements differ even if the first three
// match, and an unknown id on either side makes the answer false.
bool CMaterial::isParameterEqual(const CMaterial& first, uint16_t firstId, const CMaterial& second, uint16_t secondId) {
    if (firstId >= first.m_renderer->getParameterCount() || secondId >= second.m_renderer->getParameterCount()) {
        return false;
    }
    const SShaderParameterDef& a = first.m_renderer->getParameter(firstId);
    const SShaderParameterDef& b = second.m_renderer->getParameter(secondId);
    if (a.arraySize != b.arraySize || a.valueType != b.valueType || a.valueType >= ESPVT_COUNT) {
        return false;
    }
    for (uint32_t element = 0; element < a.arraySize; ++element) {
        if (!detail::areElementsEqual(a.valueType, first.elementOf(a, element), second.elementOf(b, element))) {
            return false;
        }
    }
    return true;
}

} // namespace vantor::video
