#pragma once

#include "vantor/video/CCommonGLDriver.h"
#include "vantor/video/CFixedGLShader.h"
#include "vantor/video/CFixedGLShaderManager.h"
#include "vantor/video/CFixedGLStates.h"
#include "vantor/video/SRenderPass.h"
#include "vantor/video/SShaderParameterBinding.h"
#include "vantor/video/detail/CFixedGLFunctionPointerSet.h"

#include <memory>

namespace vantor::video {

class CGlobalMaterialParameterManager;
class CMaterial;

// The OpenGL ES 1.1 instance of the driver template: effects draw through the fixed-function pipeline. A fixed
// shader's vertex and fragment states become OpenGL state through the state cache (each call only when its
// value changes), material and global parameters become material colours, lights, fog, texture environments
// and matrices, and each pass points the client arrays at the vertex streams, generating colours and sphere-map
// coordinates in software where the shader asks for them.
//
// The model-view, projection and texture matrices are loaded once per pass when their transform changed;
// integer vertex streams are dequantised through the model-view and texture matrices, never on the processor.
template <class Driver> class CFixedGLDriver : public CCommonGLDriver<Driver, detail::CFixedGLFunctionPointerSet> {
    using Base = CCommonGLDriver<Driver, detail::CFixedGLFunctionPointerSet>;

public:
    ~CFixedGLDriver() override;

    uint32_t getProfileMask() const override { return EDP_FIXED_FUNCTION_MASK; }
    // View and projection changes flush the batch first; every change marks its matrix for loading.
    void onSetTransform(E_TRANSFORMATION_STATE kind, const core::matrix4& matrix, int flag) override;
    // After code outside the driver touched OpenGL: the template's states, then every fixed-function switch
    // and mode the cache holds, sent again.
    void resetRenderStates() override;
    // The device's user clip planes (at most 6).
    int getDriverStatus() const override { return static_cast<int>(m_fixed.getClipPlaneCount()); }
    // Pass 0 of the current material's technique becomes current: its shader's states, then its material
    // parameters.
    void commitCurrentPass() override;
    // The template's draw, remembering the primitives for the arrays generated per pass.
    void drawImpl(const CVertexStreams* streams, const CPrimitiveStream& primitives, CDriverBinding** binding) override;

    // Forgets the shader when it is the current one.
    void onShaderDeleted(IShader* shader) override {
        if (shader == m_currentFixedShader) {
            m_currentFixedShader = nullptr;
        }
        Base::onShaderDeleted(shader);
    }
    // Makes OpenGL match the shader's states; a shader whose interned states are those applied sends nothing.
    // Arrays the previous shader read and this one does not are disabled. Null keeps the applied states and
    // draws the streams as they come (position, first colour, first coordinates, normal).
    void applyShaderStates(CFixedGLShader* shader);
    CFixedGLShader* getCurrentFixedShader() const { return m_currentFixedShader; }

    // Per pass of a draw: the pass's parameters and matrices; answers the matrix push mask (bit 0 the
    // model-view, bit u + 1 the texture matrix of unit u).
    uint32_t commitPassParameters(uint32_t pass, const CVertexStreams* streams, const uint8_t* attributeMap);
    // Loads the changed transforms, then pushes what undoes the quantisation of the streams and loads the
    // sphere-map matrices.
    uint32_t commitMatrices(const CVertexStreams* streams, const uint8_t* attributeMap);
    // Points the client arrays at the streams for the current shader.
    void bindVertexArrays(const CVertexStreams* streams, const uint8_t* attributeMap,
                          const CPrimitiveStream& primitives);
    // Pops the pass's matrices and releases its generated data.
    void endDraw();

    // One parameter of the current shader: the semantic and value type come from the definition of the value
    // (the material renderer's or the global parameter's), the sub id (unit, light or plane number) from the
    // shader's. value points at the parameter's first element in its value block (textures, matrices and
    // lights as pointers). Semantics the fixed pipeline has no use for do nothing. A texture matrix leaves the
    // matrix mode GL_TEXTURE until endParameterCommit.
    void commitParameter(const SShaderParameterDef& definition, const void* value,
                         const SShaderParameterDef& shaderParameter);
    void endParameterCommit() { m_fixed.endParameterCommit(); }
    // The bindings of the current shader, valued from the material (its renderer's definitions and value block)
    // or, without a material, from the global parameters.
    void commitBindings(const SShaderParameterBinding* begin, const SShaderParameterBinding* end,
                        const CMaterial* material);
    // One property (a light semantic) of light number index.
    void commitLightParameter(uint32_t index, const CLight& light, uint8_t semantic);

    // The constant colour of vertices whose colour array cannot be supplied ("Diffuse Color" of unlit or
    // colour-material shaders).
    void setFallbackVertexColor(SColor color) { m_fallbackColor = color; }
    SColor getFallbackVertexColor() const { return m_fallbackColor; }

    CFixedGLShaderManager* getFixedShaderManager() const { return m_ownShaderManager.get(); }
    CFixedGLStates& getFixedStates() { return m_fixed; }
    const CFixedGLStates& getFixedStates() const { return m_fixed; }

    // The template's hooks.
    bool initialiseVersion(uint32_t version) { return version < 200; }
    int getLightLimit() const;
    void postInitialise() { initFixedFunction(); }
    uint32_t getCurrentPassCount() const;
    void bindVertexAttributes(const CVertexStreams* streams, const uint8_t* attributeMap);
    void endPass() { endDraw(); }

protected:
    explicit CFixedGLDriver(CBkfDevice* device);

    // The fixed-function part of initialisation: the state cache's start values, the device's limits.
    bool initFixedFunction();
    // Binds the buffer as the array buffer (uploading what is stale) and answers the address its offsets are
    // relative to: its client data, or null for device storage.
    const uint8_t* bindArrayBuffer(IBuffer& buffer);

private:
    std::unique_ptr<CFixedGLShaderManager> m_ownShaderManager;
    CFixedGLStates m_fixed{Base::gl()};
    SColor m_fallbackColor;
    CFixedGLShader* m_currentFixedShader = nullptr;
    SFixedGLDrawContext m_drawContext;
    SFixedGLArraySources m_arraySources;
    // The pass of the current material's technique; null without a material or outside its passes.
    const SRenderPass* getCurrentPass(uint32_t pass) const;
    // Makes the pass's shader current when it is a fixed shader.
    void switchShader(const SRenderPass& pass);

    // The primitives of the draw whose passes run, for the arrays generated per pass.
    const CPrimitiveStream* m_currentPrimitives = nullptr;
};

} // namespace vantor::video
