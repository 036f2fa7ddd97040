#pragma once

#include "vantor/CDevice.h"

#include <string>

// The library of named particle effects and the effects that play. Its constructor publishes it through
// Get(); destroying it clears that pointer. So far it keeps the engine device, whether its pool of
// particles exists and the library file it read; the effects come with the particle system.
class CEffectsManager {
public:
    CEffectsManager() : CEffectsManager(nullptr) {}
    // Keeps a counted reference to the device.
    explicit CEffectsManager(vantor::CDevice* device);
    CEffectsManager(const CEffectsManager&) = delete;
    CEffectsManager& operator=(const CEffectsManager&) = delete;
    virtual ~CEffectsManager();

    static CEffectsManager* Get() { return s_instance; }

    // Once per frame: finished effects are dropped.
    virtual void Update() {}
    virtual void CreateParticlePool() { m_particlePoolCreated = true; }
    // Reads the effect library ("effects.bin") through the engine's file system; false when it is
    // missing.
    virtual bool Load(const char* fileName);

    vantor::CDevice* GetDevice() const { return m_device.get(); }
    bool HasParticlePool() const { return m_particlePoolCreated; }
    const std::string& GetLibraryFile() const { return m_libraryFile; }

private:
    static CEffectsManager* s_instance;

    vantor::Ptr<vantor::CDevice> m_device;
    bool m_particlePoolCreated = false;
    std::string m_libraryFile;
};
