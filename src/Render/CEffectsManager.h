#pragma once

#include "vantor/CDevice.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDataStream;
class CPSEffect;

// The library of named particle effects and the effects that play. Its constructor publishes it through
// Get(); destroying it clears that pointer. So far it keeps the engine device, whether its pool of
// particles exists, the library's effect names with the place of each effect's record in its data
// block, makes effects by name and lets released effects die out; the emitters built from the records
// and the particles come with the particle system.
//
// "effects.bin": 32-bit little-endian words: the version (0x20006 to 0x20014), an unused word, the
// effect count N, N entries {name length L, L name bytes, offset of the record in the data block}, the
// block size S, then S bytes of data block (a data stream of its own, big-endian, with an optional
// "DICT" header).
class CEffectsManager {
public:
    // The library versions the reader accepts.
    static constexpr uint32_t kOldestVersion = 0x20006;
    static constexpr uint32_t kNewestVersion = 0x20014;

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
    // Reads the effect library ("effects.bin") through the engine's file system; false, with the
    // library as it was, when the file is missing, of a version outside 0x20006 to 0x20014, or damaged
    // (a count, length or offset that does not fit the file).
    virtual bool Load(const char* fileName);
    // The same from the file's bytes.
    bool LoadLibrary(const uint8_t* bytes, size_t size);
    // The library's effects, in file order.
    int32_t GetEffectCount() const { return static_cast<int32_t>(m_names.size()); }
    const std::string& GetEffectName(int32_t index) const { return m_names[static_cast<size_t>(index)]; }
    // The library's data stream positioned at the named effect's record, or null when it has none. With
    // the device profile's "PS level" above 0 the name followed by "_low" is preferred. Every lookup
    // shares the one stream: the caller reads the record before the next lookup.
    CDataStream* FindEffect(const std::string& name);
    uint32_t GetVersion() const { return m_version; }
    // Empties the list of released effects without touching them (their pools took them back).
    void ForgetReleased() { m_released.clear(); }

    vantor::CDevice* GetDevice() const { return m_device.get(); }
    bool HasParticlePool() const { return m_particlePoolCreated; }
    const std::string& GetLibraryFile() const { return m_libraryFile; }

private:
    static CEffectsManager* s_instance;

    vantor::Ptr<vantor::CDevice> m_device;
    bool m_particlePoolCreated = false;
    std::string m_libraryFile;
    std::vector<CPSEffect*> m_released;
    uint32_t m_version = kNewestVersion;
    std::vector<std::string> m_names;
    std::vector<uint32_t> m_offsets;
    std::unique_ptr<CDataStream> m_data;
};
