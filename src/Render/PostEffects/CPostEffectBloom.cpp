/*
 * Supplies the bloom material with its offsets, threshold and weights, and leaves the drawing to
 * the base pass, which calls ApplyParameters.
 */
#include "Render/PostEffects/CPostEffectBloom.h"

#include <algorithm>
#include <iterator>

void CPostEffectBloom::SetMaterial(const vantor::Ptr<vantor::video::CMaterial>& material) {
    CPostEffect::SetMaterial(material);
    m_blurOffsetXId = FindParameter("blurOffsetX");
    m_blurOffsetYId = FindParameter("blurOffsetY");
    m_thresholdId = FindParameter("threshold");
    m_bloomFactorId = FindParameter("bloomFactor");
    m_origFactorId = FindParameter("origFactor");
    // A new material discards values set earlier. The defaults come from the constructor, so a
    // derived effect needs only its own set.
    blurOffsetX = m_defaults.blurOffsetX;
    blurOffsetY = m_defaults.blurOffsetY;
    std::copy(std::begin(m_defaults.threshold), std::end(m_defaults.threshold), threshold);
    std::copy(std::begin(m_defaults.bloomFactor), std::end(m_defaults.bloomFactor), bloomFactor);
    std::copy(std::begin(m_defaults.origFactor), std::end(m_defaults.origFactor), origFactor);
}

void CPostEffectBloom::ApplyParameters() {
    // The base goes first, so the fields below win over an animated value with the same parameter
    // id.
    CPostEffect::ApplyParameters();
    SetFloat(m_blurOffsetXId, blurOffsetX);
    SetFloat(m_blurOffsetYId, blurOffsetY);
    SetVector4(m_thresholdId, threshold);
    SetVector4(m_bloomFactorId, bloomFactor);
    SetVector4(m_origFactorId, origFactor);
}
