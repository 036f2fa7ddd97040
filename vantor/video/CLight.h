#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/core/vector3d.h"
#include "vantor/video/E_LIGHT_TYPE.h"
#include "vantor/video/ITexture.h"
#include "vantor/video/SColorf.h"

#include <atomic>
#include <bit>
#include <cstdint>

namespace vantor::io {
class IAttributes;
}

namespace vantor::video {

// The engine's light description, a plain counted record (no virtual operations; destroyed at the release that
// takes the count to 0): type, colours, intensity, attenuation, range, spot cone, shadow flag and the transform
// that places it. Its position is the transform's translation and its direction the transform's z axis. A light
// also caches two lookup textures for shaders, which go stale when the values they are made from change.
// Light values are read and written on the render thread.
class CLight {
public:
    // Flags.
    static constexpr uint8_t ELF_CASTS_SHADOWS = 0x1;
    static constexpr uint8_t ELF_KEPT_BY_COPIES = 0x2;
    static constexpr uint8_t ELF_ATTENUATION_TABLE_STALE = 0x4;
    static constexpr uint8_t ELF_SPOTLIGHT_TABLE_STALE = 0x8;

    // With a slot, the transform stays null and the caller gets the address of the transform field through
    // the slot, to point it at a matrix of its own (a scene node's absolute transform); without, the light owns
    // an identity matrix from the matrix block pool.
    explicit CLight(core::matrix4*** transformSlot = nullptr);
    CLight(const CLight&) = delete;
    CLight& operator=(const CLight&) = delete;

    static Ptr<CLight> allocate(core::matrix4*** transformSlot = nullptr);
    // A light with the source's colours, attenuation, radius, cone, falloff, type and flags 0 and 1; the
    // transform is set up as by the constructor and the lookup tables start empty.
    static Ptr<CLight> clone(CLight& source, core::matrix4*** transformSlot = nullptr);

    E_LIGHT_TYPE getType() const { return static_cast<E_LIGHT_TYPE>(m_type); }
    void setType(E_LIGHT_TYPE type) { m_type = type; }
    const SColorf& getAmbientColor() const { return m_ambient; }
    void setAmbientColor(const SColorf& color) { m_ambient = color; }
    const SColorf& getDiffuseColor() const { return m_diffuse; }
    void setDiffuseColor(const SColorf& color) { m_diffuse = color; }
    const SColorf& getSpecularColor() const { return m_specular; }
    void setSpecularColor(const SColorf& color) { m_specular = color; }
    float getIntensity() const { return m_intensity; }
    void setIntensity(float intensity) { m_intensity = intensity; }
    float getRadius() const { return m_radius; }
    void setRadius(float radius) { m_radius = radius; }
    // Constant, linear and quadratic factors; a change makes the attenuation table stale.
    const core::vector3d<float>& getAttenuation() const { return m_attenuation; }
    void setAttenuation(const core::vector3d<float>& attenuation);
    // Cone angles in degrees and the spot exponent; a change makes the spotlight table stale.
    float getInnerConeAngle() const { return m_innerCone; }
    float getOuterConeAngle() const { return m_outerCone; }
    float getFalloff() const { return m_falloff; }
    void setCone(float innerAngle, float outerAngle, float falloff);
    bool castsShadows() const { return (m_flags & ELF_CASTS_SHADOWS) != 0; }
    void setCastsShadows(bool casts);
    uint8_t getFlags() const { return m_flags; }

    // Values a scene database's light record carries beyond colour, intensity and shape, kept as they stand for
    // the shaders and game code that read them.
    struct SRecordValues {
        uint16_t value16 = 0;
        uint32_t word0 = 0;
        uint8_t byte0 = 0;
        uint32_t word1 = 0;
        uint32_t word2 = 0;
        uint8_t byte1 = 0;
        uint32_t word3 = 0;
        uint32_t word4 = 0;
    };
    const SRecordValues& getRecordValues() const { return m_recordValues; }
    void setRecordValues(const SRecordValues& values) { m_recordValues = values; }

    // Null until a caller that asked for the slot installs its matrix.
    const core::matrix4* getTransform() const { return m_transform; }
    core::matrix4* getTransform() { return m_transform; }
    bool hasExternalTransform() const { return m_externalTransform; }
    // The light takes a block of SMatrixBlockPool as its own transform (an owner that pointed it at its matrix
    // goes first) and gives it back to the pool when it goes. An owned transform it had before goes back now.
    void adoptTransform(core::matrix4* block);

    const Ptr<ITexture>& getSpotlightTable() const { return m_spotlightTable; }
    void setSpotlightTable(const Ptr<ITexture>& table) { m_spotlightTable = table; }
    const Ptr<ITexture>& getAttenuationTable() const { return m_attenuationTable; }
    // The spotlight table no longer matches the light (a shader read its spot exponent).
    void markSpotlightTableStale() { m_flags |= ELF_SPOTLIGHT_TABLE_STALE; }
    // Drops a spotlight table that only the light holds, and clears the stale flag; no new table is built.
    void updateSpotlightTable();

    // "Type", "AmbientColor", "DiffuseColor", "SpecularColor", "Attenuation", "Radius", "InnerConeAngle",
    // "OuterConeAngle", "Falloff", "CastShadows"; reading changes no stale flag.
    void serializeAttributes(io::IAttributes* out);
    void deserializeAttributes(io::IAttributes* in);

    void grab() const { m_referenceCount.fetch_add(1, std::memory_order_relaxed); }
    // Answers true when this release destroyed the light.
    bool drop() const {
        if (m_referenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
            return true;
        }
        return false;
    }
    int32_t getReferenceCount() const { return m_referenceCount.load(std::memory_order_acquire); }

private:
    // Gives an owned transform block back to the pool.
    ~CLight();

    mutable std::atomic<int32_t> m_referenceCount{0};
    SColorf m_ambient{0.0f, 0.0f, 0.0f, 1.0f};
    SColorf m_diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    float m_intensity = 0.0f;
    SColorf m_specular{1.0f, 1.0f, 1.0f, 1.0f};
    core::vector3d<float> m_attenuation{1.0f, 0.0f, 0.0f};
    float m_radius = std::bit_cast<float>(0x5E93CD3Au); // about 5.3e18: no range
    float m_innerCone = 0.0f;
    float m_outerCone = 45.0f;
    float m_falloff = 2.0f;
    core::matrix4* m_transform = nullptr;
    bool m_externalTransform = false;
    Ptr<ITexture> m_spotlightTable;
    Ptr<ITexture> m_attenuationTable;
    SRecordValues m_recordValues;
    uint16_t m_type = ELT_POINT;
    uint8_t m_flags = ELF_CASTS_SHADOWS | ELF_ATTENUATION_TABLE_STALE | ELF_SPOTLIGHT_TABLE_STALE;
};

inline void intrusive_ptr_add_ref(const CLight* light) {
    light->grab();
}
inline void intrusive_ptr_release(const CLight* light) {
    light->drop();
}

} // namespace vantor::video
