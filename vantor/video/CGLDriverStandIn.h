#pragma once

#include "vantor/video/CCommonGLDriver.h"
#include "vantor/video/detail/CFixedGLFunctionPointerSet.h"
#include "vantor/video/detail/CProgrammableGLFunctionPointerSet.h"

#include <algorithm>

namespace vantor::video {

// The drivers the factories make until the OpenGL ES 2.0 and 1.1 drivers have their own classes: the template's
// initialisation with each API's version check, light limit and clip planes; the device operations draw
// nothing yet.
template <class Driver, class Set> class CGLDriverStandIn : public CCommonGLDriver<Driver, Set> {
public:
    explicit CGLDriverStandIn(CBkfDevice* device) : CCommonGLDriver<Driver, Set>(device) {}
    ~CGLDriverStandIn() override { this->releaseInternalObjects(); }

    void draw2DRectangle(const core::rect<int>& /*destination*/, const core::rect<int>& /*source*/,
                         const SColor* /*colors*/, const core::rect<int>* /*clip*/) override {}
    using IVideoDriver::draw2DRectangle;
    void onSetTransform(E_TRANSFORMATION_STATE /*kind*/, const core::matrix4& /*matrix*/, int /*flag*/) override {}
    void resetRenderStates() override { this->restoreRenderState(); }
    Ptr<IBuffer> createBuffer(E_BUFFER_TYPE /*type*/, E_BUFFER_USAGE /*usage*/, uint32_t /*size*/, void* /*data*/,
                              bool /*ownsData*/) override {
        return nullptr;
    }
    Ptr<IRenderBuffer> createRenderBuffer(const core::dimension2d<int>& /*size*/, E_PIXEL_FORMAT /*format*/) override {
        return nullptr;
    }
    Ptr<IRenderTarget> createRenderTarget(const Ptr<ITexture>& /*texture*/, uint32_t /*level*/,
                                          E_ANTIALIASING_SETTING /*antialiasing*/) override {
        return nullptr;
    }
    Ptr<IRenderTarget> createMultipleRenderTarget(E_ANTIALIASING_SETTING /*antialiasing*/) override { return nullptr; }
    Ptr<CImage> createScreenShot() override { return nullptr; }
    void setViewportImpl(const core::rect<int>& /*viewport*/) override {}
    void drawImpl(const CVertexStreams* /*streams*/, const CPrimitiveStream& /*primitives*/,
                  CDriverBinding** /*binding*/) override {}
    void redrawImpl(const CPrimitiveStream& /*primitives*/, CDriverBinding** /*binding*/) override {}
    Ptr<ITexture> createTextureImpl(const char* /*name*/, const STextureDesc& /*description*/) override {
        return nullptr;
    }
    bool recreateTextureImpl(const Ptr<ITexture>& /*texture*/, const STextureDesc& /*description*/) override {
        return false;
    }
    void commitCurrentPass() override {}
};

// OpenGL ES 2.0: runs on 2.0 and later; eight dynamic lights; six user clip planes.
class CGLES2Driver final : public CGLDriverStandIn<CGLES2Driver, detail::CProgrammableGLFunctionPointerSet> {
public:
    using CGLDriverStandIn::CGLDriverStandIn;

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

private:
    uint32_t m_attributeCount = 0;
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

private:
    static constexpr GLenum kMaxLights = 0x0D31;
    static constexpr GLenum kMaxClipPlanes = 0x0D32;
};

} // namespace vantor::video
