#pragma once

#include "vantor/CDevice.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CDataStream;
class CPSEffect;
class CParticlePool;

// The library of named particle effects and the effects that play. Its constructor publishes it through
// Get(); destroying it clears that pointer. It keeps the engine device, the particle pool of every
// emitter, the library's effect names with the place of each effect's record in its data block (and an
// index of the names), makes effects by name and lets released effects die out.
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
    // A new effect of the library entry (empty when the library lacks it); its owner is the level's effect
    // pool.
    virtual std::unique_ptr<CPSEffect> CreateEffect(const std::string& name);
    // Moves the effect under the global root at its current world place, stops the emission of an effect
    // that would not end by itself and lets its particles stop following their nodes; once it has died out
    // the manager hands it back to its pool.
    virtual void ReleaseEffect(CPSEffect* effect);
    // An effect being destroyed is no longer watched.
    void ForgetEffect(const CPSEffect* effect);
    const std::vector<CPSEffect*>& GetReleasedEffects() const { return m_released; }
    // Creates the particle pool, with the reduced table when the device profile's "Particles Buffers" is
    // not 0. Runs after the device profile is read and before any emitter takes particles.
    virtual void CreateParticlePool();
    // Reads the effect library ("effects.bin") through the engine's file system: 0, or -1 with the
    // library as it was when the file is missing, of a version outside 0x20006 to 0x20014, or damaged
    // (a count, length or offset that does not fit the file). The file is parsed whole before anything
    // of the old library is replaced.
    virtual int Load(const char* fileName);
    // The same from the file's bytes; true when loaded. The name only labels the log line of a refusal.
    bool LoadLibrary(const uint8_t* bytes, size_t size, std::string_view fileName = "effects.bin");
    // The library's effects, in file order.
    int32_t GetEffectCount() const { return static_cast<int32_t>(m_names.size()); }
    const std::string& GetEffectName(int32_t index) const { return m_names[static_cast<size_t>(index)]; }
    // A reader of the library's data block positioned at the named effect's record, or null when it has
    // none. With the device profile's "PS level" above 0 the name followed by "_low" is preferred. Each
    // lookup hands out a reader of its own (a read-only view of the block with its dictionary), so
    // lookups never disturb each other's position.
    std::unique_ptr<CDataStream> FindEffect(std::string_view name);
    // The entry the lookup above chooses (the first entry of a name when names repeat), or -1.
    int32_t FindEffectIndex(std::string_view name);
    uint32_t GetVersion() const { return m_version; }
    // Empties the list of released effects without touching them (their pools took them back).
    void ForgetReleased() { m_released.clear(); }

    vantor::CDevice* GetDevice() const { return m_device.get(); }
    bool HasParticlePool() const { return m_particlePool != nullptr; }
    // Null until CreateParticlePool.
    CParticlePool* GetParticlePool() const { return m_particlePool.get(); }
    const std::string& GetLibraryFile() const { return m_libraryFile; }

private:
    // Hashes std::string and std::string_view alike, so lookups by view allocate nothing.
    struct SNameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    static CEffectsManager* s_instance;

    vantor::Ptr<vantor::CDevice> m_device;
    std::unique_ptr<CParticlePool> m_particlePool;
    std::string m_libraryFile;
    std::vector<CPSEffect*> m_released;
    uint32_t m_version = kNewestVersion;
    std::vector<std::string> m_names;
    std::vector<uint32_t> m_offsets;
    // Entry of each name; the first one when a name repeats.
    std::unordered_map<std::string, int32_t, SNameHash, std::equal_to<>> m_index;
    std::unique_ptr<CDataStream> m_data;
    // Reused for the "_low" name of lookups.
    std::string m_lowName;
};
