#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/core/CMatrix4.h"
#include "vantor/core/SSharedString.h"
#include "vantor/core/vector2d.h"
#include "vantor/core/vector3d.h"
#include "vantor/video/CMaterialRenderer.h"
#include "vantor/video/E_SHADER_PARAMETER_VALUE_TYPE.h"
#include "vantor/video/SColor.h"
#include "vantor/video/SColorf.h"

#include <cstdint>

namespace vantor::video {

class CLight;
class CMaterial;
class ITexture;

// Who keeps a list of materials it made (the scene database): when only the owner and one other holder are
// left and that holder lets go, the owner is asked to unlink the material and drop its own reference.
class IMaterialOwner {
public:
    virtual void releaseMaterial(CMaterial* material) = 0;

protected:
    ~IMaterialOwner() = default;
};

// One instance of a material renderer: the current values of the renderer's parameters (laid out by the
// renderer, in the same block as the material), the technique to draw with, and the caches the drivers and the
// game's batching read. Every change of a value sets all bits of two per-technique sets: parameters changed
// (cleared by the driver when it commits a technique) and hash stale (cleared by updateTechniqueHash).
//
// Parameters are addressed by their index in the renderer's table and an element index. Every accessor answers
// false, changing nothing, for an index that is not a parameter, an element beyond the array or a value type
// the accessor does not handle.
class CMaterial final : public virtual IReferenceCounted {
public:
    // The skip mask a pass without shader uses: the semantics "Bone Matrices" and "Weight Mask".
    static constexpr uint64_t kDefaultSkipMask = 0x22000;

    // Technique 0, every bit of both sets set, the renderer's defaults copied (matrices duplicated, textures
    // and lights given one more reference). Null without a renderer.
    static Ptr<CMaterial> allocate(const Ptr<CMaterialRenderer>& renderer, const char* name);
    // The same renderer, technique, bit sets and values; a null name keeps the source's. The attached object is
    // not copied.
    static Ptr<CMaterial> clone(const CMaterial& source, const char* name = nullptr);
    // The same copy in the calling thread's process buffer, with the attached object; its user destroys it
    // with destroyTemporary (on the same thread).
    static CMaterial* cloneTemporary(const CMaterial& source, const char* name = nullptr);
    static void destroyTemporary(CMaterial* material);

    // Releases every held value and tells the driver the material goes.
    ~CMaterial() override;
    static void operator delete(void* block);

    // Technique 0, both bit sets all ones, the defaults copied in again.
    void reset();

    const Ptr<CMaterialRenderer>& getMaterialRenderer() const { return m_renderer; }
    const char* getName() const { return m_name.isNull() ? "" : m_name.c_str(); }
    void setName(const char* name) { m_name = core::SSharedString(name); }

    // The technique the material is drawn with (the owner's choice; no technique remap is installed by this
    // engine, so it is the stored one).
    uint8_t getTechnique() const { return m_technique; }
    void setTechnique(uint8_t technique) { m_technique = technique; }
    // The scene's flags of that technique; 0 when the renderer has no such technique.
    uint32_t getTechniqueFlags() const;
    uint8_t getTechniqueMapSlot() const { return m_techniqueMapSlot; }

    uint64_t getParametersChanged() const { return m_parametersChanged; }
    bool isParametersChanged(uint8_t technique) const { return (m_parametersChanged >> (technique & 63)) & 1; }
    void clearParametersChanged(uint8_t technique) { m_parametersChanged &= ~(uint64_t{1} << (technique & 63)); }
    uint64_t getHashStale() const { return m_hashStale; }
    bool isHashStale(uint8_t technique) const { return (m_hashStale >> (technique & 63)) & 1; }
    uint32_t getTechniqueHash(uint8_t technique) const { return m_techniqueHashes[technique]; }
    // The driver's commit stores a hash it recomputed.
    void setTechniqueHash(uint8_t technique, uint32_t hash) { m_techniqueHashes[technique] = hash; }

    // An object the owner attaches, held as long as the material.
    const Ptr<IReferenceCounted>& getAttachedObject() const { return m_attached; }
    void setAttachedObject(const Ptr<IReferenceCounted>& object) { m_attached = object; }

    // One pointer the engine leaves to the game (null when new; clones start with the source's). The
    // material does not own what it points at.
    void* getGameData() const { return m_gameData; }
    void setGameData(void* data) { m_gameData = data; }
    // The material's place in the order of creation (process-wide, clones included): the game's render
    // sorting breaks ties by it rather than by address.
    uint64_t getCreationSerial() const { return m_creationSerial; }
    IMaterialOwner* getOwner() const { return m_owner; }
    void setOwner(IMaterialOwner* owner) { m_owner = owner; }
    // Asks the owner (if any) to unlink the material and drop its reference; the owner is forgotten first.
    void releaseFromOwner();
    // The counted release: with two holders left, one of them the owner, the owner lets go first.
    void release() const;

    // The value block, laid out by the renderer.
    const uint8_t* getValues() const { return m_values; }

    // Exact-type accessors.
    bool setParameterInt(uint16_t index, uint32_t element, int32_t value);
    bool getParameterInt(uint16_t index, uint32_t element, int32_t& value) const;
    bool setParameterInt2(uint16_t index, uint32_t element, const int32_t (&value)[2]);
    bool getParameterInt2(uint16_t index, uint32_t element, int32_t (&value)[2]) const;
    bool setParameterInt3(uint16_t index, uint32_t element, const int32_t (&value)[3]);
    bool getParameterInt3(uint16_t index, uint32_t element, int32_t (&value)[3]) const;
    bool setParameterInt4(uint16_t index, uint32_t element, const int32_t (&value)[4]);
    bool getParameterInt4(uint16_t index, uint32_t element, int32_t (&value)[4]) const;
    bool setParameterFloat(uint16_t index, uint32_t element, float value);
    bool getParameterFloat(uint16_t index, uint32_t element, float& value) const;
    bool setParameterVector2(uint16_t index, uint32_t element, const core::vector2d<float>& value);
    bool getParameterVector2(uint16_t index, uint32_t element, core::vector2d<float>& value) const;
    bool setParameterVector3(uint16_t index, uint32_t element, const core::vector3d<float>& value);
    bool getParameterVector3(uint16_t index, uint32_t element, core::vector3d<float>& value) const;
    bool setParameterVector4(uint16_t index, uint32_t element, const float (&value)[4]);
    bool getParameterVector4(uint16_t index, uint32_t element, float (&value)[4]) const;
    // Always marks the material changed.
    bool setParameterMatrix(uint16_t index, uint32_t element, const core::matrix4& value);
    // The identity for an element never set.
    bool getParameterMatrix(uint16_t index, uint32_t element, core::matrix4& value) const;
    bool setParameterColor(uint16_t index, uint32_t element, SColor value);
    bool getParameterColor(uint16_t index, uint32_t element, SColor& value) const;
    // Components within 1e-6 of the stored ones count as unchanged; the value is stored in every case.
    bool setParameterColorf(uint16_t index, uint32_t element, const SColorf& value);
    bool getParameterColorf(uint16_t index, uint32_t element, SColorf& value) const;
    // The texture's kind must be the sampler's; null fits every sampler.
    bool setParameterTexture(uint16_t index, uint32_t element, ITexture* texture);
    bool getParameterTexture(uint16_t index, uint32_t element, Ptr<ITexture>& texture) const;
    bool setParameterLight(uint16_t index, uint32_t element, CLight* light);
    bool getParameterLight(uint16_t index, uint32_t element, Ptr<CLight>& light) const;

    // Converting accessors: float4, color and colorf convert among themselves (× 1/255 from bytes, × 255
    // truncated to bytes); every other type only to itself.
    bool setParameterCvtFloat(uint16_t index, uint32_t element, float value);
    bool getParameterCvtFloat(uint16_t index, uint32_t element, float& value) const;
    bool setParameterCvtVector2(uint16_t index, uint32_t element, const core::vector2d<float>& value);
    bool setParameterCvtVector3(uint16_t index, uint32_t element, const core::vector3d<float>& value);
    bool getParameterCvtVector3(uint16_t index, uint32_t element, core::vector3d<float>& value) const;
    bool setParameterCvtColor(uint16_t index, uint32_t element, SColor value);
    bool setParameterCvtColorf(uint16_t index, uint32_t element, const SColorf& value);
    bool getParameterCvtColor(uint16_t index, uint32_t element, SColor& value) const;
    bool setParameterCvtTexture(uint16_t index, uint32_t element, ITexture* texture);
    bool getParameterCvtTexture(uint16_t index, uint32_t element, Ptr<ITexture>& texture) const;

    // Every element of the parameter from a strided source of the given value type (stride 0: packed),
    // converting colours; matrices point at 16 floats each, samplers and lights at object pointers. Always
    // marks the material changed.
    bool setParameterArrayCvt(uint16_t index, E_SHADER_PARAMETER_VALUE_TYPE sourceType, const void* source,
                              uint32_t stride);
    // The same, but the type must be the parameter's own.
    bool setParameterRaw(uint16_t index, E_SHADER_PARAMETER_VALUE_TYPE type, const void* source, uint32_t stride);

    // Batching: recomputes the technique's hash when its parameters changed (all ones when the material's
    // technique has more than one pass, so that it is never batched) and clears its hash-stale bit.
    void updateTechniqueHash(uint8_t technique, uint64_t skipMask);
    // The hash of the technique's first pass over the values its bindings read (textures by their effective
    // texture, other values by their bytes unless the semantic is in the skip mask).
    uint32_t computeTechniqueHash(uint8_t technique, uint64_t skipMask) const;
    // True when the first passCount passes of the two techniques bind equal values to their shaders' parameters
    // (semantics in the skip mask and global bindings are not compared).
    bool areParametersEqual(uint8_t technique, uint8_t passCount, const CMaterial& other, uint8_t otherTechnique,
                            uint64_t skipMask) const;

    // Copies the source parameter's elements into the target parameter, as many as the smaller array holds,
    // when both have the same value type; the materials may be of different renderers. True, also when nothing
    // was to be copied; false for an index that is no parameter.
    static bool copyParameter(CMaterial& target, uint16_t targetId, const CMaterial& source, uint16_t sourceId);
    // Copies every value the first pass of the target's current technique feeds its shader from the parameter
    // the source's first pass binds to the same shader parameter. Both passes are taken to use shaders with the
    // same parameter layout; shader parameters either side leaves unbound or binds to a global are skipped.
    static void copyPassParameters(CMaterial& target, const CMaterial& source);
    // True when both parameters have the same value type and array size and equal elements.
    static bool isParameterEqual(const CMaterial& first, uint16_t firstId, const CMaterial& second, uint16_t secondId);

private:
    CMaterial(const Ptr<CMaterialRenderer>& renderer, core::SSharedString name, uint8_t* values, uint32_t* hashes);
    // A block for the material and its renderer's value block and technique hashes, from the engine heap or
    // the process buffer.
    static CMaterial* construct(const Ptr<CMaterialRenderer>& renderer, core::SSharedString name, bool temporary);
    static std::size_t getBlockSize(const CMaterialRenderer& renderer);
    void copyValuesFrom(const uint8_t* values);
    void releaseValues();
    void markChanged() {
        m_parametersChanged = ~uint64_t{0};
        m_hashStale = ~uint64_t{0};
    }
    // The parameter when the element exists and its type is among the accepted ones (bit per value type).
    const SShaderParameterDef* find(uint16_t index, uint32_t element, uint32_t acceptedTypes) const;
    uint8_t* elementOf(const SShaderParameterDef& parameter, uint32_t element) const;
    bool setBytes(uint16_t index, uint32_t element, E_SHADER_PARAMETER_VALUE_TYPE type, const void* value);
    bool getBytes(uint16_t index, uint32_t element, E_SHADER_PARAMETER_VALUE_TYPE type, void* value) const;

    Ptr<CMaterialRenderer> m_renderer;
    uint8_t m_technique = 0;
    uint8_t m_techniqueMapSlot = 0;
    bool m_temporary = false;
    uint64_t m_parametersChanged = ~uint64_t{0};
    uint64_t m_hashStale = ~uint64_t{0};
    uint32_t* m_techniqueHashes;
    core::SSharedString m_name;
    Ptr<IReferenceCounted> m_attached;
    IMaterialOwner* m_owner = nullptr;
    void* m_gameData = nullptr;
    uint8_t* m_values;
    uint64_t m_creationSerial;
};

// Counted holders of a material release it through its owner rule.
inline void intrusive_ptr_release(const CMaterial* material) {
    material->release();
}

} // namespace vantor::video
