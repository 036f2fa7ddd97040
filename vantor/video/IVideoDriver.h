#pragma once

#include "vantor/IReferenceCounted.h"

#include <cstdint>

namespace vantor::video {

// Bits of a driver's profile mask. The three lowest are the fixed-function (OpenGL ES 1.1) profiles.
enum E_DRIVER_PROFILE : uint32_t {
    EDP_FIXED_FUNCTION_MASK = 0x7,
    EDP_PROGRAMMABLE = 0x8,
};

// The engine's video driver. Only what the engine device calls so far: the screen orientation, the
// resize of the screen render target and the profile query.
class IVideoDriver : public virtual IReferenceCounted {
public:
    // Orientation index 0 to 3 of the screen's render target.
    virtual void setOrientation(int orientation) { m_orientation = orientation; }
    int getOrientation() const { return m_orientation; }

    // The screen render target takes the new size.
    virtual void onResize(int32_t width, int32_t height) {
        m_screenWidth = width;
        m_screenHeight = height;
    }
    int32_t getScreenWidth() const { return m_screenWidth; }
    int32_t getScreenHeight() const { return m_screenHeight; }

    // The rendering profiles the driver supports (E_DRIVER_PROFILE bits).
    virtual uint32_t getProfileMask() const = 0;

protected:
    IVideoDriver(int32_t width, int32_t height) : m_screenWidth(width), m_screenHeight(height) {}

private:
    int m_orientation = 0;
    int32_t m_screenWidth;
    int32_t m_screenHeight;
};

} // namespace vantor::video
