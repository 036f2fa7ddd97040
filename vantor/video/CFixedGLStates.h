#pragma once

#include "vantor/core/CMatrix4.h"
#include "vantor/video/SFixedGLShaderFragmentState.h"
#include "vantor/video/SFixedGLShaderVertexState.h"
#include "vantor/video/SFixedGLStateCache.h"

#include <cstdint>
#include <functional>

namespace vantor::video::detail {
struct SGLFunctions;
}

namespace vantor::video {

class CVertexStreams;
class IBuffer;
struct CPrimitiveStream;
struct SVertexStreamScaleOffset;

// What a fixed shader reads per vertex: its unit input mask (CFixedGLStates array bits), the units whose
// coordinates come from an attribute or from the normal, in order, the units whose coordinates are generated
// in software, and the attributes of its normal and colour.
struct SFixedGLShaderInputs {
    uint32_t inputMask = 1;
    const uint8_t* attributeUnits = nullptr;
    uint32_t attributeUnitCount = 0;
    const uint8_t* generatedUnits = nullptr;
    uint32_t generatedUnitCount = 0;
    uint32_t normalAttribute = 16;
    uint32_t colorAttribute = 17;
};

// One pass of a draw: the generated data (process buffers, null when none) and the matrices pushed for it.
struct SFixedGLDrawContext {
    static constexpr uint32_t kUnitCount = 8;
    void* texCoordBuffers[kUnitCount] = {};
    void* colorBuffer = nullptr;
    uint32_t pushMask = 0;
};

// What the pass's vertex arrays need of the driver: the view and world matrices (null: identity) and the colour
// generation light's transform (null when the pass set none), the constant vertex colour used when a colour array
// cannot be supplied, and the binding of a stream's buffer to GL_ARRAY_BUFFER (uploading it first), which answers the
// address the stream's offset is relative to (the client data of client memory, null for device storage).
struct SFixedGLArraySources {
    const core::matrix4* view = nullptr;
    const core::matrix4* world = nullptr;
    const core::matrix4* colorGenLight = nullptr;
    SColor fallbackColor;
    std::function<const uint8_t*(IBuffer& buffer)> bindArrayBuffer;
    // Binds no array buffer, for arrays in process buffers.
    std::function<void()> unbindArrayBuffer;
};

// The fixed-function half of the OpenGL ES 1.1 driver's state: its cache and the calls that make OpenGL match a
// fixed shader's vertex and fragment states. Every setter compares with the cache first, so that a state call
// is issued only when the value changes. Render thread only, with the driver's context current.
class CFixedGLStates {
public:
    // Bits of a unit input mask and of the enabled client arrays: position, the texture coordinates of unit u
    // (bit u + 1), the normal and the colour.
    static constexpr uint32_t kPositionArray = 1u << 0;
    static constexpr uint32_t kNormalArray = 1u << 16;
    static constexpr uint32_t kColorArray = 1u << 17;
    static constexpr uint32_t texCoordArray(uint32_t unit) { return 1u << (unit + 1); }

    // OpenGL values of the fixed states' enumerations, by index.
    static constexpr uint32_t kShadeModels[2] = {0x1D00, 0x1D01};
    static constexpr uint32_t kFogModes[4] = {0, 0x2601, 0x0800, 0x0801};
    static constexpr uint32_t kHints[3] = {0x1101, 0x1102, 0x1100};
    static constexpr uint32_t kEnvironmentModes[6] = {0x2100, 0x1E01, 0x2101, 0x0BE2, 0x0104, 0x8570};
    static constexpr uint32_t kCombineFunctions[8] = {0x2100, 0x1E01, 0x0104, 0x8574, 0x8575, 0x84E7, 0x86AE, 0};
    static constexpr uint32_t kCombineSources[4] = {0x1702, 0x8576, 0x8578, 0x8577};
    static constexpr uint32_t kCombineOperands[4] = {0x0300, 0x0301, 0x0302, 0x0303};

    explicit CFixedGLStates(detail::SGLFunctions& gl) : m_gl(gl) {}

    // The driver's record of the active texture unit, which glActiveTexture then goes through, so that the
    // driver's texture bindings and these states agree on the unit. Without it every unit switch is sent.
    void shareActiveUnit(uint32_t* activeUnit) { m_activeUnit = activeUnit; }

    // Transform dirty bits: the view, the projection, the world (or an overwritten model-view).
    static constexpr uint16_t kViewChanged = 0x1;
    static constexpr uint16_t kProjectionChanged = 0x2;
    static constexpr uint16_t kWorldChanged = 0x4;
    static constexpr uint16_t kAllTransformsChanged = 0x7;

    // The fixed-function part of the driver's initialisation, with the context current: a black scene
    // ambient, nicest perspective correction, every transform to be loaded, the vertex array enabled for the
    // driver's life, the model-view matrix mode, the device's user clip planes (at most 6), the point
    // attenuation and fade threshold, and no identity texture matrices.
    void initialise();

    void markTransformsChanged(uint16_t bits) { m_changedTransforms |= bits; }
    uint16_t getChangedTransforms() const { return m_changedTransforms; }
    // Once per pass: loads view x world as the model-view when the view or the world changed, and the
    // projection (already adjusted for the render target and the screen orientation) when it changed.
    void commitTransforms(const core::matrix4& view, const core::matrix4& world, const core::matrix4& projection);
    // Lit passes get their light positions and directions in world space: the view alone is loaded while the
    // light parameters are sent, and the model-view is rebuilt afterwards.
    void loadViewForLights(const core::matrix4& view);

    // The device's limits: texture units (at most 8), user clip planes (at most 6) and lights (at most 8).
    void setLimits(uint32_t textureUnits, uint32_t clipPlanes, uint32_t lights);
    uint32_t getClipPlaneCount() const { return m_clipPlanes; }

    // A fixed shader's interned states become current: each half is applied only when it is another record
    // than the one applied last (equal states are one interned record, so switching between shaders made
    // from equal states sends nothing). The records must outlive their use here, as interned records do.
    void applyShaderStates(const SFixedGLShaderVertexState& vertex, const SFixedGLShaderFragmentState& fragment);

    // Lighting, normalisation, shading, fog, texture-coordinate and colour generation. The texture matrix of a
    // unit that starts generating is loaded with the identity once, until resetTextureMatrix clears its bit.
    void applyVertexState(const SFixedGLShaderVertexState& state);
    // Texture environments and units, alpha test and clip planes.
    void applyFragmentState(const SFixedGLShaderFragmentState& state);
    // Disables the client arrays of the previous shader's input mask that the new one lacks and that are
    // enabled; enabledArrays loses those bits.
    void disableUnusedArrays(uint32_t previousInputMask, uint32_t newInputMask, uint32_t& enabledArrays);
    // Disabling re-sends the cached material ambient and diffuse colours, which colour material overwrote.
    void setColorMaterialEnabled(bool enabled);
    // glClientActiveTexture through the cache.
    void setClientActiveUnit(uint32_t unit);
    // Something other than generation set the unit's texture matrix.
    void resetTextureMatrix(uint32_t unit) { m_identityTextureMatrices &= static_cast<uint8_t>(~(1u << unit)); }
    uint8_t getIdentityTextureMatrices() const { return m_identityTextureMatrices; }

    // Matrices that undo quantisation on the device: a diagonal of the scale and a translation of the offset.
    static core::matrix4 makeDequantizationMatrix(const SVertexStreamScaleOffset& scaleOffset);
    // Maps integer normals of the component type onto -1 to 1: v becomes (2v + 1) / 255 for signed bytes and
    // (2v + 1) / 65535 for every other integer type.
    static core::matrix4 makeIntegerNormalMatrix(uint32_t componentType);
    // The texture matrix of simple sphere mapping from the eye-space normal n': s = 0.5 + 0.5 n'x,
    // t = 0.5 - 0.5 n'y, for the rotation part of modelView.
    static core::matrix4 makeSphereMapTextureMatrix(const core::matrix4& modelView);

    // Per pass of a draw, with the model-view loaded and the matrix mode GL_MODELVIEW: pushes the matrices
    // that undo the quantisation of the position stream (model-view) and of each attribute-fed unit's
    // coordinates (texture matrix), and loads the sphere-map matrix of units that map from the normal.
    // attributeUnits lists those units in order (the first part of the shader's unit order); a unit reads
    // "TexCoord" k (k counting the units that generate nothing) or, with simple sphere mapping, the normal.
    // attributeMap gives each attribute's stream index, 255 for none. Answers the push mask: bit 0 the
    // model-view, bit u + 1 the texture matrix of unit u. With texture matrices pushed the matrix mode stays
    // GL_TEXTURE until popMatrices.
    uint32_t pushStreamMatrices(const CVertexStreams& streams, const uint8_t* attributeMap,
                                const uint8_t* attributeUnits, uint32_t attributeUnitCount,
                                const core::matrix4& modelView);
    // Pops what pushStreamMatrices pushed and leaves the matrix mode GL_MODELVIEW.
    void popMatrices(uint32_t pushMask);

    // Points the client arrays at the streams for one pass, after the pass's parameters and matrices: the
    // position, each attribute-fed unit's coordinates, the normal and the colour (from a stream, generated in
    // software or constant). Missing coordinates draw (0, 0, 0, 0) and missing normals (0, 0, 1), each logged;
    // a colour that cannot be supplied is the fallback colour. An array is switched only when its state must
    // change; enabledArrays is the driver's record of the enabled arrays. Generated data goes into context.
    void bindVertexArrays(const SFixedGLShaderInputs& shader, const CVertexStreams& streams,
                          const uint8_t* attributeMap, const CPrimitiveStream& primitives,
                          const SFixedGLArraySources& sources, SFixedGLDrawContext& context, uint32_t& enabledArrays);
    // The end of a pass: pops its matrices and releases its generated data, colour first, then units 7 to 0.
    void endDraw(SFixedGLDrawContext& context);

    // Material and global parameter values, each sent only when it differs from the cache (light positions,
    // directions and colours, texture matrices and clip planes every time). Colours are sent as their four
    // bytes divided by 255.
    enum E_MATERIAL_COLOR { EMC_AMBIENT, EMC_DIFFUSE, EMC_SPECULAR, EMC_EMISSION };
    enum E_LIGHT_COLOR { ELC_AMBIENT, ELC_DIFFUSE, ELC_SPECULAR };
    // Four float components as a colour: each times 255, truncated.
    static SColor toColor(const float* components);
    void setMaterialColor(E_MATERIAL_COLOR which, SColor color);
    void setShininess(float shininess);
    // The fragment state's compare function (E_COMPARE_FUNCTION) with the "Alpha Ref" value.
    void setAlphaFunction(uint32_t function, float reference);
    void setTextureEnvironmentColor(uint32_t unit, SColor color);
    // Loads the 2D part of a texture parameter matrix (its 2 x 2 block, elements 0, 1, 4, 5, and its
    // translation, elements 8, 9) as the unit's texture matrix; the matrix mode stays GL_TEXTURE until
    // endParameterCommit.
    void loadTextureMatrix(uint32_t unit, const core::matrix4& matrix);
    void endParameterCommit();
    // Sent when a component differs by more than 1e-6.
    void setSceneAmbient(const float* color);
    void setFogColor(SColor color);
    void setFogDensity(float density);
    void setFogRange(float start, float end);
    // Plane number k is OpenGL's GL_CLIP_PLANE0 + k, as for its enabling; planes past the device's are ignored.
    void setClipPlane(uint32_t plane, const float* equation);
    // The LOD bias of the texture bound on the unit (GL_EXT_texture_lod_bias).
    void setTextureLodBias(uint32_t unit, float bias);
    void setColorGenLight(const CLight* light) { m_cache.colorGenLight = light; }
    void setColorGenConstant(SColor color) { m_cache.colorGenConstant = color; }
    // Light i: position (w 0 for a direction), spot direction, colours (already scaled by the intensity),
    // attenuation, spot exponent and cutoff.
    void setLightPosition(uint32_t light, const float* position);
    void setLightSpotDirection(uint32_t light, const float* direction);
    void setLightColor(uint32_t light, E_LIGHT_COLOR which, const float* color);
    void setLightAttenuation(uint32_t light, float constant, float linear, float quadratic);
    void setLightSpot(uint32_t light, float exponent, float cutoff);

    // Sends every cached switch and mode again without comparing, after code outside the driver touched
    // OpenGL; material colours, light parameters, fog colour, environment colours and matrices are not re-sent.
    void resend();

    const SFixedGLStateCache& getCache() const { return m_cache; }
    SFixedGLStateCache& getCache() { return m_cache; }

private:
    void setEnabled(uint32_t capability, uint8_t& cached, bool enabled);
    void setActiveUnit(uint32_t unit);
    // Sends the environment fields that differ from the unit record and records them.
    void applyEnvironment(uint32_t unit, const SFixedGLTextureEnvironment& environment);
    void sendMaterialColor(uint32_t face, uint32_t parameter, SColor color);

    detail::SGLFunctions& m_gl;
    uint32_t* m_activeUnit = nullptr;
    SFixedGLStateCache m_cache;
    uint32_t m_textureUnits = 1;
    uint32_t m_clipPlanes = 0;
    uint32_t m_deviceLights = 8;
    uint8_t m_identityTextureMatrices = 0;
    uint16_t m_changedTransforms = 0;
    const SFixedGLShaderVertexState* m_appliedVertexState = nullptr;
    const SFixedGLShaderFragmentState* m_appliedFragmentState = nullptr;
    // The matrix mode is GL_TEXTURE during a parameter commit.
    bool m_textureMatrixMode = false;
};

} // namespace vantor::video
