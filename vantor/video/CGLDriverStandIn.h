#pragma once

#include "vantor/video/CCommonGLDriver.h"
#include "vantor/video/CGLSLShaderManager.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"
#include "vantor/video/detail/CFixedGLFunctionPointerSet.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include <algorithm>

namespace vantor::video {

// The drivers the factories make until the OpenGL ES 2.0 and 1.1 drivers have their own classes: the template's
// initialisation with each API's version check, light limit and clip planes, its textures, buffers and draw
// submission. Until materials exist a draw has one pass with no parameters, and the streams are bound by
// attribute (OpenGL ES 2.0: generic attribute location = attribute id; OpenGL ES 1.1: the client arrays), so
// that a program or fixed-function state the caller set draws them.
template <class Driver, class Set> class CGLDriverStandIn : public CCommonGLDriver<Driver, Set> {
public:
    explicit CGLDriverStandIn(CBkfDevice* device) : CCommonGLDriver<Driver, Set>(device) {}
    ~CGLDriverStandIn() override { this->releaseInternalObjects(); }

    void draw2DRectangle(const core::rect<int>& /*destination*/, const core::rect<int>& /*source*/,
                         const SColor* /*colors*/, const core::rect<int>* /*clip*/) override {}
    using IVideoDriver::draw2DRectangle;
    void onSetTransform(E_TRANSFORMATION_STATE /*kind*/, const core::matrix4& /*matrix*/, int /*flag*/) override {}
    void resetRenderStates() override { this->restoreRenderState(); }
    void commitCurrentPass() override {}

    uint32_t getCurrentPassCount() const { return 1; }
    void commitPassParameters(uint32_t /*pass*/, const CVertexStreams* /*streams*/, const uint8_t* /*map*/) {}
    void endPass() {}

protected:
    static GLenum glValueType(uint32_t type) {
        constexpr GLenum types[EVAVT_COUNT] = {GL_BYTE, GL_UNSIGNED_BYTE, GL_SHORT, GL_UNSIGNED_SHORT,
                                               GL_INT,  GL_UNSIGNED_INT,  GL_FLOAT};
        return type < EVAVT_COUNT ? types[type] : GL_FLOAT;
    }
    static bool isColor(uint32_t attribute) { return attribute == EVA_COLOR0 || attribute == EVA_COLOR1; }
};

// OpenGL ES 2.0: runs on 2.0 and later; eight dynamic lights; six user clip planes.
class CGLES2Driver final : public CGLDriverStandIn<CGLES2Driver, detail::CProgrammableGLFunctionPointerSet> {
public:
    // The GLSL programs come from the driver's own shader manager.
    explicit CGLES2Driver(CBkfDevice* device) : CGLDriverStandIn(device) {
        m_shaderManager = &m_glslShaders;
        m_glslShaders.setDriver(this, false);
    }

    bool initialiseVersion(uint32_t version) {
        m_clipPlanes = 6;
        return version >= 200;
    }
    int getLightLimit() const { return 8; }
    uint32_t getAttributeCount() const { return m_attributeCount; }
    void postInitialise() {
        GLint attributes = 0;
        this->gl().getIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
        m_attributeCount = static_cast<uint32_t>(attributes);
    }

    // Stream k feeds the generic attribute at the location of its attribute id.
    void bindVertexAttributes(const CVertexStreams* streams, const uint8_t* /*map*/) {
        detail::SGLFunctions& f = gl();
        uint32_t used = 0;
        if (streams != nullptr) {
            for (const SVertexStream& stream : *streams) {
                if (stream.buffer == nullptr || stream.attribute >= std::min(m_attributeCount, 32u)) {
                    continue;
                }
                const uint8_t* data = bindVertexStreamBuffer(stream);
                f.vertexAttribPointer(stream.attribute, stream.componentCount, glValueType(stream.componentType),
                                      isColor(stream.attribute) ? GL_TRUE : GL_FALSE, stream.stride, data);
                used |= 1u << stream.attribute;
            }
        }
        for (uint32_t location = 0; location < 32; ++location) {
            const uint32_t bit = 1u << location;
            if ((used & bit) != (m_enabledAttributeMask & bit)) {
                ((used & bit) != 0 ? f.enableVertexAttribArray : f.disableVertexAttribArray)(location);
            }
        }
        m_enabledAttributeMask = used;
    }

private:
    uint32_t m_attributeCount = 0;
    CGLSLShaderManager m_glslShaders;
};

// OpenGL ES 1.1: runs below 2.0; the device's lights and (at most six) clip planes.
class CGLES1Driver final : public CGLDriverStandIn<CGLES1Driver, detail::CFixedGLFunctionPointerSet> {
public:
    using CGLDriverStandIn::CGLDriverStandIn;

    bool initialiseVersion(uint32_t version) { return version < 200; }
    int getLightLimit() const {
        GLint lights = 0;
        gl().getIntegerv(kMaxLights, &lights);
        return lights;
    }
    void postInitialise() {
        GLint planes = 0;
        gl().getIntegerv(kMaxClipPlanes, &planes);
        m_clipPlanes = std::min(planes, 6);
    }

    // Positions, the first colour, the first texture coordinates and normals go to their client arrays.
    void bindVertexAttributes(const CVertexStreams* streams, const uint8_t* /*map*/) {
        detail::SGLFunctions& f = gl();
        uint32_t used = 0;
        if (streams != nullptr) {
            for (const SVertexStream& stream : *streams) {
                if (stream.buffer == nullptr) {
                    continue;
                }
                const auto size = static_cast<GLint>(stream.componentCount);
                const GLenum type = glValueType(stream.componentType);
                const auto stride = static_cast<GLsizei>(stream.stride);
                switch (stream.attribute) {
                case EVA_POSITION:
                    f.vertexPointer(size, type, stride, bindVertexStreamBuffer(stream));
                    used |= kVertexArray;
                    break;
                case EVA_COLOR0:
                    f.colorPointer(size, type, stride, bindVertexStreamBuffer(stream));
                    used |= kColorArray;
                    break;
                case EVA_TEXCOORD0:
                    f.clientActiveTexture(GL_TEXTURE0);
                    f.texCoordPointer(size, type, stride, bindVertexStreamBuffer(stream));
                    used |= kTexCoordArray;
                    break;
                case EVA_NORMAL:
                    f.normalPointer(type, stride, bindVertexStreamBuffer(stream));
                    used |= kNormalArray;
                    break;
                default:
                    break;
                }
            }
        }
        const std::pair<uint32_t, GLenum> arrays[] = {{kVertexArray, kGLVertexArray},
                                                      {kColorArray, kGLColorArray},
                                                      {kTexCoordArray, kGLTexCoordArray},
                                                      {kNormalArray, kGLNormalArray}};
        for (const auto& [bit, array] : arrays) {
            if ((used & bit) != (m_enabledAttributeMask & bit)) {
                if (bit == kTexCoordArray) {
                    f.clientActiveTexture(GL_TEXTURE0);
                }
                ((used & bit) != 0 ? f.enableClientState : f.disableClientState)(array);
            }
        }
        m_enabledAttributeMask = used;
    }

private:
    static constexpr GLenum kMaxLights = 0x0D31;
    static constexpr GLenum kMaxClipPlanes = 0x0D32;
    static constexpr GLenum kGLVertexArray = 0x8074;
    static constexpr GLenum kGLNormalArray = 0x8075;
    static constexpr GLenum kGLColorArray = 0x8076;
    static constexpr GLenum kGLTexCoordArray = 0x8078;
    static constexpr uint32_t kVertexArray = 0x1;
    static constexpr uint32_t kColorArray = 0x2;
    static constexpr uint32_t kTexCoordArray = 0x4;
    static constexpr uint32_t kNormalArray = 0x8;
};

extern template class CCommonGLDriver<CGLES2Driver, detail::CProgrammableGLFunctionPointerSet>;
extern template class CCommonGLDriver<CGLES1Driver, detail::CFixedGLFunctionPointerSet>;

} // namespace vantor::video
