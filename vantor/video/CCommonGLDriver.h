#pragma once

#include "vantor/ILogSink.h"
#include "vantor/os/Printer.h"
#include "vantor/video/CCommonGLDriverBase.h"
#include "vantor/video/SPixelFormatDesc.h"
#include "vantor/video/detail/GLExtensionNames.h"
#include "vantor/video/detail/SGLFormatDesc.h"
#include "vantor/video/detail/parseGLVersion.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <bitset>
#include <cstring>

namespace vantor::video {

// What the OpenGL ES 2.0 and OpenGL ES 1.1 drivers share, as a template on the final driver class (whose
// initialisation steps it calls directly) and on the entry-point set it calls OpenGL through. It probes the
// context once (version, extensions, capability bits, the per-format OpenGL table), brackets 3D and 2D frames,
// and mirrors every render state it sets so that OpenGL hears only changes.
//
// Driver supplies: bool initialiseVersion(uint32_t version), int getLightLimit(), void postInitialise().
template <class Driver, class FunctionPointerSet> class CCommonGLDriver : public CCommonGLDriverBase {
public:
    // A vertex of the 2D quad's staging copy: position, colour, texture coordinates.
    struct S2DVertex {
        float position[3];
        SColor color;
        float uv[2];
    };
    static_assert(sizeof(S2DVertex) == 24);

    static constexpr int kTextureTypes = 8;
    static constexpr int kMaxTextureUnits = 8;

    // Probes the context and readies the driver for its first frame; false when the driver cannot run on the
    // context's version (nothing is logged then).
    bool genericDriverInit(const core::dimension2d<int>& screenSize);

    bool beginScene(int screen) override;
    // Flushes OpenGL, then ends the frame.
    bool endScene() override;
    // 2D drawing: batching on, identity view and world, a pixel projection of the current target.
    bool beginScene2D() override;
    bool endScene2D() override;
    uint32_t getMaximalPrimitiveCount() const override { return 0xFFFFFFFF; }
    int getDriverLimit() const override { return m_driverLimit; }
    // Clears the E_CLEAR_BUFFER buffers with the requested clear values.
    void clearBuffers(uint32_t buffers) override;

    // What a draw or a clear does first: applies each requested state record that is marked changed.
    void applyRequestedRenderStates();
    // Issues the calls whose values differ between the requested and the applied record, then copies the
    // requested record over the applied one.
    void applyRenderState(const detail::driver::SRenderState& requested);
    void applyRenderState(const detail::renderpass::SRenderState& requested);
    // Re-issues the whole applied state (after OpenGL was changed behind the driver's back) and forgets the
    // cached texture bindings.
    void restoreRenderState();

    // The projection a driver loads: flipped for off-screen targets, turned for the screen's orientation.
    void adjustProjection(core::matrix4& projection) const;
    // An engine rectangle (top-left origin) as an OpenGL window rectangle (bottom-left origin); false for an
    // empty rectangle unless allowEmpty.
    bool getWindowRect(const core::rect<int>& rectangle, int& x, int& y, int& width, int& height, bool allowEmpty,
                       bool forceScreen) const;

    // Set while an off-screen target is bound: front faces and the projection's Y are inverted. A change
    // re-issues the applied front face under the new rule.
    void setRenderTargetFlip(bool flip) {
        if (flip != m_renderTargetFlip) {
            m_renderTargetFlip = flip;
            gl().frontFace(frontFaceOf(m_appliedPassState));
        }
    }
    bool getRenderTargetFlip() const { return m_renderTargetFlip; }

    uint32_t getGLVersion() const { return m_glVersion; }
    bool hasExtension(detail::E_GL_EXTENSION extension) const { return m_extensions.test(extension); }
    const std::bitset<512>& getExtensions() const { return m_extensions; }
    // The OpenGL description of a format; EPF_UNKNOWN and values outside the table have none.
    const detail::SGLFormatDesc& getFormatDesc(E_PIXEL_FORMAT format) const {
        static const detail::SGLFormatDesc unknown;
        return format < EPF_UNKNOWN ? m_formats[format] : unknown;
    }
    float getMaxAnisotropy() const { return m_maxAnisotropy; }
    uint32_t getMaxSamples() const { return m_maxSamples; }
    uint8_t getColorAttachmentCount() const { return m_colorAttachments; }
    bool isOldPowerVRMBXDriver() const { return m_oldPowerVRMBXDriver; }
    ITexture* getBoundTexture(uint32_t type, uint32_t unit) const { return m_boundTextures[type][unit]; }
    GLuint getBoundBuffer(uint32_t target) const { return m_boundBuffers[target]; }

protected:
    CCommonGLDriver(CBkfDevice* device)
        : CCommonGLDriverBase(device, FunctionPointerSet::kFixedFunction ? EGA_OPENGL_ES1 : EGA_OPENGL_ES2,
                              FunctionPointerSet::functions()) {}

    static detail::SGLFunctions& gl() { return FunctionPointerSet::functions(); }
    Driver& driver() { return static_cast<Driver&>(*this); }

    // The 2D projection of the target on top of the stack: pixels from its origin, y downwards, shifted by
    // three eighths of a pixel so that integer coordinates fall on pixel centres.
    void load2DProjection();
    // Forgets the texture bound to a unit, so that the next bind reaches OpenGL.
    void forgetTextureBinding(uint32_t unit, uint32_t type) { m_boundTextures[type][unit] = nullptr; }

    bool m_2DBatchingWasOn = false;
    S2DVertex m_2DQuad[4] = {};
    // Buffer names last bound to GL_ARRAY_BUFFER and GL_ELEMENT_ARRAY_BUFFER.
    GLuint m_boundBuffers[2] = {};
    uint32_t m_activeTextureUnit = 0;
    uint32_t m_unpackAlignment = 4;
    uint32_t m_enabledAttributeMask = 0;
    core::rect<int> m_viewport;
    int m_viewportOrientation = 0;
    int m_scissorOrientation = 0;
    int m_driverLimit = 10;
    core::matrix4 m_savedProjection;
    core::matrix4 m_savedWorld;
    core::matrix4 m_savedView;
    ITexture* m_boundTextures[kTextureTypes][kMaxTextureUnits] = {};
    bool m_renderTargetFlip = false;
    uint8_t m_colorAttachments = 0;
    uint32_t m_glVersion = 0;
    float m_maxAnisotropy = 0.0f;
    uint32_t m_maxSamples = 0;
    detail::SGLFormatDesc m_formats[EPF_UNKNOWN];
    std::bitset<512> m_extensions;
    bool m_oldPowerVRMBXDriver = false;

private:
    void parseExtensions(const char* extensions);
    void setCapabilities(GLint textureUnits);
    void fillFormatTable();
    void applyRenderStateScissor(const detail::driver::SRenderState& requested);
    void applyRenderStateNonGrouped(const detail::driver::SRenderState& requested);
    void applyRenderStateNonGrouped(const detail::renderpass::SRenderState& requested);
    void applyRenderStateBlendImpl(const detail::renderpass::SRenderState& requested);
    void applyRenderStatePolygonOffset(const detail::renderpass::SRenderState& requested);
    void applyRenderStateStencilImpl(const detail::renderpass::SRenderState& requested);
    void issueBlendEquations(const detail::renderpass::SRenderState& state);
    void issueBlendFactors(const detail::renderpass::SRenderState& state);
    void issueScissor(const core::rect<int>& rectangle);
    GLenum frontFaceOf(const detail::renderpass::SRenderState& state) const;
    void setCapability(int bit, bool on = true) { m_capabilities.set(static_cast<std::size_t>(bit), on); }
};

} // namespace vantor::video

#include "vantor/video/CCommonGLDriver.inl"
#include "vantor/video/CCommonGLDriverRenderStates.inl"
