#include "vantor/video/CNullDriver.h"

#include "vantor/CBkfDevice.h"

namespace vantor::video {

void createNullDriver(Ptr<IVideoDriver>& driver, CBkfDevice* device) {
    int32_t width = 0;
    int32_t height = 0;
    if (device != nullptr) {
        const bkf::CreationSettings& settings = device->getApplication().GetCreationSettings();
        width = settings.width;
        height = settings.height;
    }
    driver = new CNullDriver(width, height);
}

} // namespace vantor::video
