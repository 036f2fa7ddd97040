// The operations of CFixedGLDriver; included by the file that instantiates it.
#pragma once

#include "vantor/video/CFixedGLDriver.h"

#include "vantor/video/CPrimitiveStream.h"
#include "vantor/video/CVertexStreams.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/detail/FixedGLNames.h"

#include <algorithm>

namespace vantor::video {

template <class Driver>
CFixedGLDriver<Driver>::CFixedGLDriver(CBkfDevice* device)
    : Base(device), m_ownShaderManager(std::make_unique<CFixedGLShaderManager>()) {
    this->m_shaderManager = m_ownShaderManager.get();
    m_ownShaderManager->setDriver(this, false);
    m_fixed.shareActiveUnit(&this->m_activeTextureUnit);
    m_arraySources.bindArrayBuffer = [this](IBuffer& buffer) { return bindArrayBuffer(buffer); };
    m_arraySources.unbindArrayBuffer = [this] { this->bindBufferName(0, 0); };
}

template <class Driver> CFixedGLDriver<Driver>::~CFixedGLDriver() {
    endDraw();
    m_currentFixedShader = nullptr;
    this->m_currentShader = nullptr;
    // Shaders the registry still holds go while the driver they report to exists.
    m_ownShaderManager.reset();
    this->m_shaderManager = nullptr;
}

template <class Driver> int CFixedGLDriver<Driver>::getLightLimit() const {
    GLint lights = 0;
    Base::gl().getIntegerv(detail::kMaxLightsES1, &lights);
    return std::max(lights, 0);
}

template <class Driver> bool CFixedGLDriver<Driver>::initFixedFunction() {
    m_fixed.setLimits(static_cast<uint32_t>(this->m_textureUnits), SFixedGLStateCache::kClipPlaneCount,
                      static_cast<uint32_t>(std::min(getLightLimit(), 8)));
    m_fixed.initialise();
    // The vertex array stays enabled for the driver's life.
    this->m_enabledAttributeMask = CFixedGLStates::kPositionArray;
    return true;
}

template <class Driver>
void CFixedGLDriver<Driver>::onSetTransform(E_TRANSFORMATION_STATE kind, const core::matrix4& /*matrix*/,
                                            int /*flag*/) {
    switch (kind) {
    case ETS_VIEW:
        this->flushBatch();
        m_fixed.markTransformsChanged(CFixedGLStates::kViewChanged);
        break;
    case ETS_PROJECTION:
        this->flushBatch();
        m_fixed.markTransformsChanged(CFixedGLStates::kProjectionChanged);
        break;
    case ETS_WORLD:
        m_fixed.markTransformsChanged(CFixedGLStates::kWorldChanged);
        break;
    default:
        break;
    }
}

template <class Driver> void CFixedGLDriver<Driver>::resetRenderStates() {
    this->restoreRenderState();
    // Foreign code may have left another unit active: make OpenGL match the driver's record again.
    Base::gl().activeTexture(GL_TEXTURE0 + this->m_activeTextureUnit);
    m_fixed.resend();
}

template <class Driver> uint32_t CFixedGLDriver<Driver>::getCurrentPassCount() const {
    return 1;
}

template <class Driver> void CFixedGLDriver<Driver>::commitCurrentPass() {}

template <class Driver> void CFixedGLDriver<Driver>::applyShaderStates(CFixedGLShader* shader) {
    if (shader == nullptr || shader == m_currentFixedShader) {
        return;
    }
    m_fixed.applyShaderStates(shader->getVertexState(), shader->getFragmentState());
    if (m_currentFixedShader != nullptr) {
        m_fixed.disableUnusedArrays(m_currentFixedShader->getUnitInputMask(), shader->getUnitInputMask(),
                                    this->m_enabledAttributeMask);
    }
    m_currentFixedShader = shader;
    this->m_currentShader = shader;
}

template <class Driver>
uint32_t CFixedGLDriver<Driver>::commitPassParameters(uint32_t /*pass*/, const CVertexStreams* streams,
                                                      const uint8_t* attributeMap) {
    if (m_currentFixedShader != nullptr && m_currentFixedShader->getVertexState().getLightCount() != 0) {
        // Light positions and directions are given in world space: OpenGL takes them through the view alone.
        m_fixed.loadViewForLights(this->getTransform(ETS_VIEW));
    }
    m_drawContext.pushMask = commitMatrices(streams, attributeMap);
    return m_drawContext.pushMask;
}

template <class Driver>
uint32_t CFixedGLDriver<Driver>::commitMatrices(const CVertexStreams* streams, const uint8_t* attributeMap) {
    core::matrix4 projection = this->getTransform(ETS_PROJECTION);
    this->adjustProjection(projection);
    const core::matrix4& view = this->getTransform(ETS_VIEW);
    const core::matrix4& world = this->getTransform(ETS_WORLD);
    m_fixed.commitTransforms(view, world, projection);
    if (streams == nullptr || attributeMap == nullptr || m_currentFixedShader == nullptr) {
        return 0;
    }
    return m_fixed.pushStreamMatrices(*streams, attributeMap, m_currentFixedShader->getAttributeUnits(),
                                      m_currentFixedShader->getAttributeUnitCount(), view * world);
}

template <class Driver> const uint8_t* CFixedGLDriver<Driver>::bindArrayBuffer(IBuffer& buffer) {
    SVertexStream stream;
    stream.buffer = &buffer;
    stream.offset = 0;
    const uint8_t* base = this->bindVertexStreamBuffer(stream);
    // A stream without client data in client memory is refused before it gets here; device storage answers
    // offsets into the bound buffer.
    return buffer.getUsage() == EBU_CLIENT_MEMORY || base != nullptr ? base : nullptr;
}

template <class Driver>
void CFixedGLDriver<Driver>::bindVertexArrays(const CVertexStreams* streams, const uint8_t* attributeMap,
                                              const CPrimitiveStream& primitives) {
    if (streams == nullptr || attributeMap == nullptr) {
        return;
    }
    SFixedGLShaderInputs inputs;
    if (m_currentFixedShader != nullptr) {
        inputs = m_currentFixedShader->getInputs();
    } else {
        // No fixed shader: the streams draw as they come, with whatever state the caller set.
        static constexpr uint8_t kFirstUnit[1] = {0};
        inputs.inputMask = CFixedGLStates::kPositionArray;
        if (attributeMap[EVA_COLOR0] != 0xFF) {
            inputs.inputMask |= CFixedGLStates::kColorArray;
        }
        if (attributeMap[EVA_NORMAL] != 0xFF) {
            inputs.inputMask |= CFixedGLStates::kNormalArray;
        }
        if (attributeMap[EVA_TEXCOORD0] != 0xFF) {
            inputs.inputMask |= CFixedGLStates::texCoordArray(0);
            inputs.attributeUnits = kFirstUnit;
            inputs.attributeUnitCount = 1;
        }
    }
    const CLight* light = m_fixed.getCache().colorGenLight;
    m_arraySources.view = &this->getTransform(ETS_VIEW);
    m_arraySources.world = &this->getTransform(ETS_WORLD);
    m_arraySources.colorGenLight = light != nullptr ? light->getTransform() : nullptr;
    m_arraySources.fallbackColor = m_fallbackColor;
    m_fixed.bindVertexArrays(inputs, *streams, attributeMap, primitives, m_arraySources, m_drawContext,
                             this->m_enabledAttributeMask);
}

template <class Driver>
void CFixedGLDriver<Driver>::bindVertexAttributes(const CVertexStreams* streams, const uint8_t* attributeMap) {
    static const CPrimitiveStream kNoPrimitives;
    bindVertexArrays(streams, attributeMap, m_currentPrimitives != nullptr ? *m_currentPrimitives : kNoPrimitives);
}

template <class Driver>
void CFixedGLDriver<Driver>::drawImpl(const CVertexStreams* streams, const CPrimitiveStream& primitives,
                                      CDriverBinding** binding) {
    m_currentPrimitives = &primitives;
    Base::drawImpl(streams, primitives, binding);
    m_currentPrimitives = nullptr;
}

template <class Driver> void CFixedGLDriver<Driver>::endDraw() {
    m_fixed.endDraw(m_drawContext);
}

} // namespace vantor::video
