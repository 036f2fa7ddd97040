/*
 * Keeps named material parameters that are shared across materials: a map from name to definition,
 * and one byte block in which each definition's offset marks where its values start. Setters and
 * getters go through element(), which checks the id, value type and index before giving an
 * address. Numbers and colours lie in the block directly, while matrices, textures and lights are
 * held as pointers owned by their element. Those pointers must be replaced or released through the
 * methods here, or references and matrix blocks are lost. Parameters are added at the end of the
 * block, so offsets stay valid while addresses may not.
 */
#include "vantor/video/CGlobalMaterialParameterManager.h"

#include "vantor/ILogSink.h"
#include "vantor/core/SMatrixBlockPool.h"
#include "vantor/io/IAttributes.h"
#include "vantor/io/SAttributeReadWriteOptions.h"
#include "vantor/os/Printer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace vantor::video {

namespace {

// Elements that hold objects keep raw pointers in the block (the block owns their references).
template <class T> T* readPointer(const uint8_t* bytes) {
    // Values are packed without padding, so a pointer may start at an unaligned address. Copying
    // its bytes works there, while a cast and direct read would not be valid.
    T* pointer = nullptr;
    std::memcpy(&pointer, bytes, sizeof pointer);
    return pointer;
}
template <class T> void writePointer(uint8_t* bytes, T* pointer) {
    std::memcpy(bytes, &pointer, sizeof pointer);
}
// Puts a counted object in an element: the element takes a reference on it and drops the one it held.
template <class T> void replaceCounted(uint8_t* bytes, T* object) {
    // Grabbing before dropping keeps the count above zero when an element is given the object it
    // already holds.
    if (object != nullptr) {
        object->grab();
    }
    if (T* old = readPointer<T>(bytes)) {
        old->drop();
    }
    writePointer(bytes, object);
}

// An array of size 1 gives "value"; one of size 3 gives "[0]", "[1]" and "[2]".
std::string elementName(uint32_t arraySize, uint32_t index) {
    return arraySize == 1 ? std::string("value") : "[" + std::to_string(index) + "]";
}

} // namespace

CGlobalMaterialParameterManager::CGlobalMaterialParameterManager(IVideoDriver* driver) : m_driver(driver) {}

CGlobalMaterialParameterManager::~CGlobalMaterialParameterManager() = default;

// The second member of the result tells whether this call created the parameter. Checks run before
// any storage is claimed, so a refused call leaves the existing parameters as they were.
CGlobalMaterialParameterManager::SAddResult CGlobalMaterialParameterManager::addParameter(
    const char* name, uint8_t semantic, E_SHADER_PARAMETER_VALUE_TYPE valueType, uint16_t arraySize, uint8_t subId) {
    if (name == nullptr || name[0] == '\0') {
        os::Printer::logHint("addParameter", "invalid parameter name", ELL_ERROR);
        return {};
    }
    const uint16_t existing = m_parameters.getId(name);
    // A known name returns before the type and size are looked at. The registered definition may
    // therefore differ from the one requested, and a caller that depends on it has to read it
    // back.
    if (existing != kNoId) {
        return {existing, false};
    }
    if (semantic == ESPS_NONE) {
        os::Printer::logHint(name, "unknown parameter type", ELL_ERROR);
        return {};
    }
    // ESPVT_COUNT and above would lie outside the value type tables.
    if (valueType == ESPVT_NONE || valueType >= ESPVT_COUNT) {
        os::Printer::logHint(name, "unknown parameter value type", ELL_ERROR);
        return {};
    }
    if (arraySize == 0) {
        os::Printer::logHint(name, "null array size", ELL_ERROR);
        return {};
    }
    // Widened before multiplying, so that a large array is not computed in 32 bits.
    const std::size_t size = std::size_t{getShaderParameterValueTypeSize(valueType)} * arraySize;
    if (m_used + size > m_values.size()) {
        // Capacity doubles until the values fit. With 32 bytes in the block, 28 used and 12 more
        // needed, 40 does not fit, so the block grows to 64. An empty block starts at 1 because
        // doubling 0 would never end.
        std::size_t capacity = m_values.empty() ? 1 : m_values.size();
        while (capacity < m_used + size) {
            capacity *= 2;
        }
        // New space is zero: null lights, textures and matrices, zero values.
        m_values.resize(capacity, 0);
    }
    // The offset is the end of the used part before this parameter is counted in.
    const SShaderParameterDef definition(name, semantic, valueType, arraySize, static_cast<uint32_t>(m_used), subId);
    if (definition.name.isNull()) {
        // The name pool exists only while the engine runs: without it no entry could be found by name again.
        os::Printer::logHint(name, "parameter name not pooled", ELL_ERROR);
        // m_used has not moved yet, so the space is free for the next parameter.
        return {};
    }
    m_used += size;
    // The map keys on the definition's interned name, which lives as long as the entry.
    const uint16_t id = m_parameters.insert(name, definition, true);
    return {id, true};
}

SShaderParameterDef CGlobalMaterialParameterManager::getParameterDefinition(uint16_t id) const {
    return m_parameters.getValue(id);
}

const uint8_t* CGlobalMaterialParameterManager::getParameterValues(uint16_t id,
                                                                   E_SHADER_PARAMETER_VALUE_TYPE& type) const {
    const Collection::SEntry& entry = m_parameters.get(id);
    // The offset 0xFFFFFFFF marks an entry without storage. On null the caller's type is left as
    // it was.
    if (!entry.occupied || entry.value.offset == 0xFFFFFFFF) {
        return nullptr;
    }
    type = entry.value.valueType;
    // The address points into the block and is valid only until addParameter makes the block grow.
    // For matrices, textures and lights the bytes there are pointers, not the values themselves.
    return m_values.data() + entry.value.offset;
}

// The gate for typed access: the type must match exactly, so an int parameter cannot be read or
// written as a float. With an offset of 16 and 12-byte elements, index 2 lies at 16 + 2 × 12 = 40.
const uint8_t* CGlobalMaterialParameterManager::element(uint16_t id, uint32_t index,
                                                        E_SHADER_PARAMETER_VALUE_TYPE type) const {
    const Collection::SEntry& entry = m_parameters.get(id);
    if (!entry.occupied || entry.value.valueType != type || index >= entry.value.arraySize) {
        return nullptr;
    }
    return m_values.data() + entry.value.offset + index * getShaderParameterValueTypeSize(type);
}

uint8_t* CGlobalMaterialParameterManager::element(uint16_t id, uint32_t index, E_SHADER_PARAMETER_VALUE_TYPE type) {
    // Removing const is valid because this overload is called on a non-const manager, whose block
    // is writable.
    return const_cast<uint8_t*>(std::as_const(*this).element(id, index, type));
}

// Takes the type from the entry, since the caller knows only that it wants some sampler. The type
// is written before the index is checked, so it counts only when an address is returned.
uint8_t* CGlobalMaterialParameterManager::samplerElement(uint16_t id, uint32_t index,
                                                         E_SHADER_PARAMETER_VALUE_TYPE& type) {
    const Collection::SEntry& entry = m_parameters.get(id);
    if (!entry.occupied || !isShaderParameterValueTypeSampler(entry.value.valueType)) {
        return nullptr;
    }
    type = entry.value.valueType;
    return element(id, index, type);
}

bool CGlobalMaterialParameterManager::setParameterFloat(uint16_t id, uint32_t index, float value) {
    return setParameter(id, index, ESPVT_FLOAT, &value);
}

bool CGlobalMaterialParameterManager::getParameterFloat(uint16_t id, uint32_t index, float& value) const {
    const uint8_t* bytes = element(id, index, ESPVT_FLOAT);
    // On a wrong id, type or index the caller's value stays unchanged; the vector getters below do
    // the same.
    if (bytes != nullptr) {
        std::memcpy(&value, bytes, sizeof value);
    }
    return bytes != nullptr;
}

bool CGlobalMaterialParameterManager::setParameterVector2(uint16_t id, uint32_t index,
                                                          const core::vector2d<float>& value) {
    // Copied into a plain array so that the stored order is X, Y whatever the layout of the vector
    // class.
    const float floats[2] = {value.X, value.Y};
    return setParameter(id, index, ESPVT_FLOAT2, floats);
}

bool CGlobalMaterialParameterManager::getParameterVector2(uint16_t id, uint32_t index,
                                                          core::vector2d<float>& value) const {
    const uint8_t* bytes = element(id, index, ESPVT_FLOAT2);
    if (bytes != nullptr) {
        float floats[2];
        std::memcpy(floats, bytes, sizeof floats);
        value = core::vector2d<float>(floats[0], floats[1]);
    }
    return bytes != nullptr;
}

bool CGlobalMaterialParameterManager::setParameterVector3(uint16_t id, uint32_t index,
                                                          const core::vector3d<float>& value) {
    const float floats[3] = {value.X, value.Y, value.Z};
    return setParameter(id, index, ESPVT_FLOAT3, floats);
}

bool CGlobalMaterialParameterManager::getParameterVector3(uint16_t id, uint32_t index,
                                                          core::vector3d<float>& value) const {
    const uint8_t* bytes = element(id, index, ESPVT_FLOAT3);
    if (bytes != nullptr) {
        float floats[3];
        std::memcpy(floats, bytes, sizeof floats);
        value = core::vector3d<float>(floats[0], floats[1], floats[2]);
    }
    return bytes != nullptr;
}

bool CGlobalMaterialParameterManager::setParameterVector4(uint16_t id, uint32_t index, const float (&value)[4]) {
    return setParameter(id, index, ESPVT_FLOAT4, value);
}

bool CGlobalMaterialParameterManager::getParameterVector4(uint16_t id, uint32_t index, float (&value)[4]) const {
    const uint8_t* bytes = element(id, index, ESPVT_FLOAT4);
    if (bytes != nullptr) {
        // The parameter is a reference to an array, so sizeof gives all four floats and not the
        // size of a pointer.
        std::memcpy(value, bytes, sizeof value);
    }
    return bytes != nullptr;
}

bool CGlobalMaterialParameterManager::setParameterColor(uint16_t id, uint32_t index, SColor value) {
    // Stores the packed 32-bit colour. It fits only parameters of type ESPVT_COLOR; nothing
    // converts it for an ESPVT_COLORF one.
    return setParameter(id, index, ESPVT_COLOR, &value.color);
}

bool CGlobalMaterialParameterManager::setParameterColorf(uint16_t id, uint32_t index, const SColorf& value) {
    // The order r, g, b, a is the one serializeContent reads back.
    const float floats[4] = {value.r, value.g, value.b, value.a};
    return setParameter(id, index, ESPVT_COLORF, floats);
}

bool CGlobalMaterialParameterManager::setParameterMatrix(uint16_t id, uint32_t index, const core::matrix4& value) {
    uint8_t* bytes = element(id, index, ESPVT_FLOAT4X4);
    if (bytes == nullptr) {
        return false;
    }
    float* block = readPointer<float>(bytes);
    // The first set takes a block from the pool and the element owns it from then on. Later sets
    // overwrite the same block until releaseParameterValues gives it back.
    if (block == nullptr) {
        block = core::SMatrixBlockPool::take();
        writePointer(bytes, block);
    }
    std::memcpy(block, value.M, sizeof value.M);
    return true;
}

bool CGlobalMaterialParameterManager::getParameterMatrix(uint16_t id, uint32_t index, core::matrix4& value) const {
    const uint8_t* bytes = element(id, index, ESPVT_FLOAT4X4);
    if (bytes == nullptr) {
        return false;
    }
    const float* block = readPointer<float>(bytes);
    if (block != nullptr) {
        std::memcpy(value.M, block, sizeof value.M);
    } else {
        // A matrix that was never set, or was released, reads as a default-constructed one and
        // still counts as success.
        value = core::matrix4();
    }
    return true;
}

bool CGlobalMaterialParameterManager::setParameterTexture(uint16_t id, uint32_t index, const Ptr<ITexture>& texture) {
    E_SHADER_PARAMETER_VALUE_TYPE type = ESPVT_NONE;
    uint8_t* bytes = samplerElement(id, index, type);
    // Texture types and sampler value types run in the same order, so a texture type of value 1
    // needs a parameter of type ESPVT_SAMPLER1D + 1. A null texture fits any sampler and clears
    // the element.
    if (bytes == nullptr ||
        (texture != nullptr && static_cast<uint32_t>(texture->getType()) + ESPVT_SAMPLER1D != type)) {
        return false;
    }
    replaceCounted(bytes, texture.get());
    return true;
}

bool CGlobalMaterialParameterManager::getParameterTexture(uint16_t id, uint32_t index, Ptr<ITexture>& texture) const {
    // The sampler check is repeated here because samplerElement hands out a writable address and
    // cannot be called from a const method.
    const Collection::SEntry& entry = m_parameters.get(id);
    if (!entry.occupied || !isShaderParameterValueTypeSampler(entry.value.valueType)) {
        return false;
    }
    const uint8_t* bytes = element(id, index, entry.value.valueType);
    if (bytes == nullptr) {
        return false;
    }
    texture = readPointer<ITexture>(bytes);
    // True means that the parameter and index exist; the texture itself may be null.
    return true;
}

bool CGlobalMaterialParameterManager::setParameterLight(uint16_t id, uint32_t index, const Ptr<CLight>& light) {
    uint8_t* bytes = element(id, index, ESPVT_LIGHT);
    if (bytes == nullptr) {
        return false;
    }
    // A null light is accepted and clears the element, dropping the light it held.
    replaceCounted(bytes, light.get());
    return true;
}

bool CGlobalMaterialParameterManager::getParameterLight(uint16_t id, uint32_t index, Ptr<CLight>& light) const {
    const uint8_t* bytes = element(id, index, ESPVT_LIGHT);
    if (bytes == nullptr) {
        return false;
    }
    // An element without a light gives null here and still returns true.
    light = readPointer<CLight>(bytes);
    return true;
}

// What value must point to depends on the type: the raw element bytes for numbers and colours, the
// matrix's floats for ESPVT_FLOAT4X4, and a Ptr object, not the texture or light itself, for
// samplers and lights. Nothing can check this, so a wrong pair reads foreign memory.
bool CGlobalMaterialParameterManager::setParameter(uint16_t id, uint32_t index, E_SHADER_PARAMETER_VALUE_TYPE type,
                                                   const void* value) {
    if (value == nullptr) {
        return false;
    }
    switch (type) {
    case ESPVT_INT:
    case ESPVT_INT2:
    case ESPVT_INT3:
    case ESPVT_INT4:
    case ESPVT_FLOAT:
    case ESPVT_FLOAT2:
    case ESPVT_FLOAT3:
    case ESPVT_FLOAT4:
    case ESPVT_COLOR:
    case ESPVT_COLORF: {
        // These types own nothing, so their bytes can be overwritten directly. Owning types must
        // not be added to this group, as the old pointer would be lost.
        uint8_t* bytes = element(id, index, type);
        if (bytes != nullptr) {
            std::memcpy(bytes, value, getShaderParameterValueTypeSize(type));
        }
        return bytes != nullptr;
    }
    case ESPVT_FLOAT4X4: {
        // The matrix goes through a local copy because the setter expects a matrix4, while value
        // is untyped and may be unaligned.
        core::matrix4 matrix;
        std::memcpy(matrix.M, value, sizeof matrix.M);
        return setParameterMatrix(id, index, matrix);
    }
    case ESPVT_SAMPLER1D:
    case ESPVT_SAMPLER2D:
    case ESPVT_SAMPLER3D:
    case ESPVT_SAMPLERCUBE:
    case ESPVT_SAMPLERRECT: {
        const Collection::SEntry& entry = m_parameters.get(id);
        // The type is compared here because setParameterTexture takes it from the entry and would
        // not notice that the caller named another sampler type.
        return entry.occupied && entry.value.valueType == type &&
               setParameterTexture(id, index, *static_cast<const Ptr<ITexture>*>(value));
    }
    case ESPVT_LIGHT:
        return setParameterLight(id, index, *static_cast<const Ptr<CLight>*>(value));
    default:
        return false;
    }
}

// The count is stored in the name map's node, so the id is first turned into a name and the node
// is found by it. An id without a name changes nothing.
void CGlobalMaterialParameterManager::addParameterReference(uint16_t id) {
    const char* name = m_parameters.get(id).getName();
    if (Collection::SIdValue* node = name != nullptr ? m_parameters.find(name) : nullptr) {
        ++node->properties.useCount;
    }
}

void CGlobalMaterialParameterManager::releaseParameterReference(uint16_t id) {
    const char* name = m_parameters.get(id).getName();
    Collection::SIdValue* node = name != nullptr ? m_parameters.find(name) : nullptr;
    // The count is unsigned, so the check keeps a surplus release from wrapping it to a huge
    // number. Reaching 0 removes nothing here; the parameter and its values stay.
    if (node != nullptr && node->properties.useCount > 0) {
        --node->properties.useCount;
    }
}

uint32_t CGlobalMaterialParameterManager::getParameterReferenceCount(uint16_t id) const {
    const char* name = m_parameters.get(id).getName();
    const Collection::SIdValue* node = name != nullptr ? m_parameters.find(name) : nullptr;
    // 0 stands both for a parameter without references and for an id that has no entry.
    return node != nullptr ? node->properties.useCount : 0;
}

// Gives up what the elements own but keeps the parameter registered with its offset, so it can be
// set again afterwards.
void CGlobalMaterialParameterManager::releaseParameterValues(uint16_t id) {
    const Collection::SEntry& entry = m_parameters.get(id);
    if (!entry.occupied) {
        return;
    }
    const SShaderParameterDef& definition = entry.value;
    const uint32_t size = getShaderParameterValueTypeSize(definition.valueType);
    for (uint32_t index = 0; index < definition.arraySize; ++index) {
        uint8_t* bytes = m_values.data() + definition.offset + index * size;
        if (definition.valueType == ESPVT_LIGHT) {
            if (CLight* light = readPointer<CLight>(bytes)) {
                light->drop();
            }
        } else if (isShaderParameterValueTypeSampler(definition.valueType)) {
            if (ITexture* texture = readPointer<ITexture>(bytes)) {
                texture->drop();
            }
        } else if (definition.valueType == ESPVT_FLOAT4X4) {
            core::SMatrixBlockPool::give(readPointer<float>(bytes));
        } else {
            // Numbers and colours own nothing and keep their values.
            continue;
        }
        // Clearing the pointer lets a second release find nothing to drop, and getters see an
        // unset element instead of a released object.
        writePointer<void>(bytes, nullptr);
    }
}

void CGlobalMaterialParameterManager::releaseAllParameterValues() {
    // Releasing touches only the value block and not the map, so walking the map meanwhile is
    // allowed.
    for (const auto& [name, node] : m_parameters.byName()) {
        releaseParameterValues(node.id);
    }
}

void CGlobalMaterialParameterManager::serializeAttributes(io::IAttributes* out,
                                                          const io::SAttributeReadWriteOptions* options) const {
    if (out == nullptr) {
        return;
    }
    // With bit 2 set, the parameter groups are written straight into the current group, without
    // "Definitions" and the surrounding "Content".
    if (options != nullptr && (options->Flags & 2) != 0) {
        serializeContent(out);
        return;
    }
    out->openGroup("Definitions");
    out->addInt("ParameterCount", m_parameters.getCount());
    uint32_t number = 0;
    for (const auto& [name, node] : m_parameters.byName()) {
        const SShaderParameterDef definition = m_parameters.getValue(node.id);
        // The number follows the order of the name map and is not the parameter's id. With two
        // parameters the groups are Param_0 and Param_1.
        out->openGroup(("Param_" + std::to_string(number++)).c_str());
        out->addString("Name", definition.getName());
        out->addEnum("Type", getShaderParameterSemanticNames()[definition.semantic], getShaderParameterSemanticNames());
        out->addEnum("ValueType", getShaderParameterValueTypeName(definition.valueType),
                     getShaderParameterValueTypeNames());
        out->addInt("ArraySize", definition.arraySize);
        out->closeGroup();
    }
    out->closeGroup();
    // Content comes after the definitions and walks the map in the same order.
    out->openGroup("Content");
    serializeContent(out);
    out->closeGroup();
}

void CGlobalMaterialParameterManager::serializeContent(io::IAttributes* out) const {
    if (out == nullptr) {
        return;
    }
    for (const auto& [name, node] : m_parameters.byName()) {
        const SShaderParameterDef definition = m_parameters.getValue(node.id);
        out->openGroup(definition.getName());
        out->addEnum("Type", getShaderParameterSemanticNames()[definition.semantic], getShaderParameterSemanticNames());
        // The keys "Value Type" and "Array Size" have a space here but none in the definitions, so
        // code reading them must use the spelling of the right group.
        out->addEnum("Value Type", getShaderParameterValueTypeName(definition.valueType),
                     getShaderParameterValueTypeNames());
        out->addInt("Array Size", definition.arraySize);
        const uint32_t size = getShaderParameterValueTypeSize(definition.valueType);
        for (uint32_t index = 0; index < definition.arraySize; ++index) {
            const std::string key = elementName(definition.arraySize, index);
            const uint8_t* bytes = m_values.data() + definition.offset + index * size;
            int32_t ints[4] = {};
            float floats[4] = {};
            // The same bytes are viewed as integers and as floats, and the switch picks the view
            // that fits. The copy is limited to the element size, so an 8-byte element fills two
            // entries and the rest stay 0, and to the 16 bytes of the arrays.
            std::memcpy(ints, bytes, std::min<uint32_t>(size, sizeof ints));
            std::memcpy(floats, bytes, std::min<uint32_t>(size, sizeof floats));
            switch (definition.valueType) {
            case ESPVT_INT:
                out->addInt(key.c_str(), ints[0]);
                break;
            case ESPVT_INT2:
                out->addVector2DI(key.c_str(), core::vector2di(ints[0], ints[1]));
                break;
            case ESPVT_INT3:
                out->addVector3DI(key.c_str(), core::vector3di(ints[0], ints[1], ints[2]));
                break;
            case ESPVT_INT4:
                out->addVector4DI(key.c_str(), core::vector4di(ints[0], ints[1], ints[2], ints[3]));
                break;
            case ESPVT_FLOAT:
                out->addFloat(key.c_str(), floats[0]);
                break;
            case ESPVT_FLOAT2:
                out->addVector2D(key.c_str(), core::vector2df(floats[0], floats[1]));
                break;
            case ESPVT_FLOAT3:
                out->addVector3D(key.c_str(), core::vector3df(floats[0], floats[1], floats[2]));
                break;
            case ESPVT_FLOAT4:
                out->addVector4D(key.c_str(), core::vector4df(floats[0], floats[1], floats[2], floats[3]));
                break;
            case ESPVT_FLOAT4X4: {
                core::matrix4 matrix;
                // An element without a block is written as a default-constructed matrix, matching
                // getParameterMatrix.
                if (const float* block = readPointer<float>(bytes)) {
                    std::memcpy(matrix.M, block, sizeof matrix.M);
                }
                out->addMatrix(key.c_str(), matrix);
                break;
            }
            case ESPVT_COLOR:
                // The packed colour is read through the integer view, and the cast restores its
                // unsigned bits.
                out->addColor(key.c_str(), SColor(static_cast<uint32_t>(ints[0])));
                break;
            case ESPVT_COLORF:
                out->addColorf(key.c_str(), SColorf(floats[0], floats[1], floats[2], floats[3]));
                break;
            case ESPVT_LIGHT:
                // An unset light is written as a null entry, so the number of entries still
                // matches the array size.
                out->addLight(key.c_str(), Ptr<CLight>(readPointer<CLight>(bytes)));
                break;
            default:
                // The sampler types share this branch through the range check; another type
                // without a case of its own writes no value.
                if (isShaderParameterValueTypeSampler(definition.valueType)) {
                    out->addTexture(key.c_str(), Ptr<ITexture>(readPointer<ITexture>(bytes)));
                }
                break;
            }
        }
        out->closeGroup();
    }
}

} // namespace vantor::video
