/*
 * Stores, converts, copies and compares shader parameter values kept as raw bytes in a value
 * block. Plain numbers move by memcpy, while matrix, sampler and light elements hold pointers
 * whose ownership has to follow every write. A block copied byte for byte owns none of its objects
 * until retainParameterValues has run over its parameters, and releaseParameterValues gives them
 * back at the end. The setters look at the old pointer before replacing it, so each pointer slot
 * must already hold null or an owned object when a setter is called.
 */
#include "vantor/video/detail/materialParameterValues.h"

#include "vantor/ILogSink.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/SMatrixBlockPool.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CLight.h"
#include "vantor/video/ITexture.h"

#include <cmath>
#include <cstdint>

namespace vantor::video::detail {

namespace {

// Close to 1/255, so byte 255 becomes about 1.0 and byte 51 about 0.2.
constexpr float kByteToUnit = 0.003921569f;
// Far below one byte step (about 0.0039), so two different byte colours never count as equal.
constexpr float kColorTolerance = 1e-6f;

// One shared matrix, built on the first call, answers for every null element, so a parameter left
// at identity needs no pool block. Callers may only read it.
const float* identityMatrix() {
    static const core::matrix4 identity;
    return identity.M;
}

// The new object is grabbed before the old one is dropped: if both are the same object and the
// slot holds its last reference, dropping first would destroy it. Null is allowed on either side.
template <class T> void replaceCounted(uint8_t* bytes, T* object) {
    if (object != nullptr) {
        object->grab();
    }
    if (T* old = readPointer<T>(bytes)) {
        old->drop();
    }
    writePointer(bytes, object);
}

// Goes through memcpy because the block is only bytes and need not be aligned for floats.
void readFloats(const uint8_t* bytes, float (&values)[4]) {
    std::memcpy(values, bytes, sizeof values);
}

bool nearlyEqual(const float (&a)[4], const float (&b)[4]) {
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(a[i] - b[i]) > kColorTolerance) {
            return false;
        }
    }
    return true;
}

// Stores one element converted from a source element of the given type; the caller checked compatibility.
void convertElement(E_SHADER_PARAMETER_VALUE_TYPE targetType, uint8_t* target, E_SHADER_PARAMETER_VALUE_TYPE sourceType,
                    const uint8_t* source) {
    // A colour is one packed 32-bit word and its float form is four floats, so crossing between
    // them needs a real conversion, in either direction. Every other pair is copied bit for bit,
    // with the target type's size.
    if (sourceType == ESPVT_COLOR && targetType != ESPVT_COLOR) {
        uint32_t color = 0;
        std::memcpy(&color, source, sizeof color);
        float values[4];
        toFloats(SColor(color), values);
        std::memcpy(target, values, sizeof values);
    } else if (sourceType != ESPVT_COLOR && targetType == ESPVT_COLOR) {
        float values[4];
        readFloats(source, values);
        const uint32_t color = toColor(values).color;
        std::memcpy(target, &color, sizeof color);
    } else {
        std::memcpy(target, source, getShaderParameterValueTypeSize(targetType));
    }
}

} // namespace

// Relies on the texture kinds being numbered in the same order as the sampler value types: kind 0
// gives ESPVT_SAMPLER1D, kind 1 the type after it.
uint32_t getSamplerTypeOf(const ITexture& texture) {
    return static_cast<uint32_t>(texture.getType()) + ESPVT_SAMPLER1D;
}

uint8_t toColorByte(float component) {
    const float scaled = component * 255.0f;
    // Truncation toward zero; values beyond the int range (and NaN) give 0 instead of undefined behaviour.
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) {
        return 0;
    }
    // Going through int32_t keeps negative values defined. 0.5 gives 127.5 and so 127; 1.5 gives
    // 382 and wraps to 126; -0.5 gives -127 and wraps to 129.
    return static_cast<uint8_t>(static_cast<int32_t>(scaled));
}

SColor toColor(const float (&components)[4]) {
    return SColor(toColorByte(components[0]), toColorByte(components[1]), toColorByte(components[2]),
                  toColorByte(components[3]));
}

void toFloats(SColor color, float (&components)[4]) {
    components[0] = static_cast<float>(color.getRed()) * kByteToUnit;
    components[1] = static_cast<float>(color.getGreen()) * kByteToUnit;
    components[2] = static_cast<float>(color.getBlue()) * kByteToUnit;
    components[3] = static_cast<float>(color.getAlpha()) * kByteToUnit;
}

void releaseParameterValues(const SShaderParameterDef& parameter, uint8_t* block) {
    const E_SHADER_PARAMETER_VALUE_TYPE type = parameter.valueType;
    if (!isShaderParameterValueTypeReference(type)) {
        return;
    }
    for (uint32_t element = 0; element < parameter.arraySize; ++element) {
        uint8_t* bytes = getElement(block, parameter, element);
        if (type == ESPVT_FLOAT4X4) {
            if (float* matrix = readPointer<float>(bytes)) {
                core::SMatrixBlockPool::give(matrix);
            }
        } else if (type == ESPVT_LIGHT) {
            if (CLight* light = readPointer<CLight>(bytes)) {
                light->drop();
            }
        } else if (ITexture* texture = readPointer<ITexture>(bytes)) {
            texture->drop();
        }
        // With the slot cleared, a second release finds nothing to do and a later setter does not
        // drop the same object again.
        writePointer<void>(bytes, nullptr);
    }
}

void retainParameterValues(const SShaderParameterDef& parameter, uint8_t* block) {
    const E_SHADER_PARAMETER_VALUE_TYPE type = parameter.valueType;
    if (!isShaderParameterValueTypeReference(type)) {
        return;
    }
    for (uint32_t element = 0; element < parameter.arraySize; ++element) {
        uint8_t* bytes = getElement(block, parameter, element);
        if (type == ESPVT_FLOAT4X4) {
            if (const float* matrix = readPointer<float>(bytes)) {
                // The copied pointer still belongs to the source block, so it is overwritten here
                // and not given back to the pool. Without a block of its own, a write to one
                // material would change the other, and both would later return the same block.
                float* copy = core::SMatrixBlockPool::take();
                std::memcpy(copy, matrix, core::SMatrixBlockPool::kBlockSize);
                writePointer(bytes, copy);
            }
        } else if (type == ESPVT_LIGHT) {
            if (const CLight* light = readPointer<CLight>(bytes)) {
                light->grab();
            }
        } else if (const ITexture* texture = readPointer<ITexture>(bytes)) {
            texture->grab();
        }
    }
}

void initDefaultParameterValue(const SShaderParameterDef& parameter, uint8_t* block) {
    // An empty parameter has no first element to write, and an unknown type has no size to go by.
    if (parameter.arraySize == 0 || parameter.valueType >= ESPVT_COUNT) {
        return;
    }
    uint8_t* bytes = getElement(block, parameter, 0);
    switch (parameter.valueType) {
    case ESPVT_FLOAT2X2:
    case ESPVT_FLOAT3X3:
        return;
    case ESPVT_FLOAT4:
    case ESPVT_COLORF: {
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        std::memcpy(bytes, white, sizeof white);
        return;
    }
    case ESPVT_COLOR:
        std::memset(bytes, 0xFF, 4);
        return;
    case ESPVT_FLOAT4X4:
        // The held block returns to the pool before the slot is cleared, otherwise it would leak.
        // The null left behind reads as the identity.
        if (float* matrix = readPointer<float>(bytes)) {
            core::SMatrixBlockPool::give(matrix);
        }
        writePointer<void>(bytes, nullptr);
        return;
    case ESPVT_LIGHT:
        replaceCounted<CLight>(bytes, nullptr);
        return;
    default:
        if (isSamplerType(parameter.valueType)) {
            replaceCounted<ITexture>(bytes, nullptr);
        } else {
            std::memset(bytes, 0, getShaderParameterValueTypeSize(parameter.valueType));
        }
        return;
    }
}

bool setMatrixElement(uint8_t* element, const float* matrix) {
    float* block = readPointer<float>(element);
    const float* current = block != nullptr ? block : identityMatrix();
    // Compared before writing, with null counted as identity: storing the identity in a null
    // element takes a block but still returns false. The comparison is bitwise, so 0.0 and -0.0
    // count as different.
    const bool changed = std::memcmp(current, matrix, core::SMatrixBlockPool::kBlockSize) != 0;
    if (block == nullptr) {
        block = core::SMatrixBlockPool::take();
        writePointer(element, block);
    }
    std::memcpy(block, matrix, core::SMatrixBlockPool::kBlockSize);
    return changed;
}

void getMatrixElement(const uint8_t* element, float* matrix) {
    const float* block = readPointer<float>(element);
    std::memcpy(matrix, block != nullptr ? block : identityMatrix(), core::SMatrixBlockPool::kBlockSize);
}

bool setTextureElement(uint8_t* element, ITexture* texture) {
    // The slot already holds its reference on this texture, so the count stays as it is.
    if (readPointer<ITexture>(element) == texture) {
        return false;
    }
    replaceCounted(element, texture);
    return true;
}

bool setLightElement(uint8_t* element, CLight* light) {
    if (readPointer<CLight>(element) == light) {
        return false;
    }
    replaceCounted(element, light);
    return true;
}

bool setColorElement(E_SHADER_PARAMETER_VALUE_TYPE type, uint8_t* element, SColor color) {
    if (type == ESPVT_COLOR) {
        const bool changed = std::memcmp(element, &color.color, 4) != 0;
        std::memcpy(element, &color.color, 4);
        return changed;
    }
    float values[4];
    toFloats(color, values);
    float stored[4];
    readFloats(element, stored);
    // The tolerance affects only the returned flag. The new value is written below in either case.
    const bool changed = type == ESPVT_COLORF ? !nearlyEqual(values, stored) : std::memcmp(values, stored, 16) != 0;
    std::memcpy(element, values, sizeof values);
    return changed;
}

bool setColorfElement(E_SHADER_PARAMETER_VALUE_TYPE type, uint8_t* element, const float (&color)[4]) {
    if (type == ESPVT_COLOR) {
        // The comparison is made after conversion, so colours that truncate to the same bytes
        // count as unchanged: 0.5 and 0.501 both become 127.
        const uint32_t value = toColor(color).color;
        const bool changed = std::memcmp(element, &value, 4) != 0;
        std::memcpy(element, &value, 4);
        return changed;
    }
    float stored[4];
    readFloats(element, stored);
    const bool changed = type == ESPVT_COLORF ? !nearlyEqual(color, stored) : std::memcmp(color, stored, 16) != 0;
    std::memcpy(element, color, sizeof color);
    return changed;
}

void setArrayParameter(const SShaderParameterDef& parameter, uint8_t* destination, const void* source,
                       uint32_t stride) {
    const auto* from = static_cast<const uint8_t*>(source);
    const uint32_t elementSize = getShaderParameterValueTypeSize(parameter.valueType);
    // The source pointer advances in the loop header, so a skipped texture does not shift the ones
    // after it. Destination elements are always packed, whatever the source stride.
    for (uint32_t element = 0; element < parameter.arraySize; ++element, from += stride) {
        uint8_t* bytes = destination + std::size_t{element} * elementSize;
        ITexture* texture = readPointer<ITexture>(from);
        if (texture != nullptr && getSamplerTypeOf(*texture) != parameter.valueType) {
            os::Printer::logf(ELL_ERROR, "Material Parameter Error: trying to set parameter %s of type %s from type %s",
                              parameter.getName() != nullptr ? parameter.getName() : "",
                              getShaderParameterValueTypeName(parameter.valueType),
                              getShaderParameterValueTypeName(getSamplerTypeOf(*texture)));
            continue;
        }
        replaceCounted(bytes, texture);
    }
}

bool setParameterArray(const SShaderParameterDef& parameter, uint8_t* block, E_SHADER_PARAMETER_VALUE_TYPE sourceType,
                       const void* source, uint32_t stride) {
    const E_SHADER_PARAMETER_VALUE_TYPE type = parameter.valueType;
    if (source == nullptr || sourceType >= ESPVT_COUNT || type >= ESPVT_COUNT) {
        return false;
    }
    const bool samplers = isSamplerType(type) && isSamplerType(sourceType);
    // The compatibility mask of the source type has one bit per target type. Two sampler types
    // pass without it, because setArrayParameter checks the kind of each texture itself.
    if (!samplers && (getShaderParameterValueTypeCompatibility(sourceType) & (1u << type)) == 0) {
        return false;
    }
    // These types are refused as sources even where the mask would let them through.
    if (sourceType == ESPVT_UBYTE || sourceType == ESPVT_FLOAT2X2 || sourceType == ESPVT_FLOAT3X3) {
        return false;
    }
    const auto* from = static_cast<const uint8_t*>(source);
    uint8_t* to = getElement(block, parameter, 0);
    if (samplers) {
        // The result is true even when single textures are rejected; those only show up in the
        // log.
        setArrayParameter(parameter, to, source, stride != 0 ? stride : sizeof(void*));
        return true;
    }
    if (type == ESPVT_LIGHT) {
        const uint32_t step = stride != 0 ? stride : sizeof(void*);
        for (uint32_t element = 0; element < parameter.arraySize; ++element) {
            // No test for an unchanged pointer is made here, so this relies on replaceCounted
            // coping with the light already stored.
            replaceCounted(getElement(block, parameter, element),
                           readPointer<CLight>(from + std::size_t{element} * step));
        }
        return true;
    }
    if (type == ESPVT_FLOAT4X4) {
        const uint32_t step = stride != 0 ? stride : core::SMatrixBlockPool::kBlockSize;
        for (uint32_t element = 0; element < parameter.arraySize; ++element) {
            float matrix[16];
            // The local copy gives setMatrixElement properly aligned floats, since a caller's
            // stride can put a matrix at any byte address.
            std::memcpy(matrix, from + std::size_t{element} * step, sizeof matrix);
            setMatrixElement(getElement(block, parameter, element), matrix);
        }
        return true;
    }
    const uint32_t sourceSize = getShaderParameterValueTypeSize(sourceType);
    const uint32_t step = stride != 0 ? stride : sourceSize;
    // Equal types with no gaps match the block's own layout, so one copy does for the whole array.
    // Four float4 values with stride 0 or 16 are copied as 64 bytes; with stride 32 they go
    // through the loop below.
    if (type == sourceType && step == sourceSize) {
        std::memcpy(to, from, std::size_t{parameter.arraySize} * sourceSize);
        return true;
    }
    for (uint32_t element = 0; element < parameter.arraySize; ++element) {
        convertElement(type, getElement(block, parameter, element), sourceType, from + std::size_t{element} * step);
    }
    return true;
}

bool areElementsEqual(E_SHADER_PARAMETER_VALUE_TYPE type, const uint8_t* a, const uint8_t* b) {
    if (type == ESPVT_FLOAT4X4) {
        // Two elements own different pool blocks even when their matrices match, so the contents
        // are compared and not the pointers.
        float x[16];
        float y[16];
        getMatrixElement(a, x);
        getMatrixElement(b, y);
        return std::memcmp(x, y, sizeof x) == 0;
    }
    if (isSamplerType(type)) {
        return readPointer<ITexture>(a) == readPointer<ITexture>(b);
    }
    // Lights also end here, so they are equal only when both elements point to the same object.
    return std::memcmp(a, b, getShaderParameterValueTypeSize(type)) == 0;
}

} // namespace vantor::video::detail
