/*
 * Keeps a light's values together with the ownership of its transform and the stale marks of its
 * lookup tables. The constructor decides whether the matrix belongs to the light or to the caller,
 * and that choice steers what the destructor and adoptTransform hand back to the matrix pool.
 * Setters raise a stale flag beside the value they change, and reading the falloff for a copy or
 * for attributes raises one too.
 */
#include "vantor/video/CLight.h"

#include "vantor/core/SMatrixBlockPool.h"
#include "vantor/io/IAttributes.h"

#include <new>

namespace vantor::video {

CLight::CLight(core::matrix4*** transformSlot) {
    if (transformSlot != nullptr) {
        // From here on the destructor leaves the matrix alone, whatever the caller stores through
        // the slot.
        m_externalTransform = true;
        *transformSlot = &m_transform;
    } else {
        m_transform = new (core::SMatrixBlockPool::take()) core::matrix4();
    }
}

CLight::~CLight() {
    if (!m_externalTransform && m_transform != nullptr) {
        // The block came from the pool's take, so it goes back with give; a plain delete would
        // hand pool memory to the heap.
        core::SMatrixBlockPool::give(m_transform->M);
    }
    m_transform = nullptr;
}

Ptr<CLight> CLight::allocate(core::matrix4*** transformSlot) {
    return Ptr<CLight>(new CLight(transformSlot));
}

Ptr<CLight> CLight::clone(CLight& source, core::matrix4*** transformSlot) {
    Ptr<CLight> light = allocate(transformSlot);
    light->m_ambient = source.m_ambient;
    light->m_diffuse = source.m_diffuse;
    light->m_specular = source.m_specular;
    light->m_attenuation = source.m_attenuation;
    light->m_radius = source.m_radius;
    light->m_innerCone = source.m_innerCone;
    light->m_outerCone = source.m_outerCone;
    // The falloff is read through the source's write access, which makes its spotlight table stale.
    light->m_falloff = source.m_falloff;
    source.m_flags |= ELF_SPOTLIGHT_TABLE_STALE;
    light->m_type = source.m_type;
    // Neither stale flag crosses over: source flags of 0xD (shadows and both stale flags) give the
    // copy 0x1.
    light->m_flags = static_cast<uint8_t>(source.m_flags & (ELF_CASTS_SHADOWS | ELF_KEPT_BY_COPIES));
    return light;
}

void CLight::adoptTransform(core::matrix4* block) {
    // Adopting the block the light already owns must not give it back, or the pool could hand out
    // a matrix still in use here.
    if (!m_externalTransform && m_transform != nullptr && m_transform != block) {
        core::SMatrixBlockPool::give(m_transform->M);
    }
    m_transform = block;
    m_externalTransform = false;
}

void CLight::setAttenuation(const core::vector3d<float>& attenuation) {
    m_attenuation = attenuation;
    m_flags |= ELF_ATTENUATION_TABLE_STALE;
}

void CLight::setCone(float innerAngle, float outerAngle, float falloff) {
    m_innerCone = innerAngle;
    m_outerCone = outerAngle;
    m_falloff = falloff;
    m_flags |= ELF_SPOTLIGHT_TABLE_STALE;
}

void CLight::setCastsShadows(bool casts) {
    m_flags = static_cast<uint8_t>(casts ? m_flags | ELF_CASTS_SHADOWS : m_flags & ~ELF_CASTS_SHADOWS);
}

void CLight::updateSpotlightTable() {
    // A count of 1 means that the light's own pointer is the last one; a table also held elsewhere
    // stays attached.
    if (m_spotlightTable != nullptr && m_spotlightTable->getReferenceCount() == 1) {
        m_spotlightTable = nullptr;
    }
    m_flags &= static_cast<uint8_t>(~ELF_SPOTLIGHT_TABLE_STALE);
}

void CLight::serializeAttributes(io::IAttributes* out) {
    if (out == nullptr) {
        return;
    }
    // A type outside the name table is written as the first name instead of reading past the
    // table's end.
    out->addEnum("Type", getLightTypeNames()[m_type < ELT_COUNT ? m_type : 0], getLightTypeNames());
    out->addColorf("AmbientColor", m_ambient);
    out->addColorf("DiffuseColor", m_diffuse);
    out->addColorf("SpecularColor", m_specular);
    out->addVector3D("Attenuation", m_attenuation);
    out->addFloat("Radius", m_radius);
    out->addFloat("InnerConeAngle", m_innerCone);
    out->addFloat("OuterConeAngle", m_outerCone);
    // As for a copy, the falloff is read through its write access.
    out->addFloat("Falloff", m_falloff);
    m_flags |= ELF_SPOTLIGHT_TABLE_STALE;
    out->addBool("CastShadows", castsShadows());
}

void CLight::deserializeAttributes(io::IAttributes* in) {
    if (in == nullptr) {
        return;
    }
    const int32_t type = in->getEnumIndex("Type", getLightTypeNames());
    // A negative index means no matching name, and the light then keeps the type it had.
    if (type >= 0) {
        m_type = static_cast<uint16_t>(type);
    }
    m_ambient = in->getColorf("AmbientColor");
    m_diffuse = in->getColorf("DiffuseColor");
    m_specular = in->getColorf("SpecularColor");
    m_attenuation = in->getVector3D("Attenuation");
    m_radius = in->getFloat("Radius");
    m_innerCone = in->getFloat("InnerConeAngle");
    m_outerCone = in->getFloat("OuterConeAngle");
    m_falloff = in->getFloat("Falloff");
    setCastsShadows(in->getBool("CastShadows"));
}

} // namespace vantor::video
