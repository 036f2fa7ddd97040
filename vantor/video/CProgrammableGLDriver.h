#pragma once

#include "vantor/video/CCommonGLDriver.h"
#include "vantor/video/CGLSLShaderHandler.h"
#include "vantor/video/CGLSLShaderManager.h"
#include "vantor/video/CProgrammableShaderHandlerBase.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include <cstdint>

namespace vantor::scene {
class ISceneNode;
}

namespace vantor::video {

class CGlobalMaterialParameterManager;
class CMaterial;
struct SRenderPass;

// The OpenGL ES 2.0 driver: the driver template with GLSL programs. Per pass it makes the pass's program
// current, uploads the material's, the global and the engine-computed values as uniforms and points the
// program's vertex attributes at the draw's streams. The matrices derived from the model, view and projection
// transforms are computed only when a shader asks for them, after one of their inputs changed. Render thread
// only.
//
// The entry-point set is a parameter so that a benchmark can run the driver over entry points that only count.
template <class ShaderHandler, class FunctionPointerSet = detail::CProgrammableGLFunctionPointerSet>
class CProgrammableGLDriver
    : public CCommonGLDriver<CProgrammableGLDriver<ShaderHandler, FunctionPointerSet>, FunctionPointerSet> {
    using Base = CCommonGLDriver<CProgrammableGLDriver<ShaderHandler, FunctionPointerSet>, FunctionPointerSet>;
    friend Base;

public:
    // The first derived matrix semantic ("Model View Matrix") and the count of derived matrices.
    static constexpr uint8_t kFirstDerivedMatrix = ESPS_MODEL_VIEW_MATRIX;
    static constexpr uint32_t kDerivedMatrixCount = 21;
    // Dirty bits of the derived matrices each transform kind makes stale.
    static constexpr uint32_t kViewDependent = 0x3BEF7;
    static constexpr uint32_t kProjectionDependent = 0x1E2CA6;
    static constexpr uint32_t kModelDependent = 0x371CB;

    ~CProgrammableGLDriver() override;

    uint32_t getProfileMask() const override { return EDP_PROGRAMMABLE_FAMILY; }
    // The user clip planes the shaders emulate.
    int getDriverStatus() const override { return static_cast<int>(m_shaderHandler.getClipPlaneCount()); }
    void onSetTransform(E_TRANSFORMATION_STATE kind, const core::matrix4& matrix, int flag) override;
    // Re-issues the applied render state, the current program and its attribute arrays, then the current
    // material's first pass.
    void resetRenderStates() override;
    // Makes pass 0 of the current material's technique current: its program and its material values.
    void commitCurrentPass() override;
    void onShaderDeleted(IShader* shader) override { IVideoDriver::onShaderDeleted(shader); }

    // The matrix of a matrix semantic (model, view, projection and the 21 derived ones), recomputed when
    // stale; the identity for any other semantic.
    const core::matrix4& getAutomaticMatrix(uint8_t semantic, int dirtyWord = 0);
    uint32_t getDirtyMatrixMask() const { return m_dirtyMatrices; }

    // Uploads the engine-computed values of the shader's automatic parameters [begin, end).
    void commitCurrentMaterialAutomaticParameters(const IShader& shader, const uint16_t* begin, const uint16_t* end,
                                                  const CVertexStreams* streams, const uint8_t* attributeMap);
    // Refreshes the irradiance coefficients for the scene's current irradiance source: the irradiance at the
    // centre of its world box. Nothing changes while the source is the one of the last refresh, nor when the
    // scene has none (the last coefficients stay).
    void updateIrradiance();
    const float* getIrradianceCoefficients() const { return m_irradiance; }

    // Points every vertex attribute of the current program at its stream or at its default value. Without a
    // current material, each stream feeds the generic attribute at its attribute id (for programs the caller
    // made current itself).
    void bindVertexAttributes(const CVertexStreams* streams, const uint8_t* attributeMap);
    // Everything pass p needs before its draw call: its render state, program and material values (passes after
    // the first), then its resource, global and automatic values.
    uint32_t commitPassParameters(uint32_t pass, const CVertexStreams* streams, const uint8_t* attributeMap);

    // The shader handler's words: GLSL version, vertex attribute limit, dynamic lights, clip planes.
    const CProgrammableShaderHandlerBase<ShaderHandler>& getShaderHandler() const { return m_shaderHandler; }
    uint32_t getAttributeCount() const { return m_attributeCount; }

    // What the shader handler asks of the driver.
    detail::SGLFunctions& glFunctions() const { return Base::gl(); }
    // The texture a sampler binds for the stored one: the texture manager's default of the type for a missing
    // or failed texture.
    ITexture* getBindableTexture(ITexture* texture, uint32_t type) const;
    // Binds through the texture manager's preparation (pending loads, placeholders).
    void bindTextureForShader(uint32_t unit, ITexture* texture);
    // A shader parameter named by a binding's 16-bit reference (bit 15: stage 1); null when out of range.
    static const SShaderParameterDef* findShaderParameter(const IShader& shader, uint16_t reference);
    // The value of a global parameter, its value type and its element count; null for an id without a parameter.
    static const uint8_t* findSourceValue(const CGlobalMaterialParameterManager& source, uint16_t id,
                                          E_SHADER_PARAMETER_VALUE_TYPE& type, uint16_t& count);
    // The value of a material's renderer parameter, its value type and its element count; null for an index
    // without a parameter.
    static const uint8_t* findSourceValue(const CMaterial& source, uint16_t index, E_SHADER_PARAMETER_VALUE_TYPE& type,
                                          uint16_t& count);

    // Default value of a vertex attribute that has no stream, and whether integer data of it is normalised.
    static const float* getDefaultAttributeValue(uint32_t attribute);
    static bool isNormalizedAttribute(uint32_t attribute) {
        return attribute < 32 && (0xCFFF0000u & (1u << attribute)) != 0;
    }

protected:
    explicit CProgrammableGLDriver(CBkfDevice* device);

    // Steps of the template's initialisation.
    bool initialiseVersion(uint32_t version);
    int getLightLimit() const { return static_cast<int>(m_shaderHandler.getDynamicLightCount()); }
    void postInitialise();
    uint32_t getCurrentPassCount() const;
    // The next pass computes its irradiance afresh: the node drawn may have moved.
    void endPass() { m_irradianceSource = nullptr; }

    // The program of the shader becomes current (glUseProgram only on a change).
    void useShader(IShader* shader);
    // The pass of the current material's current technique; null without one.
    const SRenderPass* getCurrentPass(uint32_t pass) const;
    // Binds the streams by attribute id: the path of draws without a material.
    void bindVertexAttributesById(const CVertexStreams* streams);
    // Enables the attribute arrays of the mask's locations and disables the others that were enabled.
    void switchAttributeArrays(uint32_t enabled);

    // Commits the material bindings of the pass from the current material; answers the next free unit.
    uint16_t commitMaterialBindings(const SRenderPass& pass);

    CGLSLShaderManager m_glslShaders;
    CProgrammableShaderHandlerBase<ShaderHandler> m_shaderHandler;
    uint32_t m_attributeCount = 0;
    // On 16 bytes, so that the products' vector loads and stores never straddle a cache line.
    alignas(16) core::matrix4 m_viewMatrix;
    alignas(16) core::matrix4 m_projectionMatrix;
    alignas(16) core::matrix4 m_modelMatrix;
    alignas(16) core::matrix4 m_derivedMatrices[kDerivedMatrixCount];
    uint32_t m_dirtyMatrices = 0xFFFFFFFF;
    float m_irradiance[33] = {};
    Ptr<scene::ISceneNode> m_irradianceSource;
};

// The OpenGL ES 2.0 driver the factory makes.
using CGLES2Driver = CProgrammableGLDriver<CGLSLShaderHandler>;

extern template class CCommonGLDriver<CGLES2Driver, detail::CProgrammableGLFunctionPointerSet>;
extern template class CProgrammableGLDriver<CGLSLShaderHandler>;

} // namespace vantor::video
