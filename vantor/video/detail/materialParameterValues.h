#pragma once

#include "vantor/video/SColor.h"
#include "vantor/video/SColorf.h"
#include "vantor/video/SShaderParameterDef.h"

#include <cstdint>
#include <cstring>

namespace vantor::video {
class CLight;
class ITexture;
} // namespace vantor::video

namespace vantor::video::detail {

// Operations on the parameter values of a value block (a material renderer's defaults or a material's values),
// laid out by the renderer: a float4x4 element is a pointer to a block of the engine's matrix pool (null reads
// as the identity), a sampler or light element a pointer holding one reference on its object, everything else
// plain bytes. Each operation works on one parameter, given its definition and the start of the value block.

inline uint8_t* getElement(uint8_t* block, const SShaderParameterDef& parameter, uint32_t element) {
    return block + parameter.offset + std::size_t{element} * getShaderParameterValueTypeSize(parameter.valueType);
}
inline const uint8_t* getElement(const uint8_t* block, const SShaderParameterDef& parameter, uint32_t element) {
    return block + parameter.offset + std::size_t{element} * getShaderParameterValueTypeSize(parameter.valueType);
}

template <class T> T* readPointer(const uint8_t* bytes) {
    T* pointer = nullptr;
    std::memcpy(&pointer, bytes, sizeof pointer);
    return pointer;
}
template <class T> void writePointer(uint8_t* bytes, T* pointer) {
    std::memcpy(bytes, &pointer, sizeof pointer);
}

constexpr bool isSamplerType(uint32_t type) {
    return type >= ESPVT_SAMPLER1D && type <= ESPVT_SAMPLERRECT;
}
// The sampler type of a texture kind.
uint32_t getSamplerTypeOf(const ITexture& texture);

// The byte of a colour component: × 255, truncated toward zero, not clamped (the low 8 bits are kept).
uint8_t toColorByte(float component);
SColor toColor(const float (&components)[4]);
void toFloats(SColor color, float (&components)[4]);

// Gives back every held object of the parameter (matrix blocks to the pool, references released); each element
// becomes null. Plain values are left as they are.
void releaseParameterValues(const SShaderParameterDef& parameter, uint8_t* block);
// After the parameter's bytes were copied from another block: each matrix gets a fresh pool block holding a copy,
// each texture and light one more reference.
void retainParameterValues(const SShaderParameterDef& parameter, uint8_t* block);
// Writes the parameter's first element to its default: zero for numbers, (1, 1, 1, 1) for float4 and colorf,
// opaque white for color, null (identity, no object) for matrices, samplers and lights; float2x2 and float3x3
// are left alone.
void initDefaultParameterValue(const SShaderParameterDef& parameter, uint8_t* block);

// Element setters of objects and matrices; each returns true when the stored value changed.
bool setMatrixElement(uint8_t* element, const float* matrix);
bool setTextureElement(uint8_t* element, ITexture* texture);
bool setLightElement(uint8_t* element, CLight* light);
// Copies the matrix element (the identity for a null element) into 16 floats.
void getMatrixElement(const uint8_t* element, float* matrix);

// Stores a colour into an element of a float4, colorf or color parameter, converting it; true when the stored
// value changed (colorf compared within 1e-6, the others exactly).
bool setColorElement(E_SHADER_PARAMETER_VALUE_TYPE type, uint8_t* element, SColor color);
bool setColorfElement(E_SHADER_PARAMETER_VALUE_TYPE type, uint8_t* element, const float (&color)[4]);

// Sets every element of the parameter from a strided source of the given value type (stride 0: packed).
// False, changing nothing, when the types do not convert; a texture of the wrong kind is logged and skipped.
bool setParameterArray(const SShaderParameterDef& parameter, uint8_t* block, E_SHADER_PARAMETER_VALUE_TYPE sourceType,
                       const void* source, uint32_t stride);

// Assigns a sampler parameter's elements from an array of texture pointers, stride bytes apart: a null texture
// empties the element, a texture of the sampler's kind is stored with a reference, any other is logged and
// leaves its element unchanged.
void setArrayParameter(const SShaderParameterDef& parameter, uint8_t* destination, const void* source, uint32_t stride);

// True when the element values are equal: samplers by their effective texture, matrices by their 16 floats
// (null counting as identity), everything else by its bytes.
bool areElementsEqual(E_SHADER_PARAMETER_VALUE_TYPE type, const uint8_t* a, const uint8_t* b);

} // namespace vantor::video::detail
