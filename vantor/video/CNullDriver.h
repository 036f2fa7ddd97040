#pragma once

#include "vantor/video/IFramebuffer.h"
#include "vantor/video/IVideoDriver.h"

#include "bkf/CreationSettings.h"

#include <memory>

namespace vantor {
class CBkfDevice;
class CDevice;
} // namespace vantor

namespace vantor::video {

// The driver that never touches a device: the engine runs on it without any OpenGL ES context. Its frame
// cycle, transforms, render targets and texture checks are the base's; every device operation does nothing.
class CNullDriver : public IVideoDriver {
public:
    // The screen's framebuffer: the display's size, and nothing to bind or turn.
    class CScreenFramebuffer : public IFramebuffer {
    public:
        CScreenFramebuffer(IVideoDriver* driver, const core::dimension2d<int>& size) : IFramebuffer(driver, size) {}
        void bind() override {}
        void unbind() override {}
        void setOrientation(int /*orientation*/) override {}
    };

    // A texture without device storage: binding only marks its data as sent.
    class CTexture : public ITexture {
    public:
        CTexture(const char* name, IVideoDriver* driver, const STextureDesc& description)
            : ITexture(name, driver, description) {}

        bool bindImpl(uint32_t /*flags*/, uint32_t /*timeoutMs*/) override {
            clearLevelDirtyBits();
            clearDirtyBits(EDB_DATA | kParameterDirtyBits);
            return false;
        }
        bool unbindImpl(uint32_t /*flags*/, uint32_t /*timeoutMs*/) override { return false; }
        void* mapImpl(uint32_t /*access*/, uint32_t /*face*/, uint32_t /*level*/) override { return nullptr; }
        void unmapImpl() override {}
        void* getDeviceMapping() const override { return nullptr; }
        void generateMipmapsImpl() override {}
    };

    // The device is not counted; screenSize is the framework's display size.
    CNullDriver(CDevice* device, const core::dimension2d<int>& screenSize);
    ~CNullDriver() override;

    bool beginScene2D() override { return true; }
    bool endScene2D() override { return true; }
    void draw2DRectangle(const core::rect<int>& /*destination*/, const core::rect<int>& /*source*/,
                         const SColor* /*colors*/, const core::rect<int>* /*clip*/) override {}
    using IVideoDriver::draw2DRectangle;
    uint32_t getProfileMask() const override { return 0; }
    int getDriverLimit() const override { return 5; }
    void onSetTransform(E_TRANSFORMATION_STATE /*kind*/, const core::matrix4& /*matrix*/, int /*flag*/) override {}
    void resetRenderStates() override {}
    Ptr<IBuffer> createBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, uint32_t size, void* data,
                              bool ownsData) override;
    Ptr<IFramebuffer> createFramebuffer(const core::dimension2d<int>& size, int nativeFramebuffer) override;
    Ptr<IRenderBuffer> createRenderBuffer(const core::dimension2d<int>& /*size*/, E_PIXEL_FORMAT /*format*/) override {
        return nullptr;
    }
    Ptr<IRenderTarget> createRenderTarget(const Ptr<ITexture>& /*texture*/, uint32_t /*level*/,
                                          E_ANTIALIASING_SETTING /*antialiasing*/) override {
        return nullptr;
    }
    Ptr<IRenderTarget> createMultipleRenderTarget(E_ANTIALIASING_SETTING /*antialiasing*/) override { return nullptr; }
    Ptr<CImage> createScreenShot() override { return nullptr; }
    bool captureFramebufferImpl(const Ptr<ITexture>& /*texture*/, const core::vector2d<int>& /*position*/,
                                const core::rect<int>& /*area*/, uint32_t /*level*/, uint32_t /*face*/,
                                bool /*flag*/) override {
        return false;
    }
    bool swapBuffers(int /*screen*/) override { return true; }
    void clearBuffers(uint32_t /*buffers*/) override {}
    void setViewportImpl(const core::rect<int>& /*viewport*/) override {}
    int getDriverStatus() const override { return 0; }
    void drawImpl(const CVertexStreams* /*streams*/, const CPrimitiveStream& /*primitives*/,
                  CDriverBinding** /*binding*/) override {}
    void redrawImpl(const CPrimitiveStream& /*primitives*/, CDriverBinding** /*binding*/) override {}
    Ptr<ITexture> createTextureImpl(const char* name, const STextureDesc& description) override;
    bool recreateTextureImpl(const Ptr<ITexture>& texture, const STextureDesc& description) override;
    void commitCurrentPass() override {}
    // Slot 54: the framework's creation settings are accepted and nothing is kept.
    virtual bool applyCreationParameters(const bkf::CreationSettings& /*settings*/) { return true; }

private:
    // Placeholder shaders only.
    std::unique_ptr<IShaderManager> m_ownShaderManager;
};

// The null driver at the display size of the device's application; it cannot fail.
void createNullDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device);

} // namespace vantor::video
