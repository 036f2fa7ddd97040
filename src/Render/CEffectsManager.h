#pragma once

#include "vantor/CDevice.h"

#include <memory>
#include <string>
#include <vector>

class CPSEffect;

// The library of named particle effects and the effects that play. Its constructor publishes it through
// Get(); destroying it clears that pointer. So far it keeps the engine device, whether its pool of
// particles exists and the library file it read, makes effects by name and lets released effects die
// out; the library's content and the particles come with the particle system.
class CEffectsManager {
public:
    CEffectsManager() : CEffectsManager(nullptr) {}
    // Keeps a counted reference to the device.
    explicit CEffectsManager(vantor::CDevice* device);
    CEffectsManager(const CEffectsManager&) = delete;
    CEffectsManager& operator=(const CEffectsManager&) = delete;
    virtual ~CEffectsManager();

    static CEffectsManager* Get() { return s_instance; }

    // Once per frame: released effects that have no particle left go back to their pools.
    virtual void Update();
    // A new effect of the library entry; its owner is the level's effect pool.
    virtual std::unique_ptr<CPSEffect> CreateEffect(const std::string& name);
    // Moves the effect under the global root at its current world place and stops its emission; once it
    // has died out the manager hands it back to its pool.
    virtual void ReleaseEffect(CPSEffect* effect);
    // An effect being destroyed is no longer watched.
    void ForgetEffect(const CPSEffect* effect);
    const std::vector<CPSEffect*>& GetReleasedEffects() const { return m_released; }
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
    std::vector<CPSEffect*> m_released;
};
