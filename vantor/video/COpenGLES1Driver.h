#pragma once

#include "vantor/video/CFixedGLDriver.h"

namespace vantor::video {

// The OpenGL ES 1.1 driver the engine device makes for devices without OpenGL ES 2.0.
class COpenGLES1Driver final : public CFixedGLDriver<COpenGLES1Driver> {
public:
    explicit COpenGLES1Driver(CBkfDevice* device);
    ~COpenGLES1Driver() override;

    uint32_t getProfileMask() const override { return EDP_FIXED_FUNCTION; }
    // The framework's creation settings are accepted.
    bool applyCreationParameters(const bkf::CreationSettings& settings) override;
};

extern template class CCommonGLDriver<COpenGLES1Driver, detail::CFixedGLFunctionPointerSet>;
extern template class CFixedGLDriver<COpenGLES1Driver>;

} // namespace vantor::video
