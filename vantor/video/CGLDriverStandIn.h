#pragma once

#include "vantor/video/CCommonGLDriver.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE.h"
#include "vantor/video/E_VERTEX_ATTRIBUTE_VALUE_TYPE.h"

namespace vantor::video {

// A minimal driver over the template for code that needs one without materials: the template's
// initialisation, textures, buffers and draw submission, one pass with no parameters per draw, and streams
// bound by the derived driver's bindVertexAttributes.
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

} // namespace vantor::video
