#pragma once

#include "vantor/IReferenceCounted.h"

namespace vantor {
class CDevice;
}

// The glue through which the video driver asks the level for the light of its irradiance volumes.
// The application object makes one on the engine device at start-up and keeps it. So far it answers
// no volume: the volumes come with the level's rendering.
class CIrradianceGlue : public vantor::IReferenceCounted {
public:
    explicit CIrradianceGlue(vantor::CDevice* device) : m_device(device) {}

    vantor::CDevice* GetDevice() const { return m_device; }

private:
    vantor::CDevice* m_device;
};
