#pragma once

#include "vantor/IReferenceCounted.h"
#include "vantor/video/IVideoDriver.h"

namespace vantor::video {

// The 2D drawing object the engine device keeps beside its video driver. So far it holds the driver.
class C2DDriver : public virtual IReferenceCounted {
public:
    explicit C2DDriver(IVideoDriver* driver) : m_driver(driver) {}

    IVideoDriver* getDriver() const { return m_driver.get(); }

private:
    Ptr<IVideoDriver> m_driver;
};

} // namespace vantor::video
