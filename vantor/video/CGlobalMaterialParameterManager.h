#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/detail/SIDedCollection.h"
#include "vantor/core/vector2d.h"
#include "vantor/core/vector3d.h"
#include "vantor/core/vector4d.h"
#include "vantor/video/CLight.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/SColor.h"
#include "vantor/video/SColorf.h"
#include "vantor/video/SShaderParameterDef.h"

#include <cstdint>
#include <vector>

namespace vantor::io {
class IAttributes;
struct SAttributeReadWriteOptions;
} // namespace vantor::io

namespace vantor::video {

class IVideoDriver;

namespace detail::globalmaterialparametermanager {

// What the registry keeps beside a name: how many users (material renderers binding the parameter) it has;
// 1 from its registration.
struct SPropeties {
    uint32_t useCount = 1;
};

} // namespace detail::globalmaterialparametermanager

// Shader parameters whose values belong to no material: the driver's dynamic lights, scene ambient light, fog
// and frame-buffer values, and whatever scene loaders and game code register by name. Each has a 16-bit id and
// elements in one value block (lights and textures as counted pointers, matrices as pooled blocks, the rest by
// value). Values are always reached through the id: the block grows and moves as parameters are added, so no
// pointer into it is ever handed out. Values are read and written on the render thread.
class CGlobalMaterialParameterManager {
public:
    using Properties = detail::globalmaterialparametermanager::SPropeties;
    using Collection = core::detail::SIDedCollection<SShaderParameterDef, uint16_t, Properties>;
    static constexpr uint16_t kNoId = 0xFFFF;

    struct SAddResult {
        uint16_t id = kNoId;
        bool added = false;
    };

    // The driver is not counted.
    explicit CGlobalMaterialParameterManager(IVideoDriver* driver);
    // Frees the value block without releasing what it holds: releaseAllParameterValues comes first.
    ~CGlobalMaterialParameterManager();
    CGlobalMaterialParameterManager(const CGlobalMaterialParameterManager&) = delete;
    CGlobalMaterialParameterManager& operator=(const CGlobalMaterialParameterManager&) = delete;

    // A name already registered answers its id (added false) whatever else is asked. Refused with a log line:
    // an empty name, an unknown semantic or value type, an array size of 0.
    SAddResult addParameter(const char* name, uint8_t semantic, E_SHADER_PARAMETER_VALUE_TYPE valueType,
                            uint16_t arraySize, uint8_t subId = 255);
    uint16_t getParameterID(const char* name) const { return m_parameters.getId(name); }
    // A copy of the parameter's definition; the empty definition for an id without a parameter.
    SShaderParameterDef getParameterDefinition(uint16_t id) const;
    // The registered definition itself; null for an id without a parameter. Valid until the next registration.
    const SShaderParameterDef* findParameterDefinition(uint16_t id) const {
        const Collection::SEntry& entry = m_parameters.get(id);
        return entry.occupied ? &entry.value : nullptr;
    }
    uint16_t getParameterCount() const { return m_parameters.getCount(); }
    // The stored elements of the parameter and its value type, for uploading at once; null for an id without
    // a parameter. The address is valid only until the next parameter is added.
    const uint8_t* getParameterValues(uint16_t id, E_SHADER_PARAMETER_VALUE_TYPE& type) const;

    // Setters and getters: false (nothing changed) for an id without a parameter, another value type, or an
    // element beyond the array.
    bool setParameterFloat(uint16_t id, uint32_t element, float value);
    bool getParameterFloat(uint16_t id, uint32_t element, float& value) const;
    bool setParameterVector2(uint16_t id, uint32_t element, const core::vector2d<float>& value);
    bool getParameterVector2(uint16_t id, uint32_t element, core::vector2d<float>& value) const;
    bool setParameterVector3(uint16_t id, uint32_t element, const core::vector3d<float>& value);
    bool getParameterVector3(uint16_t id, uint32_t element, core::vector3d<float>& value) const;
    bool setParameterVector4(uint16_t id, uint32_t element, const float (&value)[4]);
    bool getParameterVector4(uint16_t id, uint32_t element, float (&value)[4]) const;
    bool setParameterColor(uint16_t id, uint32_t element, SColor value);
    bool setParameterColorf(uint16_t id, uint32_t element, const SColorf& value);
    // A matrix never set reads as the identity.
    bool setParameterMatrix(uint16_t id, uint32_t element, const core::matrix4& value);
    bool getParameterMatrix(uint16_t id, uint32_t element, core::matrix4& value) const;
    // A texture must be of the sampler's kind (kind + 12 = value type); null fits every sampler.
    bool setParameterTexture(uint16_t id, uint32_t element, const Ptr<ITexture>& texture);
    bool getParameterTexture(uint16_t id, uint32_t element, Ptr<ITexture>& texture) const;
    bool setParameterLight(uint16_t id, uint32_t element, const Ptr<CLight>& light);
    bool getParameterLight(uint16_t id, uint32_t element, Ptr<CLight>& light) const;
    // Dispatches on the value type the caller names, which must be the parameter's: plain types are copied
    // (int and color 4 bytes ... float4 and colorf 16), a matrix points at 16 floats, a sampler at a
    // Ptr<ITexture>, a light at a Ptr<CLight>. ubyte, float2x2 and float3x3 are not supported.
    bool setParameter(uint16_t id, uint32_t element, E_SHADER_PARAMETER_VALUE_TYPE valueType, const void* value);

    // The users of a registered parameter; nothing is removed when they drop to zero.
    void addParameterReference(uint16_t id);
    void releaseParameterReference(uint16_t id);
    uint32_t getParameterReferenceCount(uint16_t id) const;

    // Lights and textures are released and matrix blocks given back; every element becomes null.
    void releaseParameterValues(uint16_t id);
    void releaseAllParameterValues();

    // With the options' flag 2 only the content; otherwise "Definitions" (count and one "Param_%u" group per
    // parameter) and "Content". The content holds one group per parameter, in name order, with its elements.
    void serializeAttributes(io::IAttributes* out, const io::SAttributeReadWriteOptions* options) const;
    void serializeContent(io::IAttributes* out) const;

    IVideoDriver* getDriver() const { return m_driver; }
    // The value block the definitions' offsets point into (pointers for matrices, textures and lights);
    // valid until the next registration.
    const uint8_t* getValueBlock() const { return m_values.data(); }
    // Bytes of the value block in use.
    std::size_t getValueBlockSize() const { return m_used; }

private:
    // The element's bytes when the id names a parameter of the type (compatible types for colours excluded)
    // and the element exists; null otherwise.
    uint8_t* element(uint16_t id, uint32_t index, E_SHADER_PARAMETER_VALUE_TYPE type);
    const uint8_t* element(uint16_t id, uint32_t index, E_SHADER_PARAMETER_VALUE_TYPE type) const;
    // The element of any sampler type.
    uint8_t* samplerElement(uint16_t id, uint32_t index, E_SHADER_PARAMETER_VALUE_TYPE& type);

    Collection m_parameters;
    IVideoDriver* m_driver;
    std::vector<uint8_t> m_values;
    std::size_t m_used = 0;
};

} // namespace vantor::video
